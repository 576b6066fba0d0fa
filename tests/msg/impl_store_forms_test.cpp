// The implementation's data-store forms that the narrow message calls
// directly: a store without root is refused under the data-store context,
// and a header block is named after the element at the store's cursor.
#include <gtest/gtest.h>

#include "msg/RzXMLMsgImpl2.h"
#include "msg_test_support.h"

namespace {

using namespace msgtest;
using rzi::CRzXMLMsgImpl2;
using rztest::RaisesXML;

TEST(ImplStoreForms, StoresWithoutRootAreRefused) {
    CRzXMLMsgImpl2 m;
    // The text is taken before both calls, so the comparison at the end shows that neither refusal
    // left a trace, such as an empty header block.
    const std::string before = N(m.GetMessageContentsw());
    EXPECT_TRUE(RaisesXML([&] { m.SetBody(CRzXMLData2w()); }, 8, "CRzXMLMsgImpl2::SetBody(CRzXMLData2w)",
                          "No root node found."));
    EXPECT_TRUE(RaisesXML([&] { m.SetCustomHeader(CRzXMLData2w()); }, 1010,
                          "CRzXMLMsgImpl2::SetCustomHeader(CRzXMLData2w)",
                          "User specified msg header object has no root element."));
    EXPECT_EQ(N(m.GetMessageContentsw()), before);
}

TEST(ImplStoreForms, BodyAndHeaderFromStores) {
    CRzXMLMsgImpl2 m(W(Envelope("<SOAP-ENV:Header><Hop/><Trace n=\"old\"/></SOAP-ENV:Header><SOAP-ENV:Body/>")));
    m.SetBody(CRzXMLData2w(W(u"<Order><Id>2</Id></Order>")));
    EXPECT_TRUE(m.HasBody());
    EXPECT_EQ(N(m.GetMessageName()), "Order");

    CRzXMLData2w block(W(u"<Trace n=\"new\"><Hop/></Trace>"));
    // The cursor moves to the child Hop, so the block counts as Hop although its content is the
    // whole Trace element. The header's own Hop therefore goes, Trace n="old" stays even though it
    // shares the new root's name, and the new Trace comes last.
    ASSERT_EQ(block.CursorTo(W(u"Hop")), 1);
    m.SetCustomHeader(block);
    EXPECT_EQ(N(m.GetMessageContentsw()),
              Envelope("<SOAP-ENV:Header><Trace n=\"old\"/><Trace n=\"new\"><Hop/></Trace></SOAP-ENV:Header>"
                       "<SOAP-ENV:Body><Order><Id>2</Id></Order></SOAP-ENV:Body>"));
}

TEST(ImplStoreForms, UTF8Contents) {
    CRzXMLMsgImpl2 m;
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows; unsplit, \x9fe would be read as one escape.
    m.SetMessageContents(std::string("<Gr\xc3\xbc\xc3\x9f" "e/>"));
    EXPECT_EQ(m.GetMessageContents(), Envelope("<SOAP-ENV:Body><Gr\xc3\xbc\xc3\x9f" "e/></SOAP-ENV:Body>"));
    EXPECT_EQ(m.GetFormattedMessageContents(), N(m.GetFormattedMessageContentsw()));
}

}  // namespace
