// CRzXMLNode2w: the handle to one node of a parser DOM tree. Copies of a
// handle refer to the same node; the node belongs to its document.
#ifndef RZI_RZXMLNODE2_H
#define RZI_RZXMLNODE2_H

#include <memory>
#include <string>
#include <vector>

#include "rzi/RzXMLException2.h"
#include "rzi/RzXMLExport.h"

namespace rzxml_private {
struct HandleAccess;  // the library's access to handle internals
struct NarrowAccess;  // the library's access to the narrow classes' internals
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
    // Moves hand over the node without copying it; the other handle is left
    // empty. A document reached through this type keeps its tree: moving
    // from one refers to its node, and assigning to or from one copies, as
    // the copy operations do (so that assignment may raise).
    CRzXMLNode2w(CRzXMLNode2w&& other) noexcept;
    CRzXMLNode2w& operator=(CRzXMLNode2w&& other);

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
    // Exchanges the implementation objects of two handles.
    void SwapImpl(CRzXMLNode2w& other) noexcept {
        CRzXMLNodeImpl2w* mine = impl_;
        impl_ = other.impl_;
        other.impl_ = mine;
    }
    // Move assignment of any handle kind: self takes other's implementation
    // object and other takes fresh's (a default-constructed handle's).
    template <class Handle>
    static Handle& MoveAssign(Handle& self, Handle& other, Handle&& fresh) noexcept {
        if (&self != &other) {
            self.SwapImpl(other);
            other.SwapImpl(fresh);
        }
        return self;
    }

    CRzXMLNodeImpl2w* impl_;

    friend struct rzxml_private::HandleAccess;
};

}  // namespace rzi

namespace rzi {

class CRzXMLDocument2;

// Declared, never defined: the argument type of comparisons of a narrow
// handle with a null pointer constant.
class RzXMLDOMNode2_NullPtr;

// CRzXMLNode2: the narrow (UTF-8) twin of CRzXMLNode2w. It owns one wide
// handle and forwards every operation to it; texts are UTF-8 and errors are
// raised as CRzXMLException2. Copies refer to the same node.
class RZXML2_API CRzXMLNode2 {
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

    CRzXMLNode2(const CRzXMLNode2& other);
    CRzXMLNode2& operator=(const CRzXMLNode2& other);

    virtual ~CRzXMLNode2();
    virtual std::string GetName() const;
    virtual std::string GetValue() const;
    virtual NodeType GetNodeType() const;
    virtual std::string GetNamespaceURI() const;
    virtual std::string GetPrefix() const;
    virtual bool HasChildNodes() const;
    virtual bool HasAttributes() const;
    virtual CRzXMLNode2 GetParent() const;
    virtual CRzXMLNode2 GetNextSibling() const;
    virtual CRzXMLNode2 GetPreviousSibling() const;
    virtual CRzXMLNode2 GetFirstChild() const;
    virtual CRzXMLNode2 GetLastChild() const;
    virtual CRzXMLDocument2 GetOwnerDocument() const;
    virtual std::string GetSubset() const;
    virtual std::string GetFormattedSubset() const;
    virtual void SetValue(const std::string& value);
    virtual void SetPrefix(const std::string& prefix);
    virtual CRzXMLNode2 InsertBefore(const CRzXMLNode2& newChild, const CRzXMLNode2& refChild);
    virtual CRzXMLNode2 AppendChild(const CRzXMLNode2& newChild);
    virtual CRzXMLNode2 ReplaceChild(const CRzXMLNode2& newChild, const CRzXMLNode2& oldChild);
    virtual CRzXMLNode2 RemoveChild(const CRzXMLNode2& oldChild);
    virtual void AppendSubset(const std::string& text);
    virtual std::vector<CRzXMLNode2> SelectNodes(const std::string& expression) const;
    virtual CRzXMLNode2 SelectSingleNode(const std::string& expression) const;
    virtual CRzXMLNode2 Clone(bool deep) const;
    // The wide handle this narrow handle forwards to.
    virtual CRzXMLNode2w* GetImpl() const;

    bool operator==(const CRzXMLNode2& other) const;
    bool operator!=(const CRzXMLNode2& other) const;
    bool operator==(const RzXMLDOMNode2_NullPtr*) const;
    bool operator!=(const RzXMLDOMNode2_NullPtr*) const;

protected:
    CRzXMLNode2();                                 // bound to no node
    explicit CRzXMLNode2(const CRzXMLNode2w& wide);  // same node as wide

    // Derived handles hand over a wide handle of their own kind.
    struct AdoptWide {};
    CRzXMLNode2(CRzXMLNode2w* ownedWide, AdoptWide);

    std::unique_ptr<CRzXMLNode2w> wide_;

    friend struct rzxml_private::NarrowAccess;
};

}  // namespace rzi

#endif
