// The XML text reader: parsing UTF-16 text into a document the caller owns,
// and the parse-error text it reports.
#include <string>

#include "frame/RzXMLErrHandlerw.h"
#include "frame_test_support.h"

namespace {

using namespace frame_test;
using rzi::CRzXMLErrHandlerw;

// ---- reading ---------------------------------------------------------------------

TEST(ReaderTest, ParsesIntoADocumentTheCallerOwns) {
    const OwnedDocument parsed = Parse(W(u"<b x=\"1\">t</b>"));
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getNodeType(), xercesc::DOMNode::DOCUMENT_NODE);
    // The element can be put below another document's element (the way a
    // subset is appended).
    OwnedDocument target = frame_test::NewDocument();
    xercesc::DOMElement* a = target->createElement(u"a");
    target->appendChild(a);
    // A DOM node belongs to the document that created it, so appending the parsed element directly
    // would be refused. importNode with true makes a deep copy owned by target, and parsed keeps
    // its own tree.
    a->appendChild(target->importNode(parsed->getDocumentElement(), true));
    EXPECT_EQ(Show(Write(a, false)), "<a><b x=\"1\">t</b></a>");
}

TEST(ReaderTest, MarkupOutsideTheDocumentElementStaysInTheDocument) {
    const OwnedDocument parsed = Parse(W(u"<?pi d?><c/>"));
    // getDocumentElement skips the processing instruction, which is still the first child of the
    // document node.
    EXPECT_EQ(Show(parsed->getDocumentElement()->getNodeName()), "c");
    EXPECT_EQ(parsed->getFirstChild()->getNodeType(), xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE);
}

TEST(ReaderTest, WithoutResultTheTextIsOnlyChecked) {
    EXPECT_NO_THROW(rzi::CRzXMLImplUtils2w::BuildDOMNodeFromXMLString(W(u"<a/>"), nullptr));
    // With a null result there is no document to release, yet malformed text must still raise the
    // exception.
    EXPECT_THROW(rzi::CRzXMLImplUtils2w::BuildDOMNodeFromXMLString(W(u"<a>"), nullptr), rzi::CRzXMLException2w);
}

TEST(ReaderTest, TextIsUtf16WhateverItsDeclarationSays) {
    const OwnedDocument parsed = Parse(W(u"<?xml version='1.0' encoding='ISO-8859-1'?><r a='\u00e9'>\U0001F600</r>"));
    // The text is passed as 16-bit units, so the declared encoding must not change how they are
    // read. Show prints one escape per unit, hence the emoji U+1F600 appears as its surrogate pair
    // D83D DE00.
    EXPECT_EQ(Show(parsed->getDocumentElement()->getAttribute(u"a")), "\\u00E9");
    EXPECT_EQ(Show(parsed->getDocumentElement()->getTextContent()), "\\uD83D\\uDE00");
}

// Lines and columns count from 1. In "<a><b></a>" the closing "</" fills columns 7 and 8, so the
// error is at 9, where the name starts; for the unclosed "<a>" it is at 4, one past the end.
struct SyntaxErrorCase {
    const char* name;
    const char16_t* text;
    int line;
    int column;
};

class SyntaxErrorTest : public ::testing::TestWithParam<SyntaxErrorCase> {};

TEST_P(SyntaxErrorTest, ReportsTheParsersMessageLineAndColumn) {
    const SyntaxErrorCase& c = GetParam();
    const ParseErrorText parts = Split(ParseError(W(c.text)));
    EXPECT_FALSE(parts.message.empty());
    EXPECT_EQ(parts.line, c.line);
    EXPECT_EQ(parts.column, c.column);
}

INSTANTIATE_TEST_SUITE_P(Texts, SyntaxErrorTest,
                         ::testing::Values(SyntaxErrorCase{"WrongEndTag", u"<a><b></a>", 1, 9},
                                           SyntaxErrorCase{"WrongEndTagOnLineThree", u"<a>\n  <b>\n</a>", 3, 3},
                                           SyntaxErrorCase{"Unclosed", u"<a>", 1, 4},
                                           SyntaxErrorCase{"Empty", u"", 1, 1}),
                         [](const ::testing::TestParamInfo<SyntaxErrorCase>& info) {
                             // The case name becomes part of the test's name, so it must be unique
                             // and free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

TEST(ReaderTest, WrongEndTagNamesTheElement) {
    EXPECT_EQ(Split(ParseError(W(u"<a><b></a>"))).message, "expected end of tag 'b'");
}

TEST(ReaderTest, WarningsAloneRaiseNothing) {
    // The engine warns about an ATTLIST for an undeclared element.
    const OwnedDocument parsed = Parse(W(u"<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST x a CDATA #IMPLIED>]><r/>"));
    EXPECT_EQ(Show(parsed->getDocumentElement()->getNodeName()), "r");
}

TEST(ReaderTest, ValidationAgainstTheInternalSubsetReportsTheLastError) {
    const ParseErrorText parts = Split(ParseError(W(u"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r><b/></r>")));
    // The undeclared b is an error at its start tag, while r's content can be judged only at its
    // end tag. Finding the content model message shows that the later error is the one kept.
    EXPECT_NE(parts.message.find("content model"), std::string::npos) << parts.message;
}

// The engine cuts its own messages below the record's size (2047 units
// here); such a message comes through whole. Longer messages are cut by the
// handler (ErrHandlerTest.LongMessagesAreCutCleanly).
TEST(ReaderTest, LongestParserMessageComesThroughWhole) {
    const std::string name(3000, 'n');
    const ParseErrorText parts = Split(ParseError(W("<" + name + "></b>")));
    const std::string full = "expected end of tag '" + name + "'";
    // The comparison below accepts a prefix of any length, so this lower bound keeps an empty or
    // badly shortened message from passing.
    EXPECT_GT(parts.message.size(), 2000u);
    EXPECT_LE(parts.message.size(), CRzXMLErrHandlerw::kMaxMessageUnits);
    EXPECT_EQ(parts.message, full.substr(0, parts.message.size()));
    EXPECT_EQ(parts.line, 1);
}

}  // namespace
