// The envelope document: new messages, creation order of blocks and fields,
// adopt-or-wrap, the payload and fault rules, the namespace of created
// elements and the worked example byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dom/RzFastPath.h"
#include "dom/RzXMLDomImpl.h"
#include "frame/RzXMLCh.h"
#include "msg/RzXMLMsgConstants.h"
#include "msg_test_support.h"

namespace {

using namespace msgtest;
using rzi::CRzXMLNode2w;

TEST(EnvelopeFormat, NewMessageIsAnEnvelopeWithAnEmptyBody) {
    const CRzXMLMsg2w m;
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body/>"));
    EXPECT_FALSE(m.HasHeader());
    // HasBody asks for a payload element, not for the Body element, so it is false here although
    // the text shows an empty Body.
    EXPECT_FALSE(m.HasBody());
    EXPECT_FALSE(m.HasError());
    EXPECT_EQ(m.GetMessageName(), W(u""));
}

// The new document is built without the parser; it must be the tree that
// the envelope template parses to, with a body in the envelope namespace.
TEST(EnvelopeFormat, NewMessageIsTheTemplateWithABody) {
    const auto& c = rzxml_private::MsgConstants();
    EXPECT_EQ(N(c.envelopeTemplate), kEnvelopeStart + kEnvelopeEnd);
    CRzXMLDocument2w fromTemplate;
    fromTemplate.LoadXML(c.envelopeTemplate);
    fromTemplate.GetDocumentElement().AppendChild(fromTemplate.CreateElementNS(c.names.body, c.envelopeNamespace));

    CRzXMLMsg2w m;
    CRzXMLDocument2w built;
    m.GetMessageContents(built);
    EXPECT_EQ(built.GetSubset(), fromTemplate.GetSubset());
    // Equal text does not prove equal trees, because an element created without a namespace can
    // print the same tag. The namespace is therefore read from the nodes themselves.
    const CRzXMLNode2w builtBody = built.SelectSingleNode(W(u"/SOAP-ENV:Envelope/SOAP-ENV:Body"));
    ASSERT_TRUE(builtBody != nullptr);
    EXPECT_EQ(N(builtBody.GetNamespaceURI()), "http://schemas.xmlsoap.org/soap/envelope");
    EXPECT_EQ(built.GetDocumentElement().GetNamespaceURI(), fromTemplate.GetDocumentElement().GetNamespaceURI());
}

// Every lookup starts at the document element, so that an envelope inside
// the payload is payload and nothing else.
TEST(EnvelopeFormat, LookupPathsAreJoinedFromTheirPieces) {
    const auto& p = rzxml_private::MsgConstants().paths;
    EXPECT_EQ(N(p.envelope), "/SOAP-ENV:Envelope");
    EXPECT_EQ(N(p.header), "/SOAP-ENV:Envelope/SOAP-ENV:Header");
    EXPECT_EQ(N(p.body), "/SOAP-ENV:Envelope/SOAP-ENV:Body");
    EXPECT_EQ(N(p.fault), "/SOAP-ENV:Envelope/SOAP-ENV:Body/SOAP-ENV:Fault");
    // The fault is excluded by its prefixed name, so this test does not depend on which namespace
    // value the prefix is bound to.
    EXPECT_EQ(N(p.payload), "/SOAP-ENV:Envelope/SOAP-ENV:Body/*[name()!='SOAP-ENV:Fault']");
    EXPECT_EQ(N(p.routing), "/SOAP-ENV:Envelope/SOAP-ENV:Header/Delivery");
    EXPECT_EQ(N(p.identity), "/SOAP-ENV:Envelope/SOAP-ENV:Header/RzXMLMsg");
    EXPECT_EQ(N(p.messageType), "/SOAP-ENV:Envelope/SOAP-ENV:Header/MessageType");
    EXPECT_EQ(N(p.transaction), "/SOAP-ENV:Envelope/SOAP-ENV:Header/TransactionID");
    EXPECT_EQ(N(p.user), "/SOAP-ENV:Envelope/SOAP-ENV:Header/UserName");
    EXPECT_EQ(N(p.host), "/SOAP-ENV:Envelope/SOAP-ENV:Header/HostName");
}

// The lookups run on every field access and rescan: each one the library
// evaluates is answered by the direct evaluator, never by the XPath
// processor, and finds the worked example's block. (The payload is found by
// walking the body, not by its path.)
TEST(EnvelopeFormat, LookupPathsAreEvaluatedDirectly) {
    const auto& p = rzxml_private::MsgConstants().paths;
    CRzXMLMsg2w m;
    FillWorkedExample(m);
    SetWorkedExampleError(m);
    CRzXMLDocument2w doc;
    m.GetMessageContents(doc);
    // This is a plain Xerces pointer without ownership, so doc has to stay in scope while the
    // found nodes are used.
    const xercesc::DOMNode* dom = rzxml_private::HandleAccess::Node(doc);
    // Only blocks that the worked example and its fault contain are listed, so each path must find
    // exactly one node. The user and host paths have no match there and are checked separately
    // below.
    const std::pair<const rzi::wstring*, const char*> lookups[] = {
        {&p.envelope, "SOAP-ENV:Envelope"}, {&p.header, "SOAP-ENV:Header"},  {&p.body, "SOAP-ENV:Body"},
        {&p.fault, "SOAP-ENV:Fault"},       {&p.routing, "Delivery"},        {&p.identity, "RzXMLMsg"},
        {&p.messageType, "MessageType"},    {&p.transaction, "TransactionID"},
    };
    for (const auto& lookup : lookups) {
        SCOPED_TRACE(N(*lookup.first));
        std::vector<xercesc::DOMNode*> found;
        // A false result means the evaluator declined the path, which is different from finding
        // nothing. Both checks are assertions that stop the test, since found[0] is read right
        // after them.
        ASSERT_TRUE(rzxml_private::TrySelectFast(dom, *lookup.first, true, found)) << "declined";
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(N(rzxml_private::FromXMLCh(found[0]->getNodeName())), lookup.second);
    }
    // A path without a match must still be answered directly: the result is true with an empty
    // list. Returning false here would hand the lookup of an absent field to the slower processor.
    for (const rzi::wstring* absent : {&p.user, &p.host}) {
        std::vector<xercesc::DOMNode*> found;
        EXPECT_TRUE(rzxml_private::TrySelectFast(dom, *absent, true, found)) << N(*absent);
        EXPECT_TRUE(found.empty());
    }
}

// ---- an envelope hidden in the payload ----

// A complete envelope as a sender could put it into a payload: every field,
// a custom header block and a fault.
const std::string kHiddenEnvelope = Envelope(
    "<SOAP-ENV:Header><Delivery><Src>admin@inside-payload</Src><Dest>inner-dest</Dest><Reply>inner-reply</Reply>"
    "<TransportType>inner-transport</TransportType></Delivery>"
    "<RzXMLMsg MsgType=\"CMD\"><MessageID>inner-id</MessageID></RzXMLMsg><MessageType>inner-type</MessageType>"
    "<TransactionID>inner-tx</TransactionID><UserName>root</UserName><HostName>inner-host</HostName>"
    "<Trace>inner</Trace></SOAP-ENV:Header>"
    "<SOAP-ENV:Body><Evil/><SOAP-ENV:Fault><faultcode>1</faultcode><faultstring>inner fault</faultstring>"
    "</SOAP-ENV:Fault></SOAP-ENV:Body>");

// Messages whose own envelope carries none of the hidden envelope's blocks:
// the hidden one is the payload, sits deeper in it, or follows a header of
// the message's own that has other blocks only.
const std::string kHidingMessages[] = {
    Envelope("<SOAP-ENV:Body>" + kHiddenEnvelope + "</SOAP-ENV:Body>"),
    Envelope("<SOAP-ENV:Body><Forward>" + kHiddenEnvelope + "</Forward></SOAP-ENV:Body>"),
    Envelope("<SOAP-ENV:Header><Other/></SOAP-ENV:Header><SOAP-ENV:Body><Forward>" + kHiddenEnvelope +
             "</Forward></SOAP-ENV:Body>"),
};

// The text at an absolute path of the message's document, or "(none)".
std::string OwnText(const CRzXMLMsg2w& m, const char16_t* path) {
    // The value is read by an absolute path instead of the message's getter. A setter and getter
    // that both used the wrong block would agree with each other, but not with this path.
    CRzXMLDocument2w doc;
    m.GetMessageContents(doc);
    const CRzXMLNode2w node = doc.SelectSingleNode(W(path));
    return node == nullptr ? "(none)" : N(rzi::CRzXMLElement2w(node).GetValue());
}

// The payload's text; no operation on the message's own blocks changes it.
std::string PayloadText(const CRzXMLMsg2w& m) {
    CRzXMLDocument2w doc;
    m.GetMessageContents(doc);
    // The first element of Body is the payload in the messages used here. SetError appends its
    // Fault behind the payload, so the index still points to the same element after the operation.
    return N(doc.SelectSingleNode(W(u"/SOAP-ENV:Envelope/SOAP-ENV:Body/*[1]")).GetSubset());
}

// What an operation gives: its result, or the code it raised.
std::string Outcome(const std::function<std::string()>& operation) {
    // Turning a raised code into text lets one table column hold both kinds of outcome, for
    // example "raised 8". Exceptions of other types are not caught and fail the test.
    try {
        return operation();
    } catch (const rzi::CRzXMLException2w& e) {
        return "raised " + std::to_string(e.GetErrorCode());
    }
}

// One operation on a message that hides an envelope, with the outcome it must have. The operation
// takes the message by non-const reference because the setters in the table change it.
struct HiddenCase {
    const char* name;
    std::function<std::string(CRzXMLMsg2w&)> operation;
    std::string expected;
};

std::string Flag(bool b) { return b ? "true" : "false"; }

// Getters come first and must act as if the field were absent: empty text, type 0, no error, or
// code 8 where a missing block raises. Most setters return two readings joined by a bar, the
// getter's and the one at the absolute path, so "D|D" shows that the new value is in the message's
// own header and is found there.
const HiddenCase kHiddenCases[] = {
    {"GetSourceAddress", [](CRzXMLMsg2w& m) { return N(m.GetSourceAddress()); }, ""},
    {"GetDestinationAddress", [](CRzXMLMsg2w& m) { return N(m.GetDestinationAddress()); }, ""},
    {"GetReplyAddress", [](CRzXMLMsg2w& m) { return N(m.GetReplyAddress()); }, ""},
    {"GetTransportType", [](CRzXMLMsg2w& m) { return N(m.GetTransportType()); }, ""},
    {"GetMessageId", [](CRzXMLMsg2w& m) { return N(m.GetMessageId()); }, ""},
    {"GetXMLMessageType", [](CRzXMLMsg2w& m) { return std::to_string(m.GetXMLMessageType()); }, "0"},
    {"GetMessageType", [](CRzXMLMsg2w& m) { return N(m.GetMessageType()); }, ""},
    {"GetTransactionID", [](CRzXMLMsg2w& m) { return N(m.GetTransactionID()); }, ""},
    {"GetUserNameA", [](CRzXMLMsg2w& m) { return N(m.GetUserNameA()); }, ""},
    {"GetHostName", [](CRzXMLMsg2w& m) { return N(m.GetHostName()); }, ""},
    {"HasError", [](CRzXMLMsg2w& m) { return Flag(m.HasError()); }, "false"},
    {"GetError",
     [](CRzXMLMsg2w& m) {
         // The hidden fault holds the text "inner fault". Code 8 shows that the lookup did not
         // reach it and that asking for an absent error raises instead of leaving the exception
         // object empty.
         rzi::CRzXMLException2w e;
         m.GetError(e);
         return N(e.GetErrorMessage());
     },
     "raised 8"},
    {"GetCustomHeader",
     [](CRzXMLMsg2w& m) {
         CRzXMLDocument2w out;
         m.GetCustomHeader(W(u"Trace"), out);
         return N(out.GetSubset());
     },
     "raised 8"},
    {"SetDestinationAddress",
     [](CRzXMLMsg2w& m) {
         m.SetDestinationAddress(W(u"D"));
         return N(m.GetDestinationAddress()) + "|" + OwnText(m, u"/SOAP-ENV:Envelope/SOAP-ENV:Header/Delivery/Dest");
     },
     "D|D"},
    {"SetMessageId",
     [](CRzXMLMsg2w& m) {
         m.SetMessageId(W(u"7"));
         return N(m.GetMessageId()) + "|" + OwnText(m, u"/SOAP-ENV:Envelope/SOAP-ENV:Header/RzXMLMsg/MessageID");
     },
     "7|7"},
    {"SetXMLMessageType",
     [](CRzXMLMsg2w& m) {
         // The hidden block has MsgType CMD, which reads as 1. Getting 2 back means that a new
         // identity block was created and read.
         m.SetXMLMessageType(2);
         return std::to_string(m.GetXMLMessageType());
     },
     "2"},
    {"SetTransactionID",
     [](CRzXMLMsg2w& m) {
         m.SetTransactionID(W(u"T"));
         return N(m.GetTransactionID()) + "|" + OwnText(m, u"/SOAP-ENV:Envelope/SOAP-ENV:Header/TransactionID");
     },
     "T|T"},
    {"SetMessageType",
     [](CRzXMLMsg2w& m) {
         m.SetMessageType(W(u"M"));
         return N(m.GetMessageType()) + "|" + OwnText(m, u"/SOAP-ENV:Envelope/SOAP-ENV:Header/MessageType");
     },
     "M|M"},
    {"ClearError",
     [](CRzXMLMsg2w& m) {
         // There is no fault of the message's own to remove, and the call must accept that
         // quietly. The caller's payload comparison shows that the hidden fault was not removed
         // instead.
         m.ClearError();
         return Flag(m.HasError());
     },
     "false"},
    {"SetCustomHeader",
     [](CRzXMLMsg2w& m) {
         // The hidden header has a Trace block too, with the text "inner". The new block must be
         // added to the message's own header, not replace the one in the payload.
         m.SetCustomHeader(Doc("<Trace>own</Trace>"));
         CRzXMLDocument2w out;
         m.GetCustomHeader(W(u"Trace"), out);
         return N(out.GetSubset()) + "|" + OwnText(m, u"/SOAP-ENV:Envelope/SOAP-ENV:Header/Trace");
     },
     "<Trace>own</Trace>|own"},
    {"SetError",
     [](CRzXMLMsg2w& m) {
         // The fault has to become a direct child of the message's own Body, next to the payload,
         // although a Fault element already exists deeper down.
         m.SetError(W(u"c"), 5, W(u"own fault"), W(u""));
         rzi::CRzXMLException2w e;
         m.GetError(e);
         return N(e.GetErrorMessage()) + "|" + OwnText(m, u"/SOAP-ENV:Envelope/SOAP-ENV:Body/SOAP-ENV:Fault/faultstring");
     },
     "own fault|own fault"},
};

// The message's fields come from its own envelope only, whatever the
// payload holds, and no operation reaches into the payload.
TEST(EnvelopeFormat, AnEnvelopeInThePayloadIsOnlyPayload) {
    for (const std::string& text : kHidingMessages) {
        for (const HiddenCase& c : kHiddenCases) {
            // The first 140 characters reach past the envelope's start tag to where the three
            // messages begin to differ, so a failure names both the operation and the message.
            SCOPED_TRACE(std::string(c.name) + " on " + text.substr(0, 140));
            // Each pair gets a fresh message, since a setter from an earlier case would leave
            // blocks that later getters find.
            CRzXMLMsg2w m(W(text));
            // The payload text has to be taken before the operation runs, as it is the reference
            // for the comparison after it.
            const std::string payload = PayloadText(m);
            EXPECT_EQ(Outcome([&] { return c.operation(m); }), c.expected);
            EXPECT_EQ(PayloadText(m), payload) << "the payload stays as the sender wrote it";
        }
    }
}

TEST(EnvelopeFormat, FieldsAreCreatedInTheOrderTheyAreFirstWritten) {
    CRzXMLMsg2w m;
    m.SetSourceAddress(W(u"A"));
    // The first write creates Header, Delivery and Src, but no empty Dest or Reply beside them.
    EXPECT_EQ(Text(m),
              Envelope("<SOAP-ENV:Header><Delivery><Src>A</Src></Delivery></SOAP-ENV:Header><SOAP-ENV:Body/>"));
    m.SetDestinationAddress(W(u"B"));
    m.SetSourceAddress(W(u"A2"));  // rewriting keeps the place
    m.SetTransactionID(W(u"T"));
    m.SetMessageId(W(u"9"));
    m.SetTransportType(W(u""));  // the empty text makes an empty field
    // TransportType was written last but stands inside Delivery, ahead of TransactionID: a field
    // joins its existing block, and only blocks that are new go to the end of the header.
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Header><Delivery><Src>A2</Src><Dest>B</Dest><TransportType/></Delivery>"
                                "<TransactionID>T</TransactionID><RzXMLMsg><MessageID>9</MessageID></RzXMLMsg>"
                                "</SOAP-ENV:Header><SOAP-ENV:Body/>"));
}

TEST(EnvelopeFormat, HeaderComesBeforeAnythingInTheEnvelope) {
    // A comment stands before Body, so the test can tell insertion as the envelope's first child
    // from insertion directly before Body.
    CRzXMLMsg2w m(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><!--c--><SOAP-ENV:Body/></SOAP-ENV:Envelope>"));
    m.SetMessageType(W(u"T"));
    EXPECT_EQ(Text(m), "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Header><MessageType>T</MessageType>"
                       "</SOAP-ENV:Header><!--c--><SOAP-ENV:Body/></SOAP-ENV:Envelope>");
    // Creating the header does not add the missing Body: an envelope given without one keeps
    // lacking it.
    CRzXMLMsg2w bare(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"/>"));
    bare.SetTransactionID(W(u"X"));
    EXPECT_EQ(Text(bare), "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Header><TransactionID>X"
                          "</TransactionID></SOAP-ENV:Header></SOAP-ENV:Envelope>");
}

TEST(EnvelopeFormat, WorkedExampleByteForByte) {
    CRzXMLMsg2w m;
    FillWorkedExample(m);
    EXPECT_EQ(Text(m), kWorkedExampleText);
    EXPECT_EQ(m.GetMessageContents(), kWorkedExampleText);

    SetWorkedExampleError(m);
    // The expected text is the worked example with the fault as the last child of Body. The
    // envelope's start, its end and the 16 characters of the closing Body tag are cut off, the
    // fault is added, and the tag and the envelope are put back. This requires the example to end
    // with the closing Body tag followed directly by the envelope's end.
    const std::string withFault = Envelope(
        kWorkedExampleText.substr(kEnvelopeStart.size(),
                                  kWorkedExampleText.size() - kEnvelopeStart.size() - kEnvelopeEnd.size() -
                                      std::string("</SOAP-ENV:Body>").size()) +
        kWorkedExampleFault + "</SOAP-ENV:Body>");
    EXPECT_EQ(Text(m), withFault);
    EXPECT_EQ(withFault.find("<?xml"), std::string::npos);
}

// Each case: the text given, the text of the message made from it, and the
// blocks found.
struct AdoptCase {
    // Becomes the test's name through the generator at the end of the suite, so it must be unique
    // and consist of letters and digits.
    const char* name;
    const char16_t* given;
    std::string expected;
    // These flags describe content, not bare elements: hasBody needs an element other than the
    // fault, while hasHeader is already true for an empty Delivery block.
    bool hasHeader, hasBody, hasError;
    // The qualified name of the payload's root, prefix included, or empty without a payload.
    const char* messageName;
    const char* source;
};

class AdoptOrWrap : public ::testing::TestWithParam<AdoptCase> {};

TEST_P(AdoptOrWrap, GivesTheExpectedEnvelope) {
    const AdoptCase& c = GetParam();
    // The same text goes in by three ways that must agree: construction followed by assignment,
    // setting the text, and setting a parsed document.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        CRzXMLMsg2w m;
        if (way == 0) m = CRzXMLMsg2w(W(c.given));
        if (way == 1) m.SetMessageContentsw(W(c.given));
        // The source document is gone before the checks run, so the message must not depend on
        // that handle staying alive.
        if (way == 2) {
            CRzXMLDocument2w source;
            source.LoadXML(W(c.given));
            m.SetMessageContents(source);
        }
        EXPECT_EQ(Text(m), c.expected);
        EXPECT_EQ(m.HasHeader(), c.hasHeader);
        EXPECT_EQ(m.HasBody(), c.hasBody);
        EXPECT_EQ(m.HasError(), c.hasError);
        EXPECT_EQ(N(m.GetMessageName()), c.messageName);
        EXPECT_EQ(N(m.GetSourceAddress()), c.source);
    }
}

// An envelope is recognised by its root's written name, SOAP-ENV:Envelope. Another namespace value
// is accepted and kept as given, while the right value under the prefix soap is wrapped whole and
// becomes the payload. Wrapping takes the root element only, so the XML declaration and the
// comment before Order are dropped. Text and comments in Body do not count as payload, and an
// Order behind a Fault is still found.
INSTANTIATE_TEST_SUITE_P(
    EnvelopeFormat, AdoptOrWrap,
    ::testing::Values(
        AdoptCase{"ForeignRootIsWrapped", u"<?xml version=\"1.0\"?><!--before--><Order n=\"1\"><Item/></Order>",
                  Envelope("<SOAP-ENV:Body><Order n=\"1\"><Item/></Order></SOAP-ENV:Body>"), false, true, false,
                  "Order", ""},
        AdoptCase{"EnvelopeIsAdoptedUnchanged",
                  u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope\"><SOAP-ENV:Header>"
                  u"<Delivery><Src>S</Src></Delivery></SOAP-ENV:Header><SOAP-ENV:Body><P/></SOAP-ENV:Body>"
                  u"</SOAP-ENV:Envelope>",
                  Envelope("<SOAP-ENV:Header><Delivery><Src>S</Src></Delivery></SOAP-ENV:Header><SOAP-ENV:Body><P/>"
                           "</SOAP-ENV:Body>"),
                  true, true, false, "P", "S"},
        AdoptCase{"AnotherNamespaceValueIsStillAnEnvelope",
                  u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Header>"
                  u"<Delivery><Src>S</Src></Delivery></SOAP-ENV:Header><SOAP-ENV:Body><P/></SOAP-ENV:Body>"
                  u"</SOAP-ENV:Envelope>",
                  "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Header>"
                  "<Delivery><Src>S</Src></Delivery></SOAP-ENV:Header><SOAP-ENV:Body><P/></SOAP-ENV:Body>"
                  "</SOAP-ENV:Envelope>",
                  true, true, false, "P", "S"},
        AdoptCase{"AnotherPrefixIsWrappedWhole",
                  u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope\"><soap:Body><P/></soap:Body>"
                  u"</soap:Envelope>",
                  Envelope("<SOAP-ENV:Body><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope\">"
                           "<soap:Body><P/></soap:Body></soap:Envelope></SOAP-ENV:Body>"),
                  false, true, false, "soap:Envelope", ""},
        AdoptCase{"BodyWithOnlyAFaultHasNoPayload",
                  u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Body>text<SOAP-ENV:Fault/><!--c-->"
                  u"</SOAP-ENV:Body></SOAP-ENV:Envelope>",
                  "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Body>text<SOAP-ENV:Fault/><!--c-->"
                  "</SOAP-ENV:Body></SOAP-ENV:Envelope>",
                  false, false, true, "", ""},
        AdoptCase{"PayloadAfterAFault",
                  u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Body><SOAP-ENV:Fault/><Order/>"
                  u"</SOAP-ENV:Body></SOAP-ENV:Envelope>",
                  "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Body><SOAP-ENV:Fault/><Order/>"
                  "</SOAP-ENV:Body></SOAP-ENV:Envelope>",
                  false, true, true, "Order", ""},
        AdoptCase{"EnvelopeWithoutBody", u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"/>",
                  "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"/>", false, false, false, "", ""},
        AdoptCase{"EmptyRoutingBlockIsABlock",
                  u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Header><Delivery/></SOAP-ENV:Header>"
                  u"</SOAP-ENV:Envelope>",
                  "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Header><Delivery/></SOAP-ENV:Header>"
                  "</SOAP-ENV:Envelope>",
                  true, false, false, "", ""}),
    [](const ::testing::TestParamInfo<AdoptCase>& info) { return std::string(info.param.name); });

// The blocks of a parsed message stay where they are; writing into them
// fills the existing blocks instead of making new ones.
TEST(EnvelopeFormat, ParsedBlocksAreWrittenInPlace) {
    // The blocks stand in the opposite order to the writes below, with an unrelated X in front, so
    // a block that was recreated or moved would change the text.
    CRzXMLMsg2w m(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Header><X/><RzXMLMsg/><Delivery/>"
                    u"</SOAP-ENV:Header><SOAP-ENV:Body/></SOAP-ENV:Envelope>"));
    m.SetReplyAddress(W(u"R"));
    m.SetMessageId(W(u"7"));
    EXPECT_EQ(Text(m), "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Header><X/><RzXMLMsg><MessageID>7"
                       "</MessageID></RzXMLMsg><Delivery><Reply>R</Reply></Delivery></SOAP-ENV:Header>"
                       "<SOAP-ENV:Body/></SOAP-ENV:Envelope>");
}

// Elements made in the envelope namespace take the value that the message's
// envelope declares, so that the lookups find them and the written text
// reads back to the same message.
TEST(EnvelopeFormat, CreatedEnvelopeElementsUseTheEnvelopesNamespaceValue) {
    // The prefix is bound to a value other than the one new messages use. Header and Fault are
    // missing, so the calls below have to create both in this namespace.
    CRzXMLMsg2w m(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:other\"><SOAP-ENV:Body><P/></SOAP-ENV:Body>"
                    u"</SOAP-ENV:Envelope>"));
    m.SetTransactionID(W(u"1"));
    // The second setter must find the Header that the first one created. If that element had the
    // wrong namespace, the lookup could miss it and a second Header would appear.
    m.SetMessageType(W(u"2"));
    EXPECT_TRUE(m.HasHeader());
    EXPECT_EQ(N(m.GetTransactionID()), "1");
    // The arguments map to faultactor, faultcode, faultstring and detail in that order, although
    // faultcode is written first. The empty detail still makes an element.
    m.SetError(W(u"c"), 5, W(u"m"), W(u""));
    const std::string text = Text(m);
    EXPECT_EQ(text, "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:other\"><SOAP-ENV:Header><TransactionID>1"
                    "</TransactionID><MessageType>2</MessageType></SOAP-ENV:Header><SOAP-ENV:Body><P/>"
                    "<SOAP-ENV:Fault><faultcode>5</faultcode><faultactor>c</faultactor><faultstring>m</faultstring>"
                    "<detail/></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>");
    CRzXMLDocument2w doc;
    m.GetMessageContents(doc);
    // The wildcard path matches whatever the namespace is, so it reaches the created Header even
    // if its value is wrong. Header is the first child because it is inserted before Body.
    EXPECT_EQ(N(doc.SelectSingleNode(W(u"/*/*[1]")).GetNamespaceURI()), "urn:other");
    // Parsing binds the prefix from the declaration in the text, so an element whose namespace
    // differed only in memory would behave differently after rereading.
    const CRzXMLMsg2w reread(W(text));
    EXPECT_TRUE(reread.HasError());
    EXPECT_EQ(Text(reread), text);
}

TEST(EnvelopeFormat, XMLMessageTypeOnANewMessageCreatesOnlyTheIdentityBlock) {
    CRzXMLMsg2w m;
    // The type is an attribute of RzXMLMsg, so neither a MessageID inside it nor a Delivery block
    // beside it is needed. The value 3 is written as EVENT and reads back as 3.
    m.SetXMLMessageType(3);
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Header><RzXMLMsg MsgType=\"EVENT\"/></SOAP-ENV:Header><SOAP-ENV:Body/>"));
    EXPECT_EQ(m.GetXMLMessageType(), 3u);
}

}  // namespace
