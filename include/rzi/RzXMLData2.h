// CRzXMLData2w: a path-addressed data store. It owns a document and a cursor
// and reads and writes element text, typed numbers, attributes, binary data,
// subtrees and markup items by slash paths relative to the cursor.
#ifndef RZI_RZXMLDATA2_H
#define RZI_RZXMLDATA2_H

#include <memory>
#include <string>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLElement2.h"
#include "rzi/RzXMLExport.h"
#include "rzi/RzXMLNode2.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace rzi {

// One attribute predicate of a creation path component: [name='value'].
struct RzXMLData2_Attribute {
    wstring name;
    wstring value;
};

// One component of a creation path: an element name and its predicates.
struct RzXMLData2_Node {
    wstring name;
    std::vector<RzXMLData2_Attribute> attributes;
};

// A parsed creation path.
struct RzXMLData2_NodePosList {
    long isAbsolute = 0;
    std::vector<RzXMLData2_Node> nodes;
};

class RZXML2_API CRzXMLDataImpl2w {
public:
    CRzXMLDataImpl2w();
    explicit CRzXMLDataImpl2w(const wstring& text);
    CRzXMLDataImpl2w(const CRzXMLDataImpl2w& other);

    virtual ~CRzXMLDataImpl2w();
    virtual CRzXMLDataImpl2w& operator=(const wstring& text);
    virtual CRzXMLDataImpl2w& operator=(const CRzXMLDataImpl2w& other);
    virtual void RemoveData(const wstring& path);
    virtual void RemoveAttr(const wstring& name, const wstring& path);
    virtual void AddRootNode(const wstring& name);
    virtual void AddData(double value, const wstring& path);
    virtual void AddData(float value, const wstring& path);
    virtual void AddData(unsigned long value, const wstring& path);
    virtual void AddData(long value, const wstring& path);
    virtual void AddData(const wstring& value, const wstring& path);
    virtual void AddBinaryData(const wstring& data, const wstring& path);
    virtual void AddBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path);
    virtual void AddChildNode(const wstring& name, const wstring& path);
    virtual void AddSiblingNode(const wstring& name, const wstring& path);
    virtual void SetData(double value, const wstring& path);
    virtual void SetData(float value, const wstring& path);
    virtual void SetData(unsigned long value, const wstring& path);
    virtual void SetData(long value, const wstring& path);
    virtual void SetData(const wstring& value, const wstring& path);
    virtual void SetBinaryData(const wstring& data, const wstring& path);
    virtual void SetBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path);
    virtual void SetAttr(const wstring& name, double value, const wstring& path);
    virtual void SetAttr(const wstring& name, float value, const wstring& path);
    virtual void SetAttr(const wstring& name, unsigned long value, const wstring& path);
    virtual void SetAttr(const wstring& name, long value, const wstring& path);
    virtual void SetAttr(const wstring& name, const wstring& value, const wstring& path);
    virtual void AppendSubset(const wstring& text, const wstring& path);
    virtual void AppendSubset(const CRzXMLDataImpl2w& source, const wstring& path);
    virtual void GetSubset(CRzXMLDataImpl2w& target, const wstring& path) const;
    virtual void GetSubset(wstring& text, const wstring& path) const;
    virtual void GetFormattedSubset(wstring& text, const wstring& path) const;
    virtual void GetData(double& value, const wstring& path) const;
    virtual void GetData(float& value, const wstring& path) const;
    virtual void GetData(unsigned long& value, const wstring& path) const;
    virtual void GetData(long& value, const wstring& path) const;
    virtual void GetData(wstring& value, const wstring& path) const;
    virtual void GetBinaryData(wstring& data, const wstring& path) const;
    virtual void GetBinaryData(unsigned char* buffer, unsigned long& count, const wstring& path) const;
    virtual void GetAttr(const wstring& name, double& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, float& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, unsigned long& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, long& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, wstring& value, const wstring& path) const;
    virtual long CursorTo(const wstring& path);
    virtual long CursorToRoot();
    virtual long CursorToFirstChild();
    virtual long CursorToLastChild();
    virtual long CursorToNextSibling();
    virtual long CursorToPreviousSibling();
    virtual long CursorToParent();
    virtual wstring GetNodeAtCursor() const;
    virtual long HasRoot() const;
    virtual long HasAttr(const wstring& name, const wstring& path);
    virtual long PathExists(const wstring& path) const;
    virtual void ReadFromFile(const wstring& fileName);
    virtual void WriteToFile(const std::string& fileName, long overwrite);
    virtual void GetNumChildren(unsigned long& count, const wstring& path);
    virtual void AddProcessingInstruction(const wstring& target, const wstring& data, const wstring& path);
    virtual void RemoveProcessingInstruction(const wstring& target, const wstring& path);
    virtual void GetProcessingInstruction(wstring& target, wstring& data, const wstring& path) const;
    virtual void AddComment(const wstring& comment, const wstring& path);
    virtual void RemoveComment(const wstring& path);
    virtual void GetComment(wstring& comment, const wstring& path);
    virtual void AddCDATA(const wstring& data, const wstring& path);
    virtual void GetCDATA(wstring& data, const wstring& path);
    virtual void RemoveCDATA(const wstring& path);
    virtual CRzXMLDataImpl2w& CreateNodes(wstring path);
    virtual long SetDocument(const CRzXMLDocument2w& doc);
    virtual CRzXMLDocument2w& GetDocument();
    virtual void AddChildNodeNS(const wstring& qualifiedName, const wstring& namespaceURI, const wstring& path);
    virtual long HasChildren(const wstring& path) const;
    virtual long HasChildElement(const wstring& path) const;
    virtual void AppendEncryptedSubset(const std::string& cipherText, const wstring& key, const wstring& path);
    virtual void GetEncryptedSubset(std::string& cipherText, const wstring& key, const wstring& path);
    virtual void WriteToEncryptedFile(const std::string& fileName, long overwrite, const wstring& key);
    virtual void ReadFromEncryptedFile(const wstring& fileName, const wstring& key);
    virtual void GetUTF8Subset(std::string& utf8) const;
    virtual void AppendUTF8Subset(const std::string& utf8);
    virtual CRzXMLNode2w GetCursor();
    virtual void SetCursor(const CRzXMLNode2w& node);
    virtual wstring GetPath() const;
    virtual void WriteToFileBinary(const std::string& fileName, long overwrite) const;

protected:
    virtual long ParsePath(wstring& path, RzXMLData2_NodePosList& list);
    virtual long RecursePath(CRzXMLElement2w* current, const RzXMLData2_NodePosList& list, long index);
    virtual void HandleAttributes(RzXMLData2_Node* node, wstring component);
    virtual const wstring GetIndexValue(const xercesc::DOMNode* node) const;

    // The element that path selects; raises 1013 when there is none.
    CRzXMLNode2w GetElementFromXPath(const wstring& path) const;

private:
    struct Internals;  // the shared resolution and editing steps of the operations

    CRzXMLDocument2w document_;
    std::unique_ptr<CRzXMLNode2w> cursor_;
    long rootFlag_;
};

class RZXML2_API CRzXMLData2w {
public:
    CRzXMLData2w();
    explicit CRzXMLData2w(const wstring& text);
    CRzXMLData2w(const CRzXMLData2w& other);
    // Moves hand over the store without copying it; the other store is left
    // as a default-constructed one.
    CRzXMLData2w(CRzXMLData2w&& other) noexcept;
    CRzXMLData2w& operator=(CRzXMLData2w&& other) noexcept;

    virtual ~CRzXMLData2w();
    virtual CRzXMLData2w& operator=(const wstring& text);
    virtual CRzXMLData2w& operator=(const CRzXMLData2w& other);
    virtual void RemoveData(const wstring& path);
    virtual void RemoveAttr(const wstring& name, const wstring& path);
    virtual void AddRootNode(const wstring& name);
    virtual void AddData(double value, const wstring& path);
    virtual void AddData(float value, const wstring& path);
    virtual void AddData(unsigned long value, const wstring& path);
    virtual void AddData(long value, const wstring& path);
    virtual void AddData(const wstring& value, const wstring& path);
    virtual void AddBinaryData(const wstring& data, const wstring& path);
    virtual void AddBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path);
    virtual void AddChildNode(const wstring& name, const wstring& path);
    virtual void AddSiblingNode(const wstring& name, const wstring& path);
    virtual void SetData(double value, const wstring& path);
    virtual void SetData(float value, const wstring& path);
    virtual void SetData(unsigned long value, const wstring& path);
    virtual void SetData(long value, const wstring& path);
    virtual void SetData(const wstring& value, const wstring& path);
    virtual void SetBinaryData(const wstring& data, const wstring& path);
    virtual void SetBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path);
    virtual void SetAttr(const wstring& name, double value, const wstring& path);
    virtual void SetAttr(const wstring& name, float value, const wstring& path);
    virtual void SetAttr(const wstring& name, unsigned long value, const wstring& path);
    virtual void SetAttr(const wstring& name, long value, const wstring& path);
    virtual void SetAttr(const wstring& name, const wstring& value, const wstring& path);
    virtual void AppendSubset(const wstring& text, const wstring& path);
    virtual void AppendSubset(const CRzXMLData2w& source, const wstring& path);
    virtual void GetSubset(CRzXMLData2w& target, const wstring& path) const;
    virtual void GetSubset(wstring& text, const wstring& path) const;
    virtual void GetFormattedSubset(wstring& text, const wstring& path) const;
    virtual void GetData(double& value, const wstring& path) const;
    virtual void GetData(float& value, const wstring& path) const;
    virtual void GetData(unsigned long& value, const wstring& path) const;
    virtual void GetData(long& value, const wstring& path) const;
    virtual void GetData(wstring& value, const wstring& path) const;
    virtual void GetBinaryData(wstring& data, const wstring& path) const;
    virtual void GetBinaryData(unsigned char* buffer, unsigned long& count, const wstring& path) const;
    virtual void GetAttr(const wstring& name, double& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, float& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, unsigned long& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, long& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, wstring& value, const wstring& path) const;
    virtual long CursorTo(const wstring& path);
    virtual long CursorToRoot();
    virtual long CursorToFirstChild();
    virtual long CursorToLastChild();
    virtual long CursorToNextSibling();
    virtual long CursorToPreviousSibling();
    virtual long CursorToParent();
    virtual long IsCursorInPath(const wstring& path) const;
    virtual wstring GetPath() const;
    virtual wstring GetNodeAtCursor() const;
    virtual void GetNumChildren(unsigned long& count, const wstring& path);
    virtual long HasChildren(const wstring& path) const;
    virtual long HasChildElement(const wstring& path) const;
    virtual long HasRoot() const;
    virtual long HasAttr(const wstring& name, const wstring& path);
    virtual long PathExists(const wstring& path) const;
    virtual void ReadFromFile(const wstring& fileName);
    virtual void WriteToFile(const wstring& fileName, long overwrite);
    virtual CRzXMLData2w& CreateNodes(wstring path);
    virtual void AddProcessingInstruction(const wstring& target, const wstring& data, const wstring& path);
    virtual void RemoveProcessingInstruction(const wstring& target, const wstring& path);
    virtual void GetProcessingInstruction(wstring& target, wstring& data, const wstring& path) const;
    virtual void AddComment(const wstring& comment, const wstring& path);
    virtual void RemoveComment(const wstring& path);
    virtual void GetComment(wstring& comment, const wstring& path);
    virtual void AddCDATA(const wstring& data, const wstring& path);
    virtual void GetCDATA(wstring& data, const wstring& path);
    virtual void RemoveCDATA(const wstring& path);
    virtual void AddChildNodeNS(const wstring& qualifiedName, const wstring& namespaceURI, const wstring& path);
    virtual CRzXMLDataImpl2w* GetCRzXMLData2wImpl() const;
    virtual long SetDocument(const CRzXMLDocument2w& doc);
    virtual CRzXMLDocument2w GetDocument();
    virtual void AppendEncryptedSubset(const std::string& cipherText, const wstring& key, const wstring& path);
    virtual void GetEncryptedSubset(std::string& cipherText, const wstring& key, const wstring& path);
    virtual void WriteToEncryptedFile(const std::string& fileName, long overwrite, const wstring& key);
    virtual void ReadFromEncryptedFile(const wstring& fileName, const wstring& key);
    virtual void AppendUTF8Subset(const std::string& utf8);
    virtual void GetUTF8Subset(std::string& utf8) const;
    virtual CRzXMLNode2w GetCursor();
    virtual void SetCursor(const CRzXMLNode2w& node);
    virtual void WriteToFileBinary(const wstring& fileName, long overwrite) const;

    // Plain int and unsigned int values go to the long and unsigned long
    // forms (without these, SetData(9090, path) would be ambiguous).
    void AddData(int value, const wstring& path) { AddData(static_cast<long>(value), path); }
    void AddData(unsigned int value, const wstring& path) { AddData(static_cast<unsigned long>(value), path); }
    void SetData(int value, const wstring& path) { SetData(static_cast<long>(value), path); }
    void SetData(unsigned int value, const wstring& path) { SetData(static_cast<unsigned long>(value), path); }
    void SetAttr(const wstring& name, int value, const wstring& path) {
        SetAttr(name, static_cast<long>(value), path);
    }
    void SetAttr(const wstring& name, unsigned int value, const wstring& path) {
        SetAttr(name, static_cast<unsigned long>(value), path);
    }

private:
    std::unique_ptr<CRzXMLDataImpl2w> impl_;
};

}  // namespace rzi

namespace rzi {

class CRzXMLDocument2;
class CRzXMLNode2;

// CRzXMLData2: the narrow (UTF-8) data store. It owns a wide store
// implementation directly (a sibling of CRzXMLData2w, not a wrapper of it).
class RZXML2_API CRzXMLData2 {
public:
    CRzXMLData2();
    explicit CRzXMLData2(const std::string& text);
    CRzXMLData2(const CRzXMLData2& other);

    virtual ~CRzXMLData2();
    virtual CRzXMLData2& operator=(const std::string& text);
    virtual CRzXMLData2& operator=(const CRzXMLData2& other);
    virtual void RemoveData(const std::string& path);
    virtual void RemoveAttr(const std::string& name, const std::string& path);
    virtual void AddRootNode(const std::string& name);
    virtual void AddData(double value, const std::string& path);
    virtual void AddData(float value, const std::string& path);
    virtual void AddData(unsigned long value, const std::string& path);
    virtual void AddData(long value, const std::string& path);
    virtual void AddData(const std::string& value, const std::string& path);
    virtual void AddBinaryData(const std::string& data, const std::string& path);
    virtual void AddBinaryData(const unsigned char* bytes, unsigned long count, const std::string& path);
    virtual void AddChildNode(const std::string& name, const std::string& path);
    virtual void AddSiblingNode(const std::string& name, const std::string& path);
    virtual void SetData(double value, const std::string& path);
    virtual void SetData(float value, const std::string& path);
    virtual void SetData(unsigned long value, const std::string& path);
    virtual void SetData(long value, const std::string& path);
    virtual void SetData(const std::string& value, const std::string& path);
    virtual void SetBinaryData(const std::string& data, const std::string& path);
    virtual void SetBinaryData(const unsigned char* bytes, unsigned long count, const std::string& path);
    virtual void SetAttr(const std::string& name, double value, const std::string& path);
    virtual void SetAttr(const std::string& name, float value, const std::string& path);
    virtual void SetAttr(const std::string& name, unsigned long value, const std::string& path);
    virtual void SetAttr(const std::string& name, long value, const std::string& path);
    virtual void SetAttr(const std::string& name, const std::string& value, const std::string& path);
    virtual void AppendSubset(const std::string& text, const std::string& path);
    virtual void AppendSubset(const CRzXMLData2& source, const std::string& path);
    virtual void GetSubset(CRzXMLData2& target, const std::string& path) const;
    virtual void GetSubset(std::string& text, const std::string& path) const;
    virtual void GetFormattedSubset(std::string& text, const std::string& path) const;
    virtual void GetData(double& value, const std::string& path) const;
    virtual void GetData(float& value, const std::string& path) const;
    virtual void GetData(unsigned long& value, const std::string& path) const;
    virtual void GetData(long& value, const std::string& path) const;
    virtual void GetData(std::string& value, const std::string& path) const;
    virtual void GetBinaryData(std::string& data, const std::string& path) const;
    virtual void GetBinaryData(unsigned char* buffer, unsigned long& count, const std::string& path) const;
    virtual void GetAttr(const std::string& name, double& value, const std::string& path) const;
    virtual void GetAttr(const std::string& name, float& value, const std::string& path) const;
    virtual void GetAttr(const std::string& name, unsigned long& value, const std::string& path) const;
    virtual void GetAttr(const std::string& name, long& value, const std::string& path) const;
    virtual void GetAttr(const std::string& name, std::string& value, const std::string& path) const;
    virtual long CursorTo(const std::string& path);
    virtual long CursorToRoot();
    virtual long CursorToFirstChild();
    virtual long CursorToLastChild();
    virtual long CursorToNextSibling();
    virtual long CursorToPreviousSibling();
    virtual long CursorToParent();
    virtual long IsCursorInPath(const std::string& path) const;
    virtual std::string GetPath() const;
    virtual std::string GetNodeAtCursor() const;
    virtual long HasChildren(const std::string& path) const;
    virtual long HasChildElement(const std::string& path) const;
    virtual long HasRoot() const;
    virtual long HasAttr(const std::string& name, const std::string& path);
    virtual long PathExists(const std::string& path) const;
    virtual void ReadFromFile(const std::string& fileName);
    virtual void WriteToFile(const std::string& fileName, long overwrite);
    virtual void GetNumChildren(unsigned long& count, const std::string& path);
    virtual long SetDocument(const CRzXMLDocument2& doc);
    // A full copy of the store's tree, every node kept.
    virtual CRzXMLDocument2 GetDocument();
    virtual CRzXMLData2& CreateNodes(std::string path);
    virtual void AddProcessingInstruction(const std::string& target, const std::string& data, const std::string& path);
    virtual void RemoveProcessingInstruction(const std::string& target, const std::string& path);
    virtual void GetProcessingInstruction(std::string& target, std::string& data, const std::string& path) const;
    virtual void AddComment(const std::string& comment, const std::string& path);
    virtual void RemoveComment(const std::string& path);
    virtual void GetComment(std::string& comment, const std::string& path);
    virtual void AddCDATA(const std::string& data, const std::string& path);
    virtual void GetCDATA(std::string& data, const std::string& path);
    virtual void RemoveCDATA(const std::string& path);
    virtual void AddChildNodeNS(const std::string& qualifiedName, const std::string& namespaceURI,
                                const std::string& path);
    virtual CRzXMLDataImpl2w* GetCRzXMLData2Impl() const;
    virtual void AppendEncryptedSubset(const std::string& cipherText, const std::string& key, const std::string& path);
    virtual void GetEncryptedSubset(std::string& cipherText, const std::string& key, const std::string& path);
    virtual void WriteToEncryptedFile(const std::string& fileName, long overwrite, const std::string& key);
    virtual void ReadFromEncryptedFile(const std::string& fileName, const std::string& key);
    virtual CRzXMLNode2 GetCursor();
    virtual void SetCursor(const CRzXMLNode2& node);
    virtual void WriteToFileBinary(const std::string& fileName, long overwrite) const;

private:
    std::unique_ptr<CRzXMLDataImpl2w> impl_;

    friend struct rzxml_private::NarrowAccess;
};

}  // namespace rzi

#endif
