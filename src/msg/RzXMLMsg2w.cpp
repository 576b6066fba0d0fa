// CRzXMLMsg2w: the public message handle. It forwards to its CRzXMLMsgImpl2;
// the writers of the addresses, the message type and the transport type
// also bring the base part in step after the document was written.
#include "rzi/RzXMLMsg2.h"

#include "msg/RzXMLMsgConstants.h"
#include "msg/RzXMLMsgImpl2.h"

namespace rzi {

// Gives callers a message object whose data lives in an implementation object owned through impl_.
// Each constructor here creates that object, and the other methods use impl_ without a null check.
// Getters read from it and not from the base part, so the two can differ without affecting what
// the getters here return. The store overloads of SetCustomHeader and SetBody are turned into
// calls of their document overloads.
CRzXMLMsg2w::CRzXMLMsg2w() : impl_(std::make_unique<CRzXMLMsgImpl2>()) {}

CRzXMLMsg2w::CRzXMLMsg2w(const wstring& text) : impl_(std::make_unique<CRzXMLMsgImpl2>(text)) {}

// The base part is default-constructed, so values the setters had stored in the base part of other
// are not copied; the implementation object is.
CRzXMLMsg2w::CRzXMLMsg2w(const CRzXMLMsg2w& other)
    : CRzMessagew(), impl_(std::make_unique<CRzXMLMsgImpl2>(*other.impl_)) {}

// Only the contents and the three addresses come over; the base part stays
// empty.
CRzXMLMsg2w::CRzXMLMsg2w(const CRzMessagew& m) : impl_(std::make_unique<CRzXMLMsgImpl2>(m.GetMessageContentsw())) {
    // The calls go to impl_ and not to this class's own setters, which would write to the base
    // part as well. They follow the construction from the contents and so act on that finished
    // object.
    impl_->SetSourceAddress(m.GetSourceAddress());
    impl_->SetDestinationAddress(m.GetDestinationAddress());
    impl_->SetReplyAddress(m.GetReplyAddress());
}

CRzXMLMsg2w& CRzXMLMsg2w::operator=(const CRzXMLMsg2w& other) {
    // Assigns into the existing implementation object instead of replacing it; the base part of
    // this message keeps its values.
    if (this != &other) *impl_ = *other.impl_;
    return *this;
}

CRzXMLMsg2w::~CRzXMLMsg2w() {
    try {
        // Deletes the implementation object here, where its full type is known from the included
        // header.
        impl_.reset();
    } catch (...) {
        // A destructor raises nothing.
    }
}

wstring CRzXMLMsg2w::GetSourceAddress() const { return impl_->GetSourceAddress(); }
wstring CRzXMLMsg2w::GetDestinationAddress() const { return impl_->GetDestinationAddress(); }
wstring CRzXMLMsg2w::GetReplyAddress() const { return impl_->GetReplyAddress(); }
std::string CRzXMLMsg2w::GetMessageContents() const { return impl_->GetMessageContents(); }
wstring CRzXMLMsg2w::GetMessageType() const { return impl_->GetMessageType(); }

void CRzXMLMsg2w::SetSourceAddress(const wstring& address) {
    // The implementation goes first: if it throws, the base part keeps its old address. The
    // qualified name below is needed, since a plain call would enter this method again.
    impl_->SetSourceAddress(address);
    CRzMessagew::SetSourceAddress(address);
}

void CRzXMLMsg2w::SetDestinationAddress(const wstring& address) {
    impl_->SetDestinationAddress(address);
    CRzMessagew::SetDestinationAddress(address);
}

void CRzXMLMsg2w::SetReplyAddress(const wstring& address) {
    impl_->SetReplyAddress(address);
    CRzMessagew::SetReplyAddress(address);
}

void CRzXMLMsg2w::SetMessageType(const wstring& messageType) {
    impl_->SetMessageType(messageType);
    CRzMessagew::SetMessageType(messageType);
}

void CRzXMLMsg2w::SetTransportType(const wstring& transportType) {
    impl_->SetTransportType(transportType);
    // The base part holds the transport type as a named attribute, under the name taken from the
    // shared constants.
    CRzMessagew::SetMessageAttribute(rzxml_private::MsgConstants().names.transportAttribute, transportType);
}

void CRzXMLMsg2w::SetMessageContents(const std::string& utf8Text) { impl_->SetMessageContents(utf8Text); }
wstring CRzXMLMsg2w::GetMessageContentsw() const { return impl_->GetMessageContentsw(); }
// Neither this nor the narrow form writes the contents to the base part.
void CRzXMLMsg2w::SetMessageContentsw(const wstring& text) { impl_->SetMessageContentsw(text); }

void CRzXMLMsg2w::GetCustomHeader(const wstring& name, CRzXMLDocument2w& out) const {
    impl_->GetCustomHeader(name, out);
}
void CRzXMLMsg2w::GetCustomHeader(const wstring& name, CRzXMLData2w& out) const {
    impl_->GetCustomHeader(name, out);
}
void CRzXMLMsg2w::SetCustomHeader(const CRzXMLDocument2w& block) { impl_->SetCustomHeader(block); }
// The store's document goes to the document form, through the virtual table.
void CRzXMLMsg2w::SetCustomHeader(const CRzXMLData2w& block) {
    // An override of the document form in a derived class therefore also receives blocks given as
    // a store; a direct call of impl_ would bypass it.
    SetCustomHeader(rzxml_private::StoreDocument(block));
}
void CRzXMLMsg2w::GetBody(CRzXMLDocument2w& out) const { impl_->GetBody(out); }
// Reading needs no such detour: the implementation has its own overload for each output type.
void CRzXMLMsg2w::GetBody(CRzXMLData2w& out) const { impl_->GetBody(out); }
wstring CRzXMLMsg2w::GetMessageName() const { return impl_->GetMessageName(); }
void CRzXMLMsg2w::GetError(wstring& context, unsigned long& code, wstring& message, wstring& detail) const {
    impl_->GetError(context, code, message, detail);
}
void CRzXMLMsg2w::GetError(CRzXMLException2w& e) const { impl_->GetError(e); }
void CRzXMLMsg2w::SetError(const wstring& context, const unsigned long& code, const wstring& message,
                           const wstring& detail) {
    impl_->SetError(context, code, message, detail);
}
void CRzXMLMsg2w::SetError(const CRzXMLException2w& e) { impl_->SetError(e); }
void CRzXMLMsg2w::ClearError() { impl_->ClearError(); }
void CRzXMLMsg2w::SetMessageContents(const CRzXMLDocument2w& source) { impl_->SetMessageContents(source); }
// Unlike SetBody, the store form goes straight to impl_, so an override of the document form is
// not called from here.
void CRzXMLMsg2w::SetMessageContents(const CRzXMLData2w& source) { impl_->SetMessageContents(source); }
void CRzXMLMsg2w::GetMessageContents(CRzXMLDocument2w& out) const { impl_->GetMessageContents(out); }
void CRzXMLMsg2w::GetMessageContents(CRzXMLData2w& out) const { impl_->GetMessageContents(out); }
bool CRzXMLMsg2w::HasHeader() const { return impl_->HasHeader(); }
bool CRzXMLMsg2w::HasBody() const { return impl_->HasBody(); }
bool CRzXMLMsg2w::HasError() const { return impl_->HasError(); }
// Reads the implementation's value, not the attribute that SetTransportType puts in the base part.
wstring CRzXMLMsg2w::GetTransportType() const { return impl_->GetTransportType(); }
wstring CRzXMLMsg2w::GetUserNameA() const { return impl_->GetUserNameA(); }
wstring CRzXMLMsg2w::GetHostName() const { return impl_->GetHostName(); }
wstring CRzXMLMsg2w::GetTransactionID() const { return impl_->GetTransactionID(); }
void CRzXMLMsg2w::SetTransactionID(const wstring& transactionId) { impl_->SetTransactionID(transactionId); }
// Both SetBody forms arrive here unless a derived class overrides this one.
void CRzXMLMsg2w::SetBody(const CRzXMLDocument2w& source) { impl_->SetBody(source); }
// The store's document goes to the document form, through the virtual table.
void CRzXMLMsg2w::SetBody(const CRzXMLData2w& source) { SetBody(rzxml_private::StoreDocument(source)); }
std::string CRzXMLMsg2w::GetEncryptedMessageContents(const wstring& key) const {
    // The key is passed on with each call; this class keeps no copy of it.
    return impl_->GetEncryptedMessageContents(key);
}
void CRzXMLMsg2w::SetEncryptedMessageContents(const std::string& cipherText, const wstring& key) {
    impl_->SetEncryptedMessageContents(cipherText, key);
}
// Only the implementation object of reply is handed over, so this method leaves the base part of
// reply as it was.
void CRzXMLMsg2w::ConstructReplyMessage(CRzXMLMsg2w& reply) const { impl_->ConstructReplyMessage(*reply.impl_); }
// This numeric type is separate from the text given to SetMessageType and is not copied to the
// base part.
void CRzXMLMsg2w::SetXMLMessageType(unsigned long type) { impl_->SetXMLMessageType(type); }
unsigned long CRzXMLMsg2w::GetXMLMessageType() const { return impl_->GetXMLMessageType(); }
void CRzXMLMsg2w::SetMessageId(const wstring& messageId) { impl_->SetMessageId(messageId); }
wstring CRzXMLMsg2w::GetMessageId() const { return impl_->GetMessageId(); }
std::string CRzXMLMsg2w::GetFormattedMessageContents() const { return impl_->GetFormattedMessageContents(); }
wstring CRzXMLMsg2w::GetFormattedMessageContentsw() const { return impl_->GetFormattedMessageContentsw(); }

// Returns a node by value instead of filling an output object, and can be called only on a message
// that is not const.
CRzXMLNode2w CRzXMLMsg2w::GetBody() { return impl_->GetBody(); }

}  // namespace rzi
