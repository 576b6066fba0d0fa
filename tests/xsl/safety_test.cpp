// What keeps a transformation safe: sources parsed from streams and files
// follow the library's parse limits, a runaway stylesheet stops with an
// error, and the processor's warnings stay out of the standard error stream.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "xsl/xsl_test_support.h"

namespace {

using namespace xsltest;
using rzi::CRzXMLDocument2w;
using rzi::CRzXSL2w;
using rztest::N;
using rztest::RaisesXML;
using rztest::W;

const char* const kContext = "CRzXSLImpl2w::Transform()";
const std::string kValueSheet =
    Sheet("<xsl:template match='/'><v><xsl:value-of select='.'/></v></xsl:template>");

std::string StreamTransform(CRzXSL2w& xsl, const std::string& source, const std::string& sheet) {
    std::istringstream in(source), sheetIn(sheet);
    std::ostringstream out;
    xsl.Transform(in, sheetIn, out);
    return out.str();
}

rzi::CRzXMLException2w StreamError(CRzXSL2w& xsl, const std::string& source, const std::string& sheet) {
    return rztest::CaughtXMLError([&] { StreamTransform(xsl, source, sheet); });
}

TEST(XSLSafetyTest, StreamsNameNoExternalEntityOrDTD) {
    const rztest::ScratchDir dir;
    rztest::WriteBytes(dir.Path("secret.txt"), "SECRET-CONTENT");
    rztest::WriteBytes(dir.Path("ext.dtd"), "<!ENTITY e 'SECRET-DTD'>");
    CRzXSL2w xsl;
    const std::string entity =
        "<!DOCTYPE a [<!ENTITY x SYSTEM 'file://" + dir.Path("secret.txt") + "'>]><a>&x;</a>";
    const std::string dtd = "<!DOCTYPE a SYSTEM 'file://" + dir.Path("ext.dtd") + "'><a>&e;</a>";
    for (const std::string& source : {entity, dtd}) {
        const rzi::CRzXMLException2w e = StreamError(xsl, source, kValueSheet);
        EXPECT_EQ(e.GetErrorCode(), 1010u);
        EXPECT_EQ(N(e.GetErrorContext()), kContext);
        const std::string message = N(e.GetErrorMessage());
        EXPECT_EQ(message.find("SECRET"), std::string::npos) << message;
        EXPECT_EQ(message.rfind("SAXParseException: unable to open ", 0), 0u) << message;
    }
    // A file the caller names may use its own DTD and entities. (Through an
    // external parameter entity: the engine leaks a little with every
    // external DTD subset.)
    rztest::WriteBytes(dir.Path("in.xml"), "<!DOCTYPE a [<!ENTITY % decls SYSTEM 'ext.dtd'> %decls;]><a>&e;</a>");
    rztest::WriteBytes(dir.Path("sheet.xsl"), kValueSheet);
    xsl.Transform(dir.WidePath("in.xml"), dir.WidePath("sheet.xsl"), dir.WidePath("out.xml"));
    EXPECT_NE(rztest::ReadBytes(dir.Path("out.xml")).find("<v>SECRET-DTD</v>"), std::string::npos);
}

TEST(XSLSafetyTest, EntityExpansionAndDepthAreBounded) {
    CRzXSL2w xsl;
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 'haha'>";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " '" ;
        for (int j = 0; j < 10; ++j) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><a>&l9;</a>";
    const rzi::CRzXMLException2w expansion = StreamError(xsl, laughs, kValueSheet);
    EXPECT_EQ(expansion.GetErrorCode(), 1010u);
    EXPECT_EQ(N(expansion.GetErrorMessage()).rfind("SAXParseException: ", 0), 0u) << N(expansion.GetErrorMessage());

    std::string nested;
    for (int i = 0; i < 10001; ++i) nested += "<d>";
    for (int i = 0; i < 10001; ++i) nested += "</d>";
    EXPECT_TRUE(RaisesXML([&] { StreamTransform(xsl, nested, kValueSheet); }, 1010, kContext,
                          "SAXParseException: element nesting is deeper than 10000 levels", rztest::Match::kPrefix));
}

// Template recursion without end, with and without output, stops with an
// error long before memory runs out; the transformer stays usable.
TEST(XSLSafetyTest, EndlessRecursionStopsWithAnError) {
    const std::string building = Sheet(
        "<xsl:template match='/'><xsl:call-template name='r'/></xsl:template>"
        "<xsl:template name='r'><x><xsl:call-template name='r'/></x></xsl:template>");
    const std::string counting = Sheet(
        "<xsl:template match='/'><xsl:call-template name='r'><xsl:with-param name='n' select='1'/>"
        "</xsl:call-template></xsl:template>"
        "<xsl:template name='r'><xsl:param name='n'/><xsl:call-template name='r'>"
        "<xsl:with-param name='n' select='$n + 1'/></xsl:call-template></xsl:template>");
    const std::string applying = Sheet("<xsl:template match='/|*'><xsl:apply-templates select='/'/></xsl:template>");
    CRzXSL2w xsl;
    for (const std::string& sheet : {building, counting, applying}) {
        EXPECT_TRUE(RaisesXML([&] { StreamTransform(xsl, "<a/>", sheet); }, 1010, kContext,
                              "The stylesheet's templates, parameters and variables nest deeper than 100000 entries",
                              rztest::Match::kPrefix));
        CRzXMLDocument2w source = Document("<a/>"), sheetDoc = Document(sheet), result;
        EXPECT_TRUE(rztest::RaisesCode([&] { xsl.Transform(source, sheetDoc, result); }, 1010));
    }
    EXPECT_NE(StreamTransform(xsl, "<a><b/></a>", kCountSheet).find("<out n=\"1\">"), std::string::npos);
}

TEST(XSLSafetyTest, WarningsAndMessagesStayOffTheStandardErrorStream) {
    CRzXSL2w xsl;
    const std::string chatty = Sheet(
        "<xsl:template match='/'><xsl:message>just saying</xsl:message><o/></xsl:template>");
    const std::string stopping = Sheet(
        "<xsl:template match='/'><xsl:message>first words</xsl:message>"
        "<xsl:message terminate='yes'>last words</xsl:message></xsl:template>");
    testing::internal::CaptureStderr();
    const std::string out = StreamTransform(xsl, "<a/>", chatty);
    const rzi::CRzXMLException2w stopped = StreamError(xsl, "<a/>", stopping);
    CRzXMLDocument2w source = Document("<a/>"), sheet = Document(chatty), result;
    xsl.Transform(source, sheet, result);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");
    EXPECT_NE(out.find("<o/>"), std::string::npos);
    // A failed run's error text carries what the stylesheet said before.
    EXPECT_EQ(stopped.GetErrorCode(), 1010u);
    const std::string message = N(stopped.GetErrorMessage());
    EXPECT_NE(message.find("last words"), std::string::npos) << message;
    EXPECT_NE(message.find("first words"), std::string::npos) << message;
}

}  // namespace

namespace {

// A tree built through the DOM has no depth cap; the processor recurses
// once per level in places, so deeper trees than the parser builds are
// refused before it runs.
TEST(XSLSafetyTest, TreesDeeperThanTheParserBuildsAreRefused) {
    CRzXMLDocument2w doc;
    rzi::CRzXMLElement2w current = doc.CreateElement(W(u"d"));
    doc.SetDocumentElement(current);
    for (int i = 0; i < 20000; ++i) current = rzi::CRzXMLElement2w(current.AppendChild(doc.CreateElement(W(u"d"))));
    CRzXSL2w xsl;
    CRzXMLDocument2w sheet = Document(kCountSheet), result;
    const char* const message = "Tree is nested deeper than 10000 levels";
    EXPECT_TRUE(RaisesXML([&] { xsl.Transform(doc, sheet, result); }, 1010, kContext, message));
    std::ostringstream out;
    EXPECT_TRUE(RaisesXML([&] { xsl.Transform(doc.GetDocumentElement(), sheet, out); }, 1010, kContext, message));
    EXPECT_TRUE(RaisesXML([&] { xsl.Transform(doc, out); }, 1010, "CRzXSLImpl2w::Transform(CRzXMLNode2w)", message));
}

}  // namespace
