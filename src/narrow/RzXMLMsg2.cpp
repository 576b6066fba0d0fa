// CRzXMLMsg2: the narrow message. It owns a CRzXMLMsgImpl2 and calls it
// directly; the UTF-8 contents operations need no conversion, and the
// document and store forms go through the narrow twins' UTF-8 text.
#include "rzi/RzXMLMsg2.h"

#include "msg/RzXMLMsgConstants.h"
#include "msg/RzXMLMsgImpl2.h"
#include "narrow/RzNarrowForward.h"

namespace rzi {

using rzxml_private::NarrowAccess;
using namespace rzxml_private::narrow;

namespace {

// Writes a field of the document; the caller brings the base part in step.
void WriteField(CRzXMLMsgImpl2& impl, void (CRzXMLMsgImpl2::*write)(const wstring&), const std::string& text) {
    Forward([&](auto&... a) { (impl.*write)(a...); }, text);
}

// A wide store holding the narrow store's text at its cursor (empty when it
// has no root), for the data-store forms of the implementation.
CRzXMLData2w WideStoreOf(const CRzXMLData2& source) {
    CRzXMLData2w store;
    if (source.GetCRzXMLData2Impl()->HasRoot()) {
        wstring text;
        source.GetCRzXMLData2Impl()->GetSubset(text, wstring());
        store.AppendSubset(text, wstring());
    }
    return store;
}

// Empties a narrow store (removes its root) when it has one.
void Empty(CRzXMLData2& store) {
    if (store.HasRoot()) store.RemoveData(std::string());
}

}  // namespace

// Every constructor builds the base part from four empty texts.
CRzXMLMsg2::CRzXMLMsg2() : impl_(NewGuarded<CRzXMLMsgImpl2>([] { return new CRzXMLMsgImpl2(); })) {}
CRzXMLMsg2::CRzXMLMsg2(const std::string& text)
    : impl_(NewGuarded<CRzXMLMsgImpl2>([&] { return new CRzXMLMsgImpl2(ToWide(text)); })) {}
CRzXMLMsg2::CRzXMLMsg2(const CRzXMLMsg2& other)
    : CRzMessage(), impl_(NewGuarded<CRzXMLMsgImpl2>([&] { return new CRzXMLMsgImpl2(*other.impl_); })) {}

// Only the contents and the three addresses come over; the base part stays empty.
CRzXMLMsg2::CRzXMLMsg2(const CRzMessage& m)
    : impl_(NewGuarded<CRzXMLMsgImpl2>([&] {
          auto impl = std::make_unique<CRzXMLMsgImpl2>(ToWide(m.GetMessageContents()));
          impl->SetSourceAddress(ToWide(m.GetSourceAddress()));
          impl->SetDestinationAddress(ToWide(m.GetDestinationAddress()));
          impl->SetReplyAddress(ToWide(m.GetReplyAddress()));
          return impl.release();
      })) {}

// The document becomes a copy of the other's; the base part is kept.
CRzXMLMsg2& CRzXMLMsg2::operator=(const CRzXMLMsg2& other) {
    if (this != &other) Guarded([&] { *impl_ = *other.impl_; });
    return *this;
}

CRzXMLMsg2::~CRzXMLMsg2() {
    try {
        impl_.reset();
    } catch (...) {
        // A destructor raises nothing.
    }
}

std::string CRzXMLMsg2::GetSourceAddress() const { return Forward([&] { return impl_->GetSourceAddress(); }); }
std::string CRzXMLMsg2::GetDestinationAddress() const {
    return Forward([&] { return impl_->GetDestinationAddress(); });
}
std::string CRzXMLMsg2::GetReplyAddress() const { return Forward([&] { return impl_->GetReplyAddress(); }); }
std::string CRzXMLMsg2::GetMessageContents() const { return Forward([&] { return impl_->GetMessageContents(); }); }
std::string CRzXMLMsg2::GetMessageType() const { return Forward([&] { return impl_->GetMessageType(); }); }

// The field writers bring the base part in step after the document.
void CRzXMLMsg2::SetSourceAddress(const std::string& address) {
    WriteField(*impl_, &CRzXMLMsgImpl2::SetSourceAddress, address);
    CRzMessage::SetSourceAddress(address);
}
void CRzXMLMsg2::SetDestinationAddress(const std::string& address) {
    WriteField(*impl_, &CRzXMLMsgImpl2::SetDestinationAddress, address);
    CRzMessage::SetDestinationAddress(address);
}
void CRzXMLMsg2::SetReplyAddress(const std::string& address) {
    WriteField(*impl_, &CRzXMLMsgImpl2::SetReplyAddress, address);
    CRzMessage::SetReplyAddress(address);
}
void CRzXMLMsg2::SetMessageType(const std::string& messageType) {
    WriteField(*impl_, &CRzXMLMsgImpl2::SetMessageType, messageType);
    CRzMessage::SetMessageType(messageType);
}
void CRzXMLMsg2::SetTransportType(const std::string& transportType) {
    WriteField(*impl_, &CRzXMLMsgImpl2::SetTransportType, transportType);
    CRzMessage::SetMessageAttribute(rzxml_private::MsgConstants().names.transportAttributeUTF8, transportType);
}
void CRzXMLMsg2::SetMessageContents(const std::string& utf8Text) {
    Forward([&](auto&... a) { impl_->SetMessageContents(a...); }, Keep(utf8Text));
}

void CRzXMLMsg2::GetCustomHeader(const std::string& name, CRzXMLDocument2& out) const {
    Guarded([&] {
        CRzXMLDocument2w header;
        impl_->GetCustomHeader(ToWide(name), header);
        out = CRzXMLDocument2();  // once the header is found: a failure leaves out as it was
        out.AppendSubset(ToUTF8(header.GetSubset()));
    });
}
void CRzXMLMsg2::GetCustomHeader(const std::string& name, CRzXMLData2& out) const {
    Guarded([&] {
        CRzXMLData2w header;
        impl_->GetCustomHeader(ToWide(name), header);
        Empty(out);  // once the header is found: a failure leaves out as it was
        wstring text;
        header.GetSubset(text, wstring());
        out.AppendSubset(ToUTF8(text), std::string());
    });
}
void CRzXMLMsg2::SetCustomHeader(const CRzXMLDocument2& block) {
    Forward([&](auto&... a) { impl_->SetCustomHeader(a...); }, block);
}
// Through the implementation's data-store form, so that a store without a
// root raises that form's error.
void CRzXMLMsg2::SetCustomHeader(const CRzXMLData2& block) {
    Guarded([&] { impl_->SetCustomHeader(WideStoreOf(block)); });
}
void CRzXMLMsg2::GetBody(CRzXMLDocument2& out) const {
    Guarded([&] {
        CRzXMLDocument2w body;
        impl_->GetBody(body);
        out = NarrowAccess::Make(std::move(body));
    });
}
// Raises code 8 when there is no body (the wide message empties the store
// and raises nothing).
void CRzXMLMsg2::GetBody(CRzXMLData2& out) const {
    CRzXMLDocument2 body;
    GetBody(body);
    out = CRzXMLData2(body.GetSubset());
}
std::string CRzXMLMsg2::GetMessageName() const { return Forward([&] { return impl_->GetMessageName(); }); }

void CRzXMLMsg2::GetError(std::string& context, unsigned long& code, std::string& message,
                          std::string& detail) const {
    CRzXMLException2 e;
    GetError(e);
    context = e.GetErrorContext();
    code = e.GetErrorCode();
    message = e.GetErrorMessage();
    detail = e.GetErrorDetail();
}
void CRzXMLMsg2::GetError(CRzXMLException2& e) const {
    Guarded([&] {
        CRzXMLException2w fault;
        impl_->GetError(fault);
        e.SetErrorCode(fault.GetErrorCode());
        e.SetErrorMessage(ToUTF8(fault.GetErrorMessage()));
        e.SetErrorContext(ToUTF8(fault.GetErrorContext()));
        e.SetErrorDetail(ToUTF8(fault.GetErrorDetail()));
    });
}
void CRzXMLMsg2::SetError(const std::string& context, const unsigned long& code, const std::string& message,
                          const std::string& detail) {
    CRzXMLException2 e;
    e.SetErrorContext(context);
    e.SetErrorCode(code);
    e.SetErrorMessage(message);
    e.SetErrorDetail(detail);
    SetError(e);
}
void CRzXMLMsg2::SetError(const CRzXMLException2& e) {
    Guarded([&] {
        CRzXMLException2w fault;
        fault.SetErrorContext(ToWide(e.GetErrorContext()));
        fault.SetErrorCode(e.GetErrorCode());
        fault.SetErrorMessage(ToWide(e.GetErrorMessage()));
        fault.SetErrorDetail(ToWide(e.GetErrorDetail()));
        impl_->SetError(fault);
    });
}
void CRzXMLMsg2::ClearError() { Forward([&] { impl_->ClearError(); }); }

void CRzXMLMsg2::SetMessageContents(const CRzXMLDocument2& source) { SetMessageContents(source.GetSubset()); }
void CRzXMLMsg2::SetMessageContents(const CRzXMLData2& source) {
    std::string text;
    source.GetSubset(text, "/");
    SetMessageContents(text);
}
void CRzXMLMsg2::GetMessageContents(CRzXMLDocument2& out) const {
    CRzXMLDocument2 contents;
    contents.LoadXML(GetMessageContents());
    out = contents;
}
void CRzXMLMsg2::GetMessageContents(CRzXMLData2& out) const {
    Empty(out);
    out.AppendSubset(GetMessageContents(), std::string());
}

bool CRzXMLMsg2::HasHeader() const { return Forward([&] { return impl_->HasHeader(); }); }
bool CRzXMLMsg2::HasBody() const { return Forward([&] { return impl_->HasBody(); }); }
bool CRzXMLMsg2::HasError() const { return Forward([&] { return impl_->HasError(); }); }
std::string CRzXMLMsg2::GetTransportType() const { return Forward([&] { return impl_->GetTransportType(); }); }
std::string CRzXMLMsg2::GetUserNameA() const { return Forward([&] { return impl_->GetUserNameA(); }); }
std::string CRzXMLMsg2::GetHostName() const { return Forward([&] { return impl_->GetHostName(); }); }
std::string CRzXMLMsg2::GetTransactionID() const { return Forward([&] { return impl_->GetTransactionID(); }); }
void CRzXMLMsg2::SetTransactionID(const std::string& transactionId) {
    Forward([&](auto&... a) { impl_->SetTransactionID(a...); }, transactionId);
}
void CRzXMLMsg2::SetBody(const CRzXMLDocument2& source) {
    Forward([&](auto&... a) { impl_->SetBody(a...); }, source);
}
// Through the implementation's data-store form (see SetCustomHeader).
void CRzXMLMsg2::SetBody(const CRzXMLData2& source) { Guarded([&] { impl_->SetBody(WideStoreOf(source)); }); }
std::string CRzXMLMsg2::GetEncryptedMessageContents(const std::string& key) const {
    return Forward([&](auto&... a) { return impl_->GetEncryptedMessageContents(a...); }, key);
}
void CRzXMLMsg2::SetEncryptedMessageContents(const std::string& cipherText, const std::string& key) {
    Forward([&](auto&... a) { impl_->SetEncryptedMessageContents(a...); }, Keep(cipherText), key);
}
void CRzXMLMsg2::ConstructReplyMessage(CRzXMLMsg2& reply) const {
    Guarded([&] { impl_->ConstructReplyMessage(*reply.impl_); });
}
void CRzXMLMsg2::SetXMLMessageType(unsigned long type) {
    Forward([&](auto&... a) { impl_->SetXMLMessageType(a...); }, type);
}
unsigned long CRzXMLMsg2::GetXMLMessageType() const { return Forward([&] { return impl_->GetXMLMessageType(); }); }
void CRzXMLMsg2::SetMessageId(const std::string& messageId) {
    Forward([&](auto&... a) { impl_->SetMessageId(a...); }, messageId);
}
std::string CRzXMLMsg2::GetMessageId() const { return Forward([&] { return impl_->GetMessageId(); }); }
std::string CRzXMLMsg2::GetFormattedMessageContents() const {
    return Forward([&] { return impl_->GetFormattedMessageContents(); });
}

CRzXMLNode2 CRzXMLMsg2::GetBody() { return Forward([&] { return impl_->GetBody(); }); }

}  // namespace rzi
