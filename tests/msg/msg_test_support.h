// Helpers of the message tests: the worked example message, envelope texts
// and documents from text.
#ifndef RZXML2_TESTS_MSG_MSG_TEST_SUPPORT_H
#define RZXML2_TESTS_MSG_MSG_TEST_SUPPORT_H

#include <string>

#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLMsg2.h"
#include "support/test_support.h"

namespace msgtest {

using rzi::CRzXMLData2w;
using rzi::CRzXMLDocument2w;
using rzi::CRzXMLMsg2w;
using rztest::N;
using rztest::W;

inline const std::string kEnvelopeStart =
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope\">";
inline const std::string kEnvelopeEnd = "</SOAP-ENV:Envelope>";

// An envelope around inner (compact text).
inline std::string Envelope(const std::string& inner) { return kEnvelopeStart + inner + kEnvelopeEnd; }

// The worked example: the routing and identity fields, the message type, the
// transaction id and the payload GetStatus, written in the documented order.
inline const std::string kWorkedExampleText = Envelope(
    "<SOAP-ENV:Header>"
    "<Delivery><Src>NODE-A</Src><Dest>NODE-B</Dest><Reply>NODE-A-REPLY</Reply><TransportType>TCP</TransportType>"
    "</Delivery>"
    "<RzXMLMsg MsgType=\"CMD\"><MessageID>1001</MessageID></RzXMLMsg>"
    "<MessageType>GetStatus</MessageType><TransactionID>TX-7</TransactionID>"
    "</SOAP-ENV:Header>"
    "<SOAP-ENV:Body><GetStatus><Unit>7</Unit></GetStatus></SOAP-ENV:Body>");

inline const std::string kWorkedExampleFault =
    "<SOAP-ENV:Fault><faultcode>1016</faultcode><faultactor>Unit7.Read</faultactor>"
    "<faultstring>Failed to open file</faultstring><detail><Info>x</Info></detail></SOAP-ENV:Fault>";

inline CRzXMLDocument2w Doc(const rzi::wstring& text) {
    CRzXMLDocument2w doc;
    doc.LoadXML(text);
    return doc;
}
inline CRzXMLDocument2w Doc(const std::string& ascii) { return Doc(W(ascii)); }
inline CRzXMLDocument2w Doc(const char16_t* text) { return Doc(W(text)); }
inline CRzXMLDocument2w Doc(const char* ascii) { return Doc(W(std::string(ascii))); }

// Builds the worked example into m (a new message).
inline void FillWorkedExample(CRzXMLMsg2w& m) {
    m.SetSourceAddress(W(u"NODE-A"));
    m.SetDestinationAddress(W(u"NODE-B"));
    m.SetReplyAddress(W(u"NODE-A-REPLY"));
    m.SetTransportType(W(u"TCP"));
    m.SetMessageId(W(u"1001"));
    m.SetXMLMessageType(1);
    m.SetMessageType(W(u"GetStatus"));
    m.SetTransactionID(W(u"TX-7"));
    m.SetBody(Doc("<GetStatus><Unit>7</Unit></GetStatus>"));
}

inline void SetWorkedExampleError(CRzXMLMsg2w& m) {
    m.SetError(W(u"Unit7.Read"), 1016, W(u"Failed to open file"), W(u"<Info>x</Info>"));
}

inline std::string Text(const CRzXMLMsg2w& m) { return N(m.GetMessageContentsw()); }

// The three addresses of a generic message, as UTF-8 texts.
struct Addresses {
    std::string source, destination, reply;
    bool operator==(const Addresses& o) const {
        return source == o.source && destination == o.destination && reply == o.reply;
    }
};

inline Addresses AddressesOf(const rzi::CRzMessagew& m) {
    return {N(m.GetSourceAddress()), N(m.GetDestinationAddress()), N(m.GetReplyAddress())};
}

inline std::ostream& operator<<(std::ostream& out, const Addresses& a) {
    return out << "{" << a.source << ", " << a.destination << ", " << a.reply << "}";
}

}  // namespace msgtest

#endif
