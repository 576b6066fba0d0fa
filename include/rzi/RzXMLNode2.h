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

// A handle to one node of a DOM tree and the base of every DOM handle
// (element, attribute, document, text leaves). Copies refer to the same node
// and see each other's changes; the node belongs to its document, and a
// handle must not be used once that document is destroyed or reloaded.
// A handle may be empty: every operation on it except comparison, assignment
// and GetImpl raises code 8 "Node was not initialized" with the operation's
// context. Navigation that finds nothing returns an empty handle (== 0),
// never an error. Parser DOM errors arrive with their DOM code and a message
// "DOM Error: " followed by the parser's text.
class RZXML2_API CRzXMLNode2w {
public:
    // The DOM standard's node type numbers, as GetNodeType returns them.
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

    // Another handle to other's node (the node itself is not copied).
    CRzXMLNode2w(const CRzXMLNode2w& other);
    // Points this handle at other's node; the node held before is untouched.
    CRzXMLNode2w& operator=(const CRzXMLNode2w& other);
    // Moves hand over the node without copying it; the other handle is left
    // empty. A document reached through this type keeps its tree: moving
    // from one refers to its node, and assigning to or from one copies, as
    // the copy operations do (so that assignment may raise).
    CRzXMLNode2w(CRzXMLNode2w&& other) noexcept;
    CRzXMLNode2w& operator=(CRzXMLNode2w&& other);

    // Releases the handle only; the node stays in its document.
    virtual ~CRzXMLNode2w();
    // The DOM node name: the qualified tag name of an element or attribute,
    // the target of a processing instruction, "#text", "#cdata-section",
    // "#comment" or "#document" for the other kinds.
    virtual wstring GetName() const;
    // For an element, the data of its first text child (CDATA sections and
    // other children are passed over), empty when it has none; for any other
    // node its DOM value, empty when it has none (a document, for example).
    virtual wstring GetValue() const;
    // The node's kind. Code 8 for an empty handle, as everywhere.
    virtual NodeType GetNodeType() const;
    // Namespace URI of an element or attribute; empty when the node has none,
    // including nodes created without namespaces.
    virtual wstring GetNamespaceURI() const;
    // Prefix of the qualified name (`p` of `p:a`); empty when there is none.
    virtual wstring GetPrefix() const;
    // True when the node has a child of any kind, text and comments included.
    virtual bool HasChildNodes() const;
    // True when the node is an element with at least one attribute
    // (namespace declarations count).
    virtual bool HasAttributes() const;
    // The parent; an empty handle for a document, an attribute, or a node
    // that is not attached to a tree.
    virtual CRzXMLNode2w GetParent() const;
    // The following sibling of any kind (text included); empty at the end.
    virtual CRzXMLNode2w GetNextSibling() const;
    // The preceding sibling of any kind (text included); empty at the start.
    virtual CRzXMLNode2w GetPreviousSibling() const;
    // The first child of any kind; an empty handle when there are none.
    virtual CRzXMLNode2w GetFirstChild() const;
    // The last child of any kind; an empty handle when there are none.
    virtual CRzXMLNode2w GetLastChild() const;
    // An independent deep copy of the node's document (of the document itself
    // for a document node): changes to the copy do not reach this node's
    // tree, and the call costs a copy of the whole tree.
    virtual CRzXMLDocument2w GetOwnerDocument() const;
    // The node and its subtree as compact XML text: no declaration, no added
    // white space, markup characters written as entity references. A document
    // type node raises 1010 "Invalid DOM Node Type"; a character XML 1.0
    // cannot hold raises 1010 "Character U+XXXX cannot be written in XML 1.0".
    virtual wstring GetSubset() const;
    // As GetSubset, laid out for reading: each element starts a new line,
    // indented by two blanks per level.
    virtual wstring GetFormattedSubset() const;
    // For an element, replaces the data of its first text child, or appends a
    // new text child when it has none (other children stay); for any other
    // node sets its DOM value (a document ignores it).
    virtual void SetValue(const wstring& value);
    // Changes the namespace prefix of an element or attribute created with a
    // namespace; other nodes raise the DOM namespace error (code 14).
    virtual void SetPrefix(const wstring& prefix);
    // Inserts newChild before refChild (at the end when refChild is empty) and
    // returns the inserted node. A node of another document is deep-copied
    // into this one (newChild keeps referring to the original; the result is
    // the copy); a node of this document is moved. An empty newChild does
    // nothing and returns an empty handle. refChild not a child of this node:
    // DOM code 8 "DOM Error: ..."; a child this node may not hold: DOM code 3.
    virtual CRzXMLNode2w InsertBefore(const CRzXMLNode2w& newChild, const CRzXMLNode2w& refChild);
    // Appends newChild as the last child and returns it (the copy, when it
    // came from another document); the rules and errors of InsertBefore.
    virtual CRzXMLNode2w AppendChild(const CRzXMLNode2w& newChild);
    // Puts newChild in oldChild's place and returns oldChild, now detached;
    // the rules and errors of InsertBefore.
    virtual CRzXMLNode2w ReplaceChild(const CRzXMLNode2w& newChild, const CRzXMLNode2w& oldChild);
    // Detaches oldChild and returns it; it stays owned by the document and
    // may be attached again. Not a child of this node: DOM code 8.
    virtual CRzXMLNode2w RemoveChild(const CRzXMLNode2w& oldChild);
    // Parses text as an XML document (safe parse: no external DTD, nesting
    // and entity expansion bounded) and appends a copy of its document
    // element as the last child. Malformed or empty text raises 1009 with
    // context "CRzXMLImplUtils2w::BuildDOMNodeFromXMLString()" and the parse
    // error's text, and leaves this node unchanged.
    virtual void AppendSubset(const wstring& text);
    // The nodes an XPath 1.0 expression selects with this node as context
    // node, in document order; an empty vector when nothing matches.
    // Prefixes resolve through the namespace declarations in scope at the
    // document element. A syntax error raises 1010 with the processor's
    // message; an expression that yields no node set (`count(a)`) raises 1010
    // "The specified xpath query does not return a node set."; an expression
    // nested deeper than 256 levels (each '(' or '[' one level, each operator
    // of a chain such as "a or b or c" a quarter level) raises 1010 "The XPath
    // expression is nested deeper than 256 levels" before the processor sees
    // it; context "CRzXMLNodeImpl2w::SelectNodes()".
    virtual std::vector<CRzXMLNode2w> SelectNodes(const wstring& expression) const;
    // The first node SelectNodes would return, or an empty handle when there
    // is none; the errors of SelectNodes.
    virtual CRzXMLNode2w SelectSingleNode(const wstring& expression) const;
    // A copy of the node (with its subtree when deep) that belongs to the same
    // document and has no parent until it is attached.
    virtual CRzXMLNode2w Clone(bool deep) const;
    // The implementation object, for the library's own classes; never null.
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
