// CRzXMLElement2 and CRzXMLAttr2: the narrow element and attribute handles.
#include "narrow/RzNarrowForward.h"

namespace rzi {

using namespace rzxml_private::narrow;

// Each line names the narrow handle, its wide twin and the wide implementation type, in that
// order. The element handle then adds its own Wide() below, and GetOwnerElement() does the
// matching cast for the attribute handle.
RZXML2_NARROW_TYPED_HANDLE(CRzXMLElement2, CRzXMLElement2w, CRzXMLElementImpl2w)
RZXML2_NARROW_TYPED_HANDLE(CRzXMLAttr2, CRzXMLAttr2w, CRzXMLAttrImpl2w)

CRzXMLElement2w& CRzXMLElement2::Wide() const { return static_cast<CRzXMLElement2w&>(*wide_); }

namespace {

// Changes only the static type: the reference still names the caller's element, nothing is copied,
// and it is valid only as long as that element. Forward chooses its conversion from the type it is
// given, so this is what makes it treat the element as a node.
const CRzXMLNode2& AsNode(const CRzXMLElement2& element) { return element; }

}  // namespace

using ElementIterator = CRzXMLElement2::element_iterator;
using AttrIterator = CRzXMLElement2::attr_iterator;

std::string CRzXMLElement2::GetAttribute(const std::string& name) const {
    return Forward([&](auto&... a) { return Wide().GetAttribute(a...); }, name);
}
// The wide iterator returned by the call becomes a new narrow iterator with a wide iterator of its
// own, so moving the result does not move an iterator from another call.
ElementIterator CRzXMLElement2::GetParentIterator() { return Forward([&] { return Wide().GetParentIterator(); }); }
ElementIterator CRzXMLElement2::GetSiblingIterator() { return Forward([&] { return Wide().GetSiblingIterator(); }); }
bool CRzXMLElement2::HasParent() const { return Forward([&] { return Wide().HasParent(); }); }
void CRzXMLElement2::SetAttribute(const std::string& name, const std::string& value) {
    Forward([&](auto&... a) { Wide().SetAttribute(a...); }, name, value);
}
void CRzXMLElement2::RemoveAttribute(const std::string& name) {
    Forward([&](auto&... a) { Wide().RemoveAttribute(a...); }, name);
}
// The element goes over as a node handle, so that the wide member receives
// it through the typed conversion CRzXMLElement2w(const CRzXMLNode2w&).
CRzXMLElement2 CRzXMLElement2::AddChildNode(const CRzXMLElement2& element, bool flag) {
    // flag passes through unchanged. Its presence, together with the node argument, selects this
    // wide overload over the one that takes a name.
    return Forward([&](auto&... a) { return Wide().AddChildNode(a...); }, AsNode(element), flag);
}
CRzXMLElement2 CRzXMLElement2::AddChildNode(const std::string& name) {
    // The converted name alone selects the wide overload that takes text; the returned handle is
    // the way to reach the element just added.
    return Forward([&](auto&... a) { return Wide().AddChildNode(a...); }, name);
}
ElementIterator CRzXMLElement2::insert(element_iterator position, const CRzXMLElement2& element, bool flag) {
    // position was passed by value, and copying a narrow iterator copies its wide one, so the
    // caller's own iterator is not moved by the call. Continue from the returned iterator.
    return Forward([&](auto& p, auto&... a) { return Wide().insert(p, a...); }, position, AsNode(element), flag);
}
ElementIterator CRzXMLElement2::insert(element_iterator position, const std::string& name) {
    return Forward([&](auto& p, auto&... a) { return Wide().insert(p, a...); }, position, name);
}
// begin() and end() build new iterators on every call, so a loop that tests against end() makes
// one each time round. The test still works because the narrow operators compare the wide
// iterators and not the pointers to them.
ElementIterator CRzXMLElement2::begin() { return Forward([&] { return Wide().begin(); }); }
ElementIterator CRzXMLElement2::end() { return Forward([&] { return Wide().end(); }); }
ElementIterator CRzXMLElement2::find(const std::string& name) {
    return Forward([&](auto&... a) { return Wide().find(a...); }, name);
}
bool CRzXMLElement2::empty() const { return Forward([&] { return Wide().empty(); }); }
ElementIterator CRzXMLElement2::erase(element_iterator first, element_iterator last) {
    // Both bounds are copies, so the caller's iterators are not updated for the removal. Carry on
    // from the returned iterator instead of incrementing an old one.
    return Forward([&](auto&... a) { return Wide().erase(a...); }, first, last);
}
ElementIterator CRzXMLElement2::erase(element_iterator position) {
    return Forward([&](auto&... a) { return Wide().erase(a...); }, position);
}
AttrIterator CRzXMLElement2::attr_begin() { return Forward([&] { return Wide().attr_begin(); }); }
AttrIterator CRzXMLElement2::attr_end() { return Forward([&] { return Wide().attr_end(); }); }
AttrIterator CRzXMLElement2::attr_find(const std::string& name) {
    // The result is comparable with attr_end(), as both are attribute iterators. It cannot be
    // compared with end(), which belongs to the separate child element iterator type.
    return Forward([&](auto&... a) { return Wide().attr_find(a...); }, name);
}
bool CRzXMLElement2::attr_empty() const { return Forward([&] { return Wide().attr_empty(); }); }
AttrIterator CRzXMLElement2::attr_erase(attr_iterator first, attr_iterator last) {
    return Forward([&](auto&... a) { return Wide().attr_erase(a...); }, first, last);
}
AttrIterator CRzXMLElement2::attr_erase(attr_iterator position) {
    return Forward([&](auto&... a) { return Wide().attr_erase(a...); }, position);
}

CRzXMLElement2 CRzXMLAttr2::GetOwnerElement() const {
    // wide_ is typed as a node, so the cast is needed to reach the attribute's member. It is
    // unchecked and relies on this handle holding a CRzXMLAttr2w; the const picks a member that
    // can be called on a const attribute.
    return Forward([&] { return static_cast<const CRzXMLAttr2w&>(*wide_).GetOwnerElement(); });
}

}  // namespace rzi
