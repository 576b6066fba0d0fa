// CRzXMLNode2w, the node handle, and CRzXMLNodeImpl2w, which performs the DOM
// calls behind it.
#include <memory>
#include <typeinfo>
#include <utility>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMText.hpp>

#include "dom/RzTreeCopy.h"
#include "dom/RzXMLDomImpl.h"
#include "dom/RzXPath.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"
#include "frame/RzXMLWriteRules.h"
#include "frame/rz_stringstream.h"

using xercesc::DOMDocument;
using xercesc::DOMNode;

namespace rzi {

using rzxml_private::DocumentOf;
using rzxml_private::FromXMLCh;
using rzxml_private::HandleAccess;
using rzxml_private::ImportIfForeign;
using rzxml_private::kNodePolicy;
using rzxml_private::Raise;
using rzxml_private::RaiseNotInitialized;
using rzxml_private::RequireBoundPrefixes;
using rzxml_private::NodeOp;
using rzxml_private::AppendChildNoting;
using rzxml_private::NoteNodeChanged;
using rzxml_private::NoteTreeChanged;
using rzxml_private::RunGuarded;
using rzxml_private::ToXMLCh;
using namespace rzxml_private::error_codes;

namespace {

// The library's own node handle classes, none of which overrides
// SelectNodes.
bool IsLibraryNodeClass(const std::type_info& type) {
    // The types are compared exactly, so a class derived from one of these counts as foreign and
    // keeps its own SelectNodes in play. A library class left out here would still get right
    // results in SelectSingleNode, only by way of a full selection.
    return type == typeid(CRzXMLNode2w) || type == typeid(CRzXMLElement2w) || type == typeid(CRzXMLAttr2w) ||
           type == typeid(CRzXMLDocument2w) || type == typeid(CRzXMLPI2w) || type == typeid(CRzXMLCDATA2w) ||
           type == typeid(CRzXMLComment2w);
}

// Both subset getters end here and differ only in the formatted flag. The level starts at 0
// whatever node is given, so its depth in the document plays no part.
wstring WriteSubset(const DOMNode* node, bool formatted) {
    rzxml_private::rz_basic_ostringstream<unsigned short> out(std::ios_base::out);
    unsigned int level = 0;
    CRzXMLImplUtils2w::BuildXMLString(out, node, level, formatted);
    return out.str();
}

}  // namespace

// ---------------------------------------------------------------------------
// CRzXMLNodeImpl2w

CRzXMLNodeImpl2w::~CRzXMLNodeImpl2w() = default;

// A null node_ is a legal state: default construction gives it, and so does stepping past the edge
// of the tree. This check turns the use of such an object into an error before the pointer is
// followed.
void CRzXMLNodeImpl2w::CheckInitialized(const char* context) const {
    if (!node_) RaiseNotInitialized(context);
}

// The caller owns the returned object.
CRzXMLNodeImpl2w* CRzXMLNodeImpl2w::NewCopy() const { return new CRzXMLNodeImpl2w(*this); }

wstring CRzXMLNodeImpl2w::GetName() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::GetName()", [&] { return FromXMLCh(node_->getNodeName()); });
}

wstring CRzXMLNodeImpl2w::GetValue() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::Value()", [&] {
        // In the DOM an element has no node value of its own, so its first text child stands in
        // for it. For an element holding the text x, a child element and the text y, the result is
        // x.
        if (node_->getNodeType() == DOMNode::ELEMENT_NODE) return rzxml_private::ElementValue(node_);
        return FromXMLCh(node_->getNodeValue());
    });
}

CRzXMLNode2w::NodeType CRzXMLNodeImpl2w::GetNodeType() const {
    CheckInitialized("CRzXMLNodeImpl2w::GetNodeType()");
    // The number passes through unchanged, so the enumerators of NodeType have to keep the DOM's
    // values, such as 1 for an element and 3 for a text node.
    return static_cast<CRzXMLNode2w::NodeType>(node_->getNodeType());
}

wstring CRzXMLNodeImpl2w::GetNamespaceURI() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::GetNamespaceURI()",
                  [&] { return FromXMLCh(node_->getNamespaceURI()); });
}

wstring CRzXMLNodeImpl2w::GetPrefix() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::GetPrefix()", [&] { return FromXMLCh(node_->getPrefix()); });
}

bool CRzXMLNodeImpl2w::HasChildNodes() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::HasChildNodes()", [&] { return node_->hasChildNodes(); });
}

bool CRzXMLNodeImpl2w::HasAttributes() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::HasAttributes()", [&] { return node_->hasAttributes(); });
}

// A missing parent is no error: the null pointer is wrapped and the result is unbound. This holds
// for a document, a detached node and an attribute, which the DOM links to its element by another
// route. The sibling and child getters below end in the same way, so a loop over them stops by
// comparing the handle with null.
CRzXMLNodeImpl2w CRzXMLNodeImpl2w::GetParent() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::GetParent()",
                  [&] { return CRzXMLNodeImpl2w(node_->getParentNode()); });
}

CRzXMLNodeImpl2w CRzXMLNodeImpl2w::GetNextSibling() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::GetNextSibling()",
                  [&] { return CRzXMLNodeImpl2w(node_->getNextSibling()); });
}

CRzXMLNodeImpl2w CRzXMLNodeImpl2w::GetPreviousSibling() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::GetPreviousSibling()",
                  [&] { return CRzXMLNodeImpl2w(node_->getPreviousSibling()); });
}

CRzXMLNodeImpl2w CRzXMLNodeImpl2w::GetFirstChild() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::GetFirstChild()",
                  [&] { return CRzXMLNodeImpl2w(node_->getFirstChild()); });
}

CRzXMLNodeImpl2w CRzXMLNodeImpl2w::GetLastChild() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::GetLastChild()",
                  [&] { return CRzXMLNodeImpl2w(node_->getLastChild()); });
}

// The DOM gives a document node no owner document; the document itself is
// taken then, so that a document node yields a deep copy of itself like any
// other node yields a copy of its document.
CRzXMLDocumentImpl2w CRzXMLNodeImpl2w::GetOwnerDocument() const {
    constexpr const char* kContext = "CRzXMLNodeImpl2w::GetOwnerDocument()";
    return NodeOp(*this, kContext, [&] {
        const DOMDocument* doc = DocumentOf(node_);
        if (!doc) Raise(kContext, kErrorUnknownException, "DOM node is NULL");
        // The result has a tree of its own, so edits made through it do not reach the tree of
        // node_.
        return CRzXMLDocumentImpl2w(doc);
    });
}

wstring CRzXMLNodeImpl2w::GetSubset() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::GetSubset()", [&] { return WriteSubset(node_, false); });
}

wstring CRzXMLNodeImpl2w::GetFormattedSubset() const {
    return NodeOp(*this, "CRzXMLNodeImpl2w::GetFormattedSubset()", [&] { return WriteSubset(node_, true); });
}

void CRzXMLNodeImpl2w::SetValue(const wstring& value) {
    constexpr const char* kContext = "CRzXMLNodeImpl2w::SetValue()";
    NodeOp(*this, kContext, [&] {
        // This runs ahead of both branches, so a value it refuses leaves the node as it was.
        rzxml_private::RequireWritableValue(node_, value, kContext);
        if (node_->getNodeType() == DOMNode::ELEMENT_NODE) {
            rzxml_private::SetElementValue(node_, value);
        } else {
            node_->setNodeValue(ToXMLCh(value));
            // The change has to be reported because selections may be answered from a tree kept
            // since an earlier state of the document; without this they could go on finding the
            // old value.
            NoteNodeChanged(node_);
        }
    });
}

void CRzXMLNodeImpl2w::SetPrefix(const wstring& prefix) {
    NodeOp(*this, "CRzXMLNodeImpl2w::SetPrefix()", [&] {
        // Only the prefix part of the name changes, not the namespace URI: setting p on a:item
        // gives p:item. If the DOM refuses the prefix, it throws here and no change is reported.
        node_->setPrefix(ToXMLCh(prefix));
        NoteNodeChanged(node_);
    });
}

CRzXMLNodeImpl2w CRzXMLNodeImpl2w::InsertBefore(DOMNode* newChild, DOMNode* refChild) {
    constexpr const char* kContext = "CRzXMLNodeImpl2w::InsertBefore()";
    return NodeOp(*this, kContext, [&] {
        // An empty newChild is not an error; nothing is inserted and the result is unbound.
        if (!newChild) return CRzXMLNodeImpl2w();
        // The DOM refuses a node that belongs to another document, so such a node is imported
        // first. The node that goes in, and that the result refers to, can therefore be a
        // different one from newChild; callers should go on with the returned node.
        DOMNode* child = ImportIfForeign(DocumentOf(node_), newChild);
        RequireBoundPrefixes(node_, child, kContext);
        // Reported before the DOM call, so if that call throws, the state kept for selections is
        // at worst rebuilt without need.
        NoteTreeChanged(node_);
        // With a null refChild the DOM inserts at the end, so an empty reference handle makes this
        // an append.
        return CRzXMLNodeImpl2w(node_->insertBefore(child, refChild));
    });
}

CRzXMLNodeImpl2w CRzXMLNodeImpl2w::AppendChild(DOMNode* newChild) {
    constexpr const char* kContext = "CRzXMLNodeImpl2w::AppendChild()";
    return NodeOp(*this, kContext, [&] {
        if (!newChild) return CRzXMLNodeImpl2w();
        DOMNode* child = ImportIfForeign(DocumentOf(node_), newChild);
        RequireBoundPrefixes(node_, child, kContext);
        // AppendChildNoting both appends and reports the change, which is why no separate note
        // stands here as in InsertBefore.
        return CRzXMLNodeImpl2w(AppendChildNoting(node_, child));
    });
}

// An empty oldChild is refused before anything changes: the parser would
// first insert newChild at the end and only then fail to remove nothing.
CRzXMLNodeImpl2w CRzXMLNodeImpl2w::ReplaceChild(DOMNode* newChild, DOMNode* oldChild) {
    constexpr const char* kContext = "CRzXMLNodeImpl2w::ReplaceChild()";
    return NodeOp(*this, kContext, [&] {
        // This test comes before the one for oldChild, so when both are empty the call returns an
        // unbound result and does not raise.
        if (!newChild) return CRzXMLNodeImpl2w();
        if (!oldChild) RaiseNotInitialized(kContext);
        DOMNode* child = ImportIfForeign(DocumentOf(node_), newChild);
        RequireBoundPrefixes(node_, child, kContext);
        NoteTreeChanged(node_);
        // The DOM returns the node that was taken out, so the result refers to the old child,
        // unlike InsertBefore and AppendChild, which give the node put in.
        return CRzXMLNodeImpl2w(node_->replaceChild(child, oldChild));
    });
}

CRzXMLNodeImpl2w CRzXMLNodeImpl2w::RemoveChild(DOMNode* oldChild) {
    constexpr const char* kContext = "CRzXMLNodeImpl2w::RemoveChild()";
    // An empty handle reaches the DOM, whose own error (not found) leaves
    // the tree as it was.
    return NodeOp(*this, kContext, [&] {
        NoteTreeChanged(node_);
        // The removed node is detached but not released. Its memory still belongs to the document,
        // so the result can be inserted again as long as that document lives.
        return CRzXMLNodeImpl2w(node_->removeChild(oldChild));
    });
}

void CRzXMLNodeImpl2w::AppendSubset(const wstring& text) {
    constexpr const char* kContext = "CRzXMLNodeImpl2w::AppendSubset()";
    NodeOp(*this, kContext, [&] {
        DOMNode* parsed = nullptr;
        // The text is parsed as a document of its own and so needs exactly one root element.
        // Comments or processing instructions beside the root are not carried over, since only the
        // root is copied below.
        CRzXMLImplUtils2w::BuildDOMNodeFromXMLString(text, &parsed);
        if (!parsed) Raise(kContext, kErrorUnknownException, "Parsed document node is NULL");
        struct Release {
            void operator()(DOMNode* n) const { n->release(); }
        };
        // A DOM document is freed through release(), not delete. The owner makes sure this happens
        // also when one of the steps below raises.
        std::unique_ptr<DOMNode, Release> owned(parsed);
        const DOMNode* element = static_cast<DOMDocument*>(parsed)->getDocumentElement();
        if (!element) Raise(kContext, kErrorUnknownException, "Parsed document node is NULL");
        // The copy is made in the document of node_, because the parsed document and its nodes are
        // gone when this block ends.
        DOMNode* copy = rzxml_private::CopyNode(DocumentOf(node_), element, true);
        AppendChildNoting(node_, copy);
    });
}

CRzXMLNodeImpl2w CRzXMLNodeImpl2w::Clone(bool deep) const {
    constexpr const char* kContext = "CRzXMLNodeImpl2w::Clone()";
    return NodeOp(*this, kContext, [&] {
        // The clone is created in the same document but not linked into its tree; the caller has
        // to insert it somewhere for it to show up there.
        DOMNode* clone = rzxml_private::CopyNode(DocumentOf(node_), node_, deep);
        if (!clone) Raise(kContext, kErrorUnknownException, "DOM node is NULL");
        return CRzXMLNodeImpl2w(clone);
    });
}

// Hits are appended to what out already holds. With firstOnly at most one is wanted, but if the
// processor has to answer, it still finds all of them and the list is cut afterwards.
void CRzXMLNodeImpl2w::SelectDOMNodes(const wstring& expression, bool firstOnly,
                                      std::vector<DOMNode*>& out) const {
    NodeOp(*this, rzxml_private::kSelectContext,
           [&] { rzxml_private::SelectNodesFromDOM(node_, expression, firstOnly, out); });
}

std::vector<CRzXMLNode2w> CRzXMLNodeImpl2w::SelectNodes(const wstring& expression) const {
    std::vector<DOMNode*> nodes;
    SelectDOMNodes(expression, false, nodes);
    std::vector<CRzXMLNode2w> handles;
    // Moving a handle allocates a fresh implementation for the one moved from, so growing the
    // vector step by step would cost an allocation for each handle moved.
    handles.reserve(nodes.size());
    for (DOMNode* n : nodes) handles.push_back(HandleAccess::MakeNode(n));
    return handles;
}

// ---------------------------------------------------------------------------
// CRzXMLNode2w

CRzXMLNode2w::CRzXMLNode2w() : impl_(new CRzXMLNodeImpl2w()) {}

// Only the node pointer is taken over, so the new handle owns no tree, even when impl is that of a
// document.
CRzXMLNode2w::CRzXMLNode2w(const CRzXMLNodeImpl2w& impl) : impl_(new CRzXMLNodeImpl2w(impl.GetDOMNode())) {}

// A node handle refers to the other handle's node, whatever kind of handle
// that is; copying a document handle into a node handle does not copy the tree.
CRzXMLNode2w::CRzXMLNode2w(const CRzXMLNode2w& other) : impl_(new CRzXMLNodeImpl2w(other.impl_->GetDOMNode())) {}

// Takes ownership of ownedImpl, which the destructor deletes. Derived handles use this to install
// an implementation of their own class; it must not be null, as the members use it untested.
CRzXMLNode2w::CRzXMLNode2w(CRzXMLNodeImpl2w* ownedImpl, AdoptImpl) : impl_(ownedImpl) {}

// A document's implementation owns its tree, which never moves into a plain
// node handle: from a document, the new handle only refers to its node.
CRzXMLNode2w::CRzXMLNode2w(CRzXMLNode2w&& other) noexcept
    : impl_(other.impl_->OwnsTree() ? new CRzXMLNodeImpl2w(other.impl_->GetDOMNode())
                                    : std::exchange(other.impl_, new CRzXMLNodeImpl2w())) {}

CRzXMLNode2w& CRzXMLNode2w::operator=(CRzXMLNode2w&& other) {
    // The cast picks the copy assignment; without it this operator would call itself without end.
    // Because the copy can allocate and raise, this operator is not noexcept, unlike the move
    // constructor.
    if (impl_->OwnsTree() || other.impl_->OwnsTree()) return *this = static_cast<const CRzXMLNode2w&>(other);
    return MoveAssign(*this, other, CRzXMLNode2w());
}

// A document object owns a tree of its own whatever handle type it is
// assigned through: it takes a copy, as the document's converting constructor
// does, instead of a reference into another tree.
CRzXMLNode2w& CRzXMLNode2w::operator=(const CRzXMLNode2w& other) {
    if (this == &other) return *this;
    if (impl_->OwnsTree()) {
        // The copy is complete before ReplaceImpl deletes the old implementation. So a failure
        // leaves the document unchanged, and other may refer to a node inside the very tree that
        // is being replaced.
        ReplaceImpl(CRzXMLDocumentImpl2w::NewFrom(other.impl_->GetDOMNode()));
    } else {
        ReplaceImpl(new CRzXMLNodeImpl2w(other.impl_->GetDOMNode()));
    }
    return *this;
}

void CRzXMLNode2w::ReplaceImpl(CRzXMLNodeImpl2w* ownedImpl) {
    // Without this test the object would be deleted and then kept as the current one.
    if (ownedImpl == impl_) return;
    delete impl_;
    impl_ = ownedImpl;
}

// If the implementation owns a tree, the tree goes with it, and handles that still refer to its
// nodes must not be used afterwards.
CRzXMLNode2w::~CRzXMLNode2w() { delete impl_; }

// The members forward without testing impl_, since construction and moving both leave an
// implementation in place; being unbound is a null node inside it, not a null impl_.
wstring CRzXMLNode2w::GetName() const { return impl_->GetName(); }
wstring CRzXMLNode2w::GetValue() const { return impl_->GetValue(); }
CRzXMLNode2w::NodeType CRzXMLNode2w::GetNodeType() const { return impl_->GetNodeType(); }
wstring CRzXMLNode2w::GetNamespaceURI() const { return impl_->GetNamespaceURI(); }
wstring CRzXMLNode2w::GetPrefix() const { return impl_->GetPrefix(); }
bool CRzXMLNode2w::HasChildNodes() const { return impl_->HasChildNodes(); }
bool CRzXMLNode2w::HasAttributes() const { return impl_->HasAttributes(); }
CRzXMLNode2w CRzXMLNode2w::GetParent() const { return CRzXMLNode2w(impl_->GetParent()); }
CRzXMLNode2w CRzXMLNode2w::GetNextSibling() const { return CRzXMLNode2w(impl_->GetNextSibling()); }
CRzXMLNode2w CRzXMLNode2w::GetPreviousSibling() const { return CRzXMLNode2w(impl_->GetPreviousSibling()); }
CRzXMLNode2w CRzXMLNode2w::GetFirstChild() const { return CRzXMLNode2w(impl_->GetFirstChild()); }
CRzXMLNode2w CRzXMLNode2w::GetLastChild() const { return CRzXMLNode2w(impl_->GetLastChild()); }

CRzXMLDocument2w CRzXMLNode2w::GetOwnerDocument() const {
    // The copy made by the implementation is handed over, not copied again.
    return HandleAccess::AdoptDocument(new CRzXMLDocumentImpl2w(impl_->GetOwnerDocument()));
}

wstring CRzXMLNode2w::GetSubset() const { return impl_->GetSubset(); }
wstring CRzXMLNode2w::GetFormattedSubset() const { return impl_->GetFormattedSubset(); }
void CRzXMLNode2w::SetValue(const wstring& value) { impl_->SetValue(value); }
void CRzXMLNode2w::SetPrefix(const wstring& prefix) { impl_->SetPrefix(prefix); }

CRzXMLNode2w CRzXMLNode2w::InsertBefore(const CRzXMLNode2w& newChild, const CRzXMLNode2w& refChild) {
    return CRzXMLNode2w(impl_->InsertBefore(HandleAccess::Node(newChild), HandleAccess::Node(refChild)));
}

CRzXMLNode2w CRzXMLNode2w::AppendChild(const CRzXMLNode2w& newChild) {
    return CRzXMLNode2w(impl_->AppendChild(HandleAccess::Node(newChild)));
}

CRzXMLNode2w CRzXMLNode2w::ReplaceChild(const CRzXMLNode2w& newChild, const CRzXMLNode2w& oldChild) {
    return CRzXMLNode2w(impl_->ReplaceChild(HandleAccess::Node(newChild), HandleAccess::Node(oldChild)));
}

CRzXMLNode2w CRzXMLNode2w::RemoveChild(const CRzXMLNode2w& oldChild) {
    return CRzXMLNode2w(impl_->RemoveChild(HandleAccess::Node(oldChild)));
}

void CRzXMLNode2w::AppendSubset(const wstring& text) { impl_->AppendSubset(text); }

std::vector<CRzXMLNode2w> CRzXMLNode2w::SelectNodes(const wstring& expression) const {
    return impl_->SelectNodes(expression);
}

// Asks the selection for the first node only, so that the direct evaluator
// can stop there.
CRzXMLNode2w CRzXMLNode2w::SelectSingleNode(const wstring& expression) const {
    // A caller's subclass may override SelectNodes: its selection is the
    // one to take the first node of.
    if (!IsLibraryNodeClass(typeid(*this))) {
        const std::vector<CRzXMLNode2w> nodes = SelectNodes(expression);
        return nodes.empty() ? HandleAccess::MakeNode(nullptr) : nodes.front();
    }
    std::vector<DOMNode*> nodes;
    impl_->SelectDOMNodes(expression, true, nodes);
    // Finding nothing is not an error; the caller gets an unbound handle and can compare it with
    // null.
    return HandleAccess::MakeNode(nodes.empty() ? nullptr : nodes.front());
}

CRzXMLNode2w CRzXMLNode2w::Clone(bool deep) const { return CRzXMLNode2w(impl_->Clone(deep)); }

CRzXMLNodeImpl2w* CRzXMLNode2w::GetImpl() const { return impl_; }

bool CRzXMLNode2w::operator==(const CRzXMLNode2w& other) const {
    // Equality means the same DOM node, not the same content: a clone differs from its original,
    // while two unbound handles are equal.
    return impl_->GetDOMNode() == other.impl_->GetDOMNode();
}
bool CRzXMLNode2w::operator!=(const CRzXMLNode2w& other) const { return !(*this == other); }
// The parameter is there only so that a handle can be compared with a null constant; its value is
// not read.
bool CRzXMLNode2w::operator==(const RzXMLDOMNode2w_NullPtr*) const { return impl_->GetDOMNode() == nullptr; }
bool CRzXMLNode2w::operator!=(const RzXMLDOMNode2w_NullPtr*) const { return impl_->GetDOMNode() != nullptr; }

}  // namespace rzi

namespace rzxml_private {

namespace {

// Looks at direct children only and passes over CDATA sections, which have a node type of their
// own. An element holding a CDATA section x and then the text y yields the node of y.
xercesc::DOMText* FirstTextChild(const DOMNode* element) {
    for (DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::TEXT_NODE) return static_cast<xercesc::DOMText*>(child);
    }
    return nullptr;
}

}  // namespace

rzi::wstring ElementValue(const DOMNode* element) {
    const xercesc::DOMText* text = FirstTextChild(element);
    // An element without a text child gives an empty string, the same as one whose text is empty.
    return text ? FromXMLCh(text->getData()) : rzi::wstring();
}

void SetElementValue(DOMNode* element, const rzi::wstring& value) {
    if (xercesc::DOMText* text = FirstTextChild(element)) {
        // Only the first text node is rewritten and the other children stay. Setting z on an
        // element that holds x, a child element and y leaves z, the child element and y, and
        // ElementValue then reads z back.
        text->setData(ToXMLCh(value));
        NoteNodeChanged(text);
    } else {
        // The new text goes after the existing children, so an element that holds only a child
        // element keeps it in front of the text.
        AppendChildNoting(element, element->getOwnerDocument()->createTextNode(ToXMLCh(value)));
    }
}

}  // namespace rzxml_private
