// CRzXMLDocument2w: an XML document that owns its DOM tree. Copies are deep.
#ifndef RZI_RZXMLDOCUMENT2_H
#define RZI_RZXMLDOCUMENT2_H

#include <string>

#include "rzi/RzXMLNode2.h"

namespace rzi {

class CRzXMLDocumentImpl2w;
class CRzXMLElement2w;
class CRzXMLComment2w;
class CRzXMLCDATA2w;
class CRzXMLPI2w;

class RZXML2_API CRzXMLDocument2w : public CRzXMLNode2w {
public:
    CRzXMLDocument2w();                                // a new empty document
    CRzXMLDocument2w(const CRzXMLDocument2w& other);   // deep copy, with the settings
    // Moves hand over the node (or tree) without copying it; the other object
    // is left as a default-constructed one.
    CRzXMLDocument2w(CRzXMLDocument2w&& other) noexcept;
    CRzXMLDocument2w& operator=(CRzXMLDocument2w&& other) noexcept;
    // A deep copy of node when it is a document; otherwise a new document
    // whose document element is a deep copy of node.
    CRzXMLDocument2w(const CRzXMLNode2w& node);
    CRzXMLDocument2w& operator=(const CRzXMLDocument2w& other);
    ~CRzXMLDocument2w() override;

    virtual CRzXMLElement2w CreateElement(const wstring& name);
    virtual CRzXMLComment2w CreateComment(const wstring& text);
    virtual CRzXMLCDATA2w CreateCDATA(const wstring& text);
    virtual CRzXMLPI2w CreatePI(const wstring& target, const wstring& data);
    // Refused with 1009: nesting deeper than 10,000 levels, entity expansion past its bounds, the other parse limits.
    virtual void Load(const wstring& location);
    // No external DTD, schema hints ignored (SetExternalSchemaLocation loads yours); nesting capped, expansion bounded.
    virtual void LoadXML(const wstring& text);
    virtual void SetExternalSchemaLocation(const wstring& location);
    virtual void SetExternalNoNamespaceSchemaLocation(const wstring& location);
    // Schema hints ignored (SetExternalSchemaLocation loads yours), no external DTD; nesting capped, expansion bounded.
    virtual void Validate() const;
    virtual void WriteToFile(const std::string& fileName, long overwrite) const;
    virtual void Normalize();
    virtual void SetDoValidationOnParse(long on);
    virtual long GetDoValidationOnParse() const;
    virtual void SetDoNamespaceOnParse(long on);
    virtual long GetDoNamespaceOnParse() const;
    virtual CRzXMLElement2w GetDocumentElement();
    virtual void SetDocumentElement(const CRzXMLElement2w& element);
    virtual CRzXMLElement2w CreateElementNS(const wstring& qualifiedName, const wstring& namespaceURI);
    virtual void WriteToEncryptedFile(const std::string& fileName, long overwrite, const wstring& key);
    virtual void LoadXMLEncrypted(const std::string& cipherText, const wstring& key);
    virtual void LoadEncrypted(const wstring& fileName, const wstring& key);
    virtual std::string GetEncryptedSubset(const wstring& key);
    virtual void AppendEncryptedSubset(const std::string& cipherText, const wstring& key);
    virtual std::string GetUTF8Subset();
    virtual void AppendUTF8Subset(const std::string& utf8Text);
    virtual void WriteToFileBinary(const std::string& fileName, long overwrite) const;

    // Off by default: DTDs and external entities that a loaded document names
    // are read only from local files, and a network location (http, ftp ...)
    // named inside the document fails the load with a parse error. On lets
    // Load fetch them. Copies of the document keep the setting.
    void SetAllowNetworkOnParse(long on);
    long GetAllowNetworkOnParse() const;

protected:
    explicit CRzXMLDocument2w(const CRzXMLDocumentImpl2w& impl);  // deep copy of impl's tree

private:
    CRzXMLDocument2w(CRzXMLDocumentImpl2w* ownedImpl, AdoptImpl);  // takes ownership, no copy
    CRzXMLDocumentImpl2w& DocImpl() const;

    friend struct rzxml_private::HandleAccess;
};

}  // namespace rzi

namespace rzi {

class CRzXMLElement2;
class CRzXMLComment2;
class CRzXMLCDATA2;
class CRzXMLPI2;

// CRzXMLDocument2: the narrow (UTF-8) twin of CRzXMLDocument2w. It holds a
// wide document; copies are deep.
class RZXML2_API CRzXMLDocument2 : public CRzXMLNode2 {
public:
    CRzXMLDocument2();
    CRzXMLDocument2(const CRzXMLDocument2& other);
    // A deep copy of node when it is a document; otherwise a new document
    // whose document element is a deep copy of node.
    CRzXMLDocument2(const CRzXMLNode2& node);
    CRzXMLDocument2& operator=(const CRzXMLDocument2& other);
    ~CRzXMLDocument2() override;

    virtual CRzXMLElement2 CreateElement(const std::string& name);
    virtual CRzXMLComment2 CreateComment(const std::string& text);
    virtual CRzXMLCDATA2 CreateCDATA(const std::string& text);
    virtual CRzXMLPI2 CreatePI(const std::string& target, const std::string& data);
    virtual void Load(const std::string& location);
    virtual void LoadXML(const std::string& text);
    virtual void SetExternalSchemaLocation(const std::string& location);
    virtual void SetExternalNoNamespaceSchemaLocation(const std::string& location);
    virtual void Validate() const;
    virtual void WriteToFile(const std::string& fileName, long overwrite) const;
    virtual void Normalize();
    virtual void SetDoValidationOnParse(long on);
    virtual long GetDoValidationOnParse() const;
    virtual void SetDoNamespaceOnParse(long on);
    virtual long GetDoNamespaceOnParse() const;
    virtual CRzXMLElement2 GetDocumentElement();
    virtual void SetDocumentElement(const CRzXMLElement2& element);
    virtual CRzXMLElement2 CreateElementNS(const std::string& qualifiedName, const std::string& namespaceURI);
    virtual void WriteToEncryptedFile(const std::string& fileName, long overwrite, const std::string& key);
    virtual void LoadXMLEncrypted(const std::string& cipherText, const std::string& key);
    virtual void LoadEncrypted(const std::string& fileName, const std::string& key);
    virtual std::string GetEncryptedSubset(const std::string& key);
    virtual void AppendEncryptedSubset(const std::string& cipherText, const std::string& key);
    virtual void WriteToFileBinary(const std::string& fileName, long overwrite) const;

protected:
    explicit CRzXMLDocument2(const CRzXMLDocument2w& wide);  // deep copy of wide

private:
    CRzXMLDocument2(CRzXMLNode2w* ownedWide, AdoptWide);
    CRzXMLDocument2w& Wide() const;

    friend struct rzxml_private::NarrowAccess;
};

}  // namespace rzi

#endif
