// Body, custom header and fault operations, and the agreement of the block
// handles with the document after every operation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "msg_test_support.h"

namespace {

using namespace msgtest;
using rzi::CRzXMLElement2w;
using rzi::CRzXMLException2w;
using rzi::CRzXMLNode2w;
using rzi::wstring;
using rztest::RaisesCode;
using rztest::RaisesXML;

// Given without parentheses, unlike the context of GetError; the tests compare the whole text.
constexpr const char* kGetBody = "CRzXMLMsgImpl2::GetBody";
// The document form and the store form of GetCustomHeader both report this context, although it
// names only the store type.
constexpr const char* kHeaderContext = "CRzXMLMsgImpl2::GetCustomHeader(CRzXMLData2w)";
// Reported by the document form too, as the Errors test shows with an empty document.
constexpr const char* kSetHeaderContext = "CRzXMLMsgImpl2::SetCustomHeader(CRzXMLData2w)";

// ---- body ----

TEST(Body, SetBodyOnANewMessage) {
    CRzXMLMsg2w m;
    m.SetBody(Doc("<Order><Id>1</Id></Order>"));
    EXPECT_TRUE(m.HasBody());
    EXPECT_EQ(N(m.GetMessageName()), "Order");
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body><Order><Id>1</Id></Order></SOAP-ENV:Body>"));
}

// When there is a payload, SetBody replaces the whole content of the body and not just the
// payload, so a fault beside it disappears as well. Compare
// SetBodyBehindAFaultWhenThereIsNoPayload, where the fault stays.
TEST(Body, SecondSetBodyReplacesTheBodyAndTheFaultInIt) {
    CRzXMLMsg2w m;
    m.SetBody(Doc("<First/>"));
    SetWorkedExampleError(m);
    ASSERT_TRUE(m.HasError());
    m.SetBody(Doc("<Second/>"));
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body><Second/></SOAP-ENV:Body>"));
    EXPECT_FALSE(m.HasError()) << "the fault left with the old body";
    // Clearing when there is no fault is allowed, whereas reading one raises an error.
    EXPECT_NO_THROW(m.ClearError());
    wstring c, msg, d;
    unsigned long code = 0;
    EXPECT_TRUE(RaisesXML([&] { m.GetError(c, code, msg, d); }, 8, "CRzXMLMsgImpl2::GetError()",
                          "No SOAP fault information found."));
    // The new fault has to appear in the new body. Had the message kept its handle to the removed
    // fault, the fields would go into a node that is no longer part of the document.
    SetWorkedExampleError(m);
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body><Second/>" + kWorkedExampleFault + "</SOAP-ENV:Body>"));
}

// With no body element to fill, SetBody returns without an error and without creating one. A
// caller who needs to know must ask HasBody; SetError raises an error in the same situation.
TEST(Body, SetBodyWithoutABodyElementChangesNothing) {
    CRzXMLMsg2w m(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"/>"));
    m.SetBody(Doc("<Order/>"));
    EXPECT_FALSE(m.HasBody());
    EXPECT_EQ(Text(m), "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"/>");
}

// A body that holds a fault but no payload is not replaced: the payload is appended after the
// fault, and both are reported afterwards.
TEST(Body, SetBodyBehindAFaultWhenThereIsNoPayload) {
    CRzXMLMsg2w m(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Body><SOAP-ENV:Fault/></SOAP-ENV:Body>"
                    u"</SOAP-ENV:Envelope>"));
    m.SetBody(Doc("<P/>"));
    EXPECT_EQ(Text(m), "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Body><SOAP-ENV:Fault/><P/>"
                       "</SOAP-ENV:Body></SOAP-ENV:Envelope>");
    EXPECT_TRUE(m.HasError());
    EXPECT_TRUE(m.HasBody());
}

TEST(Body, Errors) {
    CRzXMLMsg2w m;
    EXPECT_TRUE(RaisesXML([&] { m.SetBody(CRzXMLDocument2w()); }, 8, "CRzXMLMsgImpl2::SetBody(CRzXMLDocument2w)",
                          "No root node found."));
    // Starts with old content to show that the output document is emptied before the error is
    // raised. A caller cannot count on its previous content after a failure.
    CRzXMLDocument2w out = Doc("<stale/>");
    EXPECT_TRUE(RaisesXML([&] { m.GetBody(out); }, 8, kGetBody, "The CRzXMLMsg does not have a Body."));
    EXPECT_TRUE(out.GetDocumentElement() == nullptr);
    EXPECT_TRUE(RaisesXML([&] { (void)m.GetBody(); }, 8, kGetBody, "The CRzXMLMsg does not have a Body."));
    CRzXMLData2w store(W(u"<stale/>"));
    // The store form differs from the other two: a missing body is no error but leaves the store
    // without a root, so the caller has to test HasRoot.
    m.GetBody(store);
    EXPECT_EQ(store.HasRoot(), 0);
    // The public store form builds the document first; a store without root
    // fails there and the message stays.
    EXPECT_TRUE(RaisesCode([&] { m.SetBody(CRzXMLData2w()); }, 1009));
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body/>"));
}

TEST(Body, CopiesOutAndTheLiveHandle) {
    CRzXMLMsg2w m;
    m.SetBody(Doc("<Order><Id>1</Id></Order>"));
    CRzXMLDocument2w copy;
    m.GetBody(copy);
    EXPECT_EQ(N(copy.GetSubset()), "<Order><Id>1</Id></Order>");
    // The copy is independent of the message, so this attribute must not show up in the message's
    // text.
    copy.GetDocumentElement().SetAttribute(W(u"x"), W(u"1"));
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body><Order><Id>1</Id></Order></SOAP-ENV:Body>"));

    CRzXMLData2w store(W(u"<old/>"));
    m.GetBody(store);
    wstring id;
    // The path is relative to the payload element, which has become the root of the store in place
    // of the old one.
    store.GetData(id, W(u"Id"));
    EXPECT_EQ(N(id), "1");

    // The form without an argument returns the node inside the message, not a copy, so a change
    // through it is a change to the message.
    CRzXMLElement2w live(m.GetBody());
    live.SetAttribute(W(u"live"), W(u"yes"));
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body><Order live=\"yes\"><Id>1</Id></Order></SOAP-ENV:Body>"));

    CRzXMLMsg2w fromStore;
    fromStore.SetBody(store);
    EXPECT_EQ(N(fromStore.GetMessageName()), "Order");
}

// A fault's detail may quote a whole envelope; its body is no body of the
// message.
TEST(Body, AnEnvelopeQuotedInAFaultIsNoPayload) {
    CRzXMLMsg2w m(W(Envelope("<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>5</faultcode><detail>" +
                             Envelope("<SOAP-ENV:Body><Evil/></SOAP-ENV:Body>") +
                             "</detail></SOAP-ENV:Fault></SOAP-ENV:Body>")));
    EXPECT_TRUE(m.HasError());
    EXPECT_FALSE(m.HasBody());
    EXPECT_EQ(N(m.GetMessageName()), "");
    EXPECT_TRUE(RaisesXML([&] { (void)m.GetBody(); }, 8, kGetBody, "The CRzXMLMsg does not have a Body."));
    // The payload must go into the outer body, which the absolute path below confirms.
    m.SetBody(Doc("<Own/>"));
    EXPECT_EQ(N(m.GetMessageName()), "Own");
    CRzXMLDocument2w doc;
    m.GetMessageContents(doc);
    EXPECT_TRUE(doc.SelectSingleNode(W(u"/SOAP-ENV:Envelope/SOAP-ENV:Body/Own")) != nullptr);
}

// ---- custom headers ----

TEST(CustomHeader, SetCreatesTheHeaderAndReplacesABlockOfTheSameName) {
    CRzXMLMsg2w m;
    m.SetBody(Doc("<P/>"));
    m.SetCustomHeader(Doc("<Trace n=\"1\"/>"));
    EXPECT_EQ(Text(m),
              Envelope("<SOAP-ENV:Header><Trace n=\"1\"/></SOAP-ENV:Header><SOAP-ENV:Body><P/></SOAP-ENV:Body>"));
    m.SetTransactionID(W(u"T"));
    m.SetCustomHeader(Doc("<Trace n=\"2\"><Hop/></Trace>"));
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Header><TransactionID>T</TransactionID><Trace n=\"2\"><Hop/></Trace>"
                                "</SOAP-ENV:Header><SOAP-ENV:Body><P/></SOAP-ENV:Body>"));

    CRzXMLDocument2w out = Doc("<stale/>");
    m.GetCustomHeader(W(u"Trace"), out);
    EXPECT_EQ(N(out.GetSubset()), "<Trace n=\"2\"><Hop/></Trace>");
    CRzXMLData2w store(W(u"<stale/>"));
    m.GetCustomHeader(W(u"Trace"), store);
    wstring text;
    // The path / selects the whole content of the store, which is the copied block and nothing of
    // the stale root.
    store.GetSubset(text, W(u"/"));
    EXPECT_EQ(N(text), "<Trace n=\"2\"><Hop/></Trace>");

    CRzXMLMsg2w viaStore;
    viaStore.SetCustomHeader(store);
    EXPECT_EQ(Text(viaStore),
              Envelope("<SOAP-ENV:Header><Trace n=\"2\"><Hop/></Trace></SOAP-ENV:Header><SOAP-ENV:Body/>"));
}

// Blocks are replaced by qualified name, also with a prefix that only the
// block declares.
TEST(CustomHeader, PrefixedBlocksAreReplacedByTheirQualifiedName) {
    CRzXMLMsg2w m;
    m.SetCustomHeader(Doc("<t:Trace xmlns:t=\"urn:t\">1</t:Trace>"));
    m.SetCustomHeader(Doc("<Trace>plain</Trace>"));
    m.SetCustomHeader(Doc("<t:Trace xmlns:t=\"urn:t\">2</t:Trace>"));
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Header><Trace>plain</Trace><t:Trace xmlns:t=\"urn:t\">2</t:Trace>"
                                "</SOAP-ENV:Header><SOAP-ENV:Body/>"));
    CRzXMLDocument2w out;
    // The comparison with name() works on the name as written, so the prefix t does not have to be
    // bound outside the block that declares it.
    m.GetCustomHeader(W(u"*[name()='t:Trace']"), out);
    EXPECT_EQ(N(out.GetSubset()), "<t:Trace xmlns:t=\"urn:t\">2</t:Trace>");
}

TEST(CustomHeader, NamesArePathsBelowTheHeaderOrAbsolute) {
    CRzXMLMsg2w m;
    m.SetBody(Doc("<Order><Id>3</Id></Order>"));
    m.SetCustomHeader(Doc("<A>1</A>"));
    m.SetCustomHeader(Doc("<B>2</B>"));
    CRzXMLDocument2w out;
    // An absolute path is not confined to the header: this one returns the payload from the body.
    m.GetCustomHeader(W(u"/SOAP-ENV:Envelope/SOAP-ENV:Body/Order"), out);
    EXPECT_EQ(N(out.GetSubset()), "<Order><Id>3</Id></Order>");
    // A relative path starts at the header element, so this is its second block, whatever its
    // name.
    m.GetCustomHeader(W(u"*[2]"), out);
    EXPECT_EQ(N(out.GetSubset()), "<B>2</B>");
}

TEST(CustomHeader, Errors) {
    CRzXMLMsg2w m;
    CRzXMLDocument2w out = Doc("<stale/>");
    // A header that is not found gives code 8 and the name as the caller passed it, while an empty
    // name is refused with code 1010.
    EXPECT_TRUE(RaisesXML([&] { m.GetCustomHeader(W(u"Trace"), out); }, 8, kHeaderContext, "Header not found: Trace"));
    EXPECT_TRUE(out.GetDocumentElement() == nullptr) << "the output is cleared first";
    CRzXMLData2w store(W(u"<stale/>"));
    EXPECT_TRUE(RaisesXML([&] { m.GetCustomHeader(W(u"/x/y"), store); }, 8, kHeaderContext, "Header not found: /x/y"));
    EXPECT_EQ(store.HasRoot(), 0);
    EXPECT_TRUE(
        RaisesXML([&] { m.GetCustomHeader(W(u""), out); }, 1010, kHeaderContext, "Header name cannot be empty."));
    EXPECT_TRUE(
        RaisesXML([&] { m.GetCustomHeader(W(u""), store); }, 1010, kHeaderContext, "Header name cannot be empty."));
    EXPECT_TRUE(RaisesXML([&] { m.SetCustomHeader(CRzXMLDocument2w()); }, 1010, kSetHeaderContext,
                          "User specified msg header object has no root element."));
    // The store form fails while a document is being built from the store, before the header code
    // is reached, hence 1009 here and 1010 for a document without a root.
    EXPECT_TRUE(RaisesCode([&] { m.SetCustomHeader(CRzXMLData2w()); }, 1009));
    // None of the failed calls may leave an empty header element behind.
    EXPECT_FALSE(m.HasHeader());
}

// A header name is an XPath expression: one nested deeper than 256 levels
// is refused as a selection's error (it exhausted the processor's stack);
// at the bound the block is found.
TEST(CustomHeader, NamesNestedTooDeeplyAreRefused) {
    const auto repeat = [](const std::string& piece, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i) out += piece;
        return out;
    };
    // The predicate is one level, each group one more.
    const auto grouped = [&](std::size_t groups) {
        return "Trace[" + repeat("(", groups) + "1" + repeat(")", groups) + "]";
    };
    CRzXMLMsg2w m;
    m.SetCustomHeader(Doc("<Trace>1</Trace>"));
    CRzXMLDocument2w out;
    // 255 groups and the predicate around them are exactly 256 levels and still pass; the first
    // name in the list below has one group more and is refused.
    m.GetCustomHeader(W(grouped(255)), out);
    EXPECT_EQ(N(out.GetSubset()), "<Trace>1</Trace>");
    const char* const tooDeep = "The XPath expression is nested deeper than 256 levels";
    // Predicates and function calls count as levels like parentheses do, so the three names test
    // three ways of nesting. The error carries the context of the node selection and not that of
    // the header function.
    for (const std::string& name : {grouped(256), "Trace" + repeat("[a", 12000) + repeat("]", 12000),
                                    "Trace[" + repeat("not(", 20000) + "a" + repeat(")", 20000) + "]"}) {
        EXPECT_TRUE(RaisesXML([&] { m.GetCustomHeader(W(name), out); }, 1010, "CRzXMLNodeImpl2w::SelectNodes()",
                              tooDeep))
            << name.substr(0, 40);
    }
}

// A header block named like the routing or the identity block becomes that
// block: the readers answer from it.
TEST(CustomHeader, ReplacingTheRoutingOrIdentityBlockRefreshesItsHandle) {
    CRzXMLMsg2w m;
    m.SetSourceAddress(W(u"old"));
    m.SetMessageId(W(u"1"));
    m.SetCustomHeader(Doc("<Delivery><Src>new</Src></Delivery>"));
    EXPECT_EQ(N(m.GetSourceAddress()), "new");
    // Written into the new Delivery block, behind its Src, which shows that setters use the
    // refreshed handle as well.
    m.SetDestinationAddress(W(u"D"));
    // The new block has no MessageID, so the earlier value 1 is gone and the getter returns an
    // empty text; the type is read from the new attribute.
    m.SetCustomHeader(Doc("<RzXMLMsg MsgType=\"EVENT\"/>"));
    EXPECT_EQ(N(m.GetMessageId()), "");
    EXPECT_EQ(m.GetXMLMessageType(), 3u);
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Header><Delivery><Src>new</Src><Dest>D</Dest></Delivery>"
                                "<RzXMLMsg MsgType=\"EVENT\"/></SOAP-ENV:Header><SOAP-ENV:Body/>"));
}

// ---- faults ----

TEST(Fault, SetReadAndClear) {
    CRzXMLMsg2w m;
    m.SetError(W(u"Unit7.Read"), 1016, W(u"Failed to open file"), W(u""));
    EXPECT_TRUE(m.HasError());
    EXPECT_FALSE(m.HasBody());
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>1016</faultcode><faultactor>Unit7.Read"
                                "</faultactor><faultstring>Failed to open file</faultstring><detail/>"
                                "</SOAP-ENV:Fault></SOAP-ENV:Body>"));
    // Filled in advance so that the test can tell a value that was written from one left alone;
    // the empty detail has to overwrite its x.
    wstring context = W(u"x"), message = W(u"x"), detail = W(u"x");
    unsigned long code = 1;
    m.GetError(context, code, message, detail);
    EXPECT_EQ(N(context), "Unit7.Read");
    EXPECT_EQ(code, 1016u);
    EXPECT_EQ(N(message), "Failed to open file");
    EXPECT_EQ(N(detail), "");

    // The exception form carries the same four parts. The code is 2^32 - 1, the largest value that
    // is read back, as the table of reading rules below shows.
    m.SetError(CRzXMLException2w(W(u"B").c_str(), 4294967295ul, W(u"second").c_str(), W(u"d").c_str()));
    m.GetError(context, code, message, detail);
    EXPECT_EQ(code, 4294967295ul);
    EXPECT_EQ(N(detail), "d");
    EXPECT_EQ(Text(m).find("1016"), std::string::npos) << "one fault block";

    m.ClearError();
    EXPECT_FALSE(m.HasError());
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body/>"));
    // On failure GetError leaves its outputs untouched, unlike GetBody and GetCustomHeader, which
    // empty theirs first.
    context = W(u"keep");
    EXPECT_TRUE(RaisesXML([&] { m.GetError(context, code, message, detail); }, 8, "CRzXMLMsgImpl2::GetError()",
                          "No SOAP fault information found."));
    EXPECT_EQ(N(context), "keep");
    m.ClearError();
}

// The parts of the exception are replaced, not appended to, so an exception object can be reused.
// When there is no fault the object that was passed in keeps its content.
TEST(Fault, GetErrorIntoAnExceptionReplacesEachPart) {
    CRzXMLMsg2w m;
    m.SetError(W(u"B"), 12, W(u"msg"), W(u"<Info>x</Info>"));
    CRzXMLException2w e(W(u"A").c_str(), 1, W(u"old").c_str(), W(u"old").c_str());
    m.GetError(e);
    EXPECT_EQ(N(e.GetErrorContext()), "B");
    EXPECT_EQ(e.GetErrorCode(), 12u);
    EXPECT_EQ(N(e.GetErrorMessage()), "msg");
    EXPECT_EQ(N(e.GetErrorDetail()), "<Info>x</Info>");
    m.ClearError();
    EXPECT_TRUE(RaisesCode([&] { m.GetError(e); }, 8));
    EXPECT_EQ(N(e.GetErrorContext()), "B");
}

struct FaultCodeCase {
    const char* text;
    unsigned long code;
};

// The code is read as a number at the start of the text: trailing characters are ignored, a
// fraction is cut off and an exponent counts, so 1e3 is 1000. What is negative, not a number or
// above 2^32 - 1 gives 0. The length matters too: of the two long texts for 12, the one with an
// extra leading zero gives 0. A 0 therefore does not tell a real zero from unreadable text.
TEST(Fault, FaultCodeReadingRules) {
    const FaultCodeCase cases[] = {
        {"1016", 1016},  {"12abc", 12},        {"Server", 0},     {"-1", 0},
        {"4294967295", 4294967295ul}, {"4294967296", 0}, {"000000000000000000012", 0},
        {"00000000000000000012", 12}, {"", 0}, {"7.2", 7}, {"nan", 0}, {"inf", 0},
        {"1e3", 1000}, {"99999999999999999999999", 0},
    };
    for (const FaultCodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The parts stand in another order than SetError writes them, and there is no detail at
        // all, so the reader has to find them by name and cope with a missing one.
        const CRzXMLMsg2w m(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Body><SOAP-ENV:Fault>"
                              u"<faultstring>s</faultstring><faultcode>") +
                            W(c.text) +
                            W(u"</faultcode><faultactor>a</faultactor></SOAP-ENV:Fault></SOAP-ENV:Body>"
                              u"</SOAP-ENV:Envelope>"));
        wstring context, message, detail;
        // A start value that no case expects, so that a 0 in the result is known to have been
        // written.
        unsigned long code = 99;
        m.GetError(context, code, message, detail);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(N(context), "a");
        EXPECT_EQ(N(message), "s");
    }
}

// A detail in three stages: what is passed to SetError, what stands in the document and what
// GetError returns. The last must equal the first.
struct DetailCase {
    const char* written;
    const char* stored;  // inside <detail>
    const char* read;
};

TEST(Fault, DetailIsTextOrXML) {
    // A < somewhere in the text does not make it XML: x<y is stored as escaped text and comes back
    // unescaped. An element is stored as real markup and is returned as markup, with its tags.
    const DetailCase cases[] = {
        {"<Info>x</Info>", "<Info>x</Info>", "<Info>x</Info>"},
        {"x<y", "x&lt;y", "x<y"},
        {"<a><b>1</b>t</a>", "<a><b>1</b>t</a>", "<a><b>1</b>t</a>"},
    };
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(c.written);
        CRzXMLMsg2w m;
        m.SetError(W(u"c"), 1, W(u"m"), W(c.written));
        EXPECT_NE(Text(m).find(std::string("<detail>") + c.stored + "</detail>"), std::string::npos) << Text(m);
        CRzXMLException2w e;
        m.GetError(e);
        EXPECT_EQ(N(e.GetErrorDetail()), c.read);
    }
    // A detail that did not come from SetError can mix text and elements. Only its first child
    // node is returned, so A and B are left out here.
    const CRzXMLMsg2w parsed(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Body><SOAP-ENV:Fault><detail>"
                               u"lead<A/><B/></detail></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>"));
    CRzXMLException2w e;
    parsed.GetError(e);
    EXPECT_EQ(N(e.GetErrorDetail()), "lead") << "the first child node of a detail with elements";
}

// The detail is parsed last, so the call fails when the other three parts are already in place and
// the detail is empty. SetError is not all or nothing: after this error HasError is true, and a
// caller who wants no fault must call ClearError.
TEST(Fault, DetailThatIsNotOneElementRaisesAfterTheFieldsWereWritten) {
    CRzXMLMsg2w m;
    EXPECT_TRUE(RaisesCode([&] { m.SetError(W(u"c"), 3, W(u"m"), W(u"<a/><b/>")); }, 1009));
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>3</faultcode><faultactor>c</faultactor>"
                                "<faultstring>m</faultstring><detail/></SOAP-ENV:Fault></SOAP-ENV:Body>"));
    EXPECT_TRUE(m.HasError());
}

// Without a body the fault cannot be appended: the error of the node check,
// and no fault handle for a fault the document does not hold.
TEST(Fault, SetErrorWithoutBodyLeavesNoFault) {
    CRzXMLMsg2w m(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"/>"));
    EXPECT_TRUE(RaisesXML([&] { m.SetError(W(u"c"), 3, W(u"m"), W(u"")); }, 8, "CRzXMLNodeImpl2w::AppendChild()",
                          "Node was not initialized"));
    EXPECT_FALSE(m.HasError());
    EXPECT_EQ(Text(m), "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"/>");
}

TEST(Fault, OnlyTheFirstFaultIsTheFault) {
    CRzXMLMsg2w m(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>1"
                    u"</faultcode></SOAP-ENV:Fault><SOAP-ENV:Fault><faultcode>2</faultcode></SOAP-ENV:Fault>"
                    u"</SOAP-ENV:Body></SOAP-ENV:Envelope>"));
    CRzXMLException2w e;
    m.GetError(e);
    EXPECT_EQ(e.GetErrorCode(), 1u);
    // Removes the first fault and drops the handle without looking for another one, so the second
    // stays in the document while HasError says no.
    m.ClearError();
    EXPECT_FALSE(m.HasError()) << "until the next rescan";
    // Copying scans the document anew, and what was the second fault is now the first.
    CRzXMLMsg2w rescanned(m);
    rescanned.GetError(e);
    EXPECT_EQ(e.GetErrorCode(), 2u);
}

// ---- the document is the reference ----

// What the document holds, found by the lookup paths on a copy of it.
struct Observed {
    bool header, body, fault;
    std::string name, source, id;
};

Observed FromDocument(const CRzXMLMsg2w& m) {
    // The lookups run on a copy, so they neither use nor disturb the handles of the message under
    // test.
    CRzXMLDocument2w doc;
    m.GetMessageContents(doc);
    // A missing node gives an empty text, which is also what the message's getters return, so
    // absence compares equal on both sides.
    const auto value = [&](const char16_t* path) {
        const CRzXMLNode2w n = doc.SelectSingleNode(W(path));
        return n == nullptr ? std::string() : N(CRzXMLElement2w(n).GetValue());
    };
    // The payload is the first element in the body that is not the fault, so a fault standing in
    // front of it does not hide it.
    const CRzXMLNode2w payload =
        doc.SelectSingleNode(W(u"/SOAP-ENV:Envelope/SOAP-ENV:Body/*[name()!='SOAP-ENV:Fault']"));
    return {doc.SelectSingleNode(W(u"/SOAP-ENV:Envelope/SOAP-ENV:Header")) != nullptr, payload != nullptr,
            doc.SelectSingleNode(W(u"/SOAP-ENV:Envelope/SOAP-ENV:Body/SOAP-ENV:Fault")) != nullptr,
            payload == nullptr ? std::string() : N(payload.GetName()),
            value(u"/SOAP-ENV:Envelope/SOAP-ENV:Header/Delivery/Src"),
            value(u"/SOAP-ENV:Envelope/SOAP-ENV:Header/RzXMLMsg/MessageID")};
}

// The same six facts as FromDocument, but asked of the message itself, which answers from the
// handles it keeps.
Observed FromMessage(const CRzXMLMsg2w& m) {
    return {m.HasHeader(), m.HasBody(), m.HasError(), N(m.GetMessageName()), N(m.GetSourceAddress()),
            N(m.GetMessageId())};
}

// The checks do not stop at the first difference, and the step's name in the output tells which
// operation left a handle out of date.
void ExpectAgreement(const CRzXMLMsg2w& m, const std::string& step) {
    const Observed d = FromDocument(m), o = FromMessage(m);
    EXPECT_EQ(o.header, d.header) << step;
    EXPECT_EQ(o.body, d.body) << step;
    EXPECT_EQ(o.fault, d.fault) << step;
    EXPECT_EQ(o.name, d.name) << step;
    EXPECT_EQ(o.source, d.source) << step;
    EXPECT_EQ(o.id, d.id) << step;
}

// The steps run on one message, each on the state left by the one before, so their order is part
// of the test: "SetBody replaces body with fault", for instance, needs the payload and the fault
// of the two steps before it. A new operation that changes the document belongs in this list.
TEST(Consistency, HandlesAgreeWithTheDocumentAfterEveryOperation) {
    CRzXMLMsg2w m;
    CRzXMLMsg2w other;
    FillWorkedExample(other);
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"new", [] {}},
        {"SetSourceAddress", [&] { m.SetSourceAddress(W(u"S1")); }},
        {"SetError on empty body", [&] { SetWorkedExampleError(m); }},
        {"SetBody", [&] { m.SetBody(Doc("<A/>")); }},
        {"SetError", [&] { SetWorkedExampleError(m); }},
        {"SetBody replaces body with fault", [&] { m.SetBody(Doc("<B/>")); }},
        {"SetError again", [&] { m.SetError(W(u"c"), 1, W(u"m"), W(u"")); }},
        {"ClearError", [&] { m.ClearError(); }},
        {"custom Delivery", [&] { m.SetCustomHeader(Doc("<Delivery><Src>S2</Src></Delivery>")); }},
        {"custom RzXMLMsg", [&] { m.SetCustomHeader(Doc("<RzXMLMsg><MessageID>9</MessageID></RzXMLMsg>")); }},
        {"SetMessageId", [&] { m.SetMessageId(W(u"10")); }},
        {"custom other", [&] { m.SetCustomHeader(Doc("<Trace/>")); }},
        {"SetMessageContentsw", [&] { m.SetMessageContentsw(W(u"<Order/>")); }},
        {"SetError without payload change", [&] { SetWorkedExampleError(m); }},
        {"assignment", [&] { m = other; }},
        {"SetEncryptedMessageContents",
         [&] { m.SetEncryptedMessageContents(other.GetEncryptedMessageContents(W(u"k")), W(u"k")); }},
        {"reply", [&] { other.ConstructReplyMessage(m); }},
        {"SetError on a body-less envelope",
         [&] {
             // Replaces the document with one that has no body. The failing SetError that follows
             // must also leave handles and document in agreement, as must the SetBody in the last
             // step, which has nothing to fill.
             m.SetMessageContentsw(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"/>"));
             EXPECT_TRUE(RaisesCode([&] { SetWorkedExampleError(m); }, 8));
         }},
        {"SetBody without body", [&] { m.SetBody(Doc("<C/>")); }},
    };
    for (const auto& step : steps) {
        // The step runs before the comparison, so the first, empty one checks a message as it is
        // when newly constructed.
        step.second();
        ExpectAgreement(m, step.first);
    }
}

}  // namespace
