// CRzXMLMsgImpl2: the envelope document of a message and the handles on its
// blocks. Both message facades own one: the wide CRzXMLMsg2w and the narrow
// CRzXMLMsg2, which calls the UTF-8 operations and the data-store forms
// marked below directly.
#ifndef RZXML2_MSG_RZXMLMSGIMPL2_H
#define RZXML2_MSG_RZXMLMSGIMPL2_H

#include <memory>
#include <string>

#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLElement2.h"
#include "rzi/RzXMLException2.h"
#include "rzi/RzXMLNode2.h"

namespace rzi {

class CRzXMLMsgImpl2 {
public:
    // An envelope with an empty body.
    CRzXMLMsgImpl2();
    // The text parsed, then adopted (an envelope) or wrapped as payload.
    explicit CRzXMLMsgImpl2(const wstring& text);
    CRzXMLMsgImpl2(const CRzXMLMsgImpl2& other);
    CRzXMLMsgImpl2& operator=(const CRzXMLMsgImpl2& other);

    virtual ~CRzXMLMsgImpl2();
    virtual void GetCustomHeader(const wstring& name, CRzXMLDocument2w& out) const;
    virtual void GetCustomHeader(const wstring& name, CRzXMLData2w& out) const;
    virtual void SetCustomHeader(const CRzXMLDocument2w& block);
    // Narrow edition: the block is the store's document element, named after
    // the element at the store's cursor.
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
    virtual void GetMessageContents(CRzXMLDocument2w& out) const;
    virtual void GetMessageContents(CRzXMLData2w& out) const;
    virtual std::string GetMessageContents() const;  // compact UTF-8 text
    virtual wstring GetMessageContentsw() const;
    virtual bool HasHeader() const;
    virtual bool HasBody() const;
    virtual bool HasError() const;
    virtual wstring GetSourceAddress() const;
    virtual wstring GetReplyAddress() const;
    virtual wstring GetDestinationAddress() const;
    virtual wstring GetMessageType() const;
    virtual wstring GetTransportType() const;
    virtual wstring GetUserNameA() const;
    virtual wstring GetHostName() const;
    virtual wstring GetTransactionID() const;
    virtual void SetSourceAddress(const wstring& address);
    virtual void SetReplyAddress(const wstring& address);
    virtual void SetDestinationAddress(const wstring& address);
    virtual void SetMessageType(const wstring& messageType);
    virtual void SetTransportType(const wstring& transportType);
    virtual void SetTransactionID(const wstring& transactionId);
    virtual void SetBody(const CRzXMLDocument2w& source);
    // Narrow edition: raises 8 for a store without a root element.
    virtual void SetBody(const CRzXMLData2w& source);
    virtual std::string GetEncryptedMessageContents(const wstring& key) const;
    virtual void SetEncryptedMessageContents(const std::string& cipherText, const wstring& key);
    virtual void SetMessageContents(const CRzXMLDocument2w& source);
    virtual void SetMessageContents(const CRzXMLData2w& source);
    virtual void SetMessageContents(const std::string& utf8Text);
    virtual void SetMessageContentsw(const wstring& text);
    virtual void ConstructReplyMessage(CRzXMLMsgImpl2& reply) const;
    virtual void SetXMLMessageType(unsigned long type);
    virtual unsigned long GetXMLMessageType() const;
    virtual void SetMessageId(const wstring& messageId);
    virtual wstring GetMessageId() const;
    virtual std::string GetFormattedMessageContents() const;  // formatted UTF-8 text
    virtual wstring GetFormattedMessageContentsw() const;

    // Rebuilds the four block handles from the document.
    void InitializeElementNodes();
    // A live handle on the payload; raises 8 without one.
    CRzXMLNode2w GetBody() const;

private:
    struct Steps;  // the envelope rules shared by the operations
    using BlockHandle = std::unique_ptr<CRzXMLElement2w>;

    std::unique_ptr<CRzXMLDocument2w> document_;
    BlockHandle payloadElement_;
    BlockHandle deliveryElement_;
    BlockHandle messageElement_;
    BlockHandle faultElement_;
};

}  // namespace rzi

namespace rzxml_private {

// The store's document as its public GetDocument makes it: a new document
// built from the store's text.
rzi::CRzXMLDocument2w StoreDocument(const rzi::CRzXMLData2w& store);

}  // namespace rzxml_private

#endif
