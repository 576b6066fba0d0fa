// Generic message classes of the base class library: CRzMessagew (UTF-16
// texts) and CRzMessage (UTF-8 texts).
//
// A generic message carries a source address, a destination address, a reply
// address, a message type, named attributes, a priority and its contents.
// Both classes keep these as ordinary values; classes derived from them (the
// XML messages) may answer the getters from their own data instead.
//
// The constructor texts are, in order: source address, destination address,
// reply address and message type.
//
// The contents are a byte string in both editions; the wide edition treats
// them as UTF-8 when it hands them out as UTF-16 (GetMessageContentsw).
#ifndef RZI_RZMESSAGE_H
#define RZI_RZMESSAGE_H

#include <memory>
#include <string>

#include "rzi/RzXMLExport.h"

namespace rzxml_private {
template <class Text>
class RzMessageState;
}

namespace rzi {

// A generic message with UTF-16 addresses, type and attribute texts and
// byte-string contents (see the top of this file). Plain values: copies are
// independent. Only GetMessageContentsw raises (on malformed contents).
class RZXML2_API CRzMessagew {
public:
    // A message with these addresses and type, no attributes, priority 0 and
    // empty contents.
    CRzMessagew(const wstring& sourceAddress = wstring(), const wstring& destinationAddress = wstring(),
                const wstring& replyAddress = wstring(), const wstring& messageType = wstring());
    // A copy of every field.
    CRzMessagew(const CRzMessagew& other);
    virtual ~CRzMessagew();

    // Copies every field.
    virtual CRzMessagew& operator=(const CRzMessagew& other);
    // True when every field (addresses, type, attributes, priority, contents) is equal.
    virtual bool operator==(const CRzMessagew& other) const;
    // A message addressed back to the sender: its destination is this message's
    // reply address (the source address when there is none), its source and
    // reply address are this message's destination; it keeps the message type
    // and the priority and has no attributes or contents.
    virtual CRzMessagew ConstructReplyMessage() const;
    // The sender's address; empty text when none was set.
    virtual wstring GetSourceAddress() const;
    // The receiver's address; empty text when none was set.
    virtual wstring GetDestinationAddress() const;
    // The address replies go to; empty text when none was set.
    virtual wstring GetReplyAddress() const;
    // The contents as stored: a byte string, UTF-8 by convention.
    virtual std::string GetMessageContents() const;
    // The message type text; empty text when none was set.
    virtual wstring GetMessageType() const;
    // The attribute's value; the empty text when the message has no such attribute.
    virtual wstring GetMessageAttribute(const wstring& name) const;
    // Replaces the source address.
    virtual void SetSourceAddress(const wstring& address);
    // Replaces the destination address.
    virtual void SetDestinationAddress(const wstring& address);
    // Replaces the reply address.
    virtual void SetReplyAddress(const wstring& address);
    // Replaces the contents; the bytes are kept as given.
    virtual void SetMessageContents(const std::string& contents);
    // Replaces the message type.
    virtual void SetMessageType(const wstring& messageType);
    // Stores value under name, or defaultValue when value is empty.
    virtual void SetMessageAttribute(const wstring& name, const wstring& value, const wstring& defaultValue);
    // Stores value under name, replacing any earlier value.
    virtual void SetMessageAttribute(const wstring& name, const wstring& value);
    // Replaces the priority (0 for a new message).
    virtual void SetMessagePriority(const unsigned long& priority);
    // The priority; 0 unless set.
    virtual unsigned long GetMessagePriority() const;
    // True when an attribute of this name was set (also with an empty value).
    virtual bool HasMessageAttribute(const wstring& name) const;
    // The contents (UTF-8) as UTF-16 text, zero bytes kept as zero units;
    // malformed UTF-8 raises CRzXMLException2w code 78 "Malformed UTF-8 at
    // byte N".
    virtual wstring GetMessageContentsw() const;

private:
    std::unique_ptr<rzxml_private::RzMessageState<wstring>> state_;
};

// The narrow twin of CRzMessagew: the same fields with UTF-8 texts.
class RZXML2_API CRzMessage {
public:
    CRzMessage(const std::string& sourceAddress = std::string(),
               const std::string& destinationAddress = std::string(),
               const std::string& replyAddress = std::string(), const std::string& messageType = std::string());
    // A copy of every field.
    CRzMessage(const CRzMessage& other);
    virtual ~CRzMessage();

    // Copies every field.
    virtual CRzMessage& operator=(const CRzMessage& other);
    // See CRzMessagew::ConstructReplyMessage.
    virtual CRzMessage ConstructReplyMessage() const;
    // True when every field (addresses, type, attributes, priority, contents) is equal.
    virtual bool operator==(const CRzMessage& other) const;
    virtual std::string GetSourceAddress() const;
    virtual std::string GetDestinationAddress() const;
    virtual std::string GetReplyAddress() const;
    virtual std::string GetMessageContents() const;
    virtual std::string GetMessageType() const;
    // The attribute's value; the empty text when the message has no such attribute.
    virtual std::string GetMessageAttribute(const std::string& name) const;
    virtual void SetSourceAddress(const std::string& address);
    virtual void SetDestinationAddress(const std::string& address);
    virtual void SetReplyAddress(const std::string& address);
    virtual void SetMessageContents(const std::string& contents);
    virtual void SetMessageType(const std::string& messageType);
    // Stores value under name, or defaultValue when value is empty.
    virtual void SetMessageAttribute(const std::string& name, const std::string& value,
                                     const std::string& defaultValue);
    // Stores value under name, replacing any earlier value.
    virtual void SetMessageAttribute(const std::string& name, const std::string& value);
    virtual void SetMessagePriority(const unsigned long& priority);
    virtual unsigned long GetMessagePriority() const;
    virtual bool HasMessageAttribute(const std::string& name) const;

private:
    std::unique_ptr<rzxml_private::RzMessageState<std::string>> state_;
};

}  // namespace rzi

#endif
