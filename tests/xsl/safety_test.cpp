// What keeps a transformation safe: sources parsed from streams and files
// follow the library's parse limits, a runaway stylesheet stops with an
// error, expressions nested too deeply for the processor's parser are
// refused before it compiles them, and the processor's warnings stay out of
// the standard error stream.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

namespace {

// Nesting: the processor compiles every expression of a stylesheet (select,
// match, test, attribute value templates...) with a parser that recurses
// per bracket, and its stack ran out at about 10,000 nested predicates.
// Every form of stylesheet is scanned first; an attribute nested deeper
// than 256 levels is refused with the route's error.
const char* const kTooDeep = "The XPath expression is nested deeper than 256 levels";

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// An expression (and a pattern) of that many nested predicates.
std::string Nested(std::size_t levels) { return "a" + Repeat("[a", levels) + Repeat("]", levels); }

const char* const kNotCompiled = "Error compiling style sheet: The XPath expression is nested deeper than 256 levels";

// Stylesheets with one expression X in each place the processor compiles one.
const struct {
    const char* place;
    const char* body;
} kExpressionPlaces[] = {
    {"select", "<xsl:template match='/'><o><xsl:value-of select='X'/></o></xsl:template>"},
    {"match", "<xsl:template match='X'/><xsl:template match='/'><o/></xsl:template>"},
    {"test", "<xsl:template match='/'><o><xsl:if test='X'>y</xsl:if></o></xsl:template>"},
    {"literal attribute template", "<xsl:template match='/'><o v='{X}'/></xsl:template>"},
    {"element name template", "<xsl:template match='/'><xsl:element name='o{X}'/></xsl:template>"},
    {"sort select", "<xsl:template match='/'><o><xsl:for-each select='*'><xsl:sort select='X'/></xsl:for-each></o>"
                    "</xsl:template>"},
    {"key use", "<xsl:key name='k' match='a' use='X'/><xsl:template match='/'><o/></xsl:template>"},
    {"top-level variable", "<xsl:variable name='v' select='X'/><xsl:template match='/'><o/></xsl:template>"},
    {"number count", "<xsl:template match='/'><o><xsl:number count='X'/></o></xsl:template>"},
};

std::string SheetWith(const char* body, const std::string& expression) {
    std::string text = body;
    text.replace(text.find('X'), 1, expression);
    return Sheet(text);
}

// One way of handing a stylesheet to the transformer, with the error a
// stylesheet refused there raises.
struct StyleSheetRoute {
    const char* name;
    std::function<void(CRzXSL2w&, const std::string& sheet, const rztest::ScratchDir&)> run;
    unsigned long code;
    const char* context;
    const char* message;
};

const std::vector<StyleSheetRoute>& StyleSheetRoutes() {
    static const std::vector<StyleSheetRoute> routes = {
        {"streams", [](CRzXSL2w& xsl, const std::string& sheet, const rztest::ScratchDir&) {
             StreamTransform(xsl, "<a/>", sheet);
         }, 1010, kContext, kTooDeep},
        {"documents", [](CRzXSL2w& xsl, const std::string& sheet, const rztest::ScratchDir&) {
             CRzXMLDocument2w source = Document("<a/>"), sheetDoc = Document(sheet), result;
             xsl.Transform(source, sheetDoc, result);
         }, 1010, kContext, kTooDeep},
        {"stores", [](CRzXSL2w& xsl, const std::string& sheet, const rztest::ScratchDir&) {
             rzi::CRzXMLData2w source(W(u"<a/>")), sheetStore(W(sheet)), result;
             xsl.Transform(source, sheetStore, result);
         }, 1010, kContext, kTooDeep},
        {"node", [](CRzXSL2w& xsl, const std::string& sheet, const rztest::ScratchDir&) {
             CRzXMLDocument2w source = Document("<a/>"), sheetDoc = Document(sheet);
             std::ostringstream out;
             xsl.Transform(source.GetDocumentElement(), sheetDoc, out);
         }, 1010, kContext, kTooDeep},
        {"files", [](CRzXSL2w& xsl, const std::string& sheet, const rztest::ScratchDir& dir) {
             rztest::WriteBytes(dir.Path("in.xml"), "<a/>");
             rztest::WriteBytes(dir.Path("sheet.xsl"), sheet);
             xsl.Transform(dir.WidePath("in.xml"), dir.WidePath("sheet.xsl"), dir.WidePath("out.xml"));
         }, 1010, kContext, kTooDeep},
        {"registered document", [](CRzXSL2w& xsl, const std::string& sheet, const rztest::ScratchDir&) {
             unsigned long handle = 0;
             xsl.RegisterCompiledStyleSheet(Document(sheet), handle);
         }, 4, "CRzXSLImpl2w::RegisterCompiledStyleSheet()", kNotCompiled},
        {"registered store", [](CRzXSL2w& xsl, const std::string& sheet, const rztest::ScratchDir&) {
             unsigned long handle = 0;
             xsl.RegisterCompiledStyleSheet(rzi::CRzXMLData2w(W(sheet)), handle);
         }, 4, "CRzXSLImpl2w::RegisterCompiledStyleSheet()", kNotCompiled},
        {"registered stream", [](CRzXSL2w& xsl, const std::string& sheet, const rztest::ScratchDir&) {
             unsigned long handle = 0;
             std::istringstream bytes(sheet);
             xsl.RegisterCompiledStyleSheet(bytes, handle);
         }, 4, "CRzXSLImpl::RegisterCompiledStyleSheet()", kNotCompiled},
        {"registered file", [](CRzXSL2w& xsl, const std::string& sheet, const rztest::ScratchDir& dir) {
             rztest::WriteBytes(dir.Path("sheet.xsl"), sheet);
             unsigned long handle = 0;
             xsl.RegisterCompiledStyleSheet(dir.WidePath("sheet.xsl"), handle);
         }, 4, "CRzXSLImpl::RegisterCompiledStyleSheet", kNotCompiled},
    };
    return routes;
}

TEST(XSLNestingTest, EveryExpressionPlaceOfEveryStyleSheetFormIsBounded) {
    const rztest::ScratchDir dir;
    CRzXSL2w xsl;
    for (const StyleSheetRoute& route : StyleSheetRoutes()) {
        for (const auto& place : kExpressionPlaces) {
            const std::string where = std::string(route.name) + ", " + place.place;
            try {
                route.run(xsl, SheetWith(place.body, Nested(256)), dir);
            } catch (const rzi::CRzXMLException2w& e) {
                ADD_FAILURE() << where << " at the bound: " << N(e.GetErrorMessage());
            }
            for (const std::size_t levels : {257, 12000}) {
                EXPECT_TRUE(RaisesXML([&] { route.run(xsl, SheetWith(place.body, Nested(levels)), dir); }, route.code,
                                      route.context, route.message, rztest::Match::kPrefix))
                    << where << ", " << levels << " levels";
            }
        }
    }
    // The transformer is unharmed.
    EXPECT_NE(StreamTransform(xsl, "<a><b/></a>", kCountSheet).find("<out n=\"1\">"), std::string::npos);
}

// Brackets inside string literals are no nesting, in expressions and in
// attribute value templates. (The plain text of a literal result attribute
// is measured as an expression too: the scan does not tell literal result
// elements from extension elements, whose attributes are expressions.)
TEST(XSLNestingTest, BracketsInStringLiteralsDoNotCount) {
    const std::string deepText = Repeat("([", 3000);
    const std::string sheet = Sheet("<xsl:template match='/'><o v=\"{concat('" + deepText +
                                    "', '')}\"><xsl:value-of select=\"string-length('" + deepText +
                                    "')\"/></o></xsl:template>");
    CRzXSL2w xsl;
    std::string out;
    try {
        out = StreamTransform(xsl, "<a/>", sheet);
    } catch (const rzi::CRzXMLException2w& e) {
        ADD_FAILURE() << N(e.GetErrorMessage());
    }
    EXPECT_NE(out.find(">6000</o>"), std::string::npos) << out.substr(0, 80);
    const std::string plain = Sheet("<xsl:template match='/'><o t='" + deepText + "'/></xsl:template>");
    EXPECT_TRUE(RaisesXML([&] { StreamTransform(xsl, "<a/>", plain); }, 1010, kContext,
                          std::string(kTooDeep) + " (attribute t of element o)"));
}

// Stylesheets the processor reads itself: those included and imported, and
// the one a source names in its stylesheet processing instruction (a file,
// or an element of the source itself).
TEST(XSLNestingTest, IncludedImportedAndNamedStyleSheetsAreBounded) {
    const rztest::ScratchDir dir;
    const std::string deep = Sheet("<xsl:template name='t'><xsl:value-of select='" + Nested(12000) + "'/></xsl:template>");
    rztest::WriteBytes(dir.Path("deep.xsl"), deep);
    rztest::WriteBytes(dir.Path("middle.xsl"), Sheet("<xsl:include href='deep.xsl'/>"));
    rztest::WriteBytes(dir.Path("including.xsl"),
                       Sheet("<xsl:include href='middle.xsl'/><xsl:template match='/'><o/></xsl:template>"));
    rztest::WriteBytes(dir.Path("importing.xsl"),
                       Sheet("<xsl:import href='deep.xsl'/><xsl:template match='/'><o/></xsl:template>"));
    rztest::WriteBytes(dir.Path("in.xml"), "<a/>");
    CRzXSL2w xsl;
    for (const char* name : {"including.xsl", "importing.xsl"}) {
        EXPECT_TRUE(RaisesXML([&] { xsl.Transform(dir.WidePath("in.xml"), dir.WidePath(name), dir.WidePath("out.xml")); },
                              1010, kContext, kTooDeep, rztest::Match::kPrefix))
            << name;
        unsigned long handle = 0;
        EXPECT_TRUE(RaisesXML([&] { xsl.RegisterCompiledStyleSheet(dir.WidePath(name), handle); }, 4,
                              "CRzXSLImpl::RegisterCompiledStyleSheet", kNotCompiled, rztest::Match::kPrefix))
            << name;
        // From a stream or a document the reference resolves as the
        // processor resolves it (here: an absolute one).
        const std::string absolute = Sheet("<xsl:include href='file://" + dir.Path(name) + "'/>");
        EXPECT_TRUE(RaisesXML([&] { StreamTransform(xsl, "<a/>", absolute); }, 1010, kContext, kTooDeep,
                              rztest::Match::kPrefix))
            << name;
        CRzXMLDocument2w source = Document("<a/>"), sheetDoc = Document(absolute), result;
        EXPECT_TRUE(RaisesXML([&] { xsl.Transform(source, sheetDoc, result); }, 1010, kContext, kTooDeep,
                              rztest::Match::kPrefix))
            << name;
    }

    const std::string pi = "<?xml-stylesheet type='text/xsl' href='HREF'?>";
    const auto named = [&](const std::string& href, const std::string& body = "<a/>") {
        std::string text = pi;
        text.replace(text.find("HREF"), 4, href);
        return text + body;
    };
    const std::string embedded =
        "<r><xsl:stylesheet id='s' version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:template match='/'><o><xsl:value-of select='" + Nested(12000) + "'/></o></xsl:template>"
        "</xsl:stylesheet></r>";
    const std::string sources[] = {
        named("file://" + dir.Path("deep.xsl")),
        named("file://" + dir.Path("including.xsl")),
        named("#s", embedded),
        named("#" + Repeat("(", 40000)),
    };
    for (const std::string& source : sources) {
        std::istringstream in(source);
        std::ostringstream out;
        EXPECT_TRUE(RaisesXML([&] { xsl.Transform(in, out); }, 1010, kContext, kTooDeep, rztest::Match::kPrefix))
            << source.substr(0, 60);
        rztest::WriteBytes(dir.Path("named.xml"), source);
        EXPECT_TRUE(RaisesXML([&] { xsl.Transform(dir.WidePath("named.xml"), dir.WidePath("out.xml")); }, 1010, kContext,
                              kTooDeep, rztest::Match::kPrefix))
            << source.substr(0, 60);
        const CRzXMLDocument2w doc = Document(source);
        EXPECT_TRUE(RaisesXML([&] { xsl.Transform(doc, out); }, 1010, "CRzXSLImpl2w::Transform(CRzXMLNode2w)", kTooDeep,
                              rztest::Match::kPrefix))
            << source.substr(0, 60);
    }
    // A named stylesheet at the bound transforms.
    rztest::WriteBytes(dir.Path("bound.xsl"),
                       Sheet("<xsl:template match='/'><o><xsl:value-of select='count(" + Nested(255) + ")'/></o>"
                             "</xsl:template>"));
    rztest::WriteBytes(dir.Path("named.xml"), named("bound.xsl"));
    xsl.Transform(dir.WidePath("named.xml"), dir.WidePath("out.xml"));
    EXPECT_NE(rztest::ReadBytes(dir.Path("out.xml")).find("<o>0</o>"), std::string::npos);
}

// A parameter's value is an expression: one nested too deeply is refused
// when it is set, and the transformer keeps what it had.
TEST(XSLNestingTest, ParameterValuesAreBounded) {
    const auto grouped = [](std::size_t levels) { return Repeat("(", levels) + "'x'" + Repeat(")", levels); };
    CRzXSL2w xsl;
    xsl.SetStyleSheetParam(W(u"p"), W(grouped(256)));
    EXPECT_NE(StreamTransform(xsl, "<a/>", kParamSheet).find("<p>x</p>"), std::string::npos);
    for (const std::size_t levels : {257, 40000}) {
        EXPECT_TRUE(RaisesXML([&] { xsl.SetStyleSheetParam(W(u"p"), W(grouped(levels))); }, 1010,
                              "CRzXSLImpl2w::SetStyleSheetParam()", kTooDeep))
            << levels;
    }
    EXPECT_NE(StreamTransform(xsl, "<a/>", kParamSheet).find("<p>x</p>"), std::string::npos);
    CRzXSL2w copy(xsl);
    EXPECT_NE(StreamTransform(copy, "<a/>", kParamSheet).find("<p>x</p>"), std::string::npos);
}

// The processor's extension functions that evaluate a text as an
// expression (xalan:evaluate, EXSLT's dyn:evaluate) take it from the source
// at run time; a text nested too deeply is refused there too, in a
// transformation and in a selection (the processor installs them for both).
TEST(XSLNestingTest, EvaluatedTextsAreBounded) {
    const std::string xalanNs = " xmlns:xalan='http://xml.apache.org/xalan'";
    const std::string dynNs = " xmlns:dyn='http://exslt.org/dynamic'";
    const std::string sheets[] = {
        Sheet("<xsl:template match='/'><o><xsl:value-of select='count(xalan:evaluate(/r/@e))'/></o></xsl:template>",
              xalanNs),
        Sheet("<xsl:template match='/'><o><xsl:value-of select='count(dyn:evaluate(/r/@e))'/></o></xsl:template>", dynNs),
    };
    CRzXSL2w xsl;
    for (const std::string& sheet : sheets) {
        // (The output element carries the extension's namespace.)
        EXPECT_NE(StreamTransform(xsl, "<r e='" + Nested(256) + "'><a/></r>", sheet).find(">0</o>"), std::string::npos);
        for (const std::size_t levels : {257, 12000}) {
            // In the processor's words for its own errors, with the place.
            EXPECT_TRUE(RaisesXML([&] { StreamTransform(xsl, "<r e='" + Nested(levels) + "'/>", sheet); }, 1010, kContext,
                                  "XalanXPathException: " + std::string(kTooDeep) + " (Occurred in",
                                  rztest::Match::kPrefix))
                << levels;
        }
    }
    for (const std::string& ns : {xalanNs, dynNs}) {
        const std::string prefix = ns.substr(7, ns.find('=') - 7);
        CRzXMLDocument2w doc = Document("<r" + ns + " e='" + Nested(12000) + "'><a/></r>");
        EXPECT_TRUE(RaisesXML([&] { doc.SelectNodes(W("/r[" + prefix + ":evaluate(@e)]")); }, 1010,
                              "CRzXMLNodeImpl2w::SelectNodes()", kTooDeep, rztest::Match::kPrefix))
            << prefix;
    }
}

}  // namespace

// Xalan crashed adding a template whose match pattern ends in "//".
TEST(XSLSafetyTest, MatchPatternsEndingInDescendantSlashesAreRefused) {
    for (const char* pattern : {"//", "a | //", "a// "}) {
        CRzXSL2w xsl;
        const std::string sheet = Sheet(std::string("<xsl:template match='") + pattern + "'><r/></xsl:template>");
        EXPECT_TRUE(rztest::RaisesCode([&] { StreamTransform(xsl, "<a/>", sheet); }, 1010)) << pattern;
    }
    CRzXSL2w xsl;
    EXPECT_EQ(StreamTransform(xsl, "<a/>", Sheet("<xsl:template match='//a'><r/></xsl:template>")),
              StreamTransform(xsl, "<a/>", Sheet("<xsl:template match='a'><r/></xsl:template>")));
}
