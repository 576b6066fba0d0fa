// CRzXMLData2w: the public store handle. It owns one CRzXMLDataImpl2w and
// forwards every operation to it.
#include <memory>
#include <utility>

#include "frame/RzXMLImplUtils2w.h"
#include "outside/RzOutsideText.h"
#include "rzi/RzXMLData2.h"

namespace rzi {

// Gives callers an XML store that behaves like a value, while the tree and the cursor stay in the
// implementation object behind impl_. Every constructor and assignment here leaves impl_ pointing
// at an object, in a moved-from store too, and that is why the forwarding methods dereference it
// without a test. Paths, values and results pass straight through, and nothing is caught, so an
// error raised by the implementation reaches the caller as it is. The little work done at this
// level is the conversion of output file names to UTF-8, the copy of the document through text,
// and the handling of ownership.
CRzXMLData2w::CRzXMLData2w() : impl_(std::make_unique<CRzXMLDataImpl2w>()) {}
CRzXMLData2w::CRzXMLData2w(const wstring& text) : impl_(std::make_unique<CRzXMLDataImpl2w>(text)) {}
// Dereferences other.impl_ untested, which works for a moved-from other as well because the moves
// refill it. The two stores end up with separate implementation objects.
CRzXMLData2w::CRzXMLData2w(const CRzXMLData2w& other) : impl_(std::make_unique<CRzXMLDataImpl2w>(*other.impl_)) {}
// The exchange puts a new default implementation into other as it takes the old one. Leaving null
// there instead would make the next forwarded call on other dereference a null pointer.
CRzXMLData2w::CRzXMLData2w(CRzXMLData2w&& other) noexcept
    : impl_(std::exchange(other.impl_, std::make_unique<CRzXMLDataImpl2w>())) {}
CRzXMLData2w& CRzXMLData2w::operator=(CRzXMLData2w&& other) noexcept {
    // Self-move would keep the data even without the test: the exchange would hand back the old
    // object and the assignment would store it again. The test spares building a spare
    // implementation just to delete it.
    if (this != &other) impl_ = std::exchange(other.impl_, std::make_unique<CRzXMLDataImpl2w>());
    return *this;
}
// Defaulted here because unique_ptr's deleter needs CRzXMLDataImpl2w to be a complete type, as it
// is in this file.
CRzXMLData2w::~CRzXMLData2w() = default;

// Both assignments build the new implementation before giving up the old
// one, so a failure leaves the store as it was.
CRzXMLData2w& CRzXMLData2w::operator=(const wstring& text) {
    // Deletes the old implementation, so a pointer obtained earlier from GetCRzXMLData2wImpl
    // dangles after this line.
    impl_ = std::make_unique<CRzXMLDataImpl2w>(text);
    return *this;
}

CRzXMLData2w& CRzXMLData2w::operator=(const CRzXMLData2w& other) {
    // Without the test, assigning a store to itself would copy the whole implementation and
    // invalidate pointers to the present one.
    if (&other != this) impl_ = std::make_unique<CRzXMLDataImpl2w>(*other.impl_);
    return *this;
}

void CRzXMLData2w::RemoveData(const wstring& path) { impl_->RemoveData(path); }
void CRzXMLData2w::RemoveAttr(const wstring& name, const wstring& path) { impl_->RemoveAttr(name, path); }
void CRzXMLData2w::AddRootNode(const wstring& name) { impl_->AddRootNode(name); }

// The static type of value picks the implementation's overload, so 5L goes in as long and 5.0 as
// double. A plain int such as 5 is ambiguous among these overloads, since its conversions to
// double, float, long and unsigned long rank equally; the caller has to cast.
void CRzXMLData2w::AddData(double value, const wstring& path) { impl_->AddData(value, path); }
void CRzXMLData2w::AddData(float value, const wstring& path) { impl_->AddData(value, path); }
void CRzXMLData2w::AddData(unsigned long value, const wstring& path) { impl_->AddData(value, path); }
void CRzXMLData2w::AddData(long value, const wstring& path) { impl_->AddData(value, path); }
void CRzXMLData2w::AddData(const wstring& value, const wstring& path) { impl_->AddData(value, path); }

void CRzXMLData2w::AddBinaryData(const wstring& data, const wstring& path) { impl_->AddBinaryData(data, path); }
void CRzXMLData2w::AddBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path) {
    impl_->AddBinaryData(bytes, count, path);
}

void CRzXMLData2w::AddChildNode(const wstring& name, const wstring& path) { impl_->AddChildNode(name, path); }
void CRzXMLData2w::AddSiblingNode(const wstring& name, const wstring& path) { impl_->AddSiblingNode(name, path); }

void CRzXMLData2w::SetData(double value, const wstring& path) { impl_->SetData(value, path); }
void CRzXMLData2w::SetData(float value, const wstring& path) { impl_->SetData(value, path); }
void CRzXMLData2w::SetData(unsigned long value, const wstring& path) { impl_->SetData(value, path); }
void CRzXMLData2w::SetData(long value, const wstring& path) { impl_->SetData(value, path); }
void CRzXMLData2w::SetData(const wstring& value, const wstring& path) { impl_->SetData(value, path); }

void CRzXMLData2w::SetBinaryData(const wstring& data, const wstring& path) { impl_->SetBinaryData(data, path); }
void CRzXMLData2w::SetBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path) {
    impl_->SetBinaryData(bytes, count, path);
}

// The overloads follow the pattern of AddData, including the ambiguity of a plain int, but here
// the attribute name comes first and the path last.
void CRzXMLData2w::SetAttr(const wstring& name, double value, const wstring& path) { impl_->SetAttr(name, value, path); }
void CRzXMLData2w::SetAttr(const wstring& name, float value, const wstring& path) { impl_->SetAttr(name, value, path); }
void CRzXMLData2w::SetAttr(const wstring& name, unsigned long value, const wstring& path) {
    impl_->SetAttr(name, value, path);
}
void CRzXMLData2w::SetAttr(const wstring& name, long value, const wstring& path) { impl_->SetAttr(name, value, path); }
void CRzXMLData2w::SetAttr(const wstring& name, const wstring& value, const wstring& path) {
    impl_->SetAttr(name, value, path);
}

void CRzXMLData2w::AppendSubset(const wstring& text, const wstring& path) { impl_->AppendSubset(text, path); }
// Reads the other store through its implementation, with no detour through text at this level.
// When source is this very store, the implementation receives itself as the source.
void CRzXMLData2w::AppendSubset(const CRzXMLData2w& source, const wstring& path) {
    impl_->AppendSubset(*source.impl_, path);
}
// The path belongs to this store, and the result goes into target's implementation. The const
// covers only the pointer: unique_ptr still gives access to a modifiable implementation, so the
// compiler does not check that these const methods leave the store unchanged.
void CRzXMLData2w::GetSubset(CRzXMLData2w& target, const wstring& path) const { impl_->GetSubset(*target.impl_, path); }
void CRzXMLData2w::GetSubset(wstring& text, const wstring& path) const { impl_->GetSubset(text, path); }
void CRzXMLData2w::GetFormattedSubset(wstring& text, const wstring& path) const {
    impl_->GetFormattedSubset(text, path);
}

// The result comes back through value, whose type must match an overload exactly: an int variable
// cannot bind to long& and does not compile.
void CRzXMLData2w::GetData(double& value, const wstring& path) const { impl_->GetData(value, path); }
void CRzXMLData2w::GetData(float& value, const wstring& path) const { impl_->GetData(value, path); }
void CRzXMLData2w::GetData(unsigned long& value, const wstring& path) const { impl_->GetData(value, path); }
void CRzXMLData2w::GetData(long& value, const wstring& path) const { impl_->GetData(value, path); }
void CRzXMLData2w::GetData(wstring& value, const wstring& path) const { impl_->GetData(value, path); }

void CRzXMLData2w::GetBinaryData(wstring& data, const wstring& path) const { impl_->GetBinaryData(data, path); }
// Unlike in AddBinaryData and SetBinaryData, count is a reference, so whatever the implementation
// stores in it reaches the caller.
void CRzXMLData2w::GetBinaryData(unsigned char* buffer, unsigned long& count, const wstring& path) const {
    impl_->GetBinaryData(buffer, count, path);
}

void CRzXMLData2w::GetAttr(const wstring& name, double& value, const wstring& path) const {
    impl_->GetAttr(name, value, path);
}
void CRzXMLData2w::GetAttr(const wstring& name, float& value, const wstring& path) const {
    impl_->GetAttr(name, value, path);
}
void CRzXMLData2w::GetAttr(const wstring& name, unsigned long& value, const wstring& path) const {
    impl_->GetAttr(name, value, path);
}
void CRzXMLData2w::GetAttr(const wstring& name, long& value, const wstring& path) const {
    impl_->GetAttr(name, value, path);
}
void CRzXMLData2w::GetAttr(const wstring& name, wstring& value, const wstring& path) const {
    impl_->GetAttr(name, value, path);
}

// The cursor moves change state in the implementation only, so a store that takes over another by
// move takes over its cursor position too. The long result is passed on as received.
long CRzXMLData2w::CursorTo(const wstring& path) { return impl_->CursorTo(path); }
long CRzXMLData2w::CursorToRoot() { return impl_->CursorToRoot(); }
long CRzXMLData2w::CursorToFirstChild() { return impl_->CursorToFirstChild(); }
long CRzXMLData2w::CursorToLastChild() { return impl_->CursorToLastChild(); }
long CRzXMLData2w::CursorToNextSibling() { return impl_->CursorToNextSibling(); }
long CRzXMLData2w::CursorToPreviousSibling() { return impl_->CursorToPreviousSibling(); }
long CRzXMLData2w::CursorToParent() { return impl_->CursorToParent(); }

// The store keeps no notion of a cursor "in" a path: always 0.
long CRzXMLData2w::IsCursorInPath(const wstring& /*path*/) const { return 0; }

wstring CRzXMLData2w::GetPath() const { return impl_->GetPath(); }
wstring CRzXMLData2w::GetNodeAtCursor() const { return impl_->GetNodeAtCursor(); }
void CRzXMLData2w::GetNumChildren(unsigned long& count, const wstring& path) { impl_->GetNumChildren(count, path); }
long CRzXMLData2w::HasChildren(const wstring& path) const { return impl_->HasChildren(path); }
long CRzXMLData2w::HasChildElement(const wstring& path) const { return impl_->HasChildElement(path); }
long CRzXMLData2w::HasRoot() const { return impl_->HasRoot(); }
long CRzXMLData2w::HasAttr(const wstring& name, const wstring& path) { return impl_->HasAttr(name, path); }
long CRzXMLData2w::PathExists(const wstring& path) const { return impl_->PathExists(path); }

void CRzXMLData2w::ReadFromFile(const wstring& fileName) { impl_->ReadFromFile(fileName); }
// The file name keeps a zero unit as a zero byte, so that the document's
// writer refuses the name rather than writing to the one cut at it.
void CRzXMLData2w::WriteToFile(const wstring& fileName, long overwrite) {
    // A name made of the units a, zero, b arrives as the three bytes a, zero, b, not as the
    // shorter name a.
    impl_->WriteToFile(rzxml_private::ToUTF8Exact(fileName), overwrite);
}

CRzXMLData2w& CRzXMLData2w::CreateNodes(wstring path) {
    // path is this call's own copy, so nothing done to it can reach the caller's string. Returning
    // the store itself allows further calls to be chained.
    impl_->CreateNodes(path);
    return *this;
}

void CRzXMLData2w::AddProcessingInstruction(const wstring& target, const wstring& data, const wstring& path) {
    impl_->AddProcessingInstruction(target, data, path);
}
void CRzXMLData2w::RemoveProcessingInstruction(const wstring& target, const wstring& path) {
    impl_->RemoveProcessingInstruction(target, path);
}
void CRzXMLData2w::GetProcessingInstruction(wstring& target, wstring& data, const wstring& path) const {
    // Here target is a modifiable reference like data, so the implementation can write to both; in
    // the add and remove forms it is input only.
    impl_->GetProcessingInstruction(target, data, path);
}
void CRzXMLData2w::AddComment(const wstring& comment, const wstring& path) { impl_->AddComment(comment, path); }
void CRzXMLData2w::RemoveComment(const wstring& path) { impl_->RemoveComment(path); }
void CRzXMLData2w::GetComment(wstring& comment, const wstring& path) { impl_->GetComment(comment, path); }
void CRzXMLData2w::AddCDATA(const wstring& data, const wstring& path) { impl_->AddCDATA(data, path); }
void CRzXMLData2w::GetCDATA(wstring& data, const wstring& path) { impl_->GetCDATA(data, path); }
void CRzXMLData2w::RemoveCDATA(const wstring& path) { impl_->RemoveCDATA(path); }
void CRzXMLData2w::AddChildNodeNS(const wstring& qualifiedName, const wstring& namespaceURI, const wstring& path) {
    impl_->AddChildNodeNS(qualifiedName, namespaceURI, path);
}

// Ownership stays with the store, so the caller must not delete the pointer. It is valid until the
// store is assigned to or destroyed. After a move it refers to the implementation now held by the
// receiving store.
CRzXMLDataImpl2w* CRzXMLData2w::GetCRzXMLData2wImpl() const { return impl_.get(); }

long CRzXMLData2w::SetDocument(const CRzXMLDocument2w& doc) { return impl_->SetDocument(doc); }

// A new document read from the store's text: independent of the store.
CRzXMLDocument2w CRzXMLData2w::GetDocument() {
    // A store without a root skips the implementation's GetDocument and yields empty text. LoadXML
    // below still runs on that text, so its handling of empty input decides what the caller gets.
    const wstring text = impl_->HasRoot() ? impl_->GetDocument().GetSubset() : wstring();
    CRzXMLDocument2w copy;
    // Parsing fills only the local document, so an error here leaves the store as it was. Each
    // call costs writing out and parsing the whole tree.
    copy.LoadXML(text);
    return copy;
}

// key and path have the same type and stand side by side, so swapping them compiles without
// complaint. The cipher text travels in a byte string, not a wide one.
void CRzXMLData2w::AppendEncryptedSubset(const std::string& cipherText, const wstring& key, const wstring& path) {
    impl_->AppendEncryptedSubset(cipherText, key, path);
}
void CRzXMLData2w::GetEncryptedSubset(std::string& cipherText, const wstring& key, const wstring& path) {
    impl_->GetEncryptedSubset(cipherText, key, path);
}
// This name is already a byte string and is passed on without conversion, unlike the wide names of
// WriteToFile and ReadFromEncryptedFile.
void CRzXMLData2w::WriteToEncryptedFile(const std::string& fileName, long overwrite, const wstring& key) {
    impl_->WriteToEncryptedFile(fileName, overwrite, key);
}
void CRzXMLData2w::ReadFromEncryptedFile(const wstring& fileName, const wstring& key) {
    impl_->ReadFromEncryptedFile(fileName, key);
}
void CRzXMLData2w::AppendUTF8Subset(const std::string& utf8) { impl_->AppendUTF8Subset(utf8); }
void CRzXMLData2w::GetUTF8Subset(std::string& utf8) const { impl_->GetUTF8Subset(utf8); }
// The handle refers to a node and does not own it, so it must not be used after the document it
// belongs to is gone, for example once the store has been assigned new content.
CRzXMLNode2w CRzXMLData2w::GetCursor() { return impl_->GetCursor(); }
void CRzXMLData2w::SetCursor(const CRzXMLNode2w& node) { impl_->SetCursor(node); }
void CRzXMLData2w::WriteToFileBinary(const wstring& fileName, long overwrite) const {
    // Converts the name exactly as WriteToFile does, so both writers treat a zero unit in it
    // alike.
    impl_->WriteToFileBinary(rzxml_private::ToUTF8Exact(fileName), overwrite);
}

}  // namespace rzi
