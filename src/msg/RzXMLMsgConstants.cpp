// The envelope constants, built once.
#include "msg/RzXMLMsgConstants.h"

namespace rzxml_private {

namespace {

using rzi::MakeWString;
using rzi::wstring;

// The order of assignment matters: the names come first because the template and the paths are
// concatenated from them, and a name set later would leave those texts incomplete.
MessageConstants BuildConstants() {
    MessageConstants c;
    c.envelopeNamespace = MakeWString(u"http://schemas.xmlsoap.org/soap/envelope");

    EnvelopeNames& n = c.names;
    n.envelopePrefix = MakeWString(u"SOAP-ENV");
    // Element names are stored qualified, since NameIs compares them with the whole node name,
    // prefix included.
    const wstring prefix = n.envelopePrefix + MakeWString(u":");
    n.envelope = prefix + MakeWString(u"Envelope");
    n.header = prefix + MakeWString(u"Header");
    n.body = prefix + MakeWString(u"Body");
    n.fault = prefix + MakeWString(u"Fault");
    n.prefixDeclaration = MakeWString(u"xmlns:") + n.envelopePrefix;
    // DOM rejects an attribute named with the "xmlns" prefix unless it is created in this
    // namespace.
    n.xmlnsNamespace = MakeWString(u"http://www.w3.org/2000/xmlns/");
    n.delivery = MakeWString(u"Delivery");
    n.source = MakeWString(u"Src");
    n.reply = MakeWString(u"Reply");
    n.destination = MakeWString(u"Dest");
    n.transportType = MakeWString(u"TransportType");
    n.identity = MakeWString(u"RzXMLMsg");
    n.messageId = MakeWString(u"MessageID");
    // Attribute holding one of the three type texts below, whereas messageType names a header
    // element with free text.
    n.msgType = MakeWString(u"MsgType");
    n.messageType = MakeWString(u"MessageType");
    n.transactionId = MakeWString(u"TransactionID");
    n.userName = MakeWString(u"UserName");
    n.hostName = MakeWString(u"HostName");
    n.faultCode = MakeWString(u"faultcode");
    n.faultActor = MakeWString(u"faultactor");
    n.faultString = MakeWString(u"faultstring");
    n.detail = MakeWString(u"detail");
    n.transportAttribute = MakeWString(u"TRANSPORT_TYPE");
    n.transportAttributeUTF8 = "TRANSPORT_TYPE";

    c.envelopeTemplate = MakeWString(u"<") + n.envelope + MakeWString(u" ") + n.prefixDeclaration +
                         MakeWString(u"=\"") + c.envelopeNamespace + MakeWString(u"\"></") + n.envelope +
                         MakeWString(u">");

    MessagePaths& p = c.paths;
    const wstring slash = MakeWString(u"/");
    // Anchored at the document element: an envelope inside the payload is
    // payload, and none of its blocks is ever taken for the message's own.
    p.envelope = slash + n.envelope;
    p.header = p.envelope + slash + n.header;
    p.body = p.envelope + slash + n.body;
    p.fault = p.body + slash + n.fault;
    // name() yields the qualified name, so only an element spelled exactly "SOAP-ENV:Fault" is
    // excluded; FindPayload applies the same test by hand and must stay in step.
    p.payload = p.body + slash + MakeWString(u"*[name()!='") + n.fault + MakeWString(u"']");
    // The block names carry no prefix because EnsureBlock creates them with CreateElement, outside
    // the envelope namespace.
    p.routing = p.header + slash + n.delivery;
    p.identity = p.header + slash + n.identity;
    p.messageType = p.header + slash + n.messageType;
    p.transaction = p.header + slash + n.transactionId;
    p.user = p.header + slash + n.userName;
    p.host = p.header + slash + n.hostName;

    // The index is the type number minus one: type 2, set on replies, reads index 1, "REPLY".
    // Reordering would change what existing numbers mean.
    c.messageTypeTexts[0] = MakeWString(u"CMD");
    c.messageTypeTexts[1] = MakeWString(u"REPLY");
    c.messageTypeTexts[2] = MakeWString(u"EVENT");
    return c;
}

// Built while the library loads, so that no message ever builds them.
[[maybe_unused]] const MessageConstants& gLoadTimeConstants = MsgConstants();

}  // namespace

const MessageConstants& MsgConstants() {
    // Initialized on the first call, so another static initializer that calls in earlier still
    // gets complete constants.
    static const MessageConstants constants = BuildConstants();
    return constants;
}

}  // namespace rzxml_private
