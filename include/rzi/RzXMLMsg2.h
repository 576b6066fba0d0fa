// CRzXMLMsg2w: a message held as a SOAP-style XML envelope document.
//
// The envelope holds a header with a routing block ("Delivery": "Src",
// "Dest", "Reply", "TransportType"), an identity block ("RzXMLMsg" with the
// attribute "MsgType" and the child "MessageID"), the header fields
// "MessageType" and "TransactionID" and caller-defined header blocks, and a
// body with one payload element and at most one fault block
// ("SOAP-ENV:Fault") that carries an error. Blocks and fields are those of
// the document element's envelope only: an envelope inside the payload is
// payload. Taking over an envelope with more than one "SOAP-ENV:Header" or
// "SOAP-ENV:Body" (constructors from text or a generic message, the contents
// setters) raises code 1009 and leaves the message as it was.
//
// The message is also a generic CRzMessagew: the field writers for the
// addresses, the message type and the transport type pass their text on to
// the base part as well; every read answers from the document.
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

// A message held as a SOAP-style envelope document (the layout is described
// at the top of this file). Missing fields read as empty text; writing a
// field creates the blocks it needs. Errors are CRzXMLException2w; one
// thread at a time.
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

    // Releases the document; a handle from GetBody() must no longer be used.
    ~CRzXMLMsg2w() override;

    // The "Src" field of the routing block; empty text when it or the block is
    // missing (read errors also give empty text).
    wstring GetSourceAddress() const override;
    // The "Dest" field of the routing block; empty text when missing.
    wstring GetDestinationAddress() const override;
    // The "Reply" field of the routing block; empty text when missing.
    wstring GetReplyAddress() const override;
    // The whole document as compact UTF-8 XML text.
    std::string GetMessageContents() const override;
    // The header's "MessageType" element (any text; unrelated to
    // GetXMLMessageType); empty text when missing.
    wstring GetMessageType() const override;
    // Writes "Src", creating the header and routing block when missing, and
    // passes the address to the base part.
    void SetSourceAddress(const wstring& address) override;
    // Writes "Dest" as SetSourceAddress writes "Src"; also the base part's.
    void SetDestinationAddress(const wstring& address) override;
    // Writes "Reply" as SetSourceAddress writes "Src"; also the base part's.
    void SetReplyAddress(const wstring& address) override;
    // UTF-8 XML text; replaces the document (see the text constructor).
    void SetMessageContents(const std::string& utf8Text) override;
    // Writes the header's "MessageType" element (created when missing) and the
    // base part's message type.
    void SetMessageType(const wstring& messageType) override;
    // The whole document as compact UTF-16 XML text.
    wstring GetMessageContentsw() const override;
    // Parses text and replaces the document by it (an envelope as it is, any
    // other document as the payload of a new envelope). A parse error (1009)
    // leaves the message unchanged.
    virtual void SetMessageContentsw(const wstring& text);

    // Header block `name` (a path when it begins with "/") copied out: out's
    // root element becomes a copy of the first match. An empty name raises
    // 1010 "Header name cannot be empty."; no match raises 8 "Header not
    // found: " and the name (context
    // "CRzXMLMsgImpl2::GetCustomHeader(CRzXMLData2w)"), out left without root.
    virtual void GetCustomHeader(const wstring& name, CRzXMLDocument2w& out) const;
    // As the document form; out is emptied, then the block's text is appended to
    // it (it becomes out's document).
    virtual void GetCustomHeader(const wstring& name, CRzXMLData2w& out) const;
    // A copy of block's root element replaces the first header block of the
    // same name and goes to the end of the header (created before the body
    // when missing). A block without root raises 1010 "User specified msg
    // header object has no root element.".
    virtual void SetCustomHeader(const CRzXMLDocument2w& block);
    // As the document form, with the store's document; a store without root
    // raises the store's 1009 (empty text) and leaves the message unchanged.
    virtual void SetCustomHeader(const CRzXMLData2w& block);
    // out's root element becomes a copy of the payload. Without payload it raises
    // 8 "The CRzXMLMsg does not have a Body." (context "CRzXMLMsgImpl2::GetBody")
    // and out is left without root.
    virtual void GetBody(CRzXMLDocument2w& out) const;
    // out is emptied and, when there is a payload, holds a copy of it; without
    // payload out stays empty and nothing is raised.
    virtual void GetBody(CRzXMLData2w& out) const;
    // The qualified name of the payload element; empty text without payload.
    virtual wstring GetMessageName() const;
    // The four parts of the fault block: "faultactor", "faultcode" (0 when it is
    // no number from 0 to 4294967295), "faultstring" and "detail" (the XML of its
    // first child when it holds elements). A missing or unreadable field gives
    // empty text (0). No fault: 8 "No SOAP fault information found." (context
    // "CRzXMLMsgImpl2::GetError()").
    virtual void GetError(wstring& context, unsigned long& code, wstring& message, wstring& detail) const;
    // Stores the fault's parts into e, replacing its context, code, message and
    // detail; the errors of the other form.
    virtual void GetError(CRzXMLException2w& e) const;
    // Replaces any fault block by a new one at the end of the body holding the
    // code, context, message and detail; a detail starting with `<` is parsed and
    // stored as XML (malformed: 1009, after the other fields were written). A
    // message without body raises 8 and keeps no fault.
    virtual void SetError(const wstring& context, const unsigned long& code, const wstring& message,
                          const wstring& detail);
    // SetError of e's context, code, message and detail.
    virtual void SetError(const CRzXMLException2w& e);
    // Removes the fault block; nothing when there is none.
    virtual void ClearError();
    // Replaces the document by a copy of source (an envelope as it is, any other
    // document as the payload of a new envelope). A source without root element
    // raises 8 and leaves the message unchanged.
    virtual void SetMessageContents(const CRzXMLDocument2w& source);
    // As the document form, with the store's document; a store without root
    // raises the store's 1009 (empty text) and leaves the message unchanged.
    virtual void SetMessageContents(const CRzXMLData2w& source);
    // out becomes a deep copy of the message document.
    virtual void GetMessageContents(CRzXMLDocument2w& out) const;
    // out is emptied and then holds a deep copy of the message document, its
    // cursor on the envelope.
    virtual void GetMessageContents(CRzXMLData2w& out) const;
    // True when the envelope has a "SOAP-ENV:Header".
    virtual bool HasHeader() const;
    // True when the body holds a payload (an element other than the fault).
    virtual bool HasBody() const;
    // True when the body holds a fault block.
    virtual bool HasError() const;
    // The "TransportType" field of the routing block; empty text when missing.
    virtual wstring GetTransportType() const;
    // The header's "UserName" element; empty text when missing. No operation
    // writes it.
    virtual wstring GetUserNameA() const;
    // The header's "HostName" element; empty text when missing. No operation
    // writes it.
    virtual wstring GetHostName() const;
    // The header's "TransactionID" element; empty text when missing.
    virtual wstring GetTransactionID() const;
    // Writes "TransportType" in the routing block (created when missing) and the
    // base part's attribute "TRANSPORT_TYPE".
    virtual void SetTransportType(const wstring& transportType);
    // Writes the header's "TransactionID" element, creating the header (before
    // the body) when missing; the base part is not touched.
    virtual void SetTransactionID(const wstring& transactionId);
    // Makes a copy of source's root element the payload. A body that held a
    // payload is replaced as a whole, a fault in it included. Without a body
    // element nothing changes. A source without root raises 8 "No root node
    // found." (context "CRzXMLMsgImpl2::SetBody(CRzXMLDocument2w)").
    virtual void SetBody(const CRzXMLDocument2w& source);
    // As the document form, with the store's document; a store without root
    // raises the store's 1009 (empty text) and leaves the message unchanged.
    virtual void SetBody(const CRzXMLData2w& source);
    // The compact document text encrypted with key (see CRzAESW).
    virtual std::string GetEncryptedMessageContents(const wstring& key) const;
    // Decrypts cipherText with key and sets the text as the message contents;
    // empty cipherText changes nothing. Cipher errors keep the cipher's context,
    // code and message; text that is not XML raises 1009. Nothing changes on
    // error.
    virtual void SetEncryptedMessageContents(const std::string& cipherText, const wstring& key);
    // reply becomes a copy of this message addressed back to its sender,
    // with the XML message type 2 ("REPLY"): its destination is this
    // message's reply address, its source and reply address this message's
    // destination. Payload, fault and header blocks come along; reply's base
    // part is not touched.
    virtual void ConstructReplyMessage(CRzXMLMsg2w& reply) const;
    // 1 "CMD", 2 "REPLY", 3 "EVENT"; any other number clears the type.
    // Writes the "MsgType" attribute of the identity block "RzXMLMsg",
    // creating the block when missing.
    virtual void SetXMLMessageType(unsigned long type);
    // 1 for "CMD", 2 for "REPLY", 3 for "EVENT" (exact case) in the identity
    // block's "MsgType" attribute; 0 when it is missing or holds anything else.
    virtual unsigned long GetXMLMessageType() const;
    // Writes "MessageID" in the identity block "RzXMLMsg", creating it when
    // missing; the base part is not touched.
    virtual void SetMessageId(const wstring& messageId);
    // The "MessageID" of the identity block; empty text when missing.
    virtual wstring GetMessageId() const;
    // The whole document as formatted XML text.
    virtual std::string GetFormattedMessageContents() const;
    // The whole document as formatted UTF-16 XML text.
    virtual wstring GetFormattedMessageContentsw() const;

    // A live handle on the payload element (see above): changes through it
    // change the message. Without payload it raises 8 "The CRzXMLMsg does not
    // have a Body." (context "CRzXMLMsgImpl2::GetBody").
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
// the narrow generic message CRzMessage. It behaves as CRzXMLMsg2w with
// UTF-8 texts and keys, raising CRzXMLException2; the comments below say
// where it differs.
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
    // Unlike the wide message: a store without root raises 1010 "User
    // specified msg header object has no root element.", and the block's name
    // is that of the store's cursor element (its root unless moved).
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
    // Unlike the wide message, a store without root raises 8 "No root node
    // found." (context "CRzXMLMsgImpl2::SetBody(CRzXMLData2w)").
    virtual void SetBody(const CRzXMLData2& source);
    virtual std::string GetEncryptedMessageContents(const std::string& key) const;
    virtual void SetEncryptedMessageContents(const std::string& cipherText, const std::string& key);
    virtual void ConstructReplyMessage(CRzXMLMsg2& reply) const;
    virtual void SetXMLMessageType(unsigned long type);
    virtual unsigned long GetXMLMessageType() const;
    virtual void SetMessageId(const std::string& messageId);
    virtual std::string GetMessageId() const;
    virtual std::string GetFormattedMessageContents() const;

    // A live handle on the payload element; 8 "The CRzXMLMsg does not have a
    // Body." without payload.
    CRzXMLNode2 GetBody();

private:
    std::unique_ptr<CRzXMLMsgImpl2> impl_;
};

}  // namespace rzi

#endif
