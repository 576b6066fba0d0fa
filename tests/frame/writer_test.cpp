// The XML text writer: compact and formatted forms, escaping, node kinds.
#include <functional>
#include <vector>

#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "frame/RzErrorCodes.h"
#include "frame/RzSafeParser.h"
#include "frame/RzXMLWriteRules.h"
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
    // GoogleTest calls this before each test of the fixture, so a test may change the tree without
    // affecting another. The children come out in the order in which they are appended here, and
    // the expected texts below depend on that order.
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

    // Owns the nodes made through it, including the one order_ points to. Its initializer runs
    // when the fixture is constructed, so the document already exists when SetUp runs.
    OwnedDocument doc_ = NewDocument();
    // A plain pointer into doc_: it must not be released on its own and is valid only while doc_
    // lives.
    DOMElement* order_ = nullptr;
};

// The ampersand of the text a&b is written as an entity, while the comment's blanks are part of
// its own value and not added by the writer.
constexpr char kCompactOrder[] = "<order id=\"7\"><item>a&amp;b</item><!-- c --><empty/></order>";
// In the formatted form the line feed goes before a piece of markup, not after it, so the text
// starts with one and ends without one. The item keeps its tags and its text on one line because
// text as the only child adds no line feed.
constexpr char kFormattedOrder[] =
    "\n<order id=\"7\">\n  <item>a&amp;b</item>\n  <!-- c -->\n  <empty/>\n</order>";

TEST_F(WorkedExampleTest, Compact) { EXPECT_EQ(Show(Write(order_, false)), kCompactOrder); }

TEST_F(WorkedExampleTest, Formatted) { EXPECT_EQ(Show(Write(order_, true)), kFormattedOrder); }

// A document node adds no level of its own: the order element is written at level 0, exactly as
// when it is passed directly.
TEST_F(WorkedExampleTest, DocumentWritesItsChildrenWithoutDeclaration) {
    EXPECT_EQ(Show(Write(doc_.get(), false)), kCompactOrder);
    EXPECT_EQ(Show(Write(doc_.get(), true)), kFormattedOrder);
}

// A tree from the reader must give the same two texts as the tree SetUp builds through the DOM, so
// the writer may not depend on how the nodes were made.
TEST_F(WorkedExampleTest, ParsedTextWritesTheSame) {
    const OwnedDocument parsed = Parse(W(u"<order id=\"7\"><item>a&amp;b</item><!-- c --><empty/></order>"));
    EXPECT_EQ(Show(Write(parsed->getDocumentElement(), false)), kCompactOrder);
    EXPECT_EQ(Show(Write(parsed->getDocumentElement(), true)), kFormattedOrder);
}

// The level is passed by reference and changed during the walk, so a caller that reuses its
// variable for several calls relies on getting it back unchanged. This calls the writer directly
// because the Write helper does not expose that variable.
TEST_F(WorkedExampleTest, LevelIsBackAtItsStartValue) {
    rzxml_private::rz_wostringstream out;
    unsigned int level = 2;
    rzi::CRzXMLImplUtils2w::BuildXMLString(out, order_, level, true);
    EXPECT_EQ(level, 2u);
    const std::string text = Show(out.str());
    // Level 2 gives four blanks: one line feed, four blanks and the 14 characters of the start tag
    // make 19. The children are one level deeper, at six blanks, and the end tag returns to four,
    // which gives 1 + 4 + 8 = 13 characters at the end.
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

// Both forms are written from the same parsed tree, so the first write must leave the tree as it
// was for the second to match. Only the document element is passed, which keeps a DOCTYPE in the
// input out of the output.
TEST_P(ShapeTest, WritesBothForms) {
    const ShapeCase& c = GetParam();
    const OwnedDocument doc = Parse(W(c.xml));
    EXPECT_EQ(Show(Write(doc->getDocumentElement(), false)), c.compact);
    EXPECT_EQ(Show(Write(doc->getDocumentElement(), true)), c.formatted);
}

// Text goes out in place with no line feed before it, and an end tag gets its own line unless the
// last child is text: <a>x<b/></a> breaks before </a>, but <a><b/>x</a> does not. Blank text is
// kept, so input that is already indented gains further line feeds. A processing instruction
// without data still gets the blank after its target. The case name becomes part of the GoogleTest
// name, so it must be unique and consist of letters, digits or underscores.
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

// The short form <e/> depends on having no child nodes, not on having no text: one empty text node
// is enough to force separate tags. The formatted form adds no line feed between them.
TEST(WriterTest, EmptyTextChildGivesSeparateTags) {
    auto doc = NewDocument();
    DOMElement* e = doc->createElement(u"e");
    e->appendChild(doc->createTextNode(u""));
    EXPECT_EQ(Show(Write(e, false)), "<e></e>");
    EXPECT_EQ(Show(Write(e, true)), "\n<e></e>");
}

// The same characters are treated differently in the two places. Tab and line feed become
// character references in an attribute but stay raw in text, whereas a carriage return is a
// reference in both. The apostrophe stays raw because the writer puts attribute values in double
// quotes.
TEST(WriterTest, EscapingTableForAttributesAndText) {
    auto doc = NewDocument();
    DOMElement* e = doc->createElement(u"e");
    e->setAttribute(u"v", u"\"&<>'\t\n\r");
    // Escaping every > in text also covers the sequence ]]>, which XML does not allow in character
    // data: it comes out as ]]&gt;.
    e->appendChild(doc->createTextNode(u"\"&<>' ]]> plain\t\n\r"));
    EXPECT_EQ(Show(Write(e, false)),
              "<e v=\"&quot;&amp;&lt;&gt;'&#9;&#10;&#13;\">&quot;&amp;&lt;&gt;' ]]&gt; plain\\u0009\n&#13;</e>");
}

// Ten units with four specials, repeated 5000 times, make 50,000 units of input and 20,000
// replacements. Each repeat grows from 10 to 25 characters, so the output is 125,000 characters
// plus the tags, and losing or doubling a piece anywhere would show.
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

// Comments and processing instructions beside the root element are children of the document as
// well. They are written in document order and all at level 0, so in the formatted form each
// starts a line without blanks.
TEST(WriterTest, DocumentWritesMarkupItemsInOrder) {
    const OwnedDocument doc = Parse(W(u"<!--c--><?pi d?><r/><!--after-->"));
    EXPECT_EQ(Show(Write(doc.get(), false)), "<!--c--><?pi d?><r/><!--after-->");
    EXPECT_EQ(Show(Write(doc.get(), true)), "\n<!--c-->\n<?pi d?>\n<r/>\n<!--after-->");
}

// The third argument is the start level, at two blanks per level, and it applies to the node
// passed in, not only to its children.
TEST(WriterTest, FormattedAtLevelTwoStartsWithFourBlanks) {
    auto doc = NewDocument();
    DOMElement* e = doc->createElement(u"e");
    EXPECT_EQ(Show(Write(e, true, 2)), "\n    <e/>");
}

// A null node is no error. The result is empty even in the formatted form, so not even the leading
// line feed is written.
TEST(WriterTest, NullNodeWritesNothing) { EXPECT_TRUE(Write(nullptr, true).empty()); }

// Node kinds the writer cannot write.
TEST(WriterErrorTest, DocumentTypeIsAnInvalidNodeType) {
    // The document type is a child node of the document, so writing the whole document meets it
    // and fails. Writing the document element of such a document works, as the entity reference
    // case of ShapeTest does.
    const OwnedDocument doc = Parse(W(u"<!DOCTYPE r [<!ELEMENT r EMPTY>]><r/>"));
    ExpectXMLError([&] { Write(doc.get(), false); }, kErrorInvalidNode, "CRzXMLDataImpl::BuildXMLString()",
                   "Invalid DOM Node Type");
}

// An attribute is written as part of its element's start tag and is refused as a node of its own.
// A fragment is refused even though its child element could be written.
TEST(WriterErrorTest, AttributeAndFragmentAreInvalidNodeTypes) {
    auto doc = NewDocument();
    DOMElement* e = doc->createElement(u"e");
    e->setAttribute(u"a", u"1");
    xercesc::DOMDocumentFragment* fragment = doc->createDocumentFragment();
    fragment->appendChild(doc->createElement(u"f"));
    // Both pointers are cast to the common base class because the braced list needs a single
    // element type to be deduced.
    for (const xercesc::DOMNode* node : {static_cast<const xercesc::DOMNode*>(e->getAttributeNode(u"a")),
                                         static_cast<const xercesc::DOMNode*>(fragment)}) {
        ExpectXMLError([&] { Write(node, false); }, kErrorInvalidNode, "CRzXMLDataImpl::BuildXMLString()", "Invalid DOM Node Type");
    }
}

// Output is not rolled back on failure: the comment before the DOCTYPE is already in the stream
// when the error is raised. A caller that wants all or nothing has to discard the stream itself.
TEST(WriterErrorTest, TextSoFarStaysInTheStream) {
    const OwnedDocument doc = Parse(W(u"<!--c--><!DOCTYPE r [<!ELEMENT r EMPTY>]><r/>"));
    rzxml_private::rz_wostringstream out;
    // A start value other than 0, so that the check at the end shows the level being restored
    // rather than reset when the walk ends in an exception.
    unsigned int level = 1;
    // The context in the error is a fixed text that names another class than the one called here,
    // and callers see it as it stands.
    ExpectXMLError([&] { rzi::CRzXMLImplUtils2w::BuildXMLString(out, doc.get(), level, false); }, kErrorInvalidNode,
                   "CRzXMLDataImpl::BuildXMLString()", "Invalid DOM Node Type");
    EXPECT_EQ(Show(out.str()), "<!--c-->");
    EXPECT_EQ(level, 1u);
}

// ---------------------------------------------------------------------------
// Text that must read back as it was

// Values the reader would change if they were written raw: attribute blanks
// other than the space, a carriage return in text, a CDATA end marker.
TEST(WriterRoundTripTest, ValuesReadBackUnchanged) {
    auto doc = NewDocument();
    DOMElement* e = doc->createElement(u"e");
    // An XML reader turns a raw tab or line feed in an attribute into a space, and a raw carriage
    // return, alone or before a line feed, into a line feed. Written as references they survive,
    // and the pair CR LF needs both references here.
    const char16_t* value = u"tab\tlf\ncr\rcrlf\r\n end";
    e->setAttribute(u"v", value);
    e->appendChild(doc->createTextNode(u"a\rb\r\nc\td"));
    // A CDATA section cannot hold its own end marker, so the writer splits the section between ]]
    // and >. This value becomes the three sections x]], >y]]] and >>z]]; the next one, which is
    // just the marker, becomes ]] and >.
    e->appendChild(doc->createCDATASection(u"x]]>y]]]>>z]]"));
    e->appendChild(doc->createCDATASection(u"]]>"));
    const wstring text = Write(e, false);
    EXPECT_EQ(Show(text),
              "<e v=\"tab&#9;lf&#10;cr&#13;crlf&#13;&#10; end\">a&#13;b&#13;\nc\\u0009d"
              "<![CDATA[x]]]]><![CDATA[>y]]]]]><![CDATA[>>z]]]]>"
              "<![CDATA[]]]]><![CDATA[>]]></e>");
    const OwnedDocument back = Parse(text);
    const DOMElement* root = back->getDocumentElement();
    EXPECT_EQ(Show(root->getAttribute(u"v")), Show(value));
    EXPECT_EQ(Show(root->getFirstChild()->getNodeValue()), Show(u"a\rb\r\nc\td"));
    std::u16string cdata;
    // Two sections were created but five are read back, so the test compares their joined content
    // instead of node by node. The walk starts behind the text node, the first child.
    for (const xercesc::DOMNode* n = root->getFirstChild()->getNextSibling(); n; n = n->getNextSibling()) {
        ASSERT_EQ(n->getNodeType(), xercesc::DOMNode::CDATA_SECTION_NODE);
        cdata += reinterpret_cast<const char16_t*>(n->getNodeValue());
    }
    EXPECT_EQ(Show(W(cdata)), "x]]>y]]]>>z]]]]>");
    // The split sections no longer contain an end marker, so a second write changes nothing.
    EXPECT_EQ(Show(Write(root, false)), Show(text));  // and writes the same again
}

// Markup that XML cannot hold and characters outside XML 1.0 are refused:
// the library's error, never a text that the reader would refuse.
TEST(WriterRoundTripTest, WhatXmlCannotCarryIsRefused) {
    constexpr const char* kColonName = "A name with a colon must be a prefix and a local name to be written";
    constexpr const char* kUnboundPrefix = "A prefixed name needs a declaration of its prefix to be written";
    auto doc = NewDocument();
    const struct {
        const char* name;
        std::function<xercesc::DOMNode*()> make;
        const char* message;
    } cases[] = {
        {"comment with --", [&] { return doc->createComment(u"a--b"); }, "Comment text cannot contain \"--\" or end in \"-\""},
        {"comment ending in -", [&] { return doc->createComment(u"a-"); }, "Comment text cannot contain \"--\" or end in \"-\""},
        {"comment -", [&] { return doc->createComment(u"-"); }, "Comment text cannot contain \"--\" or end in \"-\""},
        {"PI data with ?>", [&] { return doc->createProcessingInstruction(u"pi", u"x?>y"); },
         "Processing instruction data cannot contain \"?>\""},
        {"control in text", [&] { return doc->createTextNode(u"a\u0001b"); }, "Character U+0001 cannot be written in XML 1.0"},
        {"NUL-free control in CDATA", [&] { return doc->createCDATASection(u"\u001f"); },
         "Character U+001F cannot be written in XML 1.0"},
        {"U+FFFE in a comment", [&] { return doc->createComment(u"\ufffe"); }, "Character U+FFFE cannot be written in XML 1.0"},
        {"U+FFFF in PI data", [&] { return doc->createProcessingInstruction(u"pi", u"\uffff"); },
         "Character U+FFFF cannot be written in XML 1.0"},
        {"lone high surrogate at the end", [&] { return doc->createTextNode((u"ab" + std::u16string(1, 0xD800)).c_str()); },
         "Character U+D800 cannot be written in XML 1.0"},
        {"lone low surrogate", [&] { return doc->createTextNode((u"a" + std::u16string(1, 0xDC00) + u"b").c_str()); },
         "Character U+DC00 cannot be written in XML 1.0"},
        {"reversed pair", [&] { return doc->createTextNode((std::u16string(1, 0xDC00) + std::u16string(1, 0xD800)).c_str()); },
         "Character U+DC00 cannot be written in XML 1.0"},
        {"control in an attribute",
         [&] {
             // The faulty value sits on a child of the element being written, so this also shows
             // that attributes are checked below the top node.
             DOMElement* a = doc->createElement(u"a");
             a->setAttribute(u"v", u"\u000b");
             return a;
         },
         "Character U+000B cannot be written in XML 1.0"},
        // XML names the DOM accepts but a namespace-aware reader does not.
        {"colon-only element name", [&] { return doc->createElement(u":e"); }, kColonName},
        {"element name ending in a colon", [&] { return doc->createElement(u"a:"); }, kColonName},
        {"element name with two colons", [&] { return doc->createElement(u"a:b:c"); }, kColonName},
        {"element with an unbound prefix and no namespace", [&] { return doc->createElement(u"x:j"); }, kUnboundPrefix},
        {"attribute with an unbound prefix and no namespace",
         [&] {
             DOMElement* a = doc->createElement(u"a");
             a->setAttribute(u"x:j", u"1");
             return a;
         },
         kUnboundPrefix},
        {"attribute name starting with a colon",
         [&] {
             DOMElement* a = doc->createElement(u"a");
             a->setAttribute(u":v", u"1");
             return a;
         },
         kColonName},
    };
    for (const auto& c : cases) {
        DOMElement* e = doc->createElement(u"e");
        // A fresh parent for each case keeps an earlier refused node out of the next write. The
        // error code is the same throughout; only the message tells the cases apart.
        e->appendChild(c.make());
        ExpectXMLError([&] { Write(e, false); }, kErrorUnwritableText, "CRzXMLDataImpl::BuildXMLString()", c.message);
    }
    // What is close to those but allowed.
    DOMElement* declared = doc->createElement(u"x:d");
    // Without this attribute the names x:d and x:k would be refused like the unbound prefixes
    // above. A plain xmlns:x attribute on the same element is enough, even though the element
    // itself was created without a namespace.
    declared->setAttribute(u"xmlns:x", u"urn:x");
    declared->setAttribute(u"x:k", u"1");
    const wstring declaredText = Write(declared, false);
    // The declaration is written after x:k, although it was set first. The check of a prefix
    // therefore has to consider the whole start tag, not just the attributes already written.
    EXPECT_EQ(Show(declaredText), "<x:d x:k=\"1\" xmlns:x=\"urn:x\"/>");
    EXPECT_EQ(Show(Write(Parse(declaredText)->getDocumentElement(), false)), Show(declaredText));
    DOMElement* e = doc->createElement(u"e");
    e->appendChild(doc->createComment(u"a-b - c"));
    e->appendChild(doc->createProcessingInstruction(u"pi", u"a?b>c?"));
    // U+FFFD and U+E000 are the nearest allowed neighbours of the refused U+FFFE and of the
    // surrogate range, and U+1F600 is a surrogate pair in the right order.
    e->appendChild(doc->createTextNode(u"\U0001F600\ufffd\ue000"));
    const wstring text = Write(e, false);
    EXPECT_EQ(Show(text), "<e><!--a-b - c--><?pi a?b>c?" "?>\\uD83D\\uDE00\\uFFFD\\uE000</e>");
    EXPECT_EQ(Show(Write(Parse(text)->getDocumentElement(), false)), Show(text));
}

// Elements and attributes made with a namespace through the DOM get the
// declarations they lack, where their prefix first comes into use.
TEST(WriterNamespaceTest, MissingDeclarationsAreAdded) {
    auto doc = NewDocument();
    DOMElement* w = doc->createElementNS(u"urn:q", u"q:w");
    doc->appendChild(w);
    // The prefix q is already bound to urn:q by the parent, so this element gets a declaration for
    // its attribute prefix a only.
    DOMElement* x = doc->createElementNS(u"urn:q", u"q:x");
    x->setAttributeNS(u"urn:a", u"a:t", u"1");
    x->setAttribute(u"plain", u"2");
    w->appendChild(x);
    // The address contains characters that need escaping, which shows that an added declaration is
    // escaped like an ordinary attribute value.
    DOMElement* d = doc->createElementNS(u"urn:d&\"", u"d");
    w->appendChild(d);
    d->appendChild(doc->createElementNS(u"urn:d&\"", u"inner"));
    // This element is in no namespace but sits below a default namespace, so it needs xmlns="" to
    // avoid falling into that namespace when read back.
    d->appendChild(doc->createElementNS(nullptr, u"none"));
    // Here q means another address than on the parent, so it is declared again. Its child goes
    // back to urn:q and needs a third declaration: having seen a prefix before is not enough, the
    // binding in scope must match.
    DOMElement* other = doc->createElementNS(u"urn:other", u"q:y");
    w->appendChild(other);
    other->appendChild(doc->createElementNS(u"urn:q", u"q:z"));
    // The prefix xml is bound by the XML namespace rules themselves, so no declaration is added
    // for it.
    w->setAttributeNS(xercesc::XMLUni::fgXMLURIName, u"xml:lang", u"en");

    // Added declarations follow the element's own attributes, and the one for the element's prefix
    // comes before those for its attributes.
    const char* expected =
        "<q:w xml:lang=\"en\" xmlns:q=\"urn:q\">"
        "<q:x a:t=\"1\" plain=\"2\" xmlns:a=\"urn:a\"/>"
        "<d xmlns=\"urn:d&amp;&quot;\"><inner/><none xmlns=\"\"/></d>"
        "<q:y xmlns:q=\"urn:other\"><q:z xmlns:q=\"urn:q\"/></q:y></q:w>";
    const wstring text = Write(doc.get(), false);
    EXPECT_EQ(Show(text), expected);
    // The text reads back with every name in its namespace.
    const OwnedDocument back = Parse(text);
    const DOMElement* root = back->getDocumentElement();
    EXPECT_EQ(Show(root->getNamespaceURI()), "urn:q");
    // The walk and this cast rely on the compact form: formatted text would put blank text nodes
    // between the elements, and the first child would no longer be an element.
    const DOMElement* backX = static_cast<const DOMElement*>(root->getFirstChild());
    EXPECT_EQ(Show(backX->getAttributeNodeNS(u"urn:a", u"t")->getValue()), "1");
    const xercesc::DOMNode* backD = backX->getNextSibling();
    EXPECT_EQ(Show(backD->getFirstChild()->getNamespaceURI()), "urn:d&\"");
    EXPECT_EQ(backD->getLastChild()->getNamespaceURI(), nullptr);
    EXPECT_EQ(Show(backD->getNextSibling()->getFirstChild()->getNamespaceURI()), "urn:q");
    // A subtree alone declares what it uses.
    EXPECT_EQ(Show(Write(x, false)), "<q:x a:t=\"1\" plain=\"2\" xmlns:q=\"urn:q\" xmlns:a=\"urn:a\"/>");
}

// Parsed text carries its declarations: it is written exactly as before,
// also as a subtree whose declarations are on ancestors.
TEST(WriterNamespaceTest, ParsedTextIsWrittenAsItWas) {
    const wstring text = W(u"<a xmlns=\"urn:d\" xmlns:q=\"urn:q\"><q:b q:c=\"1\"><c xmlns=\"\"/><d/></q:b></a>");
    const OwnedDocument doc = Parse(text);
    EXPECT_EQ(Show(Write(doc.get(), false)), Show(text));
    // The prefix q is declared on the ancestor, and the writer counts that as declared even though
    // the ancestor is not written. The resulting text leaves the declaration out, so it cannot
    // stand alone as a namespace-correct document.
    EXPECT_EQ(Show(Write(doc->getDocumentElement()->getFirstChild(), false)),
              "<q:b q:c=\"1\"><c xmlns=\"\"/><d/></q:b>");
}

// A tree far deeper than the machine stack could walk recursively.
TEST(WriterDepthTest, HundredThousandLevelsBuiltThroughTheDom) {
    constexpr int kDepth = 100000;
    auto doc = NewDocument();
    // Built from the innermost element outwards, so that each insertion is
    // cheap (the engine checks a new child against the parent's ancestors).
    DOMElement* inner = doc->createElement(u"d");
    inner->appendChild(doc->createTextNode(u"x"));
    // Starts at 1 because the innermost element already exists, so kDepth elements result.
    for (int i = 1; i < kDepth; ++i) {
        DOMElement* outer = doc->createElement(u"d");
        outer->appendChild(inner);
        inner = outer;
    }
    doc->appendChild(inner);
    const wstring text = Write(doc.get(), false);
    // Each level takes three characters for the start tag and four for the end tag, plus one for
    // the x: 700,001 in total. The assertion stops the test before the substr calls below if the
    // text is too short.
    ASSERT_EQ(text.size(), static_cast<std::size_t>(kDepth) * 7 + 1);
    EXPECT_EQ(Show(text.substr(0, 9)), "<d><d><d>");
    // The last start tag begins at 3 * 100,000 - 3, so these 11 characters cover the innermost
    // element and the turn to the end tags.
    EXPECT_EQ(Show(text.substr(kDepth * 3 - 3, 11)), "<d>x</d></d");
}

// ---------------------------------------------------------------------------
// Bounded indentation

// A chain of depth elements "d", the innermost holding the text x, built
// from the innermost element outwards; the outermost is the document element.
DOMElement* DeepChain(DOMDocument* doc, int depth) {
    DOMElement* inner = doc->createElement(u"d");
    inner->appendChild(doc->createTextNode(u"x"));
    for (int i = 1; i < depth; ++i) {
        DOMElement* outer = doc->createElement(u"d");
        outer->appendChild(inner);
        inner = outer;
    }
    // A document accepts a single root element, so doc must not have one yet.
    doc->appendChild(inner);
    return inner;
}

// Markup down to level 64 starts on its own line, indented two blanks per
// level; deeper markup continues the line of its ancestor at level 64.
TEST(WriterIndentationTest, LinesAreIndentedDownToLevelSixtyFour) {
    auto doc = NewDocument();
    // The two levels beyond 64 show that the limit holds for more than the first level past it.
    DeepChain(doc.get(), 67);  // levels 0 to 66
    std::string expected;
    for (int level = 0; level <= 64; ++level) expected += "\n" + std::string(2 * level, ' ') + "<d>";
    // Levels 65 and 66, start and end tags alike, continue the line of level 64. The end tag of
    // level 64 then starts its own line again, so it is included in the loop that follows.
    expected += "<d><d>x</d></d>";
    for (int level = 64; level >= 0; --level) expected += "\n" + std::string(2 * level, ' ') + "</d>";
    EXPECT_EQ(Show(Write(doc.get(), true)), expected);
    // A subtree written from a deeper start level is indented the same way.
    const std::string start = "\n" + std::string(126, ' ') + "<d>\n" + std::string(128, ' ') + "<d><d>";
    const wstring fromLevel63 = Write(doc->getDocumentElement()->getFirstChild(), true, 63);
    EXPECT_EQ(Show(fromLevel63.substr(0, start.size())), start);
}

// Indentation no longer grows with depth: the formatted text of a tree as
// deep as the reader admits is its compact text plus a line feed and at most
// 128 blanks for the start and the end of each of the first 65 levels, and
// it reads back to the same tree.
TEST(WriterIndentationTest, DeepTreesStayWithinTheirCompactSize) {
    const int depth = static_cast<int>(rzxml_private::ParseLimits::kMaxDepth);
    auto doc = NewDocument();
    DeepChain(doc.get(), depth);
    const wstring compact = Write(doc.get(), false);
    const wstring formatted = Write(doc.get(), true);
    ASSERT_EQ(compact.size(), static_cast<std::size_t>(depth) * 7 + 1);
    // At most 2 * 65 * 129 = 16,770 extra characters, whatever the depth.
    EXPECT_LE(formatted.size(), compact.size() + 2 * 65 * (1 + 128));
    // Read back, the blank text of the indentation removed, it writes the
    // compact text again.
    const OwnedDocument back = Parse(formatted);
    // Visits the nodes in document order without recursion, which a tree this deep could not
    // afford. The successor is found before the node is handled, because a removed node no longer
    // has a parent or siblings to continue from.
    for (xercesc::DOMNode* node = back->getDocumentElement(); node;) {
        xercesc::DOMNode* next = node->getFirstChild() ? node->getFirstChild() : nullptr;
        // Without a child, the walk climbs until some ancestor, or the node itself, has a next
        // sibling. At the document there is neither sibling nor parent, next stays null and the
        // outer loop ends.
        for (xercesc::DOMNode* up = node; !next && up; up = up->getParentNode()) next = up->getNextSibling();
        if (node->getNodeType() == xercesc::DOMNode::TEXT_NODE) {
            const XMLCh* value = node->getNodeValue();
            // The innermost text x is not blank and stays; only the text that came from
            // indentation goes.
            if (xercesc::XMLChar1_0::isAllSpaces(value, xercesc::XMLString::stringLen(value))) {
                node->getParentNode()->removeChild(node);
            }
        }
        node = next;
    }
    EXPECT_EQ(Write(back.get(), false), compact);
}

// ---------------------------------------------------------------------------
// The writer's rules, as the operations that bring text in apply them

// The message of the refusal f raises, checked for the code and the
// context; "" when f raises none.
std::string Refusal(const std::function<void()>& f, const std::string& context) {
    try {
        f();
    } catch (const rzi::CRzXMLException2w& e) {
        EXPECT_EQ(e.GetErrorCode(), rzxml_private::kErrorUnwritableText);
        EXPECT_EQ(Show(e.GetErrorContext()), context);
        return Show(e.GetErrorMessage());
    }
    return "";
}

TEST(WriteRulesTest, ChecksRefuseWhatTheWriterRefusesAndNothingElse) {
    using rzxml_private::TextKind;
    auto doc = NewDocument();
    // The comment text "--" followed by U+0001 breaks two rules at once, so it also shows that the
    // check and the writer report the same one of them first. "]]>" is accepted as character data
    // in each kind of node, since the writer escapes or splits it.
    const struct {
        TextKind kind;
        std::u16string text;
    } cases[] = {
        {TextKind::kCharacterData, u"plain \t\n\r text <&>\"'"},
        {TextKind::kCharacterData, u"a\u0001b"},
        {TextKind::kCharacterData, u"\u001f"},
        {TextKind::kCharacterData, u"\ufffe"},
        {TextKind::kCharacterData, u"\uffff"},
        {TextKind::kCharacterData, u"\U0001F600\ufffd\ue000\ud7ff"},
        {TextKind::kCharacterData, u"ab" + std::u16string(1, 0xD800)},
        {TextKind::kCharacterData, u"a" + std::u16string(1, 0xDC00) + u"b"},
        {TextKind::kCharacterData, std::u16string(1, 0xDC00) + std::u16string(1, 0xD800)},
        {TextKind::kCharacterData, u"]]>"},
        {TextKind::kComment, u"a-b - c"},
        {TextKind::kComment, u"a--b"},
        {TextKind::kComment, u"a-"},
        {TextKind::kComment, u"-"},
        {TextKind::kComment, u"--\u0001"},
        {TextKind::kComment, u"\u0001"},
        {TextKind::kProcessingInstructionData, u"a?b>c?"},
        {TextKind::kProcessingInstructionData, u"x?>y"},
        {TextKind::kProcessingInstructionData, u"\uffff"},
    };
    const char* kContext = "Check()";
    int refused = 0;
    for (const auto& c : cases) {
        // The writer meets the text in every node kind that holds it.
        std::vector<xercesc::DOMNode*> holders;
        // Made for each case but used for character data only, where an attribute value is the
        // third place that holds such text besides a text node and a CDATA section.
        DOMElement* attributeHolder = doc->createElement(u"e");
        switch (c.kind) {
            case TextKind::kCharacterData:
                attributeHolder->setAttribute(u"v", c.text.c_str());
                holders = {doc->createTextNode(c.text.c_str()), doc->createCDATASection(c.text.c_str()),
                           attributeHolder};
                break;
            case TextKind::kComment: holders = {doc->createComment(c.text.c_str())}; break;
            case TextKind::kProcessingInstructionData:
                holders = {doc->createProcessingInstruction(u"pi", c.text.c_str())};
                break;
        }
        // The caller's context is passed in and comes back in the error, whereas the writer
        // reports its own; Refusal checks each, and only the messages are compared. An accepted
        // text gives "" on both sides.
        const std::string checked =
            Refusal([&] { rzxml_private::RequireWritableText(W(c.text), c.kind, kContext); }, kContext);
        for (xercesc::DOMNode* holder : holders) {
            DOMElement* e = doc->createElement(u"e");
            e->appendChild(holder);
            EXPECT_EQ(Refusal([&] { Write(e, false); }, "CRzXMLDataImpl::BuildXMLString()"), checked)
                << Show(W(c.text));
        }
        if (!checked.empty()) ++refused;
    }
    // Agreement alone would also hold if neither side refused anything. Of the 19 cases 5 are
    // accepted, so adding a case that is refused means raising this number.
    EXPECT_EQ(refused, 14);
    // Names: the DOM takes every XML name, the writer only qualified ones.
    for (const char16_t* name : {u"a", u"p:a", u"xml:lang", u":e", u"a:", u"a:b:c", u"_:-", u"1a", u"a b"}) {
        bool dom = true;
        DOMElement* e = nullptr;
        try {
            e = doc->createElement(name);
        } catch (const xercesc::DOMException&) {
            dom = false;
        }
        const std::string checked = Refusal([&] { rzxml_private::RequireWritableName(W(name), kContext); }, kContext);
        if (!dom) {
            // The check gives no refusal for a name the DOM itself rejects, so such a name must
            // still pass through the DOM to be caught.
            EXPECT_EQ(checked, "") << Show(W(name)) << ": left to the DOM";
            continue;
        }
        DOMElement* holder = doc->createElement(u"h");
        // Declares p, because the writer would otherwise refuse p:a for its unbound prefix, a
        // fault that the check cannot see from the name alone.
        holder->setAttribute(u"xmlns:p", u"urn:p");
        holder->appendChild(e);
        EXPECT_EQ(Refusal([&] { Write(holder, false); }, "CRzXMLDataImpl::BuildXMLString()"), checked)
            << Show(W(name));
    }
}

// A wide text holds U+0000 where the engine's zero-terminated text ends: it
// is refused as the character it is, not cut there.
TEST(WriteRulesTest, AZeroUnitInsideAWideTextIsRefused) {
    using rzxml_private::TextKind;
    // The zero is added as a counted string of one unit. The check is called directly, since DOM
    // calls take zero-terminated text and would see just the "a".
    const wstring text = W(u"a") + wstring(1, 0) + W(u"b");
    for (TextKind kind : {TextKind::kCharacterData, TextKind::kComment, TextKind::kProcessingInstructionData}) {
        ExpectXMLError([&] { rzxml_private::RequireWritableText(text, kind, "Check()"); },
                       rzxml_private::kErrorUnwritableText, "Check()", "Character U+0000 cannot be written in XML 1.0");
    }
}

}  // namespace
