// The generic message classes. Both editions keep their fields in one
// RzMessageState of their text type and forward to it.
#include "rzi/RzMessage.h"

#include "outside/RzMessageState.h"
#include "outside/RzOutsideText.h"

namespace rzi {

// ---- CRzMessagew ----

CRzMessagew::CRzMessagew(const wstring& sourceAddress, const wstring& destinationAddress,
                         const wstring& replyAddress, const wstring& messageType)
    : state_(std::make_unique<rzxml_private::RzMessageState<wstring>>(sourceAddress, destinationAddress,
                                                                      replyAddress, messageType)) {}

// Builds a second state from the other message's one, so the two messages share nothing and a
// later setter on one leaves the other alone. The other's pointer is dereferenced unchecked, so a
// message has to hold a state for its whole life.
CRzMessagew::CRzMessagew(const CRzMessagew& other)
    : state_(std::make_unique<rzxml_private::RzMessageState<wstring>>(*other.state_)) {}

// Defined here, where RzMessageState is complete, because unique_ptr needs the complete type to
// delete it.
CRzMessagew::~CRzMessagew() = default;

CRzMessagew& CRzMessagew::operator=(const CRzMessagew& other) {
    // Assigns field by field into the state this message already owns, so the two pointers stay
    // separate; the address test saves copying a message onto itself.
    if (this != &other) *state_ = *other.state_;
    return *this;
}

// An attribute stored with an empty value differs here from a missing one, since the attribute
// maps are compared whole, though GetMessageAttribute answers empty text for both.
bool CRzMessagew::operator==(const CRzMessagew& other) const { return *state_ == *other.state_; }

// A message from A to B with reply address C is answered from B to C; without a reply address the
// answer goes to A. Contents and attributes are not carried over, so the answer starts with none.
CRzMessagew CRzMessagew::ConstructReplyMessage() const {
    CRzMessagew reply;
    *reply.state_ = state_->Reply();
    return reply;
}

wstring CRzMessagew::GetSourceAddress() const { return state_->source; }
wstring CRzMessagew::GetDestinationAddress() const { return state_->destination; }
// Empty when no reply address was set: the fallback to the source address happens while a reply is
// built, not here.
wstring CRzMessagew::GetReplyAddress() const { return state_->reply; }
std::string CRzMessagew::GetMessageContents() const { return state_->contents; }
wstring CRzMessagew::GetMessageType() const { return state_->type; }
wstring CRzMessagew::GetMessageAttribute(const wstring& name) const { return state_->Attribute(name); }
void CRzMessagew::SetSourceAddress(const wstring& address) { state_->source = address; }
void CRzMessagew::SetDestinationAddress(const wstring& address) { state_->destination = address; }
void CRzMessagew::SetReplyAddress(const wstring& address) { state_->reply = address; }
void CRzMessagew::SetMessageContents(const std::string& contents) { state_->contents = contents; }
void CRzMessagew::SetMessageType(const wstring& messageType) { state_->type = messageType; }

void CRzMessagew::SetMessageAttribute(const wstring& name, const wstring& value, const wstring& defaultValue) {
    // The default stands in for an empty value: "" with default "low" stores "low". When both are
    // empty the attribute is still stored, and HasMessageAttribute answers true.
    state_->SetAttribute(name, value.empty() ? defaultValue : value);
}

void CRzMessagew::SetMessageAttribute(const wstring& name, const wstring& value) {
    state_->SetAttribute(name, value);
}

void CRzMessagew::SetMessagePriority(const unsigned long& priority) { state_->priority = priority; }
unsigned long CRzMessagew::GetMessagePriority() const { return state_->priority; }
bool CRzMessagew::HasMessageAttribute(const wstring& name) const { return state_->HasAttribute(name); }

// The contents are held as bytes in this wide edition too and are converted at each call. Zero
// bytes become zero units, and malformed UTF-8 raises.
wstring CRzMessagew::GetMessageContentsw() const { return rzxml_private::FromUTF8Exact(state_->contents); }

// ---- CRzMessage ----

CRzMessage::CRzMessage(const std::string& sourceAddress, const std::string& destinationAddress,
                       const std::string& replyAddress, const std::string& messageType)
    : state_(std::make_unique<rzxml_private::RzMessageState<std::string>>(sourceAddress, destinationAddress,
                                                                          replyAddress, messageType)) {}

// Copies the whole state, as the wide edition does, so that no message changes through another.
CRzMessage::CRzMessage(const CRzMessage& other)
    : state_(std::make_unique<rzxml_private::RzMessageState<std::string>>(*other.state_)) {}

CRzMessage::~CRzMessage() = default;

CRzMessage& CRzMessage::operator=(const CRzMessage& other) {
    if (this != &other) *state_ = *other.state_;
    return *this;
}

CRzMessage CRzMessage::ConstructReplyMessage() const {
    // The new message already owns an empty state, which the next line overwrites with the reply's
    // fields.
    CRzMessage reply;
    *reply.state_ = state_->Reply();
    return reply;
}

bool CRzMessage::operator==(const CRzMessage& other) const { return *state_ == *other.state_; }

std::string CRzMessage::GetSourceAddress() const { return state_->source; }
std::string CRzMessage::GetDestinationAddress() const { return state_->destination; }
std::string CRzMessage::GetReplyAddress() const { return state_->reply; }
// Hands out the stored bytes unconverted; their encoding is the caller's matter.
std::string CRzMessage::GetMessageContents() const { return state_->contents; }
std::string CRzMessage::GetMessageType() const { return state_->type; }
std::string CRzMessage::GetMessageAttribute(const std::string& name) const { return state_->Attribute(name); }
void CRzMessage::SetSourceAddress(const std::string& address) { state_->source = address; }
void CRzMessage::SetDestinationAddress(const std::string& address) { state_->destination = address; }
void CRzMessage::SetReplyAddress(const std::string& address) { state_->reply = address; }
void CRzMessage::SetMessageContents(const std::string& contents) { state_->contents = contents; }
void CRzMessage::SetMessageType(const std::string& messageType) { state_->type = messageType; }

void CRzMessage::SetMessageAttribute(const std::string& name, const std::string& value,
                                     const std::string& defaultValue) {
    state_->SetAttribute(name, value.empty() ? defaultValue : value);
}

void CRzMessage::SetMessageAttribute(const std::string& name, const std::string& value) {
    // Replaces a value already stored under this name. An empty value is stored as it is, unlike
    // in the overload with a default.
    state_->SetAttribute(name, value);
}

void CRzMessage::SetMessagePriority(const unsigned long& priority) { state_->priority = priority; }
unsigned long CRzMessage::GetMessagePriority() const { return state_->priority; }
bool CRzMessage::HasMessageAttribute(const std::string& name) const { return state_->HasAttribute(name); }

}  // namespace rzi
