// The fixed texts of the message envelope: the envelope namespace value, the
// envelope template, the element and attribute names and the lookup paths
// with which a message finds its blocks.
#ifndef RZXML2_MSG_RZXMLMSGCONSTANTS_H
#define RZXML2_MSG_RZXMLMSGCONSTANTS_H

#include <string>

#include "rzi/RzXMLExport.h"

namespace rzxml_private {

// Names of the envelope's elements and attributes.
struct EnvelopeNames {
    rzi::wstring envelopePrefix;  // "SOAP-ENV"
    rzi::wstring envelope;        // "SOAP-ENV:Envelope"
    rzi::wstring header;          // "SOAP-ENV:Header"
    rzi::wstring body;            // "SOAP-ENV:Body"
    rzi::wstring fault;           // "SOAP-ENV:Fault"
    rzi::wstring prefixDeclaration;  // "xmlns:SOAP-ENV"
    rzi::wstring xmlnsNamespace;     // namespace of namespace declarations
    rzi::wstring delivery;        // routing block
    rzi::wstring source;
    rzi::wstring reply;
    rzi::wstring destination;
    rzi::wstring transportType;
    rzi::wstring identity;        // "RzXMLMsg"
    rzi::wstring messageId;
    rzi::wstring msgType;         // attribute of the identity block
    rzi::wstring messageType;
    rzi::wstring transactionId;
    rzi::wstring userName;
    rzi::wstring hostName;
    rzi::wstring faultCode;
    rzi::wstring faultActor;
    rzi::wstring faultString;
    rzi::wstring detail;
    rzi::wstring transportAttribute;        // base message attribute "TRANSPORT_TYPE"
    std::string transportAttributeUTF8;     // the same for the narrow edition
};

// Lookup paths, XPath expressions evaluated on the message document. All
// start at the document element, the message's own envelope.
struct MessagePaths {
    rzi::wstring envelope;     // "/SOAP-ENV:Envelope"
    rzi::wstring header;       // envelope "/SOAP-ENV:Header"
    rzi::wstring body;         // envelope "/SOAP-ENV:Body"
    rzi::wstring fault;        // body "/SOAP-ENV:Fault"
    rzi::wstring payload;      // body "/*[name()!='SOAP-ENV:Fault']"
    rzi::wstring routing;      // header "/Delivery"
    rzi::wstring identity;     // header "/RzXMLMsg"
    rzi::wstring messageType;  // header "/MessageType"
    rzi::wstring transaction;  // header "/TransactionID"
    rzi::wstring user;         // header "/UserName"
    rzi::wstring host;         // header "/HostName"
};

struct MessageConstants {
    rzi::wstring envelopeNamespace;  // the SOAP 1.1 envelope namespace without its trailing "/"
    rzi::wstring envelopeTemplate;   // an empty envelope declaring the prefix
    EnvelopeNames names;
    MessagePaths paths;
    // The "MsgType" texts of the XML message types 1, 2 and 3.
    rzi::wstring messageTypeTexts[3];
};

// The process-wide constants, built while the library loads.
const MessageConstants& MsgConstants();

}  // namespace rzxml_private

#endif
