// CRzXMLNode2: the narrow node handle over one wide node handle.
#include "narrow/RzNarrowForward.h"

namespace rzi {

using rzxml_private::HandleAccess;
using namespace rzxml_private::narrow;

// An empty node still gets a wide handle, made over a null node, instead of a null wide_: copying
// and comparing dereference wide_ without a check.
CRzXMLNode2::CRzXMLNode2() : wide_(new CRzXMLNode2w(HandleAccess::MakeNode(nullptr))) {}
CRzXMLNode2::CRzXMLNode2(const CRzXMLNode2w& wide) : wide_(new CRzXMLNode2w(wide)) {}
// Takes over ownedWide without copying it, so the caller must not delete it and must not pass
// null. The unnamed tag only selects this overload.
CRzXMLNode2::CRzXMLNode2(CRzXMLNode2w* ownedWide, AdoptWide) : wide_(ownedWide) {}
// Gives the copy a wide handle of its own, so a later assignment to one object does not replace
// the wide_ of the other.
CRzXMLNode2::CRzXMLNode2(const CRzXMLNode2& other) : wide_(new CRzXMLNode2w(*other.wide_)) {}
CRzXMLNode2::~CRzXMLNode2() = default;

// Unguarded, like every handle assignment; the new wide handle is made
// before the old one goes.
CRzXMLNode2& CRzXMLNode2::operator=(const CRzXMLNode2& other) {
    // If making the copy throws, reset is not reached and this node keeps its old handle. The self
    // test only saves a needless copy.
    if (this != &other) wide_.reset(new CRzXMLNode2w(*other.wide_));
    return *this;
}

// The getters have nothing to convert on the way in; the lambda makes the wide call inside
// Forward, and the result leaves as the declared narrow type.
std::string CRzXMLNode2::GetName() const { return Forward([&] { return wide_->GetName(); }); }
std::string CRzXMLNode2::GetValue() const { return Forward([&] { return wide_->GetValue(); }); }
CRzXMLNode2::NodeType CRzXMLNode2::GetNodeType() const { return Forward([&] { return wide_->GetNodeType(); }); }
std::string CRzXMLNode2::GetNamespaceURI() const { return Forward([&] { return wide_->GetNamespaceURI(); }); }
std::string CRzXMLNode2::GetPrefix() const { return Forward([&] { return wide_->GetPrefix(); }); }
bool CRzXMLNode2::HasChildNodes() const { return Forward([&] { return wide_->HasChildNodes(); }); }
bool CRzXMLNode2::HasAttributes() const { return Forward([&] { return wide_->HasAttributes(); }); }
CRzXMLNode2 CRzXMLNode2::GetParent() const { return Forward([&] { return wide_->GetParent(); }); }
CRzXMLNode2 CRzXMLNode2::GetNextSibling() const { return Forward([&] { return wide_->GetNextSibling(); }); }
CRzXMLNode2 CRzXMLNode2::GetPreviousSibling() const { return Forward([&] { return wide_->GetPreviousSibling(); }); }
CRzXMLNode2 CRzXMLNode2::GetFirstChild() const { return Forward([&] { return wide_->GetFirstChild(); }); }
CRzXMLNode2 CRzXMLNode2::GetLastChild() const { return Forward([&] { return wide_->GetLastChild(); }); }
CRzXMLDocument2 CRzXMLNode2::GetOwnerDocument() const {
    return Forward([&] { return wide_->GetOwnerDocument(); });
}
std::string CRzXMLNode2::GetSubset() const { return Forward([&] { return wide_->GetSubset(); }); }
std::string CRzXMLNode2::GetFormattedSubset() const { return Forward([&] { return wide_->GetFormattedSubset(); }); }
// Arguments follow the lambda and come back to it as a..., in the form the wide method takes. The
// lambda must use a, because value itself is still narrow text.
void CRzXMLNode2::SetValue(const std::string& value) {
    Forward([&](auto&... a) { wide_->SetValue(a...); }, value);
}
void CRzXMLNode2::SetPrefix(const std::string& prefix) {
    Forward([&](auto&... a) { wide_->SetPrefix(a...); }, prefix);
}
// The pack keeps the argument order, new child first. Both have the same type, so swapping them
// would still compile.
CRzXMLNode2 CRzXMLNode2::InsertBefore(const CRzXMLNode2& newChild, const CRzXMLNode2& refChild) {
    return Forward([&](auto&... a) { return wide_->InsertBefore(a...); }, newChild, refChild);
}
CRzXMLNode2 CRzXMLNode2::AppendChild(const CRzXMLNode2& newChild) {
    return Forward([&](auto&... a) { return wide_->AppendChild(a...); }, newChild);
}
CRzXMLNode2 CRzXMLNode2::ReplaceChild(const CRzXMLNode2& newChild, const CRzXMLNode2& oldChild) {
    return Forward([&](auto&... a) { return wide_->ReplaceChild(a...); }, newChild, oldChild);
}
CRzXMLNode2 CRzXMLNode2::RemoveChild(const CRzXMLNode2& oldChild) {
    return Forward([&](auto&... a) { return wide_->RemoveChild(a...); }, oldChild);
}
void CRzXMLNode2::AppendSubset(const std::string& text) {
    Forward([&](auto&... a) { wide_->AppendSubset(a...); }, text);
}
// The matches come back as narrow handles held by value in the vector.
std::vector<CRzXMLNode2> CRzXMLNode2::SelectNodes(const std::string& expression) const {
    return Forward([&](auto&... a) { return wide_->SelectNodes(a...); }, expression);
}
CRzXMLNode2 CRzXMLNode2::SelectSingleNode(const std::string& expression) const {
    return Forward([&](auto&... a) { return wide_->SelectSingleNode(a...); }, expression);
}
CRzXMLNode2 CRzXMLNode2::Clone(bool deep) const {
    return Forward([&](auto&... a) { return wide_->Clone(a...); }, deep);
}
// The pointer is borrowed: wide_ keeps ownership, and assigning to this node or destroying it
// leaves the pointer dangling. It is non-const even from a const node.
CRzXMLNode2w* CRzXMLNode2::GetImpl() const { return wide_.get(); }

// Compares the wide handles, not their addresses: a copied node has a different wide_ pointer, so
// comparing pointers would make it unequal to its source.
bool CRzXMLNode2::operator==(const CRzXMLNode2& other) const { return *wide_ == *other.wide_; }
// Uses the wide != instead of negating ==, so the two agree only as far as the wide operators do.
bool CRzXMLNode2::operator!=(const CRzXMLNode2& other) const { return *wide_ != *other.wide_; }
// The argument is never read; its type alone selects the null test. The handle is tested, not the
// wide_ pointer, which is non-null even in a default-constructed node.
bool CRzXMLNode2::operator==(const RzXMLDOMNode2_NullPtr*) const { return *wide_ == nullptr; }
bool CRzXMLNode2::operator!=(const RzXMLDOMNode2_NullPtr*) const { return *wide_ != nullptr; }

}  // namespace rzi
