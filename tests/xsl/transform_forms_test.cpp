// Every Transform form with a stylesheet given or named by the source: the
// results, the in-place normalisation of the inputs, the result document's
// rules, output methods, and the errors with their contexts and messages.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "xsl/xsl_test_support.h"

namespace {

using namespace xsltest;
using rzi::CRzXMLData2w;
using rzi::CRzXMLDocument2w;
using rzi::CRzXMLNode2w;
using rzi::CRzXSL2w;
using rztest::N;
using rztest::RaisesXML;
using rztest::W;

const std::string kSource = "<a><b>1</b><b>2</b></a>";
const char* const kContext = "CRzXSLImpl2w::Transform()";

TEST(TransformFormsTest, StreamsWithStyleSheetMatchTheProcessor) {
    CRzXSL2w xsl;
    std::istringstream source(kSource), sheet(kCountSheet);
    std::ostringstream out;
    xsl.Transform(source, sheet, out);
    std::string raw;
    ASSERT_EQ(RawXalan(kSource, kCountSheet, raw), 0);
    EXPECT_EQ(out.str(), raw);
    EXPECT_NE(out.str().find("<out n=\"2\"><a><b>1</b><b>2</b></a></out>"), std::string::npos) << out.str();
}

TEST(TransformFormsTest, DocumentsBuildTheResultInsideTheResultDocument) {
    CRzXSL2w xsl;
    CRzXMLDocument2w source = Document(kSource), sheet = Document(kCountSheet), result;
    xsl.Transform(source, sheet, result);
    EXPECT_EQ(Text(result), "<out n=\"2\"><a><b>1</b><b>2</b></a></out>");
    EXPECT_EQ(N(result.GetDocumentElement().GetName()), "out");
}

TEST(TransformFormsTest, StoresHandTheResultToTheResultStore) {
    CRzXSL2w xsl;
    CRzXMLData2w source(W(kSource)), sheet(W(kCountSheet)), result;
    xsl.Transform(source, sheet, result);
    wstring text;
    result.GetSubset(text, wstring());
    EXPECT_EQ(N(text), "<out n=\"2\"><a><b>1</b><b>2</b></a></out>");
    // The result store's cursor is on its new root.
    EXPECT_EQ(N(result.GetNodeAtCursor()), "out");
    long n = 0;
    result.GetAttr(W(u"n"), n, wstring());
    EXPECT_EQ(n, 2);
}

TEST(TransformFormsTest, FilesReadAndWriteBySystemIdentifier) {
    const rztest::ScratchDir dir;
    rztest::WriteBytes(dir.Path("in.xml"), kSource);
    rztest::WriteBytes(dir.Path("sheet.xsl"), kCountSheet);
    CRzXSL2w xsl;
    xsl.Transform(dir.WidePath("in.xml"), dir.WidePath("sheet.xsl"), dir.WidePath("out.xml"));
    std::string raw;
    ASSERT_EQ(RawXalan(kSource, kCountSheet, raw), 0);
    EXPECT_EQ(rztest::ReadBytes(dir.Path("out.xml")), raw);
}

TEST(TransformFormsTest, NodeFormsTransformANewDocumentMadeFromTheNode) {
    CRzXSL2w xsl;
    CRzXMLDocument2w doc = Document("<r><a><b>1</b></a><a><b>2</b><b>3</b></a></r>");
    CRzXMLDocument2w sheet = Document(kCountSheet);
    const std::string before = Text(doc);
    CRzXMLNode2w second = doc.SelectSingleNode(W(u"/r/a[2]"));
    std::ostringstream out;
    xsl.Transform(second, sheet, out);
    EXPECT_NE(out.str().find("<out n=\"2\"><a><b>2</b><b>3</b></a></out>"), std::string::npos) << out.str();
    // The whole document as the node.
    std::ostringstream whole;
    xsl.Transform(doc, sheet, whole);
    EXPECT_NE(whole.str().find("<out n=\"3\">"), std::string::npos) << whole.str();
    // The node's own document is untouched, and stays usable.
    EXPECT_EQ(Text(doc), before);
    EXPECT_EQ(doc.SelectNodes(W(u"//b")).size(), 3u);
}

// A node that is neither a document nor an element makes a document
// without document element, which the processor cannot read (a text node
// cannot even be a document's child).
TEST(TransformFormsTest, NodesOfOtherKindsAreRefused) {
    CRzXSL2w xsl;
    CRzXMLDocument2w doc = Document("<r>text<!--c--></r>");
    CRzXMLDocument2w sheet = Document(kCountSheet);
    std::ostringstream out;
    EXPECT_TRUE(RaisesXML([&] { xsl.Transform(doc.GetDocumentElement().GetLastChild(), sheet, out); }, 1010, kContext,
                          "The document has no document element"));
    // The document constructor's DOM error passes unchanged.
    const rzi::CRzXMLException2w e =
        rztest::CaughtXMLError([&] { xsl.Transform(doc.GetDocumentElement().GetFirstChild(), sheet, out); });
    EXPECT_EQ(e.GetErrorCode(), 3u);
    EXPECT_EQ(N(e.GetErrorMessage()), "DOM Error: attempt is made to insert a node where it is not permitted");
    EXPECT_TRUE(out.str().empty());
}

// ---- the stylesheet processing instruction ----------------------------------------

const std::string kWithPI = "<?xml-stylesheet type='text/xsl' href='sheet.xsl'?><a><b>1</b></a>";

TEST(TransformFormsTest, TwoArgumentFormsUseTheStyleSheetTheSourceNames) {
    const rztest::ScratchDir dir;
    rztest::WriteBytes(dir.Path("sheet.xsl"), kCountSheet);
    rztest::WriteBytes(dir.Path("in.xml"), kWithPI);
    CRzXSL2w xsl;
    xsl.Transform(dir.WidePath("in.xml"), dir.WidePath("out.xml"));
    EXPECT_NE(rztest::ReadBytes(dir.Path("out.xml")).find("<out n=\"1\">"), std::string::npos);

    // A stream has no location; its instruction names the stylesheet by an
    // absolute location.
    const std::string absolute =
        "<?xml-stylesheet type='text/xsl' href='file://" + dir.Path("sheet.xsl") + "'?><a><b/><b/></a>";
    std::istringstream source(absolute);
    std::ostringstream out;
    xsl.Transform(source, out);
    EXPECT_NE(out.str().find("<out n=\"2\">"), std::string::npos) << out.str();

    // The node form reads the instruction of the document made from the node.
    CRzXMLDocument2w doc = Document(absolute);
    std::ostringstream nodeOut;
    xsl.Transform(doc, nodeOut);
    EXPECT_NE(nodeOut.str().find("<out n=\"2\">"), std::string::npos) << nodeOut.str();
}

TEST(TransformFormsTest, WithoutAStyleSheetInstructionTheProcessorsErrorIsRaised) {
    std::string raw, rawError;
    ASSERT_NE(RawXalan("<a/>", "", raw, &rawError), 0);
    CRzXSL2w xsl;
    std::istringstream source("<a/>");
    std::ostringstream out;
    const rzi::CRzXMLException2w e = rztest::CaughtXMLError([&] { xsl.Transform(source, out); });
    EXPECT_EQ(e.GetErrorCode(), 1010u);
    EXPECT_EQ(N(e.GetErrorContext()), kContext);
    EXPECT_NE(N(e.GetErrorMessage()).find("Failed to process stylesheet"), std::string::npos) << N(e.GetErrorMessage());

    const rztest::ScratchDir dir;
    rztest::WriteBytes(dir.Path("in.xml"), "<a/>");
    EXPECT_TRUE(RaisesXML([&] { xsl.Transform(dir.WidePath("in.xml"), dir.WidePath("out.xml")); }, 1010, kContext,
                          "XSLT error: Failed to process stylesheet", rztest::Match::kPrefix));
    CRzXMLDocument2w doc = Document("<a/>");
    std::ostringstream nodeOut;
    EXPECT_TRUE(RaisesXML([&] { xsl.Transform(doc, nodeOut); }, 1010, "CRzXSLImpl2w::Transform(CRzXMLNode2w)",
                          "XSLT error: Failed to process stylesheet", rztest::Match::kPrefix));
}

// ---- the result document, normalisation, output methods ---------------------------

TEST(TransformFormsTest, AResultDocumentWithARootFailsWithTheDOMError) {
    CRzXSL2w xsl;
    CRzXMLDocument2w source = Document(kSource), sheet = Document(kCountSheet), result = Document("<old/>");
    EXPECT_TRUE(RaisesXML([&] { xsl.Transform(source, sheet, result); }, 3, kContext,
                          "DOM Error: attempt is made to insert a node where it is not permitted"));
    EXPECT_EQ(Text(result), "<old/>");
}

TEST(TransformFormsTest, TextOutputStreamsButCannotBecomeADocument) {
    CRzXSL2w xsl;
    std::istringstream source(kSource), sheet(kTextSheet);
    std::ostringstream out;
    xsl.Transform(source, sheet, out);
    EXPECT_EQ(out.str(), "n=2");
    // A document cannot hold text at its top: the DOM's hierarchy error.
    CRzXMLDocument2w doc = Document(kSource), textSheet = Document(kTextSheet), result;
    EXPECT_TRUE(RaisesXML([&] { xsl.Transform(doc, textSheet, result); }, 3, kContext,
                          "DOM Error: attempt is made to insert a node where it is not permitted"));
}

TEST(TransformFormsTest, InputsAreNormalisedInPlaceEvenWhenTheTransformationFails) {
    CRzXSL2w xsl;
    CRzXMLDocument2w source = Document("<a>x</a>");
    source.GetDocumentElement().AppendChild(source.CreateElement(W(u"tmp")));
    // Two adjacent text nodes, made through the DOM.
    rzi::CRzXMLElement2w a = source.GetDocumentElement();
    a.RemoveChild(a.GetLastChild());
    rzi::CRzXMLDocument2w extra = Document("<t>y</t>");
    a.AppendChild(extra.GetDocumentElement().GetFirstChild());
    ASSERT_TRUE(a.GetFirstChild().GetNextSibling() != 0);

    CRzXMLDocument2w sheet = Document(kCountSheet);
    rzi::CRzXMLElement2w top = sheet.GetDocumentElement();
    top.AppendChild(extra.GetDocumentElement().GetFirstChild());  // a text node at the stylesheet's top
    top.AppendChild(sheet.CreateElement(W(u"xsl:bogus")));        // makes the stylesheet fail

    CRzXMLDocument2w result;
    EXPECT_TRUE(rztest::RaisesCode([&] { xsl.Transform(source, sheet, result); }, 1010));
    EXPECT_TRUE(a.GetFirstChild().GetNextSibling() == 0) << Text(source);
    EXPECT_EQ(N(a.GetFirstChild().GetValue()), "xy");
}

TEST(TransformFormsTest, SourceParseErrorsCarryTheProcessorsWording) {
    CRzXSL2w xsl;
    std::istringstream source("<a><b></a>"), sheet(kCountSheet);
    std::ostringstream out;
    EXPECT_TRUE(RaisesXML([&] { xsl.Transform(source, sheet, out); }, 1010, kContext, "SAXParseException: ",
                          rztest::Match::kPrefix));
    std::string raw, rawError;
    ASSERT_NE(RawXalan("<a><b></a>", kCountSheet, raw, &rawError), 0);
    EXPECT_EQ(rawError.rfind("SAXParseException: ", 0), 0u) << rawError;
}

TEST(TransformFormsTest, ParametersApplyToEveryLaterTransformation) {
    CRzXSL2w xsl;
    const auto run = [&] {
        std::istringstream source("<a><abc>child</abc></a>"), sheet(kParamSheet);
        std::ostringstream out;
        xsl.Transform(source, sheet, out);
        return out.str();
    };
    EXPECT_NE(run().find("<p>none</p>"), std::string::npos);
    xsl.SetStyleSheetParam(W(u"p"), W(u"'x'"));
    EXPECT_NE(run().find("<p>x</p>"), std::string::npos);
    EXPECT_NE(run().find("<p>x</p>"), std::string::npos);
    // A bare value is an expression: here it selects no node, so the
    // string value is empty (the context is the document node).
    xsl.SetStyleSheetParam(W(u"p"), W(u"abc"));
    EXPECT_NE(run().find("<p/>"), std::string::npos) << run();
    xsl.SetStyleSheetParam(W(u"p"), W(u"a/abc"));
    EXPECT_NE(run().find("<p>child</p>"), std::string::npos) << run();
    xsl.SetStyleSheetParam(W(u"p"), W(u"1+2"));
    EXPECT_NE(run().find("<p>3</p>"), std::string::npos);
    // An empty value is the empty string (the processor alone would put an
    // error text there).
    xsl.SetStyleSheetParam(W(u"p"), wstring());
    EXPECT_NE(run().find("<p/>"), std::string::npos) << run();
}

}  // namespace

namespace {

using namespace xsltest;

TEST(TransformFormsTest, AFailedTransformationLeavesTheResultStoreAsItWas) {
    rzi::CRzXSL2w xsl;
    rzi::CRzXMLData2w source(rztest::W(u"<a/>")), result(rztest::W(u"<kept><x>1</x></kept>"));
    rzi::CRzXMLData2w failing(rztest::W(Sheet("<xsl:template match='/'><xsl:message terminate='yes'>no</xsl:message>"
                                              "</xsl:template>")));
    EXPECT_TRUE(rztest::RaisesCode([&] { xsl.Transform(source, failing, result); }, 1010));
    rzi::wstring text;
    result.GetSubset(text, rzi::wstring());
    EXPECT_EQ(rztest::N(text), "<kept><x>1</x></kept>");
}

// The processor alone crashes on a document without document element; the
// library refuses one, as a parse refuses text without an element.
TEST(TransformFormsTest, DocumentsWithoutDocumentElementAreRefused) {
    rzi::CRzXSL2w xsl;
    rzi::CRzXMLDocument2w empty, sheet = Document(kCountSheet), source = Document("<a/>"), result;
    const char* const context = "CRzXSLImpl2w::Transform()";
    const char* const message = "The document has no document element";
    EXPECT_TRUE(rztest::RaisesXML([&] { xsl.Transform(empty, sheet, result); }, 1010, context, message));
    EXPECT_TRUE(rztest::RaisesXML([&] { xsl.Transform(source, empty, result); }, 1010, context, message));
    std::ostringstream out;
    EXPECT_TRUE(rztest::RaisesXML([&] { xsl.Transform(empty, sheet, out); }, 1010, context, message));
    unsigned long handle = 0;
    xsl.RegisterCompiledStyleSheet(sheet, handle);
    EXPECT_TRUE(rztest::RaisesXML([&] { xsl.Transform(empty, result, handle); }, 1010, context, message));
    EXPECT_TRUE(rztest::RaisesXML([&] { xsl.Transform(empty, out); }, 1010, "CRzXSLImpl2w::Transform(CRzXMLNode2w)",
                                  message));
    EXPECT_FALSE(result.HasChildNodes());
}

// The first transformers of a process, made on many threads at once, start
// the processor once. (Run in a fresh process, where no transformer was
// made before.)
TEST(TransformStartupDeathTest, FirstTransformersOnManyThreadsStartTheProcessorOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<std::thread> threads;
            std::atomic<int> good{0};
            for (int i = 0; i < 8; ++i) {
                threads.emplace_back([&] {
                    rzi::CRzXSL2w xsl;
                    std::istringstream source("<a><b/></a>"), sheet(kCountSheet);
                    std::ostringstream out;
                    xsl.Transform(source, sheet, out);
                    if (out.str().find("<out n=\"1\">") != std::string::npos) ++good;
                });
            }
            for (std::thread& t : threads) t.join();
            std::exit(good == 8 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
