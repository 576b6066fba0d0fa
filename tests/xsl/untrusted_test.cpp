// What a stylesheet may reach: no environment through system-property, the
// library's parse limits and a nesting bound for every stylesheet, and with
// SetUntrustedStyleSheet(1) no file, no include, no extension.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "xsl/xsl_test_support.h"

namespace {

using namespace xsltest;
using rzi::CRzXMLDocument2w;
using rzi::CRzXSL2w;
using rztest::N;
using rztest::W;

// The context string expected with error code 1010 from the stream, document and file forms of
// Transform alike. Registration reports code 4 with a context of its own, so its checks spell that
// out.
const char* const kContext = "CRzXSLImpl2w::Transform()";
// The nesting bound of stylesheets, in elements.
constexpr std::size_t kDepth = 1000;

// Turns an outcome into text that can be searched. Success gives "no error", which contains no
// limit text, so a stylesheet wrongly accepted fails the searches below instead of passing
// unnoticed. Exceptions of other types are not caught here and fail the running test.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const rzi::CRzXMLException2w& e) {
        return N(e.GetErrorMessage());
    }
    return "no error";
}

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Builds a stylesheet that prints one XPath expression between brackets, so an empty answer shows
// as "[]". The expression lands inside a double-quoted attribute, so it must use single quotes and
// hold no raw double quote, ampersand or less-than sign.
std::string ValueOf(const std::string& expression) {
    return Sheet("<xsl:output method='text'/><xsl:template match='/'>[<xsl:value-of select=\"" + expression +
                 "\"/>]</xsl:template>");
}

TEST(XSLSystemPropertyTest, AnswersTheXSLTPropertiesAndNoEnvironment) {
    // The variable must really exist, or the first case would give "[]" whether or not the
    // environment is consulted; hence ASSERT, which ends the test if setting it fails. The
    // variable stays set for the rest of the process.
    ASSERT_EQ(::setenv("RZXML2_TEST_SECRET", "ENV-SECRET", 1), 0);
    const struct {
        const char* expression;
        const char* expected;
    } kCases[] = {
        {"system-property('RZXML2_TEST_SECRET')", "[]"},
        {"system-property('PATH')", "[]"},
        {"system-property('HOME')", "[]"},
        {"system-property('xsl:version')", "[1]"},
        {"system-property('xsl:vendor')", "[Apache Software Foundation]"},
        {"system-property('xsl:vendor-url')", "[http://xml.apache.org/xalan-c]"},
        {"system-property('xsl:other')", "[]"},
    };
    CRzXSL2w xsl;
    for (const auto& c : kCases) {
        EXPECT_EQ(StreamTransform(xsl, "<a/>", ValueOf(c.expression)), c.expected) << c.expression;
    }
}

// Every stylesheet the processor reads is held to the library's limits,
// refused with the text of the limit: the stylesheet given (a stream, a
// file, a registered text) and one it includes.
TEST(XSLStyleSheetLimitsTest, StyleSheetsAreParsedUnderTheLibrarysLimits) {
    // Each entity level repeats the one below ten times: l0 is 2 characters, l1 is 20, l6 is
    // 2,000,000 and l7 is 20,000,000, already past the limit of 8388608. The template refers to
    // l10, so the expansion is really asked for.
    std::string laughs = "<!DOCTYPE xsl:stylesheet [<!ENTITY l0 'ha'>";
    for (int i = 1; i <= 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " '" + Repeat("&l" + std::to_string(i - 1) + ";", 10) + "'>";
    }
    laughs += "]>" + Sheet("<xsl:template match='/'><r>&l10;</r></xsl:template>");
    // The stylesheet and template elements add two levels to the 1001 nested ones, so the depth
    // reaches 1003.
    const std::string deep =
        Sheet("<xsl:template match='/'>" + Repeat("<e>", kDepth + 1) + Repeat("</e>", kDepth + 1) + "</xsl:template>");
    std::string declarations = "<!DOCTYPE xsl:stylesheet [";
    // Counting from 0 through 10000 gives 10001 declarations, one over the limit. None of them is
    // referenced, so the number of declarations alone must cause the refusal.
    for (int i = 0; i <= 10000; ++i) declarations += "<!ENTITY e" + std::to_string(i) + " 'x'>";
    declarations += "]>" + Sheet("");

    const rztest::ScratchDir dir;
    // Each row pairs a stylesheet with a part of the message it must raise. The xsl:number format
    // is "1." repeated 600 times, which is 1200 characters against a limit of 1024.
    const struct {
        const char* what;
        std::string sheet;
        const char* limit;
    } kCases[] = {
        {"billion laughs", laughs, "expands to more than 8388608 characters"},
        {"nesting", deep, "nests elements deeper than 1000 levels"},
        {"declarations", declarations, "the DTD declares more than 10000 entities"},
        {"xsl:number format",
         Sheet("<xsl:template match='/'><xsl:number value='1' format='" + Repeat("1.", 600) + "'/></xsl:template>"),
         "the format of xsl:number is longer than 1024 characters"},
    };
    CRzXSL2w xsl;
    for (const auto& c : kCases) {
        EXPECT_NE(Message([&] { StreamTransform(xsl, "<a/>", c.sheet); }).find(c.limit), std::string::npos) << c.what;
        // Rewritten for each case, while includes.xsl keeps the same text and pulls in whatever
        // sheet.xsl holds now. The outer file is small and harmless, so a refusal through it shows
        // that the limit also covers included stylesheets.
        rztest::WriteBytes(dir.Path("sheet.xsl"), c.sheet);
        rztest::WriteBytes(dir.Path("includes.xsl"), Sheet("<xsl:include href='sheet.xsl'/>"));
        rztest::WriteBytes(dir.Path("in.xml"), "<a/>");
        for (const char* file : {"sheet.xsl", "includes.xsl"}) {
            EXPECT_NE(Message([&] {
                          xsl.Transform(dir.WidePath("in.xml"), dir.WidePath(file), dir.WidePath("out.xml"));
                      }).find(c.limit),
                      std::string::npos)
                << c.what << " through " << file;
        }
        unsigned long handle = 0;
        std::istringstream bytes(c.sheet);
        // Registration wraps the failure in its own code, context and opening words. Only that
        // prefix is compared here; the text of the limit is checked by the Transform calls above.
        EXPECT_TRUE(rztest::RaisesXML([&] { xsl.RegisterCompiledStyleSheet(bytes, handle); }, 4,
                                      "CRzXSLImpl::RegisterCompiledStyleSheet()", "Error compiling style sheet: ",
                                      rztest::Match::kPrefix))
            << c.what;
    }
    // At the nesting bound a stylesheet still compiles and runs.
    const std::string atBound =
        Sheet("<xsl:template match='/'>" + Repeat("<e>", kDepth - 2) + "x" + Repeat("</e>", kDepth - 2) +
              "</xsl:template>");
    // Here 998 nested elements plus the stylesheet and template elements make exactly 1000 levels.
    // The transformer is the one that refused every case above, so this also shows that it still
    // works after failures.
    EXPECT_NE(StreamTransform(xsl, "<a/>", atBound).find(">x<"), std::string::npos);
}

// The untrusted setting. A secret file readable only by its owner stands
// for what a stylesheet must not reach.
class XSLUntrustedTest : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object. Mode 0600 still lets the test process read
    // the file it has just created, which the trusted counterparts depend on.
    void SetUp() override {
        rztest::WriteBytes(dir_.Path("secret.xml"), "<s>OWNER-SECRET</s>");
        ::chmod(dir_.Path("secret.xml").c_str(), 0600);
        rztest::WriteBytes(dir_.Path("part.xsl"), Sheet("<xsl:template name='t'>INCLUDED</xsl:template>"));
        rztest::WriteBytes(dir_.Path("in.xml"), "<a/>");
    }
    std::string Secret() const { return dir_.Path("secret.xml"); }
    const rztest::ScratchDir dir_;
};

TEST_F(XSLUntrustedTest, RefusesFilesIncludesAndExtensions) {
    const std::string secret = Secret();
    const std::string part = dir_.Path("part.xsl");
    // Shared by the first refused case and by the trusted run at the end of the test, so both
    // exercise the same stylesheet.
    const std::string copyOf = "<xsl:template match='/'><r><xsl:copy-of select=\"document('" + secret +
                               "')\"/></r></xsl:template>";
    // The found column is the phrase that the message inserts after "the stylesheet uses". The
    // xalan:evaluate row assembles the name document from two pieces with concat, so the refusal
    // has to come from the evaluating function and not from spotting document() in the text.
    const struct {
        const char* what;
        std::string sheet;
        const char* found;
    } kCases[] = {
        {"document()", Sheet(copyOf), "the function document()"},
        {"document() in a template",
         Sheet("<xsl:template match='/'><r a=\"{document('" + secret + "')}\"/></xsl:template>"),
         "the function document()"},
        {"xsl:include", Sheet("<xsl:include href='" + part + "'/><xsl:template match='/'><xsl:call-template "
                              "name='t'/></xsl:template>"),
         "xsl:include"},
        {"xsl:import", Sheet("<xsl:import href='" + part + "'/>"), "xsl:import"},
        {"xalan:evaluate",
         Sheet("<xsl:template match='/'><xsl:copy-of select=\"xalan:evaluate(concat('docu','ment(&quot;" + secret +
                   "&quot;)'))\"/></xsl:template>",
               " xmlns:xalan='http://xml.apache.org/xalan'"),
         "the function xalan:evaluate()"},
        {"dyn:evaluate",
         Sheet("<xsl:template match='/'><xsl:value-of select=\"dyn:evaluate('1+1')\"/></xsl:template>",
               " xmlns:dyn='http://exslt.org/dynamic'"),
         "the function dyn:evaluate()"},
        {"exsl:node-set",
         Sheet("<xsl:template match='/'><xsl:value-of select='count(exsl:node-set(/))'/></xsl:template>",
               " xmlns:exsl='http://exslt.org/common'"),
         "the function exsl:node-set()"},
        {"xalan:nodeset",
         Sheet("<xsl:template match='/'><xsl:value-of select='count(xalan:nodeset(/))'/></xsl:template>",
               " xmlns:xalan='http://xml.apache.org/xalan'"),
         "the function xalan:nodeset()"},
        {"extension element",
         "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:x='urn:x' "
         "extension-element-prefixes='x'><xsl:template match='/'><x:run/></xsl:template></xsl:stylesheet>",
         "extension elements"},
    };
    for (const auto& c : kCases) {
        // A trusted run may succeed or fail for reasons of its own; it is only required that the
        // error does not mention the setting. New transformers for each case keep one row from
        // influencing the next.
        CRzXSL2w trusted;
        EXPECT_EQ(Message([&] { StreamTransform(trusted, "<a/>", c.sheet); }).find("SetUntrustedStyleSheet"),
                  std::string::npos)
            << c.what;
        CRzXSL2w xsl;
        xsl.SetUntrustedStyleSheet(1);
        const std::string expected = "the stylesheet uses " + std::string(c.found) +
                                     ", which SetUntrustedStyleSheet(1) refuses";
        EXPECT_TRUE(rztest::RaisesXML([&] { StreamTransform(xsl, "<a/>", c.sheet); }, 1010, kContext, expected)) << c.what;
        // The same stylesheet as an already parsed document, so the refusal cannot depend on
        // reading the stylesheet from a stream.
        CRzXMLDocument2w source = Document("<a/>"), sheet = Document(c.sheet), result;
        EXPECT_TRUE(rztest::RaisesXML([&] { xsl.Transform(source, sheet, result); }, 1010, kContext, expected))
            << c.what;
        unsigned long handle = 0;
        std::istringstream bytes(c.sheet);
        // With no match mode given, the whole message is expected: the registration prefix
        // followed by the same sentence the Transform forms raise.
        EXPECT_TRUE(rztest::RaisesXML([&] { xsl.RegisterCompiledStyleSheet(bytes, handle); }, 4,
                                      "CRzXSLImpl::RegisterCompiledStyleSheet()",
                                      "Error compiling style sheet: " + expected))
            << c.what;
    }
    // Trusted, the stylesheet reads the secret.
    CRzXSL2w trusted;
    // Proves that the path and the expression work, so the refusals above are not caused by an
    // unreadable file or a faulty stylesheet.
    EXPECT_NE(StreamTransform(trusted, "<a/>", Sheet(copyOf)).find("OWNER-SECRET"), std::string::npos);
}

TEST_F(XSLUntrustedTest, RefusesParametersDTDsAndNamedStyleSheets) {
    CRzXSL2w xsl;
    xsl.SetUntrustedStyleSheet(1);
    EXPECT_EQ(xsl.GetUntrustedStyleSheet(), 1);
    // A copy carries the setting along, which the withParam copy below relies on; a newly built
    // transformer starts at 0.
    EXPECT_EQ(CRzXSL2w(xsl).GetUntrustedStyleSheet(), 1);
    EXPECT_EQ(CRzXSL2w().GetUntrustedStyleSheet(), 0);

    // A parameter's expression.
    CRzXSL2w withParam(xsl);
    // The value is an XPath expression, not plain text. kParamSheet itself uses nothing that is
    // refused, so the error must come from checking the parameter, and the message names p.
    withParam.SetStyleSheetParam(W("p"), W("document('" + Secret() + "')"));
    const std::string message = Message([&] { StreamTransform(withParam, "<a/>", kParamSheet); });
    EXPECT_EQ(message, "the stylesheet parameter p uses the function document(), which SetUntrustedStyleSheet(1) "
                       "refuses");
    CRzXSL2w trustedParam;
    trustedParam.SetStyleSheetParam(W("p"), W("document('" + Secret() + "')"));
    EXPECT_NE(StreamTransform(trustedParam, "<a/>", kParamSheet).find("OWNER-SECRET"), std::string::npos);

    // A stylesheet file's DTD and entities.
    rztest::WriteBytes(dir_.Path("entity.xsl"), "<!DOCTYPE xsl:stylesheet [<!ENTITY s SYSTEM 'secret.xml'>]>" +
                                                    Sheet("<xsl:template match='/'><r>&s;</r></xsl:template>"));
    // The entity points to secret.xml beside the stylesheet, a file that exists, so a missing file
    // cannot explain the error. The search below skips the start of the message and matches from
    // the quote before "was refused".
    const std::string refused = Message(
        [&] { xsl.Transform(dir_.WidePath("in.xml"), dir_.WidePath("entity.xsl"), dir_.WidePath("out.xml")); });
    EXPECT_NE(refused.find("' was refused: SetUntrustedStyleSheet(1) reads no external entity or DTD"),
              std::string::npos)
        << refused;

    // The stylesheet a source names.
    rztest::WriteBytes(dir_.Path("named.xml"), "<?xml-stylesheet type='text/xsl' href='part.xsl'?><a/>");
    // This form takes no stylesheet argument and relies on the processing instruction in the
    // source. The part.xsl it names is present in the directory, so the refusal concerns who chose
    // the stylesheet, not whether it can be found.
    EXPECT_TRUE(rztest::RaisesXML(
        [&] { xsl.Transform(dir_.WidePath("named.xml"), dir_.WidePath("out.xml")); }, 1010, kContext,
        "a stylesheet named by the source was refused: SetUntrustedStyleSheet(1) needs the stylesheet given"));

    // What it does not refuse: a plain stylesheet.
    EXPECT_EQ(StreamTransform(xsl, "<a><b/></a>", kTextSheet), "n=1");
}

}  // namespace
