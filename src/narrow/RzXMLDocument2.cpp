// CRzXMLDocument2: the narrow document over one wide document. Copies are
// deep, as those of the wide document.
#include "narrow/RzNarrowForward.h"

namespace rzi {

using namespace rzxml_private::narrow;

namespace {

// A new wide document made by make, owned by the caller.
template <class Make>
CRzXMLNode2w* NewWide(Make&& make) {
    // release() gives up the holder's ownership, so the raw pointer must go straight to a new
    // owner. The constructors below hand it to CRzXMLNode2 with the AdoptWide tag in the same
    // expression. The static type is the node base, although the object made is a
    // CRzXMLDocument2w; Wide() relies on that.
    return NewGuarded<CRzXMLNode2w>(make).release();
}

}  // namespace

CRzXMLDocument2::CRzXMLDocument2()
    : CRzXMLNode2(NewWide([] { return new CRzXMLDocument2w(); }), AdoptWide{}) {}
// Dereferences other's wide document and copies it, so the two narrow documents share no wide
// object and each can be changed or destroyed alone.
CRzXMLDocument2::CRzXMLDocument2(const CRzXMLDocument2& other)
    : CRzXMLNode2(NewWide([&] { return new CRzXMLDocument2w(other.Wide()); }), AdoptWide{}) {}
// The node's implementation goes to the wide constructor, not the handle itself. GetImpl() is
// dereferenced here, so node must have an implementation behind it.
CRzXMLDocument2::CRzXMLDocument2(const CRzXMLNode2& node)
    : CRzXMLNode2(NewWide([&] { return new CRzXMLDocument2w(*node.GetImpl()); }), AdoptWide{}) {}
CRzXMLDocument2::CRzXMLDocument2(const CRzXMLDocument2w& wide)
    : CRzXMLNode2(NewWide([&] { return new CRzXMLDocument2w(wide); }), AdoptWide{}) {}
// Takes over ownedWide instead of copying it, so the caller must not delete it or give it to a
// second owner. The object must really be a CRzXMLDocument2w, because the parameter type admits
// other nodes and Wide() casts without a check.
CRzXMLDocument2::CRzXMLDocument2(CRzXMLNode2w* ownedWide, AdoptWide) : CRzXMLNode2(ownedWide, AdoptWide{}) {}
CRzXMLDocument2::~CRzXMLDocument2() = default;

// Unguarded, like every handle assignment: a deep copy of other's document
// replaces this one's once it is made.
CRzXMLDocument2& CRzXMLDocument2::operator=(const CRzXMLDocument2& other) {
    // The new copy is complete before reset() lets go of the old document, so an exception from
    // the copy leaves this one unchanged. A reference obtained earlier from Wide() must not be
    // used after the assignment, since wide_ then holds another object.
    if (this != &other) wide_.reset(new CRzXMLDocument2w(other.Wide()));
    return *this;
}

// The cast is unchecked and holds because the constructors above and operator= put a
// CRzXMLDocument2w into wide_. The result is not const even on a const handle, which lets const
// members such as Validate() and WriteToFile() call wide members whether or not those are const.
CRzXMLDocument2w& CRzXMLDocument2::Wide() const { return static_cast<CRzXMLDocument2w&>(*wide_); }

CRzXMLElement2 CRzXMLDocument2::CreateElement(const std::string& name) {
    // The pattern for most members here: Forward converts the arguments, passes them to the lambda
    // as a..., and turns the wide result into the narrow return type. The parameters are auto&, so
    // the lambda takes named objects and not temporaries.
    return Forward([&](auto&... a) { return Wide().CreateElement(a...); }, name);
}
CRzXMLComment2 CRzXMLDocument2::CreateComment(const std::string& text) {
    return Forward([&](auto&... a) { return Wide().CreateComment(a...); }, text);
}
CRzXMLCDATA2 CRzXMLDocument2::CreateCDATA(const std::string& text) {
    return Forward([&](auto&... a) { return Wide().CreateCDATA(a...); }, text);
}
CRzXMLPI2 CRzXMLDocument2::CreatePI(const std::string& target, const std::string& data) {
    return Forward([&](auto&... a) { return Wide().CreatePI(a...); }, target, data);
}
void CRzXMLDocument2::Load(const std::string& location) {
    Forward([&](auto&... a) { Wide().Load(a...); }, location);
}
void CRzXMLDocument2::LoadXML(const std::string& text) {
    Forward([&](auto&... a) { Wide().LoadXML(a...); }, text);
}
void CRzXMLDocument2::SetExternalSchemaLocation(const std::string& location) {
    Forward([&](auto&... a) { Wide().SetExternalSchemaLocation(a...); }, location);
}
void CRzXMLDocument2::SetExternalNoNamespaceSchemaLocation(const std::string& location) {
    Forward([&](auto&... a) { Wide().SetExternalNoNamespaceSchemaLocation(a...); }, location);
}
// With no arguments to convert, Forward is still needed for its guard: without it a wide error
// would reach the caller untranslated.
void CRzXMLDocument2::Validate() const { Forward([&] { Wide().Validate(); }); }
void CRzXMLDocument2::WriteToFile(const std::string& fileName, long overwrite) const {
    // Keep() exempts fileName from conversion, so the wide member receives the narrow string as
    // given. The choice has to match the wide parameter's type, and it differs between members:
    // Load() converts its location.
    Forward([&](auto&... a) { Wide().WriteToFile(a...); }, Keep(fileName), overwrite);
}
void CRzXMLDocument2::Normalize() { Forward([&] { Wide().Normalize(); }); }
void CRzXMLDocument2::SetDoValidationOnParse(long on) {
    Forward([&](auto&... a) { Wide().SetDoValidationOnParse(a...); }, on);
}
long CRzXMLDocument2::GetDoValidationOnParse() const {
    return Forward([&] { return Wide().GetDoValidationOnParse(); });
}
void CRzXMLDocument2::SetDoNamespaceOnParse(long on) {
    Forward([&](auto&... a) { Wide().SetDoNamespaceOnParse(a...); }, on);
}
long CRzXMLDocument2::GetDoNamespaceOnParse() const { return Forward([&] { return Wide().GetDoNamespaceOnParse(); }); }
// Called directly, without Forward: a long needs no conversion, but there is no guard either, so
// an error raised by the wide member would arrive as the wide type. The getter below works the
// same way.
void CRzXMLDocument2::SetAllowNetworkOnParse(long on) { Wide().SetAllowNetworkOnParse(on); }
long CRzXMLDocument2::GetAllowNetworkOnParse() const { return Wide().GetAllowNetworkOnParse(); }
CRzXMLElement2 CRzXMLDocument2::GetDocumentElement() { return Forward([&] { return Wide().GetDocumentElement(); }); }
void CRzXMLDocument2::SetDocumentElement(const CRzXMLElement2& element) {
    // The element is passed as its own type here, while CRzXMLElement2::AddChildNode() first turns
    // its argument into a node handle.
    Forward([&](auto&... a) { Wide().SetDocumentElement(a...); }, element);
}
CRzXMLElement2 CRzXMLDocument2::CreateElementNS(const std::string& qualifiedName, const std::string& namespaceURI) {
    return Forward([&](auto&... a) { return Wide().CreateElementNS(a...); }, qualifiedName, namespaceURI);
}
void CRzXMLDocument2::WriteToEncryptedFile(const std::string& fileName, long overwrite, const std::string& key) {
    // Three kinds of argument in one call: fileName stays narrow, overwrite is a plain number and
    // key is converted to wide text. Their order must stay that of the wide member, as a...
    // expands in the order given.
    Forward([&](auto&... a) { Wide().WriteToEncryptedFile(a...); }, Keep(fileName), overwrite, key);
}
void CRzXMLDocument2::LoadXMLEncrypted(const std::string& cipherText, const std::string& key) {
    // Only key is converted. cipherText goes through Keep(), so its bytes arrive unchanged; a text
    // conversion could alter them and spoil the decryption.
    Forward([&](auto&... a) { Wide().LoadXMLEncrypted(a...); }, Keep(cipherText), key);
}
void CRzXMLDocument2::LoadEncrypted(const std::string& fileName, const std::string& key) {
    // Here fileName is converted to wide text, unlike in WriteToEncryptedFile(), so the two calls
    // cannot be made alike without changing the wide side.
    Forward([&](auto&... a) { Wide().LoadEncrypted(a...); }, fileName, key);
}
// Unguarded: a wide error reaches the caller as it is.
std::string CRzXMLDocument2::GetEncryptedSubset(const std::string& key) {
    // Without Forward the key has to be converted by hand with ToWide(). The result is already a
    // narrow string and is returned with no conversion.
    return Wide().GetEncryptedSubset(ToWide(key));
}
void CRzXMLDocument2::AppendEncryptedSubset(const std::string& cipherText, const std::string& key) {
    // The counterpart of GetEncryptedSubset(): the cipher text goes in unconverted, just as that
    // member returns it, while key is converted in both.
    Forward([&](auto&... a) { Wide().AppendEncryptedSubset(a...); }, Keep(cipherText), key);
}
void CRzXMLDocument2::WriteToFileBinary(const std::string& fileName, long overwrite) const {
    Forward([&](auto&... a) { Wide().WriteToFileBinary(a...); }, Keep(fileName), overwrite);
}

}  // namespace rzi
