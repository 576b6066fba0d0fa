// CRzXMLData2: the narrow data store. It owns a store implementation
// directly and forwards every operation to it.
#include <memory>
#include <utility>

#include "narrow/RzNarrowForward.h"

namespace rzi {

using namespace rzxml_private::narrow;

// The constructors and assignments here keep impl_ non-null, and the forwarding members rely on
// that by dereferencing it without a test. NewGuarded puts the raw pointer into a unique_ptr
// inside the guard, so a CRzXMLException2w raised while building leaves as CRzXMLException2.
CRzXMLData2::CRzXMLData2() : impl_(NewGuarded<CRzXMLDataImpl2w>([] { return new CRzXMLDataImpl2w(); })) {}
// ToWide runs inside the lambda, not in the initializer itself, so a wide error from the
// transcoding is translated too, not only one from parsing.
CRzXMLData2::CRzXMLData2(const std::string& text)
    : impl_(NewGuarded<CRzXMLDataImpl2w>([&] { return new CRzXMLDataImpl2w(ToWide(text)); })) {}
CRzXMLData2::CRzXMLData2(const CRzXMLData2& other)
    : impl_(NewGuarded<CRzXMLDataImpl2w>([&] { return new CRzXMLDataImpl2w(*other.impl_); })) {}
// Defined here because deleting the implementation through its unique_ptr needs the complete
// class.
CRzXMLData2::~CRzXMLData2() = default;
// The source receives a fresh implementation instead of a null pointer, so it can still be used
// after the move. A pointer taken earlier from other's GetCRzXMLData2Impl now points into this
// store.
CRzXMLData2::CRzXMLData2(CRzXMLData2&& other) noexcept
    : impl_(std::exchange(other.impl_, std::make_unique<CRzXMLDataImpl2w>())) {}
CRzXMLData2& CRzXMLData2::operator=(CRzXMLData2&& other) noexcept {
    // The replacement for other is built before its old implementation is handed over. The
    // previous implementation of this store is destroyed by the assignment.
    if (this != &other) impl_ = std::exchange(other.impl_, std::make_unique<CRzXMLDataImpl2w>());
    return *this;
}

// Both assignments build the new implementation before giving up the old
// one, so a failure leaves the store as it was.
CRzXMLData2& CRzXMLData2::operator=(const std::string& text) {
    impl_ = NewGuarded<CRzXMLDataImpl2w>([&] { return new CRzXMLDataImpl2w(ToWide(text)); });
    return *this;
}
CRzXMLData2& CRzXMLData2::operator=(const CRzXMLData2& other) {
    // The self test only saves a needless copy, since the new implementation is complete before
    // impl_ lets go of the old one.
    if (&other != this) impl_ = NewGuarded<CRzXMLDataImpl2w>([&] { return new CRzXMLDataImpl2w(*other.impl_); });
    return *this;
}

// A const text is adapted as TextIn, so the implementation sees UTF-16. The lambda returns
// nothing, which makes Forward take its void branch: call first, then Commit on each adapter.
void CRzXMLData2::RemoveData(const std::string& path) {
    Forward([&](auto&... a) { impl_->RemoveData(a...); }, path);
}
void CRzXMLData2::RemoveAttr(const std::string& name, const std::string& path) {
    Forward([&](auto&... a) { impl_->RemoveAttr(a...); }, name, path);
}
void CRzXMLData2::AddRootNode(const std::string& name) {
    Forward([&](auto&... a) { impl_->AddRootNode(a...); }, name);
}

// The typed overloads of one operation differ only in the value's type.
#define RZXML2_NARROW_STORE_TYPED(Op, Value, Const)                                  \
    void CRzXMLData2::Op(Value value, const std::string& path) Const {               \
        Forward([&](auto&... a) { impl_->Op(a...); }, value, path);                  \
    }
// The attribute form puts the name before the value. Numbers pass by reference, so a getter writes
// straight into the caller's variable, while a std::string& is written back only after the call
// succeeded.
#define RZXML2_NARROW_STORE_ATTR(Op, Value, Const)                                   \
    void CRzXMLData2::Op(const std::string& name, Value value, const std::string& path) Const { \
        Forward([&](auto&... a) { impl_->Op(a...); }, name, value, path);            \
    }
// Suffix is empty for the setters and & for the getters, turning double into double&. Text has its
// own line at each use, because it goes in as const std::string& and comes out as std::string&,
// which a shared suffix cannot express.
#define RZXML2_NARROW_STORE_ALL_TYPES(Macro, Op, Suffix, Const) \
    Macro(Op, double Suffix, Const)                             \
    Macro(Op, float Suffix, Const)                              \
    Macro(Op, unsigned long Suffix, Const)                      \
    Macro(Op, long Suffix, Const)

// This line expands to four members, from AddData(double value, const std::string& path) to
// AddData(long value, const std::string& path). With & and const as the last arguments, GetData
// becomes GetData(double& value, const std::string& path) const.
RZXML2_NARROW_STORE_ALL_TYPES(RZXML2_NARROW_STORE_TYPED, AddData, , )
RZXML2_NARROW_STORE_TYPED(AddData, const std::string&, )
RZXML2_NARROW_STORE_ALL_TYPES(RZXML2_NARROW_STORE_TYPED, SetData, , )
RZXML2_NARROW_STORE_TYPED(SetData, const std::string&, )
RZXML2_NARROW_STORE_ALL_TYPES(RZXML2_NARROW_STORE_TYPED, GetData, &, const)
RZXML2_NARROW_STORE_TYPED(GetData, std::string&, const)
RZXML2_NARROW_STORE_ALL_TYPES(RZXML2_NARROW_STORE_ATTR, SetAttr, , )
RZXML2_NARROW_STORE_ATTR(SetAttr, const std::string&, )
RZXML2_NARROW_STORE_ALL_TYPES(RZXML2_NARROW_STORE_ATTR, GetAttr, &, const)
RZXML2_NARROW_STORE_ATTR(GetAttr, std::string&, const)
RZXML2_NARROW_STORE_TYPED(AddBinaryData, const std::string&, )
RZXML2_NARROW_STORE_TYPED(SetBinaryData, const std::string&, )
RZXML2_NARROW_STORE_TYPED(GetBinaryData, std::string&, const)

#undef RZXML2_NARROW_STORE_ALL_TYPES
#undef RZXML2_NARROW_STORE_ATTR
#undef RZXML2_NARROW_STORE_TYPED

void CRzXMLData2::AddBinaryData(const unsigned char* bytes, unsigned long count, const std::string& path) {
    // The pointer and the count have no adapter of their own and pass through PassRef, so the
    // bytes are not transcoded; only the path is.
    Forward([&](auto&... a) { impl_->AddBinaryData(a...); }, bytes, count, path);
}
void CRzXMLData2::SetBinaryData(const unsigned char* bytes, unsigned long count, const std::string& path) {
    Forward([&](auto&... a) { impl_->SetBinaryData(a...); }, bytes, count, path);
}
void CRzXMLData2::GetBinaryData(unsigned char* buffer, unsigned long& count, const std::string& path) const {
    // The implementation receives the caller's own buffer and count. What it writes there is
    // visible at once and is not undone if it throws afterwards.
    Forward([&](auto&... a) { impl_->GetBinaryData(a...); }, buffer, count, path);
}
void CRzXMLData2::AddChildNode(const std::string& name, const std::string& path) {
    Forward([&](auto&... a) { impl_->AddChildNode(a...); }, name, path);
}
void CRzXMLData2::AddSiblingNode(const std::string& name, const std::string& path) {
    Forward([&](auto&... a) { impl_->AddSiblingNode(a...); }, name, path);
}
void CRzXMLData2::AppendSubset(const std::string& text, const std::string& path) {
    Forward([&](auto&... a) { impl_->AppendSubset(a...); }, text, path);
}
void CRzXMLData2::AppendSubset(const CRzXMLData2& source, const std::string& path) {
    // The source passes as the implementation it holds, without a copy. Appending a store to
    // itself therefore hands the implementation its own object as source.
    Forward([&](auto&... a) { impl_->AppendSubset(a...); }, source, path);
}
void CRzXMLData2::GetSubset(CRzXMLData2& target, const std::string& path) const {
    // The implementation works directly on target's own implementation object, so no Commit step
    // protects target from a failure halfway. The text overloads below differ: their string
    // changes only after success.
    Forward([&](auto&... a) { impl_->GetSubset(a...); }, target, path);
}
void CRzXMLData2::GetSubset(std::string& text, const std::string& path) const {
    Forward([&](auto&... a) { impl_->GetSubset(a...); }, text, path);
}
void CRzXMLData2::GetFormattedSubset(std::string& text, const std::string& path) const {
    Forward([&](auto&... a) { impl_->GetFormattedSubset(a...); }, text, path);
}

long CRzXMLData2::CursorTo(const std::string& path) {
    return Forward([&](auto&... a) { return impl_->CursorTo(a...); }, path);
}
// Without arguments the adapter tuple is empty and the call is made with none; the guard and the
// result conversion still apply.
long CRzXMLData2::CursorToRoot() { return Forward([&] { return impl_->CursorToRoot(); }); }
long CRzXMLData2::CursorToFirstChild() { return Forward([&] { return impl_->CursorToFirstChild(); }); }
long CRzXMLData2::CursorToLastChild() { return Forward([&] { return impl_->CursorToLastChild(); }); }
long CRzXMLData2::CursorToNextSibling() { return Forward([&] { return impl_->CursorToNextSibling(); }); }
long CRzXMLData2::CursorToPreviousSibling() { return Forward([&] { return impl_->CursorToPreviousSibling(); }); }
long CRzXMLData2::CursorToParent() { return Forward([&] { return impl_->CursorToParent(); }); }

// The store keeps no notion of a cursor "in" a path: always 0, as the wide store.
long CRzXMLData2::IsCursorInPath(const std::string& /*path*/) const { return 0; }

std::string CRzXMLData2::GetPath() const { return Forward([&] { return impl_->GetPath(); }); }
std::string CRzXMLData2::GetNodeAtCursor() const { return Forward([&] { return impl_->GetNodeAtCursor(); }); }
long CRzXMLData2::HasChildren(const std::string& path) const {
    return Forward([&](auto&... a) { return impl_->HasChildren(a...); }, path);
}
long CRzXMLData2::HasChildElement(const std::string& path) const {
    return Forward([&](auto&... a) { return impl_->HasChildElement(a...); }, path);
}
long CRzXMLData2::HasRoot() const { return Forward([&] { return impl_->HasRoot(); }); }
// HasAttr and PathExists are unguarded: a wide error reaches the caller as it is.
long CRzXMLData2::HasAttr(const std::string& name, const std::string& path) {
    return impl_->HasAttr(ToWide(name), ToWide(path));
}
long CRzXMLData2::PathExists(const std::string& path) const { return impl_->PathExists(ToWide(path)); }
void CRzXMLData2::ReadFromFile(const std::string& fileName) {
    // The name is transcoded to UTF-16 here, unlike in WriteToFile, which marks it with Keep.
    Forward([&](auto&... a) { impl_->ReadFromFile(a...); }, fileName);
}
// The implementation takes the UTF-8 file name itself.
void CRzXMLData2::WriteToFile(const std::string& fileName, long overwrite) {
    Forward([&](auto&... a) { impl_->WriteToFile(a...); }, Keep(fileName), overwrite);
}
void CRzXMLData2::GetNumChildren(unsigned long& count, const std::string& path) {
    // count is a plain reference to the caller's variable and path a converted copy, so only count
    // can carry a result back.
    Forward([&](auto&... a) { impl_->GetNumChildren(a...); }, count, path);
}
long CRzXMLData2::SetDocument(const CRzXMLDocument2& doc) {
    return Forward([&](auto&... a) { return impl_->SetDocument(a...); }, doc);
}
// A deep copy of the store's own tree (the wide store instead rebuilds a
// document from its text, which drops what lies outside the root element).
CRzXMLDocument2 CRzXMLData2::GetDocument() {
    // The explicit return type keeps the result a const reference, so NarrowAccess::Make copies
    // the document. For a non-const rvalue it would move the tree out instead.
    return Forward([&]() -> const CRzXMLDocument2w& { return impl_->GetDocument(); });
}
CRzXMLData2& CRzXMLData2::CreateNodes(std::string path) {
    // path is a by-value, non-const string, which Adapt would treat as an out-parameter and
    // convert back after the call. as_const selects the input adapter.
    Forward([&](auto&... a) { impl_->CreateNodes(a...); }, std::as_const(path));
    return *this;
}
void CRzXMLData2::AddProcessingInstruction(const std::string& target, const std::string& data,
                                           const std::string& path) {
    Forward([&](auto&... a) { impl_->AddProcessingInstruction(a...); }, target, data, path);
}
void CRzXMLData2::RemoveProcessingInstruction(const std::string& target, const std::string& path) {
    Forward([&](auto&... a) { impl_->RemoveProcessingInstruction(a...); }, target, path);
}
void CRzXMLData2::GetProcessingInstruction(std::string& target, std::string& data, const std::string& path) const {
    // Both texts are in and out: the implementation starts with the caller's target and data in
    // UTF-16, and a call that throws changes neither string.
    Forward([&](auto&... a) { impl_->GetProcessingInstruction(a...); }, target, data, path);
}
void CRzXMLData2::AddComment(const std::string& comment, const std::string& path) {
    Forward([&](auto&... a) { impl_->AddComment(a...); }, comment, path);
}
void CRzXMLData2::RemoveComment(const std::string& path) {
    Forward([&](auto&... a) { impl_->RemoveComment(a...); }, path);
}
void CRzXMLData2::GetComment(std::string& comment, const std::string& path) {
    Forward([&](auto&... a) { impl_->GetComment(a...); }, comment, path);
}
void CRzXMLData2::AddCDATA(const std::string& data, const std::string& path) {
    Forward([&](auto&... a) { impl_->AddCDATA(a...); }, data, path);
}
void CRzXMLData2::GetCDATA(std::string& data, const std::string& path) {
    Forward([&](auto&... a) { impl_->GetCDATA(a...); }, data, path);
}
void CRzXMLData2::RemoveCDATA(const std::string& path) {
    Forward([&](auto&... a) { impl_->RemoveCDATA(a...); }, path);
}
void CRzXMLData2::AddChildNodeNS(const std::string& qualifiedName, const std::string& namespaceURI,
                                 const std::string& path) {
    Forward([&](auto&... a) { impl_->AddChildNodeNS(a...); }, qualifiedName, namespaceURI, path);
}
// The store keeps ownership. The pointer dangles once an assignment to this store replaces impl_,
// and after a move it belongs to the store moved into.
CRzXMLDataImpl2w* CRzXMLData2::GetCRzXMLData2Impl() const { return impl_.get(); }
void CRzXMLData2::AppendEncryptedSubset(const std::string& cipherText, const std::string& key,
                                        const std::string& path) {
    // Keep leaves the cipher text as bytes, since transcoding would alter it; key and path are
    // converted as usual.
    Forward([&](auto&... a) { impl_->AppendEncryptedSubset(a...); }, Keep(cipherText), key, path);
}
void CRzXMLData2::GetEncryptedSubset(std::string& cipherText, const std::string& key, const std::string& path) {
    // Under Keep a non-const string is passed as the caller's own object, not as a TextOut. The
    // implementation writes the bytes into it directly, with no Commit after the call.
    Forward([&](auto&... a) { impl_->GetEncryptedSubset(a...); }, Keep(cipherText), key, path);
}
void CRzXMLData2::WriteToEncryptedFile(const std::string& fileName, long overwrite, const std::string& key) {
    // The name stays UTF-8 while the key becomes UTF-16, as in the other encrypted operations, so
    // both directions hand over a key in the same form.
    Forward([&](auto&... a) { impl_->WriteToEncryptedFile(a...); }, Keep(fileName), overwrite, key);
}
void CRzXMLData2::ReadFromEncryptedFile(const std::string& fileName, const std::string& key) {
    Forward([&](auto&... a) { impl_->ReadFromEncryptedFile(a...); }, fileName, key);
}
// The caller gets a new narrow handle that owns its own copy of the wide handle.
CRzXMLNode2 CRzXMLData2::GetCursor() { return Forward([&] { return impl_->GetCursor(); }); }
void CRzXMLData2::SetCursor(const CRzXMLNode2& node) {
    // The implementation receives the wide handle held by node itself, not a copy.
    Forward([&](auto&... a) { impl_->SetCursor(a...); }, node);
}
void CRzXMLData2::WriteToFileBinary(const std::string& fileName, long overwrite) const {
    Forward([&](auto&... a) { impl_->WriteToFileBinary(a...); }, Keep(fileName), overwrite);
}

}  // namespace rzi
