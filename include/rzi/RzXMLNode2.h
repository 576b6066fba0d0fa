// CRzXMLNode2w: the handle to one node of a parser DOM tree. Copies of a
// handle refer to the same node; the node belongs to its document.
#ifndef RZI_RZXMLNODE2_H
#define RZI_RZXMLNODE2_H

#include <vector>

#include "rzi/RzXMLException2.h"
#include "rzi/RzXMLExport.h"

namespace rzxml_private {
struct HandleAccess;  // the library's access to handle internals
}

namespace rzi {

class CRzXMLNodeImpl2w;
class CRzXMLDocument2w;

// Declared, never defined: the argument type of comparisons with a null
// pointer constant (node == 0, node != nullptr).
class RzXMLDOMNode2w_NullPtr;

class RZXML2_API CRzXMLNode2w {
public:
    enum NodeType {
        ELEMENT_NODE = 1,
        ATTRIBUTE_NODE = 2,
        TEXT_NODE = 3,
        CDATA_SECTION_NODE = 4,
        ENTITY_REFERENCE_NODE = 5,
        ENTITY_NODE = 6,
        PROCESSING_INSTRUCTION_NODE = 7,
        COMMENT_NODE = 8,
        DOCUMENT_NODE = 9,
        DOCUMENT_TYPE_NODE = 10,
        DOCUMENT_FRAGMENT_NODE = 11,
        NOTATION_NODE = 12
    };

    CRzXMLNode2w(const CRzXMLNode2w& other);
    CRzXMLNode2w& operator=(const CRzXMLNode2w& other);

    virtual ~CRzXMLNode2w();
    virtual wstring GetName() const;
    virtual wstring GetValue() const;
    virtual NodeType GetNodeType() const;
    virtual wstring GetNamespaceURI() const;
    virtual wstring GetPrefix() const;
    virtual bool HasChildNodes() const;
    virtual bool HasAttributes() const;
    virtual CRzXMLNode2w GetParent() const;
    virtual CRzXMLNode2w GetNextSibling() const;
    virtual CRzXMLNode2w GetPreviousSibling() const;
    virtual CRzXMLNode2w GetFirstChild() const;
    virtual CRzXMLNode2w GetLastChild() const;
    virtual CRzXMLDocument2w GetOwnerDocument() const;
    virtual wstring GetSubset() const;
    virtual wstring GetFormattedSubset() const;
    virtual void SetValue(const wstring& value);
    virtual void SetPrefix(const wstring& prefix);
    virtual CRzXMLNode2w InsertBefore(const CRzXMLNode2w& newChild, const CRzXMLNode2w& refChild);
    virtual CRzXMLNode2w AppendChild(const CRzXMLNode2w& newChild);
    virtual CRzXMLNode2w ReplaceChild(const CRzXMLNode2w& newChild, const CRzXMLNode2w& oldChild);
    virtual CRzXMLNode2w RemoveChild(const CRzXMLNode2w& oldChild);
    virtual void AppendSubset(const wstring& text);
    virtual std::vector<CRzXMLNode2w> SelectNodes(const wstring& expression) const;
    virtual CRzXMLNode2w SelectSingleNode(const wstring& expression) const;
    virtual CRzXMLNode2w Clone(bool deep) const;
    virtual CRzXMLNodeImpl2w* GetImpl() const;

    // Same DOM node (two empty handles are equal).
    bool operator==(const CRzXMLNode2w& other) const;
    bool operator!=(const CRzXMLNode2w& other) const;
    // node == 0 is true for an empty handle; node != 0 when it holds a node.
    bool operator==(const RzXMLDOMNode2w_NullPtr*) const;
    bool operator!=(const RzXMLDOMNode2w_NullPtr*) const;

protected:
    CRzXMLNode2w();                                  // empty handle
    explicit CRzXMLNode2w(const CRzXMLNodeImpl2w& impl);  // same node as impl

    // Derived handles hand over an implementation object of their own kind.
    struct AdoptImpl {};
    CRzXMLNode2w(CRzXMLNodeImpl2w* ownedImpl, AdoptImpl);
    // Deletes the present implementation object and takes ownedImpl.
    void ReplaceImpl(CRzXMLNodeImpl2w* ownedImpl);

    CRzXMLNodeImpl2w* impl_;

    friend struct rzxml_private::HandleAccess;
};

}  // namespace rzi

#endif
