// Conversion from generic messages, replies and the XML message type.
#include <gtest/gtest.h>

#include <string>

#include "msg_test_support.h"

namespace {

using namespace msgtest;
using rzi::CRzMessagew;
using rzi::wstring;
using rztest::RaisesCode;

// Addresses move from the generic message into a Delivery block. The contents become the payload:
// Order is not an envelope root, so it is wrapped in a new Body. The transport attribute is not
// carried over, so no TransportType element appears.
TEST(Conversion, FromAGenericMessage) {
    CRzMessagew generic(W(u"A"), W(u"B"), W(u"C"), W(u"Type"));
    generic.SetMessageContents("<Order>\xc3\xa9</Order>");
    generic.SetMessageAttribute(W(u"TRANSPORT_TYPE"), W(u"TCP"));
    const CRzXMLMsg2w m(generic);
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Header><Delivery><Src>A</Src><Dest>B</Dest><Reply>C</Reply></Delivery>"
                                "</SOAP-ENV:Header><SOAP-ENV:Body><Order>\xc3\xa9</Order></SOAP-ENV:Body>"));
    EXPECT_EQ(N(m.GetMessageType()), "") << "the message type stays behind";
    EXPECT_EQ(N(m.GetTransportType()), "");
    EXPECT_TRUE(CRzMessagew() == m) << "the base part is built empty";
}

TEST(Conversion, ThroughTheBaseOfAnXMLMessage) {
    CRzXMLMsg2w original;
    original.SetBody(Doc("<P/>"));
    original.SetMessageId(W(u"5"));
    // The static type of the reference selects the constructor that takes a generic message.
    // Passing original itself would call the copy constructor and test nothing about conversion.
    const CRzMessagew& base = original;
    const CRzXMLMsg2w converted(base);
    // The contents are already an envelope, so they are adopted, not wrapped again. The three
    // address fields are written even when empty, and Delivery comes after RzXMLMsg because that
    // block already existed.
    EXPECT_EQ(Text(converted), Envelope("<SOAP-ENV:Header><RzXMLMsg><MessageID>5</MessageID></RzXMLMsg><Delivery>"
                                        "<Src/><Dest/><Reply/></Delivery></SOAP-ENV:Header><SOAP-ENV:Body><P/>"
                                        "</SOAP-ENV:Body>"));

    // With a filled envelope the conversion must change nothing: a field overwritten with an empty
    // value or a block that moved would show in the text.
    FillWorkedExample(original);
    const CRzXMLMsg2w same(static_cast<const CRzMessagew&>(original));
    EXPECT_EQ(Text(same), Text(original));
}

TEST(Conversion, ContentsThatAreNoXMLRaiseTheParseError) {
    CRzMessagew generic;
    // A default message has empty contents, which hold no root element, so the constructor itself
    // raises the parse error.
    EXPECT_TRUE(RaisesCode([&] { CRzXMLMsg2w m(generic); }, 1009));
    generic.SetMessageContents("Order data");
    EXPECT_TRUE(RaisesCode([&] { CRzXMLMsg2w m(generic); }, 1009));
}

TEST(Reply, IsAddressedBackAndCarriesEverythingElse) {
    CRzXMLMsg2w m;
    m.SetSourceAddress(W(u"A"));
    m.SetDestinationAddress(W(u"B"));
    m.SetReplyAddress(W(u"C"));
    m.SetBody(Doc("<Order/>"));
    m.SetCustomHeader(Doc("<Trace/>"));
    SetWorkedExampleError(m);
    m.SetXMLMessageType(1);

    CRzXMLMsg2w reply;
    // The setter also fills the base part, which gives the later check a value to find there. In
    // the envelope this address is replaced.
    reply.SetSourceAddress(W(u"base"));
    m.ConstructReplyMessage(reply);
    // From A, B, C the reply gets source B (the old destination), destination C (the old reply
    // address) and reply address B.
    EXPECT_EQ(AddressesOf(reply), (Addresses{"B", "C", "B"}));
    EXPECT_EQ(reply.GetXMLMessageType(), 2u);
    EXPECT_EQ(N(reply.GetMessageName()), "Order");
    EXPECT_TRUE(reply.HasError());
    CRzXMLDocument2w trace;
    reply.GetCustomHeader(W(u"Trace"), trace);
    EXPECT_EQ(N(trace.GetSubset()), "<Trace/>");
    EXPECT_EQ(N(reply.CRzMessagew::GetSourceAddress()), "base") << "the reply's base part is not touched";
    EXPECT_EQ(AddressesOf(m), (Addresses{"A", "B", "C"}));
    EXPECT_EQ(m.GetXMLMessageType(), 1u);
}

TEST(Reply, WithoutReplyAddressAndIntoItself) {
    CRzXMLMsg2w m;
    m.SetSourceAddress(W(u"A"));
    m.SetDestinationAddress(W(u"B"));
    CRzXMLMsg2w reply;
    m.ConstructReplyMessage(reply);
    EXPECT_EQ(Text(reply), Envelope("<SOAP-ENV:Header><Delivery><Src>B</Src><Dest/><Reply>B</Reply></Delivery>"
                                    "<RzXMLMsg MsgType=\"REPLY\"/></SOAP-ENV:Header><SOAP-ENV:Body/>"));
    m.SetReplyAddress(W(u"C"));
    // Source and target are the same object, so the old destination must be kept until the reply
    // address is written. Copying field by field from the live message would give B, C, C, because
    // the destination is already C by then.
    m.ConstructReplyMessage(m);
    EXPECT_EQ(AddressesOf(m), (Addresses{"B", "C", "B"}));
}

struct TypeCase {
    const char* name;
    const char16_t* identity;  // the identity block before, or null for none
    unsigned long written;
    std::string after;  // the identity block after
    unsigned long read;
};

TEST(XMLMessageType, WritingAndReading) {
    // Types 1, 2 and 3 are written as CMD, REPLY and EVENT. Another number empties an existing
    // MsgType but never adds one, so 7 turns CMD into an empty attribute and leaves a block
    // without the attribute as it was. A missing block is created even for 0.
    const TypeCase cases[] = {
        {"NewCmd", nullptr, 1, "<RzXMLMsg MsgType=\"CMD\"/>", 1},
        {"NewReply", nullptr, 2, "<RzXMLMsg MsgType=\"REPLY\"/>", 2},
        {"NewUnknown", nullptr, 7, "<RzXMLMsg/>", 0},
        {"NewZero", nullptr, 0, "<RzXMLMsg/>", 0},
        {"CmdToUnknownClears", u"<RzXMLMsg MsgType=\"CMD\"/>", 7, "<RzXMLMsg MsgType=\"\"/>", 0},
        {"NoAttributeStaysWithout", u"<RzXMLMsg><MessageID>1</MessageID></RzXMLMsg>", 9,
         "<RzXMLMsg><MessageID>1</MessageID></RzXMLMsg>", 0},
        {"ExistingToEvent", u"<RzXMLMsg MsgType=\"cmd\"/>", 3, "<RzXMLMsg MsgType=\"EVENT\"/>", 3},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string header = c.identity ? "<SOAP-ENV:Header>" + N(W(c.identity)) + "</SOAP-ENV:Header>" : "";
        CRzXMLMsg2w m(W(Envelope(header + "<SOAP-ENV:Body/>")));
        m.SetXMLMessageType(c.written);
        EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Header>" + c.after + "</SOAP-ENV:Header><SOAP-ENV:Body/>"));
        EXPECT_EQ(m.GetXMLMessageType(), c.read);
    }
    // Reading compares the exact text: lower case or a trailing space makes the type unknown,
    // which reads as 0.
    const char* parsedTexts[] = {"cmd", "CMD ", "", "EVENT"};
    const unsigned long parsedTypes[] = {0, 0, 0, 3};
    for (int i = 0; i < 4; ++i) {
        const CRzXMLMsg2w m(W(Envelope(std::string("<SOAP-ENV:Header><RzXMLMsg MsgType=\"") + parsedTexts[i] +
                                       "\"/></SOAP-ENV:Header>")));
        EXPECT_EQ(m.GetXMLMessageType(), parsedTypes[i]) << parsedTexts[i];
    }
    EXPECT_EQ(CRzXMLMsg2w().GetXMLMessageType(), 0u);
}

}  // namespace
