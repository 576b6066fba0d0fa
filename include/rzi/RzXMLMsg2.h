// CRzXMLMsg2w: a message held as a SOAP-style XML envelope document.
//
// The envelope holds a header with a routing block ("Delivery": "Src",
// "Dest", "Reply", "TransportType"), an identity block ("RzXMLMsg" with the
// attribute "MsgType" and the child "MessageID"), the header fields
// "MessageType" and "TransactionID" and caller-defined header blocks, and a
// body with one payload element and at most one fault block
// ("SOAP-ENV:Fault") that carries an error. The message is also a generic
// CRzMessagew: the field writers for the addresses, the message type and the
// transport type pass their text on to the base part as well; every read
// answers from the document.
//
// Blocks go in and out as copies, except GetBody(), which returns a live
// handle on the payload: it stays valid until the message's document is
// replaced (contents setters, assignment) or the body is replaced (SetBody).
#ifndef RZI_RZXMLMSG2_H
#define RZI_RZXMLMSG2_H

#include <memory>
#include <string>

#include "rzi/RzMessage.h"
#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLException2.h"
#include "rzi/RzXMLExport.h"
#include "rzi/RzXMLNode2.h"

namespace rzi {

class CRzXMLMsgImpl2;

class RZXML2_API CRzXMLMsg2w : public CRzMessagew {
public:
    // An envelope with an empty body.
    CRzXMLMsg2w();
    // The text parsed; an envelope ("SOAP-ENV:Envelope" root) is taken as it
    // is, any other document becomes the payload of a new envelope.
    explicit CRzXMLMsg2w(const wstring& text);
    // A copy of the other's document; the base part starts empty.
    CRzXMLMsg2w(const CRzXMLMsg2w& other);
    // Built from m's contents text (GetMessageContentsw) and its source,
    // destination and reply addresses, which are written into the document.
    explicit CRzXMLMsg2w(const CRzMessagew& m);
    // The document becomes a copy of the other's; the base part is kept.
    CRzXMLMsg2w& operator=(const CRzXMLMsg2w& other);
    using CRzMessagew::ConstructReplyMessage;

    ~CRzXMLMsg2w() override;

    wstring GetSourceAddress() const override;
    wstring GetDestinationAddress() const override;
    wstring GetReplyAddress() const override;
    // The whole document as compact UTF-8 XML text.
    std::string GetMessageContents() const override;
    wstring GetMessageType() const override;
    void SetSourceAddress(const wstring& address) override;
    void SetDestinationAddress(const wstring& address) override;
    void SetReplyAddress(const wstring& address) override;
    // UTF-8 XML text; replaces the document (see the text constructor).
    void SetMessageContents(const std::string& utf8Text) override;
    void SetMessageType(const wstring& messageType) override;
    // The whole document as compact UTF-16 XML text.
    wstring GetMessageContentsw() const override;
    virtual void SetMessageContentsw(const wstring& text);

    // Header block `name` (a path when it begins with "/") copied out.
    virtual void GetCustomHeader(const wstring& name, CRzXMLDocument2w& out) const;
    virtual void GetCustomHeader(const wstring& name, CRzXMLData2w& out) const;
    // The block replaces any header block of the same name.
    virtual void SetCustomHeader(const CRzXMLDocument2w& block);
    virtual void SetCustomHeader(const CRzXMLData2w& block);
    virtual void GetBody(CRzXMLDocument2w& out) const;
    virtual void GetBody(CRzXMLData2w& out) const;
    virtual wstring GetMessageName() const;
    virtual void GetError(wstring& context, unsigned long& code, wstring& message, wstring& detail) const;
    virtual void GetError(CRzXMLException2w& e) const;
    virtual void SetError(const wstring& context, const unsigned long& code, const wstring& message,
                          const wstring& detail);
    virtual void SetError(const CRzXMLException2w& e);
    virtual void ClearError();
    virtual void SetMessageContents(const CRzXMLDocument2w& source);
    virtual void SetMessageContents(const CRzXMLData2w& source);
    virtual void GetMessageContents(CRzXMLDocument2w& out) const;
    virtual void GetMessageContents(CRzXMLData2w& out) const;
    virtual bool HasHeader() const;
    virtual bool HasBody() const;
    virtual bool HasError() const;
    virtual wstring GetTransportType() const;
    virtual wstring GetUserNameA() const;
    virtual wstring GetHostName() const;
    virtual wstring GetTransactionID() const;
    virtual void SetTransportType(const wstring& transportType);
    virtual void SetTransactionID(const wstring& transactionId);
    virtual void SetBody(const CRzXMLDocument2w& source);
    virtual void SetBody(const CRzXMLData2w& source);
    virtual std::string GetEncryptedMessageContents(const wstring& key) const;
    virtual void SetEncryptedMessageContents(const std::string& cipherText, const wstring& key);
    // reply becomes a copy of this message addressed back to its sender,
    // with the XML message type 2 ("REPLY").
    virtual void ConstructReplyMessage(CRzXMLMsg2w& reply) const;
    // 1 "CMD", 2 "REPLY", 3 "EVENT"; any other number clears the type.
    virtual void SetXMLMessageType(unsigned long type);
    virtual unsigned long GetXMLMessageType() const;
    virtual void SetMessageId(const wstring& messageId);
    virtual wstring GetMessageId() const;
    // The whole document as formatted XML text.
    virtual std::string GetFormattedMessageContents() const;
    virtual wstring GetFormattedMessageContentsw() const;

    // A live handle on the payload element (see above).
    CRzXMLNode2w GetBody();

private:
    std::unique_ptr<CRzXMLMsgImpl2> impl_;
};

}  // namespace rzi

namespace rzi {

class CRzXMLData2;
class CRzXMLDocument2;
class CRzXMLNode2;

// CRzXMLMsg2: the narrow (UTF-8) message. It owns a message implementation
// directly (a sibling of CRzXMLMsg2w, not a wrapper of it) and derives from
// the narrow generic message CRzMessage.
class RZXML2_API CRzXMLMsg2 : public CRzMessage {
public:
    CRzXMLMsg2();
    explicit CRzXMLMsg2(const std::string& text);
    CRzXMLMsg2(const CRzXMLMsg2& other);
    // Built from m's contents text and its source, destination and reply
    // addresses, as the wide conversion.
    explicit CRzXMLMsg2(const CRzMessage& m);
    CRzXMLMsg2& operator=(const CRzXMLMsg2& other);
    using CRzMessage::ConstructReplyMessage;

    ~CRzXMLMsg2() override;

    std::string GetSourceAddress() const override;
    std::string GetDestinationAddress() const override;
    std::string GetReplyAddress() const override;
    // The whole document as compact UTF-8 XML text.
    std::string GetMessageContents() const override;
    std::string GetMessageType() const override;
    void SetSourceAddress(const std::string& address) override;
    void SetDestinationAddress(const std::string& address) override;
    void SetReplyAddress(const std::string& address) override;
    void SetMessageContents(const std::string& utf8Text) override;
    void SetMessageType(const std::string& messageType) override;

    virtual void GetCustomHeader(const std::string& name, CRzXMLDocument2& out) const;
    virtual void GetCustomHeader(const std::string& name, CRzXMLData2& out) const;
    virtual void SetCustomHeader(const CRzXMLDocument2& block);
    virtual void SetCustomHeader(const CRzXMLData2& block);
    virtual void GetBody(CRzXMLDocument2& out) const;
    // Unlike the wide message, raises code 8 when the message has no body.
    virtual void GetBody(CRzXMLData2& out) const;
    virtual std::string GetMessageName() const;
    virtual void GetError(std::string& context, unsigned long& code, std::string& message,
                          std::string& detail) const;
    virtual void GetError(CRzXMLException2& e) const;
    virtual void SetError(const std::string& context, const unsigned long& code, const std::string& message,
                          const std::string& detail);
    virtual void SetError(const CRzXMLException2& e);
    virtual void ClearError();
    virtual void SetMessageContents(const CRzXMLDocument2& source);
    virtual void SetMessageContents(const CRzXMLData2& source);
    virtual void GetMessageContents(CRzXMLDocument2& out) const;
    virtual void GetMessageContents(CRzXMLData2& out) const;
    virtual bool HasHeader() const;
    virtual bool HasBody() const;
    virtual bool HasError() const;
    virtual std::string GetTransportType() const;
    virtual std::string GetUserNameA() const;
    virtual std::string GetHostName() const;
    virtual std::string GetTransactionID() const;
    virtual void SetTransportType(const std::string& transportType);
    virtual void SetTransactionID(const std::string& transactionId);
    virtual void SetBody(const CRzXMLDocument2& source);
    virtual void SetBody(const CRzXMLData2& source);
    virtual std::string GetEncryptedMessageContents(const std::string& key) const;
    virtual void SetEncryptedMessageContents(const std::string& cipherText, const std::string& key);
    virtual void ConstructReplyMessage(CRzXMLMsg2& reply) const;
    virtual void SetXMLMessageType(unsigned long type);
    virtual unsigned long GetXMLMessageType() const;
    virtual void SetMessageId(const std::string& messageId);
    virtual std::string GetMessageId() const;
    virtual std::string GetFormattedMessageContents() const;

    // A live handle on the payload element.
    CRzXMLNode2 GetBody();

private:
    std::unique_ptr<CRzXMLMsgImpl2> impl_;
};

}  // namespace rzi

#endif
