// The XML text writer: compact and formatted forms, escaping, node kinds.
#include "frame_test_support.h"

namespace {

using frame_test::ExpectXMLError;
using frame_test::NewDocument;
using frame_test::OwnedDocument;
using frame_test::Parse;
using frame_test::Show;
using frame_test::W;
using frame_test::Write;
using rzi::wstring;
using xercesc::DOMDocument;
using xercesc::DOMElement;

// The document of the worked example: order id="7" with item (a&b), a
// comment " c " and an empty element.
class WorkedExampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        order_ = doc_->createElement(u"order");
        order_->setAttribute(u"id", u"7");
        doc_->appendChild(order_);
        DOMElement* item = doc_->createElement(u"item");
        item->appendChild(doc_->createTextNode(u"a&b"));
        order_->appendChild(item);
        order_->appendChild(doc_->createComment(u" c "));
        order_->appendChild(doc_->createElement(u"empty"));
    }

    OwnedDocument doc_ = NewDocument();
    DOMElement* order_ = nullptr;
};

constexpr char kCompactOrder[] = "<order id=\"7\"><item>a&amp;b</item><!-- c --><empty/></order>";
constexpr char kFormattedOrder[] =
    "\n<order id=\"7\">\n  <item>a&amp;b</item>\n  <!-- c -->\n  <empty/>\n</order>";

TEST_F(WorkedExampleTest, Compact) { EXPECT_EQ(Show(Write(order_, false)), kCompactOrder); }

TEST_F(WorkedExampleTest, Formatted) { EXPECT_EQ(Show(Write(order_, true)), kFormattedOrder); }

TEST_F(WorkedExampleTest, DocumentWritesItsChildrenWithoutDeclaration) {
    EXPECT_EQ(Show(Write(doc_.get(), false)), kCompactOrder);
    EXPECT_EQ(Show(Write(doc_.get(), true)), kFormattedOrder);
}

TEST_F(WorkedExampleTest, ParsedTextWritesTheSame) {
    const OwnedDocument parsed = Parse(W(u"<order id=\"7\"><item>a&amp;b</item><!-- c --><empty/></order>"));
    EXPECT_EQ(Show(Write(parsed->getDocumentElement(), false)), kCompactOrder);
    EXPECT_EQ(Show(Write(parsed->getDocumentElement(), true)), kFormattedOrder);
}

TEST_F(WorkedExampleTest, LevelIsBackAtItsStartValue) {
    rzxml_private::rz_wostringstream out;
    unsigned int level = 2;
    rzi::CRzXMLImplUtils2w::BuildXMLString(out, order_, level, true);
    EXPECT_EQ(level, 2u);
    const std::string text = Show(out.str());
    EXPECT_EQ(text.substr(0, 19), "\n    <order id=\"7\">");
    EXPECT_NE(text.find("\n      <item>"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 13), "\n    </order>");
}

struct ShapeCase {
    const char* name;
    const char16_t* xml;
    const char* compact;
    const char* formatted;
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, WritesBothForms) {
    const ShapeCase& c = GetParam();
    const OwnedDocument doc = Parse(W(c.xml));
    EXPECT_EQ(Show(Write(doc->getDocumentElement(), false)), c.compact);
    EXPECT_EQ(Show(Write(doc->getDocumentElement(), true)), c.formatted);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"SingleText", u"<a>x</a>", "<a>x</a>", "\n<a>x</a>"},
        ShapeCase{"TextThenElement", u"<a>x<b/></a>", "<a>x<b/></a>", "\n<a>x\n  <b/>\n</a>"},
        ShapeCase{"ElementThenText", u"<a><b/>x</a>", "<a><b/>x</a>", "\n<a>\n  <b/>x</a>"},
        ShapeCase{"AttributesNoChildren", u"<e a=\"1\" b=\"2\"/>", "<e a=\"1\" b=\"2\"/>", "\n<e a=\"1\" b=\"2\"/>"},
        ShapeCase{"CData", u"<a><![CDATA[<&>]]></a>", "<a><![CDATA[<&>]]></a>", "\n<a>\n  <![CDATA[<&>]]>\n</a>"},
        ShapeCase{"ProcessingInstruction", u"<a><?pi some <data>?></a>", "<a><?pi some <data>?></a>",
                  "\n<a>\n  <?pi some <data>?>\n</a>"},
        ShapeCase{"EmptyProcessingInstruction", u"<a><?pi?></a>", "<a><?pi ?></a>", "\n<a>\n  <?pi ?>\n</a>"},
        ShapeCase{"CommentNotEscaped", u"<a><!--<&>--></a>", "<a><!--<&>--></a>", "\n<a>\n  <!--<&>-->\n</a>"},
        ShapeCase{"Nested", u"<a><b><c>t</c></b></a>", "<a><b><c>t</c></b></a>",
                  "\n<a>\n  <b>\n    <c>t</c>\n  </b>\n</a>"},
        ShapeCase{"WhiteSpaceTextKept", u"<a>\n  <b/>\n</a>", "<a>\n  <b/>\n</a>", "\n<a>\n  \n  <b/>\n</a>"},
        ShapeCase{"EntityReferenceChildrenAtTheSameLevel", u"<!DOCTYPE a [<!ELEMENT a ANY><!ELEMENT b (#PCDATA)><!ENTITY e '<b>x</b>'>]><a>&e;</a>",
                  "<a><b>x</b></a>", "\n<a>\n  <b>x</b>\n</a>"},
        ShapeCase{"NonAsciiUnchanged", u"<a t=\"\u00e9\">\U0001F600</a>", "<a t=\"\\u00E9\">\\uD83D\\uDE00</a>",
                  "\n<a t=\"\\u00E9\">\\uD83D\\uDE00</a>"}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(WriterTest, EmptyTextChildGivesSeparateTags) {
    auto doc = NewDocument();
    DOMElement* e = doc->createElement(u"e");
    e->appendChild(doc->createTextNode(u""));
    EXPECT_EQ(Show(Write(e, false)), "<e></e>");
    EXPECT_EQ(Show(Write(e, true)), "\n<e></e>");
}

TEST(WriterTest, EscapingTableForAttributesAndText) {
    auto doc = NewDocument();
    DOMElement* e = doc->createElement(u"e");
    e->setAttribute(u"v", u"\"&<>'\t");
    e->appendChild(doc->createTextNode(u"\"&<>' ]]> plain"));
    EXPECT_EQ(Show(Write(e, false)),
              "<e v=\"&quot;&amp;&lt;&gt;'\\u0009\">&quot;&amp;&lt;&gt;' ]]&gt; plain</e>");
}

TEST(WriterTest, LongTextWithManySpecialsIsWrittenWhole) {
    auto doc = NewDocument();
    std::u16string text;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        text += u"abc<def>&\"";
        expected += "abc&lt;def&gt;&amp;&quot;";
    }
    DOMElement* e = doc->createElement(u"e");
    e->appendChild(doc->createTextNode(text.c_str()));
    EXPECT_EQ(Show(Write(e, false)), "<e>" + expected + "</e>");
}

TEST(WriterTest, DocumentWritesMarkupItemsInOrder) {
    const OwnedDocument doc = Parse(W(u"<!--c--><?pi d?><r/><!--after-->"));
    EXPECT_EQ(Show(Write(doc.get(), false)), "<!--c--><?pi d?><r/><!--after-->");
    EXPECT_EQ(Show(Write(doc.get(), true)), "\n<!--c-->\n<?pi d?>\n<r/>\n<!--after-->");
}

TEST(WriterTest, FormattedAtLevelTwoStartsWithFourBlanks) {
    auto doc = NewDocument();
    DOMElement* e = doc->createElement(u"e");
    EXPECT_EQ(Show(Write(e, true, 2)), "\n    <e/>");
}

TEST(WriterTest, NullNodeWritesNothing) { EXPECT_TRUE(Write(nullptr, true).empty()); }

// Node kinds the writer cannot write.
TEST(WriterErrorTest, DocumentTypeIsAnInvalidNodeType) {
    const OwnedDocument doc = Parse(W(u"<!DOCTYPE r [<!ELEMENT r EMPTY>]><r/>"));
    ExpectXMLError([&] { Write(doc.get(), false); }, kErrorInvalidNode, "CRzXMLDataImpl::BuildXMLString()",
                   "Invalid DOM Node Type");
}

TEST(WriterErrorTest, AttributeAndFragmentAreInvalidNodeTypes) {
    auto doc = NewDocument();
    DOMElement* e = doc->createElement(u"e");
    e->setAttribute(u"a", u"1");
    xercesc::DOMDocumentFragment* fragment = doc->createDocumentFragment();
    fragment->appendChild(doc->createElement(u"f"));
    for (const xercesc::DOMNode* node : {static_cast<const xercesc::DOMNode*>(e->getAttributeNode(u"a")),
                                         static_cast<const xercesc::DOMNode*>(fragment)}) {
        ExpectXMLError([&] { Write(node, false); }, kErrorInvalidNode, "CRzXMLDataImpl::BuildXMLString()", "Invalid DOM Node Type");
    }
}

TEST(WriterErrorTest, TextSoFarStaysInTheStream) {
    const OwnedDocument doc = Parse(W(u"<!--c--><!DOCTYPE r [<!ELEMENT r EMPTY>]><r/>"));
    rzxml_private::rz_wostringstream out;
    unsigned int level = 1;
    ExpectXMLError([&] { rzi::CRzXMLImplUtils2w::BuildXMLString(out, doc.get(), level, false); }, kErrorInvalidNode,
                   "CRzXMLDataImpl::BuildXMLString()", "Invalid DOM Node Type");
    EXPECT_EQ(Show(out.str()), "<!--c-->");
    EXPECT_EQ(level, 1u);
}

// A tree far deeper than the machine stack could walk recursively.
TEST(WriterDepthTest, HundredThousandLevelsBuiltThroughTheDom) {
    constexpr int kDepth = 100000;
    auto doc = NewDocument();
    // Built from the innermost element outwards, so that each insertion is
    // cheap (the engine checks a new child against the parent's ancestors).
    DOMElement* inner = doc->createElement(u"d");
    inner->appendChild(doc->createTextNode(u"x"));
    for (int i = 1; i < kDepth; ++i) {
        DOMElement* outer = doc->createElement(u"d");
        outer->appendChild(inner);
        inner = outer;
    }
    doc->appendChild(inner);
    const wstring text = Write(doc.get(), false);
    ASSERT_EQ(text.size(), static_cast<std::size_t>(kDepth) * 7 + 1);
    EXPECT_EQ(Show(text.substr(0, 9)), "<d><d><d>");
    EXPECT_EQ(Show(text.substr(kDepth * 3 - 3, 11)), "<d>x</d></d");
}

}  // namespace
