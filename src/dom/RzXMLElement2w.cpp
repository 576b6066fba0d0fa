// Element and attribute handles and their implementation classes.
#include <type_traits>
#include <utility>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "dom/RzTreeChange.h"
#include "dom/RzXMLDomImpl.h"
#include "dom/RzXMLIteratorImpl.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"
#include "frame/RzXMLWriteRules.h"

using rzxml_private::FromXMLCh;
using rzxml_private::HandleAccess;
using rzxml_private::kNodePolicy;
using rzxml_private::Raise;
using rzxml_private::RunGuarded;
using rzxml_private::ToXMLCh;
using namespace rzxml_private::error_codes;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

// A null node gives false, so callers can pass getParentNode() straight in. The parent of a root
// element is the document, which is not an element, so a root counts as having no parent wherever
// this test is used on a parent.
bool IsElement(const DOMNode* node) { return node && node->getNodeType() == DOMNode::ELEMENT_NODE; }

// The parser node of type `type` that handle holds; raises (context, 8,
// "Node was not initialized") when it holds none. A node of another type can
// only arrive by assigning through a base-class reference, and counts as none.
template <class DOMType>
DOMType* TypedNodeOf(const rzi::CRzXMLNode2w& handle, short type, const char* context) {
    // The caller must pass a type that matches DOMType; nothing here ties the two together.
    DOMNode* node = handle.GetImpl()->GetDOMNode();
    // Turning a node of the wrong type into null sends both cases, no node and wrong node, through
    // the single check below with the same error.
    if (node && node->getNodeType() != type) node = nullptr;
    // The temporary plain implementation exists only to reuse CheckInitialized and its error text;
    // it does not own the node, so destroying it leaves the tree alone.
    rzi::CRzXMLNodeImpl2w(node).CheckInitialized(context);
    // The cast is valid because a node that reaches this point is non-null and has the requested
    // type.
    return static_cast<DOMType*>(node);
}

// An iterator at position 0 over element's children or attributes.
template <class Iterator>
Iterator MakeIterator(DOMElement* element) {
    using Impl = std::remove_reference_t<decltype(HandleAccess::IteratorImpl(std::declval<const Iterator&>()))>;
    // The implementation type is deduced from what IteratorImpl returns for this Iterator, so the
    // one template serves both the element and the attribute iterators.
    return HandleAccess::Wrap<Iterator>(Impl(element));
}

// Wraps node without checking its type, so the caller must pass an element or null. Null is
// allowed and gives a handle bound to no element, whose operations then raise.
rzi::CRzXMLElement2w ElementHandle(DOMNode* node) {
    return HandleAccess::Wrap<rzi::CRzXMLElement2w>(rzi::CRzXMLElementImpl2w(node));
}

// Context texts: exact, required texts that callers and tests check; odd
// spellings are intended and must stay as they are.
constexpr const char* kInsertContext = "element_iteratorImpl2w::insert()";
// Used by the single erase and also by the removal loop of the range erase, so a failure while
// removing reports this text rather than the range one.
constexpr const char* kEraseContext = "element_iteratorImpl2w::erase()";
// Covers the argument checks of the range erase: iterators without an implementation and the index
// range.
constexpr const char* kEraseRangeContext = "element_iteratorImpl2w::erase(RzUnsignedInt4 iFirst, int iLast)";
// Shared by End() and by AddChildNode(name), which reports an unbound parent the way end() would.
constexpr const char* kEndContext = "CRzXMLElementImpl2w::end()";
constexpr const char* kAttrEraseContext = "attr_iteratorImpl2w::erase()";
constexpr const char* kAttrEraseRangeContext =
    "attr_iteratorImpl2w::erase(attr_iteratorImpl2w first, attr_iteratorImpl2w last)";

}  // namespace

namespace rzi {

// ---------------------------------------------------------------------------
// Implementation classes

CRzXMLElementImpl2w::CRzXMLElementImpl2w(const CRzXMLNodeImpl2w& other)
    : CRzXMLNodeImpl2w(other.GetNodeType() == CRzXMLNode2w::ELEMENT_NODE ? other.GetDOMNode() : nullptr) {}

// Reads only the first text child. For <a>x<b/>y</a> the value is "x"; the "y" after the child
// element is not part of it.
wstring CRzXMLElementImpl2w::GetValue() const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::GetValue()";
    CheckInitialized(kContext);
    return RunGuarded(kContext, kNodePolicy, [&] { return rzxml_private::ElementValue(node_); });
}

// Counterpart of GetValue: it works on the same first text child, so setting "z" on <a>x<b/>y</a>
// gives <a>z<b/>y</a>, and GetValue then returns "z".
void CRzXMLElementImpl2w::SetValue(const wstring& value) {
    constexpr const char* kContext = "CRzXMLElementImpl2w::SetValue()";
    CheckInitialized(kContext);
    // The value is checked before the tree is touched, so a value refused here leaves the old text
    // in place.
    rzxml_private::RequireWritableValue(node_, value, kContext);
    RunGuarded(kContext, kNodePolicy, [&] { rzxml_private::SetElementValue(node_, value); });
}

// This constructor filters by node type, while the one taking a DOMNode pointer stores what it is
// given. Code that starts from a raw pointer has to know the type itself.
CRzXMLAttrImpl2w::CRzXMLAttrImpl2w(const CRzXMLNodeImpl2w& other)
    : CRzXMLNodeImpl2w(other.GetNodeType() == CRzXMLNode2w::ATTRIBUTE_NODE ? other.GetDOMNode() : nullptr) {}

// ---------------------------------------------------------------------------
// CRzXMLElement2w: construction

// The protected default constructor keeps the plain node implementation of
// the base; every other constructor binds an element implementation.
CRzXMLElement2w::CRzXMLElement2w() : CRzXMLNode2w() {}

// Both handles end up over the same parser node: a change made through one is seen through the
// other. The type is not checked here; ElementView does that at each operation.
CRzXMLElement2w::CRzXMLElement2w(const CRzXMLElement2w& other)
    : CRzXMLNode2w(new CRzXMLElementImpl2w(other.impl_->GetDOMNode()), AdoptImpl{}) {}

// Goes through the filtering constructor of CRzXMLElementImpl2w, so converting a node that is not
// an element raises nothing here. It yields a handle bound to no element, and the error comes with
// the first operation on it.
CRzXMLElement2w::CRzXMLElement2w(const CRzXMLNode2w& node)
    : CRzXMLNode2w(new CRzXMLElementImpl2w(*node.GetImpl()), AdoptImpl{}) {}

CRzXMLElement2w::CRzXMLElement2w(const CRzXMLElementImpl2w& impl)
    : CRzXMLNode2w(new CRzXMLElementImpl2w(impl), AdoptImpl{}) {}

CRzXMLElement2w::~CRzXMLElement2w() = default;

// Starts as a default-constructed handle and swaps, so other is left with what that handle held:
// no element. Using it afterwards raises until it is assigned again.
CRzXMLElement2w::CRzXMLElement2w(CRzXMLElement2w&& other) noexcept : CRzXMLElement2w() { SwapImpl(other); }
CRzXMLElement2w& CRzXMLElement2w::operator=(CRzXMLElement2w&& other) noexcept { return MoveAssign(*this, other, CRzXMLElement2w()); }

// Rebinds this handle to other's node; neither the element it held before nor the tree is changed.
// The new implementation is built before ReplaceImpl runs, so a failed allocation leaves the
// handle as it was.
CRzXMLElement2w& CRzXMLElement2w::operator=(const CRzXMLElement2w& other) {
    if (this != &other) ReplaceImpl(new CRzXMLElementImpl2w(other.impl_->GetDOMNode()));
    return *this;
}

// ---------------------------------------------------------------------------
// CRzXMLElementImpl2w: the element operations

DOMElement* CRzXMLElementImpl2w::CheckedElement(const char* context) const {
    CheckInitialized(context);
    // Only null has been ruled out at this point. The cast relies on the object having been built
    // over an element, which ElementView and the filtering constructor ensure and the raw pointer
    // constructor leaves to its caller.
    return static_cast<DOMElement*>(node_);
}

// The parser returns an empty string for an attribute that does not exist, so the result cannot
// tell a missing attribute from one set to "". Use AttrFind or the attribute iterators where that
// matters.
wstring CRzXMLElementImpl2w::GetAttribute(const wstring& name) const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::GetAttribute()";
    DOMElement* element = CheckedElement(kContext);
    return RunGuarded(kContext, kNodePolicy, [&] { return FromXMLCh(element->getAttribute(ToXMLCh(name))); });
}

// Adds the attribute or replaces the value of an existing one with the same name. The method is
// const because it changes the tree and not this object, which only points into it.
void CRzXMLElementImpl2w::SetAttribute(const wstring& name, const wstring& value) const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::SetAttribute()";
    DOMElement* element = CheckedElement(kContext);
    // Name, prefix and value are all checked before setAttribute, so a call refused by one of them
    // leaves the element with its former attributes. The prefix check needs the element, since the
    // bindings depend on where it stands in the tree.
    rzxml_private::RequireWritableName(name, kContext);
    rzxml_private::RequireBoundPrefix(element, name, kContext);
    rzxml_private::RequireWritableText(value, rzxml_private::TextKind::kCharacterData, kContext);
    RunGuarded(kContext, kNodePolicy, [&] {
        element->setAttribute(ToXMLCh(name), ToXMLCh(value));
        // Comes after setAttribute so that a change is noted only once it has happened; if the
        // parser throws, this line is skipped.
        rzxml_private::NoteNodeChanged(element);
    });
}

// Removing a name that is not there is no error for the parser, and the change is noted in that
// case too. Nothing is written, so the name needs none of the checks that SetAttribute makes.
void CRzXMLElementImpl2w::RemoveAttribute(const wstring& name) const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::RemoveAttribute()";
    DOMElement* element = CheckedElement(kContext);
    RunGuarded(kContext, kNodePolicy, [&] {
        element->removeAttribute(ToXMLCh(name));
        rzxml_private::NoteNodeChanged(element);
    });
}

// False for a root element, whose parent is the document, and for an element that is not attached
// anywhere. The context text names GetParent(), so that is what an unbound handle reports.
bool CRzXMLElementImpl2w::HasParent() const {
    return IsElement(CheckedElement("CRzXMLElementImpl2w::GetParent()")->getParentNode());
}

// Appends element as the last child. An element of the same document is moved from its present
// place, while one of another document is copied deep and stays where it was. The returned handle
// is bound to the node now in the tree, so after an import it differs from the argument, and later
// edits must go through the returned handle.
CRzXMLElement2w CRzXMLElementImpl2w::AddChildNode(const CRzXMLElementImpl2w& element) const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::AddChildNode()";
    DOMElement* parent = CheckedElement(kContext);
    DOMElement* child = element.CheckedElement(kContext);
    return RunGuarded(kContext, kNodePolicy, [&] {
        DOMNode* appended = rzxml_private::ImportIfForeign(parent->getOwnerDocument(), child);
        // Checked against the future parent before linking, because the prefixes must be bound
        // from the new place. A raise here leaves the parent's children as they were.
        rzxml_private::RequireBoundPrefixes(parent, appended, kContext);
        rzxml_private::AppendChildNoting(parent, appended);
        return ElementHandle(appended);
    });
}

// Behaves as insert(end(), name) followed by a dereference, with the same
// errors, without counting the children for the end position.
CRzXMLElement2w CRzXMLElementImpl2w::AddChildNode(const wstring& name) const {
    // An unbound parent is reported under end()'s context, because insert(end(), name) would fail
    // there first. The later steps use the insert context for the same reason.
    DOMElement* parent = CheckedElement(kEndContext);
    rzxml_private::RequireWritableName(name, kInsertContext);
    return RunGuarded(kInsertContext, kNodePolicy, [&] {
        // The new element belongs to the document at once but is in no tree until it is appended,
        // so the prefix check can still refuse it without a visible change.
        DOMElement* child = parent->getOwnerDocument()->createElement(ToXMLCh(name));
        rzxml_private::RequireBoundPrefixes(parent, child, kInsertContext);
        rzxml_private::AppendChildNoting(parent, child);
        return ElementHandle(child);
    });
}

CRzXMLElementImpl2w::ElementIterator CRzXMLElementImpl2w::Insert(ElementIterator position,
                                                                  const CRzXMLElementImpl2w& element) const {
    // The place of the new child comes from position alone. The iterator is checked before the
    // element argument, so its error wins when both are unusable.
    element_iteratorImpl2w& impl = HandleAccess::IteratorImpl(position, kInsertContext);
    impl.Insert(element.CheckedElement(kInsertContext));
    // Insert worked on position's own implementation, so the returned iterator carries whatever
    // position Insert left it at.
    return position;
}

CRzXMLElementImpl2w::ElementIterator CRzXMLElementImpl2w::Insert(ElementIterator position,
                                                                  const wstring& name) const {
    HandleAccess::IteratorImpl(position, kInsertContext).Insert(name);
    return position;
}

CRzXMLElementImpl2w::ElementIterator CRzXMLElementImpl2w::Begin() const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::begin()";
    DOMElement* element = CheckedElement(kContext);
    return RunGuarded(kContext, kNodePolicy, [&] { return MakeIterator<ElementIterator>(element); });
}

// Finding the end position means counting the children, which is the cost that AddChildNode(name)
// avoids.
CRzXMLElementImpl2w::ElementIterator CRzXMLElementImpl2w::End() const {
    DOMElement* element = CheckedElement(kEndContext);
    return RunGuarded(kEndContext, kNodePolicy, [&] {
        element_iteratorImpl2w position(element);
        position.SetToEnd();
        return HandleAccess::Wrap<ElementIterator>(position);
    });
}

CRzXMLElementImpl2w::ElementIterator CRzXMLElementImpl2w::Find(const wstring& name) const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::find()";
    DOMElement* element = CheckedElement(kContext);
    return RunGuarded(kContext, kNodePolicy, [&] {
        element_iteratorImpl2w position(element);
        position.Find(name);
        return HandleAccess::Wrap<ElementIterator>(position);
    });
}

// Only child elements count: <a>text</a> is empty here although it has a child node.
bool CRzXMLElementImpl2w::Empty() const {
    return CRzXMLImplUtils2w::GetFirstChildElement(CheckedElement("CRzXMLElementImpl2w::empty()")) == nullptr;
}

CRzXMLElementImpl2w::ElementIterator CRzXMLElementImpl2w::Erase(const ElementIterator& first,
                                                                 const ElementIterator& last) const {
    // Serves as both working cursor and return value. Calling Begin() first also means that an
    // unbound element is reported under begin()'s context, before the iterators are looked at.
    ElementIterator result = Begin();
    // Only the indexes are taken from first and last; the removal is applied to the children of
    // this element. Both iterators should therefore come from it.
    const std::int32_t firstIndex = HandleAccess::IteratorImpl(first, kEraseRangeContext).Index();
    const std::int32_t lastIndex = HandleAccess::IteratorImpl(last, kEraseRangeContext).Index();
    // A reference into result, so moving or erasing through impl is what positions the returned
    // iterator.
    element_iteratorImpl2w& impl = HandleAccess::IteratorImpl(result);
    // The range is settled against the child count before anything is removed, so bad indexes
    // raise with the children untouched.
    const rzxml_private::ErasedRange range =
        rzxml_private::RangeToErase(firstIndex, lastIndex, impl.Count(), kEraseRangeContext);
    if (range.length == 0) return result;  // first == last: begin(), nothing removed
    RunGuarded(kEraseContext, kNodePolicy, [&] {
        impl.Advance(static_cast<unsigned long>(range.start));
        // The cursor is not advanced between removals; the loop relies on Erase leaving it at the
        // same position, where the next child has moved up. With start 1 and length 2, the
        // children that were at 1 and 2 go, and the result stands where the former child 3 now is.
        for (std::int32_t i = 0; i < range.length; ++i) impl.Erase();
    });
    return result;
}

CRzXMLElementImpl2w::ElementIterator CRzXMLElementImpl2w::Erase(ElementIterator position) const {
    HandleAccess::IteratorImpl(position, kEraseContext).Erase();
    return position;
}

// Gives an iterator over the grandparent's children, standing on the parent. In
// <r><a/><b><c/></b></r>, calling it on c yields position 1 among r's children, which is b. Both
// levels must be elements: on b the second error is raised, since r's parent is the document, and
// on r the first.
CRzXMLElementImpl2w::ElementIterator CRzXMLElementImpl2w::GetParentIterator() const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::GetParentIterator()";
    DOMElement* element = CheckedElement(kContext);
    return RunGuarded(kContext, kNodePolicy, [&] {
        DOMNode* parent = element->getParentNode();
        if (!IsElement(parent)) {
            Raise(kContext, kErrorIndexOutOfRange, "Current node is at root, can not get parent iterator.");
        }
        DOMNode* grandparent = parent->getParentNode();
        if (!IsElement(grandparent)) {
            Raise(kContext, kErrorIndexOutOfRange, "The parent node is root, can not get parent iterator.");
        }
        element_iteratorImpl2w position(grandparent);
        // Seeks by node rather than by name, so siblings that share the parent's name cannot be
        // mistaken for it.
        position.SeekNode(parent);
        return HandleAccess::Wrap<ElementIterator>(position);
    });
}

// The iterator stands on this element itself among its parent's children, not on the next sibling.
// It needs one level less than GetParentIterator: in <r><a/><b/></r> it works on b, giving
// position 1, and raises only for r or a detached element.
CRzXMLElementImpl2w::ElementIterator CRzXMLElementImpl2w::GetSiblingIterator() const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::GetSiblingIterator()";
    DOMElement* element = CheckedElement(kContext);
    return RunGuarded(kContext, kNodePolicy, [&] {
        DOMNode* parent = element->getParentNode();
        if (!IsElement(parent)) {
            Raise(kContext, kErrorIndexOutOfRange, "Current node is at root, can not get sibling iterator.");
        }
        element_iteratorImpl2w position(parent);
        position.SeekNode(element);
        return HandleAccess::Wrap<ElementIterator>(position);
    });
}

CRzXMLElementImpl2w::AttrIterator CRzXMLElementImpl2w::AttrBegin() const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::attr_begin()";
    DOMElement* element = CheckedElement(kContext);
    return RunGuarded(kContext, kNodePolicy, [&] { return MakeIterator<AttrIterator>(element); });
}

CRzXMLElementImpl2w::AttrIterator CRzXMLElementImpl2w::AttrEnd() const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::attr_end()";
    DOMElement* element = CheckedElement(kContext);
    return RunGuarded(kContext, kNodePolicy, [&] {
        attr_iteratorImpl2w position(element);
        position.SetToEnd();
        return HandleAccess::Wrap<AttrIterator>(position);
    });
}

CRzXMLElementImpl2w::AttrIterator CRzXMLElementImpl2w::AttrFind(const wstring& name) const {
    constexpr const char* kContext = "CRzXMLElementImpl2w::attr_find()";
    DOMElement* element = CheckedElement(kContext);
    return RunGuarded(kContext, kNodePolicy, [&] {
        attr_iteratorImpl2w position(element);
        position.Find(name);
        return HandleAccess::Wrap<AttrIterator>(position);
    });
}

// Namespace declarations held as attributes count too, so an element that carries just an xmlns
// declaration is not empty here.
bool CRzXMLElementImpl2w::AttrEmpty() const {
    return !CheckedElement("CRzXMLElementImpl2w::attr_empty()")->hasAttributes();
}

CRzXMLElementImpl2w::AttrIterator CRzXMLElementImpl2w::AttrErase(const AttrIterator& first,
                                                                  const AttrIterator& last) const {
    AttrIterator remaining = AttrBegin();
    // The result: the first position of the list as it was before the removal.
    AttrIterator result(remaining);
    // As in the element form, only the indexes are read from the two iterators, and they are
    // applied to this element's attributes.
    const std::int32_t firstIndex = HandleAccess::IteratorImpl(first, kAttrEraseRangeContext).Index();
    const std::int32_t lastIndex = HandleAccess::IteratorImpl(last, kAttrEraseRangeContext).Index();
    attr_iteratorImpl2w& impl = HandleAccess::IteratorImpl(remaining);
    const rzxml_private::ErasedRange range =
        rzxml_private::RangeToErase(firstIndex, lastIndex, impl.Size(), kAttrEraseRangeContext);
    RunGuarded(kAttrEraseContext, kNodePolicy, [&] {
        // The same index is used each time because later entries move down after a removal. With
        // start 1 and length 2, the first pass removes entry 1 and the second the former entry 2,
        // now at 1. A length of zero skips the loop, so no early return is needed.
        for (std::int32_t i = 0; i < range.length; ++i) impl.RemoveEntry(range.start);
    });
    // Unlike the element form, this returns the copy taken at position 0 before the removal, not a
    // position at the start of the erased range.
    return result;
}

CRzXMLElementImpl2w::AttrIterator CRzXMLElementImpl2w::AttrErase(AttrIterator position) const {
    HandleAccess::IteratorImpl(position, kAttrEraseContext).Erase();
    return position;
}

// ---------------------------------------------------------------------------
// CRzXMLElement2w: one-line forwards to the element implementation. The
// handle's implementation may be a plain node one (default construction,
// assignment through a base-class reference): the element view then holds
// no element and every operation raises "Node was not initialized".

namespace {
// Builds a short-lived view for each call; it owns nothing, so it can be dropped freely. The
// element test here is what makes the cast in CheckedElement valid.
CRzXMLElementImpl2w ElementView(const CRzXMLElement2w& handle) {
    DOMNode* node = handle.GetImpl()->GetDOMNode();
    return CRzXMLElementImpl2w(IsElement(node) ? node : nullptr);
}
}  // namespace

using ElementIterator = CRzXMLElement2w::element_iterator;
using AttrIterator = CRzXMLElement2w::attr_iterator;

wstring CRzXMLElement2w::GetAttribute(const wstring& name) const { return ElementView(*this).GetAttribute(name); }
void CRzXMLElement2w::SetAttribute(const wstring& name, const wstring& value) {
    ElementView(*this).SetAttribute(name, value);
}
void CRzXMLElement2w::RemoveAttribute(const wstring& name) { ElementView(*this).RemoveAttribute(name); }
bool CRzXMLElement2w::HasParent() const { return ElementView(*this).HasParent(); }
// flag: an element of another document is always imported deep.
CRzXMLElement2w CRzXMLElement2w::AddChildNode(const CRzXMLElement2w& element, bool /*flag*/) {
    // The argument goes through ElementView as well, so a handle holding no element raises the
    // same error whether it is the parent or the child.
    return ElementView(*this).AddChildNode(ElementView(element));
}
CRzXMLElement2w CRzXMLElement2w::AddChildNode(const wstring& name) { return ElementView(*this).AddChildNode(name); }
ElementIterator CRzXMLElement2w::insert(element_iterator position, const CRzXMLElement2w& element, bool /*flag*/) {
    return ElementView(*this).Insert(position, ElementView(element));
}
ElementIterator CRzXMLElement2w::insert(element_iterator position, const wstring& name) {
    return ElementView(*this).Insert(position, name);
}
ElementIterator CRzXMLElement2w::begin() { return ElementView(*this).Begin(); }
ElementIterator CRzXMLElement2w::end() { return ElementView(*this).End(); }
ElementIterator CRzXMLElement2w::find(const wstring& name) { return ElementView(*this).Find(name); }
bool CRzXMLElement2w::empty() const { return ElementView(*this).Empty(); }
ElementIterator CRzXMLElement2w::erase(element_iterator first, element_iterator last) {
    return ElementView(*this).Erase(first, last);
}
ElementIterator CRzXMLElement2w::erase(element_iterator position) { return ElementView(*this).Erase(position); }
ElementIterator CRzXMLElement2w::GetParentIterator() { return ElementView(*this).GetParentIterator(); }
ElementIterator CRzXMLElement2w::GetSiblingIterator() { return ElementView(*this).GetSiblingIterator(); }
AttrIterator CRzXMLElement2w::attr_begin() { return ElementView(*this).AttrBegin(); }
AttrIterator CRzXMLElement2w::attr_end() { return ElementView(*this).AttrEnd(); }
AttrIterator CRzXMLElement2w::attr_find(const wstring& name) { return ElementView(*this).AttrFind(name); }
bool CRzXMLElement2w::attr_empty() const { return ElementView(*this).AttrEmpty(); }
AttrIterator CRzXMLElement2w::attr_erase(attr_iterator first, attr_iterator last) {
    return ElementView(*this).AttrErase(first, last);
}
AttrIterator CRzXMLElement2w::attr_erase(attr_iterator position) { return ElementView(*this).AttrErase(position); }

// ---------------------------------------------------------------------------
// CRzXMLAttr2w

CRzXMLAttr2w::CRzXMLAttr2w() : CRzXMLNode2w(new CRzXMLAttrImpl2w(), AdoptImpl{}) {}

// Takes the node pointer without a type check, as the element handle does; GetOwnerElement tests
// the type when it needs it.
CRzXMLAttr2w::CRzXMLAttr2w(const CRzXMLAttr2w& other)
    : CRzXMLNode2w(new CRzXMLAttrImpl2w(other.impl_->GetDOMNode()), AdoptImpl{}) {}

// A node that is not an attribute gives an empty attribute handle instead of an error.
CRzXMLAttr2w::CRzXMLAttr2w(const CRzXMLNode2w& node)
    : CRzXMLNode2w(new CRzXMLAttrImpl2w(*node.GetImpl()), AdoptImpl{}) {}

CRzXMLAttr2w::CRzXMLAttr2w(const CRzXMLAttrImpl2w& impl) : CRzXMLNode2w(new CRzXMLAttrImpl2w(impl), AdoptImpl{}) {}

CRzXMLAttr2w::~CRzXMLAttr2w() = default;

// After the swap other holds an empty attribute implementation, because the default constructor
// here, unlike the element handle's, binds a typed one.
CRzXMLAttr2w::CRzXMLAttr2w(CRzXMLAttr2w&& other) noexcept : CRzXMLAttr2w() { SwapImpl(other); }
CRzXMLAttr2w& CRzXMLAttr2w::operator=(CRzXMLAttr2w&& other) noexcept { return MoveAssign(*this, other, CRzXMLAttr2w()); }

CRzXMLAttr2w& CRzXMLAttr2w::operator=(const CRzXMLAttr2w& other) {
    if (this != &other) ReplaceImpl(new CRzXMLAttrImpl2w(other.impl_->GetDOMNode()));
    return *this;
}

// An attribute that belongs to no element has a null owner, and the result is then a handle bound
// to no element rather than an error. An error is raised here only when this handle itself holds
// no attribute.
CRzXMLElement2w CRzXMLAttr2w::GetOwnerElement() const {
    constexpr const char* kContext = "CRzXMLAttrImpl2w::GetOwnerElement()";
    auto* attribute = TypedNodeOf<xercesc::DOMAttr>(*this, DOMNode::ATTRIBUTE_NODE, kContext);
    return ElementHandle(attribute->getOwnerElement());
}

}  // namespace rzi
