// The XML text reader, the parser error handler and the safe-parse limits.
#include <filesystem>
#include <fstream>
#include <regex>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include "frame/RzSafeParser.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLErrHandlerw.h"
#include "frame_test_util.h"

namespace {

using frame_test::CaughtXMLError;
using frame_test::OwnedDocument;
using frame_test::Parse;
using frame_test::Show;
using frame_test::W;
using frame_test::Write;
using rzi::CRzXMLErrHandlerw;
using rzi::wstring;
using rzxml_private::ParseLimits;
using rzxml_private::RzSafeDOMParser;

constexpr char kReaderContext[] = "CRzXMLImplUtils2w::BuildDOMNodeFromXMLString()";

wstring Ascii(const std::string& text) { return wstring(text.begin(), text.end()); }

std::string Repeat(const std::string& piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// The parse error of text, checked for the reader's code and context.
std::string ParseError(const wstring& text) {
    const rzi::CRzXMLException2w e = CaughtXMLError([&] { Parse(text); });
    EXPECT_EQ(e.GetErrorCode(), 1009u);
    EXPECT_EQ(Show(e.GetErrorContext()), kReaderContext);
    return Show(e.GetErrorMessage());
}

// Splits "Parse error: [m] at line: L, Column: C" into its parts.
struct ParseErrorText {
    std::string message;
    int line = -1;
    int column = -1;
};

ParseErrorText Split(const std::string& text) {
    static const std::regex form(R"(^Parse error: \[([\s\S]*)\] at line: (\d+), Column: (\d+)$)");
    std::smatch m;
    ParseErrorText parts;
    if (!std::regex_match(text, m, form)) {
        ADD_FAILURE() << "not a parse-error text: " << text.substr(0, 200);
        return parts;
    }
    parts.message = m[1];
    parts.line = std::stoi(m[2]);
    parts.column = std::stoi(m[3]);
    return parts;
}

// A file that is removed when the test ends.
class TempFile {
public:
    TempFile(const std::string& name, const std::string& content)
        : path_(std::filesystem::temp_directory_path() /
                ("rzxml2_frame_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + name)) {
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    std::string Url() const { return "file://" + path_.string(); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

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
    a->appendChild(target->importNode(parsed->getDocumentElement(), true));
    EXPECT_EQ(Show(Write(a, false)), "<a><b x=\"1\">t</b></a>");
}

TEST(ReaderTest, MarkupOutsideTheDocumentElementStaysInTheDocument) {
    const OwnedDocument parsed = Parse(W(u"<?pi d?><c/>"));
    EXPECT_EQ(Show(parsed->getDocumentElement()->getNodeName()), "c");
    EXPECT_EQ(parsed->getFirstChild()->getNodeType(), xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE);
}

TEST(ReaderTest, WithoutResultTheTextIsOnlyChecked) {
    EXPECT_NO_THROW(rzi::CRzXMLImplUtils2w::BuildDOMNodeFromXMLString(W(u"<a/>"), nullptr));
    EXPECT_THROW(rzi::CRzXMLImplUtils2w::BuildDOMNodeFromXMLString(W(u"<a>"), nullptr), rzi::CRzXMLException2w);
}

TEST(ReaderTest, TextIsUtf16WhateverItsDeclarationSays) {
    const OwnedDocument parsed = Parse(W(u"<?xml version='1.0' encoding='ISO-8859-1'?><r a='\u00e9'>\U0001F600</r>"));
    EXPECT_EQ(Show(parsed->getDocumentElement()->getAttribute(u"a")), "\\u00E9");
    EXPECT_EQ(Show(parsed->getDocumentElement()->getTextContent()), "\\uD83D\\uDE00");
}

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
                             return std::string(info.param.name);
                         });

TEST(ReaderTest, WrongEndTagNamesTheElement) {
    EXPECT_EQ(Split(ParseError(W(u"<a><b></a>"))).message, "expected end of tag 'b'");
}

TEST(ReaderTest, ValidationAgainstTheInternalSubsetReportsTheLastError) {
    const ParseErrorText parts = Split(ParseError(W(u"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r><b/></r>")));
    EXPECT_NE(parts.message.find("content model"), std::string::npos) << parts.message;
}

// The engine cuts its own messages below the record's size (2047 units
// here); such a message comes through whole. Longer messages are cut by the
// handler (ErrHandlerTest.LongMessagesAreCutCleanly).
TEST(ReaderTest, LongestParserMessageComesThroughWhole) {
    const std::string name(3000, 'n');
    const ParseErrorText parts = Split(ParseError(Ascii("<" + name + "></b>")));
    const std::string full = "expected end of tag '" + name + "'";
    EXPECT_GT(parts.message.size(), 2000u);
    EXPECT_LE(parts.message.size(), CRzXMLErrHandlerw::kMaxMessageUnits);
    EXPECT_EQ(parts.message, full.substr(0, parts.message.size()));
    EXPECT_EQ(parts.line, 1);
}

// ---- the error handler -----------------------------------------------------------

xercesc::SAXParseException Diagnostic(const wstring& message, int line, int column) {
    return xercesc::SAXParseException(rzxml_private::ToXMLCh(message), nullptr, nullptr, line, column);
}

TEST(ErrHandlerTest, StartsClean) {
    const CRzXMLErrHandlerw handler;
    EXPECT_EQ(handler.SawErrors(), 0);
    EXPECT_EQ(handler.GetLineNumber(), 0);
    EXPECT_EQ(handler.GetColumnNumber(), 0);
    EXPECT_TRUE(handler.GetMessage().empty());
}

TEST(ErrHandlerTest, WarningsAreIgnored) {
    CRzXMLErrHandlerw handler;
    handler.warning(Diagnostic(W(u"careful"), 3, 4));
    EXPECT_EQ(handler.SawErrors(), 0);
    EXPECT_TRUE(handler.GetMessage().empty());
}

TEST(ErrHandlerTest, ErrorsAndFatalErrorsRecordTheLastOne) {
    CRzXMLErrHandlerw handler;
    handler.error(Diagnostic(W(u"first"), 1, 2));
    handler.fatalError(Diagnostic(W(u"second"), 5, 6));
    EXPECT_EQ(handler.SawErrors(), 1);
    EXPECT_EQ(handler.GetLineNumber(), 5);
    EXPECT_EQ(handler.GetColumnNumber(), 6);
    EXPECT_EQ(Show(handler.FormatParseError()), "Parse error: [second] at line: 5, Column: 6");
    handler.resetErrors();
    EXPECT_EQ(handler.SawErrors(), 0);
    EXPECT_EQ(handler.GetLineNumber(), 0);
    EXPECT_EQ(handler.GetColumnNumber(), 0);
    EXPECT_EQ(Show(handler.GetMessage()), "second");
}

TEST(ErrHandlerTest, LongMessagesAreCutCleanly) {
    CRzXMLErrHandlerw handler;
    const wstring longMessage(5000, 'm');
    handler.fatalError(Diagnostic(longMessage, 1, 1));
    EXPECT_EQ(handler.GetMessage(), longMessage.substr(0, CRzXMLErrHandlerw::kMaxMessageUnits));
    EXPECT_EQ(handler.FormatParseError(),
              W(u"Parse error: [") + longMessage.substr(0, 2048) + W(u"] at line: 1, Column: 1"));
    // A surrogate pair across the cut is not split.
    wstring paired(2047, 'p');
    paired += wstring{0xD83D, 0xDE00, 'z'};
    handler.error(Diagnostic(paired, 1, 1));
    EXPECT_EQ(handler.GetMessage(), wstring(2047, 'p'));
    const wstring exact(2048, 'e');
    handler.error(Diagnostic(exact, 1, 1));
    EXPECT_EQ(handler.GetMessage(), exact);
}

// ---- safe-parse limits -------------------------------------------------------------

TEST(SafeParseTest, ExternalEntityNamingALocalFileIsRefused) {
    const TempFile secret("secret.txt", "SECRET-CONTENT");
    const std::string text =
        "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY x SYSTEM '" + secret.Url() + "'>]><r>&x;</r>";
    const std::string error = ParseError(Ascii(text));
    EXPECT_EQ(error.find("SECRET"), std::string::npos);
    EXPECT_NE(Split(error).message.find("external entity"), std::string::npos) << error;
}

TEST(SafeParseTest, ExternalDtdIsRefused) {
    const TempFile dtd("ext.dtd", "<!ELEMENT r EMPTY>");
    const ParseErrorText parts = Split(ParseError(Ascii("<!DOCTYPE r SYSTEM '" + dtd.Url() + "'><r/>")));
    EXPECT_NE(parts.message.find("DTD"), std::string::npos) << parts.message;
}

TEST(SafeParseTest, InternalSubsetEntitiesAndDefaultsKeepWorking) {
    const OwnedDocument parsed = Parse(
        W(u"<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ATTLIST r a CDATA 'dflt'><!ENTITY e 'hello'>]><r>&e; world</r>"));
    EXPECT_EQ(Show(parsed->getDocumentElement()->getTextContent()), "hello world");
    EXPECT_EQ(Show(parsed->getDocumentElement()->getAttribute(u"a")), "dflt");
}

TEST(SafeParseTest, ManyReferencesToSmallEntitiesAreFine) {
    const std::string text = "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED><!ENTITY e 'ab'>]><r a='" + Repeat("&e;", 500) + "'>" +
                             Repeat("&e;", 9000) + "</r>";
    const OwnedDocument parsed = Parse(Ascii(text));
    EXPECT_EQ(xercesc::XMLString::stringLen(parsed->getDocumentElement()->getTextContent()), 18000u);
    EXPECT_EQ(xercesc::XMLString::stringLen(parsed->getDocumentElement()->getAttribute(u"a")), 1000u);
}

std::string EntityBomb(const std::string& use) {
    std::string text = "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED><!ENTITY a0 'lol'>";
    for (int i = 1; i < 10; ++i) {
        text += "<!ENTITY a" + std::to_string(i) + " '" + Repeat("&a" + std::to_string(i - 1) + ";", 10) + "'>";
    }
    return text + "]>" + use;
}

std::string LargeEntity(const std::string& use) {
    return "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED><!ENTITY e '" + std::string(50000, 'x') +
           "'>]>" + use;
}

struct ExpansionCase {
    const char* name;
    std::string text;
};

class ExpansionLimitTest : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(ExpansionLimitTest, FailsAsAParseError) {
    const ParseErrorText parts = Split(ParseError(Ascii(GetParam().text)));
    EXPECT_NE(parts.message.find("entity expansions"), std::string::npos) << parts.message;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ExpansionLimitTest,
    ::testing::Values(ExpansionCase{"BombInContent", EntityBomb("<r>&a9;</r>")},
                      ExpansionCase{"BombInAttribute", EntityBomb("<r a='&a9;'/>")},
                      ExpansionCase{"LargeEntityInContent", LargeEntity("<r>" + Repeat("&e;", 9000) + "</r>")},
                      ExpansionCase{"LargeEntityInAttribute", LargeEntity("<r a='" + Repeat("&e;", 9000) + "'/>")}),
    [](const ::testing::TestParamInfo<ExpansionCase>& info) { return std::string(info.param.name); });

TEST(SafeParseTest, LargeEntityReferencedAFewTimesIsFine) {
    const OwnedDocument parsed = Parse(Ascii(LargeEntity("<r>" + Repeat("&e;", 100) + "</r>")));
    EXPECT_EQ(xercesc::XMLString::stringLen(parsed->getDocumentElement()->getTextContent()), 5000000u);
}

// A file may use external entities; the text they produce is bounded too.
TEST(SafeParseTest, ExternalEntityTextOfAFileIsBounded) {
    const TempFile chunk("chunk.txt", std::string(100000, 'c'));
    const auto document = [&](std::size_t references) {
        return "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY x SYSTEM '" + chunk.Url() + "'>]><r>" +
               Repeat("&x;", references) + "</r>";
    };
    const auto parseFile = [&](const std::string& text, CRzXMLErrHandlerw& handler) {
        const TempFile file("doc.xml", text);
        RzSafeDOMParser parser(false);
        parser.setErrorHandler(&handler);
        parser.setValidationScheme(xercesc::XercesDOMParser::Val_Auto);
        xercesc::LocalFileInputSource source(rzxml_private::ToXMLCh(Ascii(file.Path())));
        parser.ParseSafely(source);
        return parser.getDocument() && parser.getDocument()->getDocumentElement()
                   ? xercesc::XMLString::stringLen(parser.getDocument()->getDocumentElement()->getTextContent())
                   : 0;
    };
    CRzXMLErrHandlerw small;
    EXPECT_EQ(parseFile(document(3), small), 300000u);
    EXPECT_EQ(small.SawErrors(), 0) << Show(small.GetMessage());

    CRzXMLErrHandlerw large;
    parseFile(document(100), large);
    EXPECT_EQ(large.SawErrors(), 1);
    EXPECT_EQ(Show(large.GetMessage()), "entity references expand to more than 8388608 characters");
}

// ---- nesting depth ---------------------------------------------------------------

std::string Nested(std::size_t depth, const std::string& inner) {
    return Repeat("<a>", depth) + inner + Repeat("</a>", depth);
}

TEST(SafeParseTest, MillionLevelsFailAtTheLimit) {
    const std::string error = ParseError(Ascii(Nested(1000000, "")));
    EXPECT_EQ(error, "Parse error: [element nesting is deeper than 10000 levels] at line: 1, Column: 30004");
}

TEST(SafeParseTest, TheLimitIsExactlyTheMaximumDepth) {
    // Empty elements start and end in one step and count once.
    EXPECT_NO_THROW(Parse(Ascii(Nested(ParseLimits::kMaxDepth - 1, "<a/>"))));
    const ParseErrorText parts = Split(ParseError(Ascii(Nested(ParseLimits::kMaxDepth, "<a/>"))));
    EXPECT_EQ(parts.message, "element nesting is deeper than 10000 levels");
    // Many siblings do not add up to depth.
    EXPECT_NO_THROW(Parse(Ascii("<r>" + Repeat("<a><b/></a>", 3 * ParseLimits::kMaxDepth) + "</r>")));
}

TEST(SafeParseTest, FiveThousandLevelsParseAndWriteBack) {
    const std::string text = Nested(5000, "<b x=\"1\">t</b>");
    const OwnedDocument parsed = Parse(Ascii(text));
    EXPECT_EQ(Show(Write(parsed.get(), false)), text);
}

TEST(SafeParseTest, ParserStaysUsableAfterALimitStoppedIt) {
    RzSafeDOMParser parser(true);
    CRzXMLErrHandlerw handler;
    parser.setErrorHandler(&handler);
    const wstring deep = Ascii(Nested(20000, ""));
    xercesc::MemBufInputSource deepSource(reinterpret_cast<const XMLByte*>(deep.data()), deep.size() * 2, "deep",
                                          false);
    deepSource.setEncoding(u"UTF-16");
    parser.ParseSafely(deepSource);
    EXPECT_EQ(handler.SawErrors(), 1);

    handler.resetErrors();
    const wstring small = W(u"<r><a/></r>");
    xercesc::MemBufInputSource smallSource(reinterpret_cast<const XMLByte*>(small.data()), small.size() * 2, "small",
                                           false);
    smallSource.setEncoding(u"UTF-16");
    parser.ParseSafely(smallSource);
    EXPECT_EQ(handler.SawErrors(), 0);
    ASSERT_NE(parser.getDocument(), nullptr);
    EXPECT_EQ(Show(Write(parser.getDocument(), false)), "<r><a/></r>");
}

TEST(SafeParseTest, WithoutHandlerALimitRaisesTheParseException) {
    RzSafeDOMParser parser(true);
    const wstring deep = Ascii(Nested(ParseLimits::kMaxDepth + 1, ""));
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(deep.data()), deep.size() * 2, "deep", false);
    source.setEncoding(u"UTF-16");
    EXPECT_THROW(parser.ParseSafely(source), xercesc::SAXParseException);
}

}  // namespace
