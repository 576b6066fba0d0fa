// Implementation classes behind the DOM handles. Each holds a pointer to a
// parser node that it does not own, except CRzXMLDocumentImpl2w, which owns
// its DOM document.
#ifndef RZXML2_DOM_RZXMLDOMIMPL_H
#define RZXML2_DOM_RZXMLDOMIMPL_H

#include <typeinfo>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "frame/RzErrorGuard.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLElement2.h"
#include "rzi/RzXMLLeaf2.h"
#include "rzi/RzXMLNode2.h"

namespace rzi {

class CRzXMLDocumentImpl2w;

class CRzXMLNodeImpl2w {
public:
    CRzXMLNodeImpl2w() : node_(nullptr) {}
    explicit CRzXMLNodeImpl2w(xercesc::DOMNode* node) : node_(node) {}
    CRzXMLNodeImpl2w(const CRzXMLNodeImpl2w& other) : node_(other.node_) {}
    CRzXMLNodeImpl2w& operator=(const CRzXMLNodeImpl2w&) = delete;

    virtual ~CRzXMLNodeImpl2w();
    virtual wstring GetName() const;
    virtual wstring GetValue() const;
    virtual CRzXMLNode2w::NodeType GetNodeType() const;
    virtual wstring GetNamespaceURI() const;
    virtual wstring GetPrefix() const;
    virtual bool HasChildNodes() const;
    virtual bool HasAttributes() const;
    virtual CRzXMLNodeImpl2w GetParent() const;
    virtual CRzXMLNodeImpl2w GetNextSibling() const;
    virtual CRzXMLNodeImpl2w GetPreviousSibling() const;
    virtual CRzXMLNodeImpl2w GetFirstChild() const;
    virtual CRzXMLNodeImpl2w GetLastChild() const;
    virtual CRzXMLDocumentImpl2w GetOwnerDocument() const;
    virtual wstring GetSubset() const;
    virtual wstring GetFormattedSubset() const;
    virtual void SetValue(const wstring& value);
    virtual void SetPrefix(const wstring& prefix);
    virtual CRzXMLNodeImpl2w InsertBefore(xercesc::DOMNode* newChild, xercesc::DOMNode* refChild);
    virtual CRzXMLNodeImpl2w AppendChild(xercesc::DOMNode* newChild);
    virtual CRzXMLNodeImpl2w ReplaceChild(xercesc::DOMNode* newChild, xercesc::DOMNode* oldChild);
    virtual CRzXMLNodeImpl2w RemoveChild(xercesc::DOMNode* oldChild);
    virtual void AppendSubset(const wstring& text);
    virtual CRzXMLNodeImpl2w Clone(bool deep) const;
    virtual std::vector<CRzXMLNode2w> SelectNodes(const wstring& expression) const;

    // The selection behind SelectNodes and SelectSingleNode: appends the
    // selected parser nodes to out (firstOnly: at most the first one), with
    // the binding check and error conversion of SelectNodes.
    void SelectDOMNodes(const wstring& expression, bool firstOnly, std::vector<xercesc::DOMNode*>& out) const;

    // A new implementation object of the same kind over the same node (a
    // document implementation copies its tree).
    virtual CRzXMLNodeImpl2w* NewCopy() const;

    xercesc::DOMNode* GetDOMNode() const { return node_; }
    // Points this plain node implementation at another node (see
    // HandleAccess::Retarget).
    void Retarget(xercesc::DOMNode* node) { node_ = node; }
    // True for a document's implementation, which owns its tree.
    virtual bool OwnsTree() const { return false; }

    // Raises (context, 8, "Node was not initialized") for an empty handle.
    void CheckInitialized(const char* context) const;

protected:
    xercesc::DOMNode* node_;
};

class CRzXMLDocumentImpl2w : public CRzXMLNodeImpl2w {
public:
    CRzXMLDocumentImpl2w();                                        // new empty "Core" document
    CRzXMLDocumentImpl2w(const CRzXMLDocumentImpl2w& other);       // deep clone and settings
    explicit CRzXMLDocumentImpl2w(const xercesc::DOMDocument* doc);  // deep clone, default settings
    // Takes ownership of a parsed document (no copy).
    struct Adopt {};
    CRzXMLDocumentImpl2w(xercesc::DOMDocument* doc, Adopt);
    // Takes other's tree and settings; other is left without a tree and may
    // only be destroyed.
    CRzXMLDocumentImpl2w(CRzXMLDocumentImpl2w&& other) noexcept;
    CRzXMLDocumentImpl2w& operator=(const CRzXMLDocumentImpl2w&) = delete;
    ~CRzXMLDocumentImpl2w() override;

    virtual std::string GetEncryptedSubset(const wstring& key);
    virtual void AppendEncryptedSubset(const std::string& cipherText, const wstring& key);
    virtual std::string GetUTF8Subset();
    virtual void AppendUTF8Subset(const std::string& utf8Text);

    CRzXMLNodeImpl2w* NewCopy() const override;
    bool OwnsTree() const override { return true; }

    // A document from any node: a deep copy of node when it is a document,
    // otherwise a new document whose document element is a deep copy of node
    // (an empty document for no node). Default settings.
    static CRzXMLDocumentImpl2w* NewFrom(xercesc::DOMNode* node);

    xercesc::DOMDocument* GetDOMDocument() const;
    // Releases the present tree and takes doc (owned).
    void ReplaceTree(xercesc::DOMDocument* doc);

    // The document operations that the handle calls directly.
    CRzXMLElement2w CreateElement(const wstring& name);
    CRzXMLComment2w CreateComment(const wstring& text);
    CRzXMLCDATA2w CreateCDATA(const wstring& text);
    CRzXMLPI2w CreatePI(const wstring& target, const wstring& data);
    void Load(const wstring& location);
    void LoadXML(const wstring& text);
    void SetExternalSchemaLocation(const wstring& location) { schemaLocation_ = location; }
    void SetExternalNoNamespaceSchemaLocation(const wstring& location) { noNamespaceSchemaLocation_ = location; }
    void Validate() const;
    void WriteToFile(const std::string& fileName, long overwrite, bool binary) const;
    void Normalize();
    void SetDoValidationOnParse(long on) { validateOnParse_ = on; }
    long GetDoValidationOnParse() const { return validateOnParse_; }
    void SetDoNamespaceOnParse(long on) { namespacesOnParse_ = on; }
    long GetDoNamespaceOnParse() const { return namespacesOnParse_; }
    void SetAllowNetworkOnParse(long on) { networkOnParse_ = on; }
    long GetAllowNetworkOnParse() const { return networkOnParse_; }
    CRzXMLElement2w GetDocumentElement();
    void SetDocumentElement(const CRzXMLElement2w& element);
    CRzXMLElement2w CreateElementNS(const wstring& qualifiedName, const wstring& namespaceURI);
    void WriteToEncryptedFile(const std::string& fileName, long overwrite, const wstring& key);
    void LoadXMLEncrypted(const std::string& cipherText, const wstring& key);
    void LoadEncrypted(const wstring& fileName, const wstring& key);

private:
    wstring schemaLocation_;
    wstring noNamespaceSchemaLocation_;
    long validateOnParse_ = 0;
    long namespacesOnParse_ = 1;
    long networkOnParse_ = 0;  // a loaded file may name network DTDs and entities
};

class CRzXMLElementImpl2w : public CRzXMLNodeImpl2w {
public:
    CRzXMLElementImpl2w() = default;
    CRzXMLElementImpl2w(const CRzXMLElementImpl2w& other) = default;
    explicit CRzXMLElementImpl2w(xercesc::DOMNode* node) : CRzXMLNodeImpl2w(node) {}
    // Keeps other's node only when it is an element.
    explicit CRzXMLElementImpl2w(const CRzXMLNodeImpl2w& other);

    wstring GetValue() const override;
    void SetValue(const wstring& value) override;
    CRzXMLNodeImpl2w* NewCopy() const override { return new CRzXMLElementImpl2w(*this); }

    using ElementIterator = CRzXMLElement2w::element_iterator;
    using AttrIterator = CRzXMLElement2w::attr_iterator;

    // The element operations behind CRzXMLElement2w. Each raises (its
    // context, kErrorNotInitialized, "Node was not initialized") when this
    // object, or an element argument, is bound to no element.
    wstring GetAttribute(const wstring& name) const;
    void SetAttribute(const wstring& name, const wstring& value) const;
    void RemoveAttribute(const wstring& name) const;
    bool HasParent() const;
    CRzXMLElement2w AddChildNode(const CRzXMLElementImpl2w& element) const;
    CRzXMLElement2w AddChildNode(const wstring& name) const;
    ElementIterator Insert(ElementIterator position, const CRzXMLElementImpl2w& element) const;
    ElementIterator Insert(ElementIterator position, const wstring& name) const;
    ElementIterator Begin() const;
    ElementIterator End() const;
    ElementIterator Find(const wstring& name) const;
    bool Empty() const;
    ElementIterator Erase(const ElementIterator& first, const ElementIterator& last) const;
    ElementIterator Erase(ElementIterator position) const;
    ElementIterator GetParentIterator() const;
    ElementIterator GetSiblingIterator() const;
    AttrIterator AttrBegin() const;
    AttrIterator AttrEnd() const;
    AttrIterator AttrFind(const wstring& name) const;
    bool AttrEmpty() const;
    AttrIterator AttrErase(const AttrIterator& first, const AttrIterator& last) const;
    AttrIterator AttrErase(AttrIterator position) const;

private:
    // The element this object is bound to; raises when it is bound to none.
    xercesc::DOMElement* CheckedElement(const char* context) const;
};

class CRzXMLAttrImpl2w : public CRzXMLNodeImpl2w {
public:
    CRzXMLAttrImpl2w() = default;
    CRzXMLAttrImpl2w(const CRzXMLAttrImpl2w& other) = default;
    explicit CRzXMLAttrImpl2w(xercesc::DOMNode* node) : CRzXMLNodeImpl2w(node) {}
    // Keeps other's node only when it is an attribute.
    explicit CRzXMLAttrImpl2w(const CRzXMLNodeImpl2w& other);

    CRzXMLNodeImpl2w* NewCopy() const override { return new CRzXMLAttrImpl2w(*this); }
};

// The leaf kinds differ only in the node type they accept.
template <int KeptType>
class CRzXMLLeafImpl2w : public CRzXMLNodeImpl2w {
public:
    CRzXMLLeafImpl2w() = default;
    CRzXMLLeafImpl2w(const CRzXMLLeafImpl2w& other) = default;
    explicit CRzXMLLeafImpl2w(xercesc::DOMNode* node) : CRzXMLNodeImpl2w(node) {}
    explicit CRzXMLLeafImpl2w(const CRzXMLNodeImpl2w& other)
        : CRzXMLNodeImpl2w(other.GetNodeType() == KeptType ? other.GetDOMNode() : nullptr) {}

    CRzXMLNodeImpl2w* NewCopy() const override { return new CRzXMLLeafImpl2w(*this); }
};

class CRzXMLPIImpl2w : public CRzXMLLeafImpl2w<CRzXMLNode2w::PROCESSING_INSTRUCTION_NODE> {
    using CRzXMLLeafImpl2w::CRzXMLLeafImpl2w;
};
class CRzXMLCDATAImpl2w : public CRzXMLLeafImpl2w<CRzXMLNode2w::CDATA_SECTION_NODE> {
    using CRzXMLLeafImpl2w::CRzXMLLeafImpl2w;
};
class CRzXMLCommentImpl2w : public CRzXMLLeafImpl2w<CRzXMLNode2w::COMMENT_NODE> {
    using CRzXMLLeafImpl2w::CRzXMLLeafImpl2w;
};

}  // namespace rzi

namespace rzxml_private {

// The library's way to reach handle internals: make handles over parser
// nodes and read the node a handle holds.
struct HandleAccess {
    // A handle of type H over node (H's typed rules are not applied).
    template <class H, class Impl>
    static H Wrap(const Impl& impl) { return H(impl); }

    static xercesc::DOMNode* Node(const rzi::CRzXMLNode2w& h) { return h.impl_->GetDOMNode(); }
    // Points h at node without making a new implementation object, when h
    // holds a plain node implementation (a cursor); false, h unchanged, for
    // the typed ones (document, element, attribute).
    static bool Retarget(rzi::CRzXMLNode2w& h, xercesc::DOMNode* node) {
        if (!h.impl_ || typeid(*h.impl_) != typeid(rzi::CRzXMLNodeImpl2w)) return false;
        h.impl_->Retarget(node);
        return true;
    }
    static rzi::CRzXMLNode2w MakeNode(xercesc::DOMNode* node);
    static rzi::CRzXMLElement2w MakeElement(xercesc::DOMNode* node);
    static rzi::CRzXMLAttr2w MakeAttr(xercesc::DOMNode* node);
    static rzi::CRzXMLDocument2w MakeDocument(const rzi::CRzXMLDocumentImpl2w& impl);
    // A document handle that takes ownership of impl (no copy of its tree).
    static rzi::CRzXMLDocument2w AdoptDocument(rzi::CRzXMLDocumentImpl2w* impl);
    static rzi::CRzXMLDocumentImpl2w& DocumentImpl(const rzi::CRzXMLDocument2w& doc);

    // The implementation object of an element or attribute iterator; the
    // context form raises (context, kErrorNotInitialized, ...) without one.
    template <class Iterator>
    static auto& IteratorImpl(const Iterator& it) { return it.Impl(); }
    template <class Iterator>
    static auto& IteratorImpl(const Iterator& it, const char* context) { return it.Impl(context); }
    // The owned implementation pointer itself, for the iterators' shared
    // copy, assignment and destruction.
    template <class Iterator>
    static auto*& IteratorImplSlot(Iterator& it) { return it.impl_; }
    template <class Iterator>
    static const auto* IteratorImplOf(const Iterator& it) { return it.impl_; }
};

// Raises (context, kErrorNotInitialized, ...) when impl holds no node,
// then runs work under the node operations' error conversion.
template <class F>
decltype(auto) NodeOp(const rzi::CRzXMLNodeImpl2w& impl, const char* context, F&& work) {
    impl.CheckInitialized(context);
    return RunGuarded(context, kNodePolicy, std::forward<F>(work));
}

// The document a node belongs to: the node itself when it is a document,
// else its owner document.
xercesc::DOMDocument* DocumentOf(const xercesc::DOMNode* node);

// An element's value: the data of its first text child (other kinds of
// children, CDATA sections included, are passed over), empty without one.
rzi::wstring ElementValue(const xercesc::DOMNode* element);
// Replaces the data of element's first text child, or appends a new text
// child when it has none; other children stay.
void SetElementValue(xercesc::DOMNode* element, const rzi::wstring& value);

// newChild itself when it belongs to target, else a deep import of it into
// target (the caller's node stays where it is).
xercesc::DOMNode* ImportIfForeign(xercesc::DOMDocument* target, xercesc::DOMNode* newChild);

}  // namespace rzxml_private

#endif
