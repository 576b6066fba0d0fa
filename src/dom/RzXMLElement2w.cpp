// Element and attribute handles and their implementation classes.
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "dom/RzXMLDomImpl.h"
#include "dom/RzXMLIteratorImpl.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"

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

bool IsElement(const DOMNode* node) { return node && node->getNodeType() == DOMNode::ELEMENT_NODE; }

// The parser node of type `type` that handle holds; raises (context, 8,
// "Node was not initialized") when it holds none. A node of another type can
// only arrive by assigning through a base-class reference, and counts as none.
template <class DOMType>
DOMType* TypedNodeOf(const rzi::CRzXMLNode2w& handle, short type, const char* context) {
    DOMNode* node = handle.GetImpl()->GetDOMNode();
    if (node && node->getNodeType() != type) node = nullptr;
    rzi::CRzXMLNodeImpl2w(node).CheckInitialized(context);
    return static_cast<DOMType*>(node);
}

DOMElement* ElementOf(const rzi::CRzXMLNode2w& handle, const char* context) {
    return TypedNodeOf<DOMElement>(handle, DOMNode::ELEMENT_NODE, context);
}

rzi::CRzXMLElement2w ElementHandle(DOMNode* node) {
    return HandleAccess::Wrap<rzi::CRzXMLElement2w>(rzi::CRzXMLElementImpl2w(node));
}

constexpr const char* kInsertContext = "element_iteratorImpl2w::insert()";
constexpr const char* kEraseContext = "element_iteratorImpl2w::erase()";
constexpr const char* kEraseRangeContext = "element_iteratorImpl2w::erase(RzUnsignedInt4 iFirst, int iLast)";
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

wstring CRzXMLElementImpl2w::GetValue() const {
    constexpr const char* context = "CRzXMLElementImpl2w::GetValue()";
    CheckInitialized(context);
    return RunGuarded(context, kNodePolicy, [&] { return rzxml_private::ElementValue(node_); });
}

void CRzXMLElementImpl2w::SetValue(const wstring& value) {
    constexpr const char* context = "CRzXMLElementImpl2w::SetValue()";
    CheckInitialized(context);
    RunGuarded(context, kNodePolicy, [&] { rzxml_private::SetElementValue(node_, value); });
}

CRzXMLAttrImpl2w::CRzXMLAttrImpl2w(const CRzXMLNodeImpl2w& other)
    : CRzXMLNodeImpl2w(other.GetNodeType() == CRzXMLNode2w::ATTRIBUTE_NODE ? other.GetDOMNode() : nullptr) {}

// ---------------------------------------------------------------------------
// CRzXMLElement2w: construction

// The protected default constructor keeps the plain node implementation of
// the base; every other constructor binds an element implementation.
CRzXMLElement2w::CRzXMLElement2w() : CRzXMLNode2w() {}

CRzXMLElement2w::CRzXMLElement2w(const CRzXMLElement2w& other)
    : CRzXMLNode2w(new CRzXMLElementImpl2w(other.impl_->GetDOMNode()), AdoptImpl{}) {}

CRzXMLElement2w::CRzXMLElement2w(const CRzXMLNode2w& node)
    : CRzXMLNode2w(new CRzXMLElementImpl2w(*node.GetImpl()), AdoptImpl{}) {}

CRzXMLElement2w::CRzXMLElement2w(const CRzXMLElementImpl2w& impl)
    : CRzXMLNode2w(new CRzXMLElementImpl2w(impl), AdoptImpl{}) {}

CRzXMLElement2w::~CRzXMLElement2w() = default;

CRzXMLElement2w& CRzXMLElement2w::operator=(const CRzXMLElement2w& other) {
    if (this != &other) ReplaceImpl(new CRzXMLElementImpl2w(other.impl_->GetDOMNode()));
    return *this;
}

// ---------------------------------------------------------------------------
// CRzXMLElement2w: attributes, parent and children

wstring CRzXMLElement2w::GetAttribute(const wstring& name) const {
    constexpr const char* context = "CRzXMLElementImpl2w::GetAttribute()";
    DOMElement* element = ElementOf(*this, context);
    return RunGuarded(context, kNodePolicy, [&] { return FromXMLCh(element->getAttribute(ToXMLCh(name))); });
}

void CRzXMLElement2w::SetAttribute(const wstring& name, const wstring& value) {
    constexpr const char* context = "CRzXMLElementImpl2w::SetAttribute()";
    DOMElement* element = ElementOf(*this, context);
    RunGuarded(context, kNodePolicy, [&] { element->setAttribute(ToXMLCh(name), ToXMLCh(value)); });
}

void CRzXMLElement2w::RemoveAttribute(const wstring& name) {
    constexpr const char* context = "CRzXMLElementImpl2w::RemoveAttribute()";
    DOMElement* element = ElementOf(*this, context);
    RunGuarded(context, kNodePolicy, [&] { element->removeAttribute(ToXMLCh(name)); });
}

bool CRzXMLElement2w::HasParent() const {
    return IsElement(ElementOf(*this, "CRzXMLElementImpl2w::GetParent()")->getParentNode());
}

CRzXMLElement2w CRzXMLElement2w::AddChildNode(const CRzXMLElement2w& element, bool /*flag: import is always deep*/) {
    constexpr const char* context = "CRzXMLElementImpl2w::AddChildNode()";
    DOMElement* parent = ElementOf(*this, context);
    DOMElement* child = ElementOf(element, context);
    return RunGuarded(context, kNodePolicy, [&] {
        DOMNode* appended = rzxml_private::ImportIfForeign(parent->getOwnerDocument(), child);
        parent->appendChild(appended);
        return ElementHandle(appended);
    });
}

// Behaves as insert(end(), name) followed by a dereference, with the same
// errors, without counting the children for the end position.
CRzXMLElement2w CRzXMLElement2w::AddChildNode(const wstring& name) {
    DOMElement* parent = ElementOf(*this, kEndContext);
    return RunGuarded(kInsertContext, kNodePolicy, [&] {
        DOMElement* child = parent->getOwnerDocument()->createElement(ToXMLCh(name));
        parent->appendChild(child);
        return ElementHandle(child);
    });
}

// ---------------------------------------------------------------------------
// CRzXMLElement2w: element iterators

CRzXMLElement2w::element_iterator CRzXMLElement2w::insert(element_iterator position, const CRzXMLElement2w& element,
                                                          bool /*flag: import is always deep*/) {
    element_iteratorImpl2w& impl = position.Impl(kInsertContext);
    impl.Insert(ElementOf(element, kInsertContext));
    return position;
}

CRzXMLElement2w::element_iterator CRzXMLElement2w::insert(element_iterator position, const wstring& name) {
    position.Impl(kInsertContext).Insert(name);
    return position;
}

CRzXMLElement2w::element_iterator CRzXMLElement2w::begin() {
    constexpr const char* context = "CRzXMLElementImpl2w::begin()";
    ElementOf(*this, context);
    return RunGuarded(context, kNodePolicy, [&] { return element_iterator(*this); });
}

CRzXMLElement2w::element_iterator CRzXMLElement2w::end() {
    ElementOf(*this, kEndContext);
    return RunGuarded(kEndContext, kNodePolicy, [&] {
        element_iterator it(*this);
        it.Impl().SetToEnd();
        return it;
    });
}

CRzXMLElement2w::element_iterator CRzXMLElement2w::find(const wstring& name) {
    constexpr const char* context = "CRzXMLElementImpl2w::find()";
    ElementOf(*this, context);
    return RunGuarded(context, kNodePolicy, [&] {
        element_iterator it(*this);
        it.Impl().Find(name);
        return it;
    });
}

bool CRzXMLElement2w::empty() const {
    return CRzXMLImplUtils2w::GetFirstChildElement(ElementOf(*this, "CRzXMLElementImpl2w::empty()")) == nullptr;
}

CRzXMLElement2w::element_iterator CRzXMLElement2w::erase(element_iterator first, element_iterator last) {
    element_iterator result = begin();
    const std::int32_t firstIndex = first.Impl(kEraseRangeContext).Index();
    const std::int32_t lastIndex = last.Impl(kEraseRangeContext).Index();
    element_iteratorImpl2w& impl = result.Impl();
    const rzxml_private::ErasedRange range =
        rzxml_private::RangeToErase(firstIndex, lastIndex, impl.Count(), kEraseRangeContext);
    if (range.length == 0) return result;  // first == last: begin(), nothing removed
    RunGuarded(kEraseContext, kNodePolicy, [&] {
        impl.Advance(static_cast<unsigned long>(range.start));
        for (std::int32_t i = 0; i < range.length; ++i) impl.Erase();
    });
    return result;
}

CRzXMLElement2w::element_iterator CRzXMLElement2w::erase(element_iterator position) {
    position.Impl(kEraseContext).Erase();
    return position;
}

CRzXMLElement2w::element_iterator CRzXMLElement2w::GetParentIterator() {
    constexpr const char* context = "CRzXMLElementImpl2w::GetParentIterator()";
    DOMElement* element = ElementOf(*this, context);
    return RunGuarded(context, kNodePolicy, [&] {
        DOMNode* parent = element->getParentNode();
        if (!IsElement(parent)) Raise(context, kErrorIndexOutOfRange, "Current node is at root, can not get parent iterator.");
        DOMNode* grandparent = parent->getParentNode();
        if (!IsElement(grandparent)) Raise(context, kErrorIndexOutOfRange, "The parent node is root, can not get parent iterator.");
        element_iteratorImpl2w position(grandparent);
        position.SeekNode(parent);
        return element_iterator(position);
    });
}

CRzXMLElement2w::element_iterator CRzXMLElement2w::GetSiblingIterator() {
    constexpr const char* context = "CRzXMLElementImpl2w::GetSiblingIterator()";
    DOMElement* element = ElementOf(*this, context);
    return RunGuarded(context, kNodePolicy, [&] {
        DOMNode* parent = element->getParentNode();
        if (!IsElement(parent)) Raise(context, kErrorIndexOutOfRange, "Current node is at root, can not get sibling iterator.");
        element_iteratorImpl2w position(parent);
        position.SeekNode(element);
        return element_iterator(position);
    });
}

// ---------------------------------------------------------------------------
// CRzXMLElement2w: attribute iterators

CRzXMLElement2w::attr_iterator CRzXMLElement2w::attr_begin() {
    constexpr const char* context = "CRzXMLElementImpl2w::attr_begin()";
    ElementOf(*this, context);
    return RunGuarded(context, kNodePolicy, [&] { return attr_iterator(*this); });
}

CRzXMLElement2w::attr_iterator CRzXMLElement2w::attr_end() {
    constexpr const char* context = "CRzXMLElementImpl2w::attr_end()";
    ElementOf(*this, context);
    return RunGuarded(context, kNodePolicy, [&] {
        attr_iterator it(*this);
        it.Impl().SetToEnd();
        return it;
    });
}

CRzXMLElement2w::attr_iterator CRzXMLElement2w::attr_find(const wstring& name) {
    constexpr const char* context = "CRzXMLElementImpl2w::attr_find()";
    ElementOf(*this, context);
    return RunGuarded(context, kNodePolicy, [&] {
        attr_iterator it(*this);
        it.Impl().Find(name);
        return it;
    });
}

bool CRzXMLElement2w::attr_empty() const {
    return !ElementOf(*this, "CRzXMLElementImpl2w::attr_empty()")->hasAttributes();
}

CRzXMLElement2w::attr_iterator CRzXMLElement2w::attr_erase(attr_iterator first, attr_iterator last) {
    attr_iterator remaining = attr_begin();
    // The result: the first position of the list as it was before the removal.
    attr_iterator result(remaining);
    const std::int32_t firstIndex = first.Impl(kAttrEraseRangeContext).Index();
    const std::int32_t lastIndex = last.Impl(kAttrEraseRangeContext).Index();
    attr_iteratorImpl2w& impl = remaining.Impl();
    const rzxml_private::ErasedRange range =
        rzxml_private::RangeToErase(firstIndex, lastIndex, impl.Size(), kAttrEraseRangeContext);
    RunGuarded(kAttrEraseContext, kNodePolicy, [&] {
        for (std::int32_t i = 0; i < range.length; ++i) impl.RemoveEntry(range.start);
    });
    return result;
}

CRzXMLElement2w::attr_iterator CRzXMLElement2w::attr_erase(attr_iterator position) {
    position.Impl(kAttrEraseContext).Erase();
    return position;
}

// ---------------------------------------------------------------------------
// CRzXMLAttr2w

CRzXMLAttr2w::CRzXMLAttr2w() : CRzXMLNode2w(new CRzXMLAttrImpl2w(), AdoptImpl{}) {}

CRzXMLAttr2w::CRzXMLAttr2w(const CRzXMLAttr2w& other)
    : CRzXMLNode2w(new CRzXMLAttrImpl2w(other.impl_->GetDOMNode()), AdoptImpl{}) {}

CRzXMLAttr2w::CRzXMLAttr2w(const CRzXMLNode2w& node)
    : CRzXMLNode2w(new CRzXMLAttrImpl2w(*node.GetImpl()), AdoptImpl{}) {}

CRzXMLAttr2w::CRzXMLAttr2w(const CRzXMLAttrImpl2w& impl) : CRzXMLNode2w(new CRzXMLAttrImpl2w(impl), AdoptImpl{}) {}

CRzXMLAttr2w::~CRzXMLAttr2w() = default;

CRzXMLAttr2w& CRzXMLAttr2w::operator=(const CRzXMLAttr2w& other) {
    if (this != &other) ReplaceImpl(new CRzXMLAttrImpl2w(other.impl_->GetDOMNode()));
    return *this;
}

CRzXMLElement2w CRzXMLAttr2w::GetOwnerElement() const {
    constexpr const char* context = "CRzXMLAttrImpl2w::GetOwnerElement()";
    auto* attribute = TypedNodeOf<xercesc::DOMAttr>(*this, DOMNode::ATTRIBUTE_NODE, context);
    return ElementHandle(attribute->getOwnerElement());
}

}  // namespace rzi
