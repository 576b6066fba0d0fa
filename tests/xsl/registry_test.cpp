// The stylesheet registry: every registration form, transformations with a
// handle, the handle errors, and copies sharing compiled stylesheets.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "xsl/xsl_test_support.h"

namespace {

using namespace xsltest;
using rzi::CRzXMLData2w;
using rzi::CRzXMLDocument2w;
using rzi::CRzXSL2w;
using rztest::N;
using rztest::RaisesXML;
using rztest::W;

// The message is the same for every form; the two contexts below tell where the lookup failed.
// Document, store and node sources report kTransform, stream and file sources report
// kHelperLookup.
const char* const kUnknown = "Can not find the style sheet for the input handle";
const char* const kTransform = "CRzXSLImpl2w::Transform()";
const char* const kHelperLookup = "CRzXSLImpl::TransformHelper()";

// Transforms source with a registered stylesheet and returns the serialised result. Errors pass to
// the caller, which lets tests wrap this call in RaisesXML.
std::string ThroughStream(CRzXSL2w& xsl, unsigned long handle, const std::string& source = "<a><b/></a>") {
    std::istringstream in(source);
    std::ostringstream out;
    xsl.Transform(in, out, handle);
    return out.str();
}

TEST(RegistryTest, EveryRegistrationFormCompilesAndTransforms) {
    const rztest::ScratchDir dir;
    rztest::WriteBytes(dir.Path("sheet.xsl"), kCountSheet);
    CRzXSL2w xsl;
    unsigned long fromStore = 0, fromDocument = 0, fromStream = 0, fromFile = 0;
    // The same stylesheet text goes in by all four routes, so any difference in the outputs below
    // would come from the route.
    xsl.RegisterCompiledStyleSheet(CRzXMLData2w(W(kCountSheet)), fromStore);
    xsl.RegisterCompiledStyleSheet(Document(kCountSheet), fromDocument);
    std::istringstream bytes(kCountSheet);
    xsl.RegisterCompiledStyleSheet(bytes, fromStream);
    xsl.RegisterCompiledStyleSheet(dir.WidePath("sheet.xsl"), fromFile);
    // Every registration is a stylesheet of its own.
    const std::set<unsigned long> handles{fromStore, fromDocument, fromStream, fromFile};
    // A set drops duplicates, so a size of 4 proves that the four handles differ although the
    // stylesheets are equal.
    EXPECT_EQ(handles.size(), 4u);
    // Handle 0 is not issued here, which fits its use as an unknown handle further down.
    EXPECT_EQ(handles.count(0), 0u);

    std::string raw;
    // The reference output for the same source and stylesheet. ASSERT ends the test on failure,
    // since comparing with an unfilled raw would say nothing.
    ASSERT_EQ(RawXalan("<a><b/></a>", kCountSheet, raw), 0);
    for (const unsigned long handle : handles) EXPECT_EQ(ThroughStream(xsl, handle), raw);
}

TEST(RegistryTest, EveryTransformFormTakesAHandle) {
    const rztest::ScratchDir dir;
    CRzXSL2w xsl;
    unsigned long handle = 0;
    // A single registration serves all the forms below, so the handle must survive repeated use.
    xsl.RegisterCompiledStyleSheet(Document(kCountSheet), handle);
    const std::string expected = "<out n=\"1\"><a><b/></a></out>";

    CRzXMLDocument2w source = Document("<a><b/></a>"), result;
    xsl.Transform(source, result, handle);
    // A result document is compared exactly. The stream and file forms below only have to contain
    // the expected element, which leaves room for text around it such as an XML declaration.
    EXPECT_EQ(Text(result), expected);

    const CRzXMLData2w store(W(u"<a><b/></a>"));
    CRzXMLData2w storeResult;
    xsl.Transform(store, storeResult, handle);
    wstring text;
    storeResult.GetSubset(text, wstring());
    EXPECT_EQ(N(text), expected);

    std::ostringstream nodeOut;
    // Passes the root element, not the document, to reach the overload that takes a node.
    xsl.Transform(source.GetDocumentElement(), nodeOut, handle);
    EXPECT_NE(nodeOut.str().find(expected), std::string::npos) << nodeOut.str();

    rztest::WriteBytes(dir.Path("in.xml"), "<a><b/></a>");
    xsl.Transform(dir.WidePath("in.xml"), dir.WidePath("out.xml"), handle);
    EXPECT_NE(rztest::ReadBytes(dir.Path("out.xml")).find(expected), std::string::npos);
}

// What is not a stylesheet: text that is no XML, or XSLT that does not
// compile. (A plain element is a literal result stylesheet and compiles.)
TEST(RegistryTest, AFileThatIsNotAStyleSheetDoesNotRegister) {
    // Well-formed XML, but xsl:bogus is no XSLT instruction, so this fails in compiling and not in
    // parsing.
    const std::string bogus = Sheet("<xsl:template match='/'><xsl:bogus/></xsl:template>");
    const rztest::ScratchDir dir;
    rztest::WriteBytes(dir.Path("plain.xml"), "plain text, no markup");
    // A start tag that is cut off, so the XML parser already fails.
    rztest::WriteBytes(dir.Path("broken.xsl"), "<xsl:stylesheet");
    CRzXSL2w xsl;
    // 77 is a marker: every failed registration below must leave the caller's variable alone,
    // which the last check confirms.
    unsigned long handle = 77;
    const char* const message = "Error compiling style sheet";
    EXPECT_TRUE(RaisesXML([&] { xsl.RegisterCompiledStyleSheet(dir.WidePath("plain.xml"), handle); }, 4,
                          "CRzXSLImpl::RegisterCompiledStyleSheet", message));
    // This file was never written, and it is reported just like one that does not compile.
    EXPECT_TRUE(RaisesXML([&] { xsl.RegisterCompiledStyleSheet(dir.WidePath("missing.xsl"), handle); }, 4,
                          "CRzXSLImpl::RegisterCompiledStyleSheet", message));
    std::istringstream broken("<xsl:stylesheet");
    EXPECT_TRUE(RaisesXML([&] { xsl.RegisterCompiledStyleSheet(broken, handle); }, 4,
                          "CRzXSLImpl::RegisterCompiledStyleSheet()", message));
    // The document and store forms report the CRzXSLImpl2w context, the file and stream forms
    // CRzXSLImpl.
    EXPECT_TRUE(RaisesXML([&] { xsl.RegisterCompiledStyleSheet(Document(bogus), handle); }, 4,
                          "CRzXSLImpl2w::RegisterCompiledStyleSheet()", message));
    EXPECT_TRUE(RaisesXML([&] { xsl.RegisterCompiledStyleSheet(CRzXMLData2w(W(bogus)), handle); }, 4,
                          "CRzXSLImpl2w::RegisterCompiledStyleSheet()", message));
    EXPECT_EQ(handle, 77u);
}

// Handle 0, a handle never issued, one issued by another transformer and one
// already unregistered are all unknown, in every form, before any output.
TEST(RegistryTest, UnknownHandlesAreRefusedByEveryForm) {
    // When the loop starts, xsl holds no live registration: its only one is removed again. The
    // foreign handle therefore cannot happen to match an entry of xsl, whatever numbers the two
    // transformers issue.
    CRzXSL2w xsl, other;
    unsigned long foreign = 0, gone = 0;
    other.RegisterCompiledStyleSheet(Document(kCountSheet), foreign);
    xsl.RegisterCompiledStyleSheet(Document(kCountSheet), gone);
    xsl.UnregisterCompiledStyleSheet(gone);
    const rztest::ScratchDir dir;
    rztest::WriteBytes(dir.Path("in.xml"), "<a/>");

    // The ul suffixes are needed: a braced list in a range-for must have elements of one type, and
    // the other two are unsigned long.
    for (const unsigned long handle : {0ul, 12345ul, foreign, gone}) {
        // Adds the handle to every failure message of this round.
        SCOPED_TRACE(handle);
        CRzXMLDocument2w source = Document("<a/>"), result;
        EXPECT_TRUE(RaisesXML([&] { xsl.Transform(source, result, handle); }, 4, kTransform, kUnknown));
        const CRzXMLData2w store(W(u"<a/>"));
        CRzXMLData2w storeResult;
        EXPECT_TRUE(RaisesXML([&] { xsl.Transform(store, storeResult, handle); }, 4, kTransform, kUnknown));
        std::ostringstream out;
        EXPECT_TRUE(RaisesXML([&] { xsl.Transform(source, out, handle); }, 4, kTransform, kUnknown));
        std::istringstream in("<a/>");
        EXPECT_TRUE(RaisesXML([&] { xsl.Transform(in, out, handle); }, 4, kHelperLookup, kUnknown));
        EXPECT_TRUE(RaisesXML([&] { xsl.Transform(dir.WidePath("in.xml"), dir.WidePath("out.xml"), handle); }, 4,
                              kHelperLookup, kUnknown));
        // out was passed to both the document and the stream form, so this covers the two of them.
        EXPECT_TRUE(out.str().empty());
        EXPECT_FALSE(result.HasChildNodes());
        EXPECT_TRUE(RaisesXML([&] { xsl.UnregisterCompiledStyleSheet(handle); }, 4,
                              "CRzXSLImpl::UnRegisterCompiledStyleSheet()", kUnknown));
    }
    // Checked after all four rounds: no file transformation created its target before the handle
    // was looked up.
    EXPECT_EQ(dir.Entries().count("out.xml"), 0u);
    // The other transformer's handle still works there.
    EXPECT_NE(ThroughStream(other, foreign).find("<out n=\"1\">"), std::string::npos);
}

TEST(RegistryTest, HandleErrorsOfTheRunCarryTheHelperContext) {
    CRzXSL2w xsl;
    unsigned long handle = 0;
    xsl.RegisterCompiledStyleSheet(Document(kCountSheet), handle);
    // The unclosed element makes the source fail to parse. A stream is parsed during the run,
    // after the handle was found, so the error is 1010 with the helper's context and not the 4 of
    // a failed lookup.
    std::istringstream in("<a>");
    std::ostringstream out;
    EXPECT_TRUE(RaisesXML([&] { xsl.Transform(in, out, handle); }, 1010, "CRzXSLImpl2w::TransformHelper()",
                          "SAXParseException: ", rztest::Match::kPrefix));
}

TEST(RegistryTest, CopiesShareHandlesAndOutliveTheOriginal) {
    // Held by pointer so that the original can be destroyed in the middle of the test while its
    // copies live on.
    auto original = std::make_unique<CRzXSL2w>();
    unsigned long before = 0;
    original->RegisterCompiledStyleSheet(Document(kParamSheet), before);
    // The inner quotes make the value an XPath string literal. Without them, set would be a path
    // selecting elements of that name.
    original->SetStyleSheetParam(W(u"p"), W(u"'set'"));
    CRzXSL2w copy(*original);
    CRzXSL2w assigned;
    assigned = *original;
    unsigned long after = 0;
    // Registered only after both copies were made. They must not learn of it, which shows that
    // each transformer keeps its own list of handles.
    original->RegisterCompiledStyleSheet(Document(kCountSheet), after);
    EXPECT_NE(ThroughStream(*original, after).find("<out"), std::string::npos);

    original.reset();  // destroys nothing the copies still hold
    // Each copy still knows the earlier handle and the parameter value set before copying, but not
    // the later handle.
    for (CRzXSL2w* xsl : {&copy, &assigned}) {
        EXPECT_NE(ThroughStream(*xsl, before).find("<p>set</p>"), std::string::npos);
        EXPECT_TRUE(RaisesXML([&] { ThroughStream(*xsl, after); }, 4, kHelperLookup, kUnknown));
    }
    // Unregistering in one copy leaves the other's entry registered.
    copy.UnregisterCompiledStyleSheet(before);
    EXPECT_TRUE(RaisesXML([&] { ThroughStream(copy, before); }, 4, kHelperLookup, kUnknown));
    // The entry in assigned still works after copy dropped the same handle.
    EXPECT_NE(ThroughStream(assigned, before).find("<p>set</p>"), std::string::npos);
    // Self-assignment keeps everything.
    CRzXSL2w& alias = assigned;
    // An assignment that emptied its target before reading from the source would lose both the
    // handle and the parameter here.
    assigned = alias;
    EXPECT_NE(ThroughStream(assigned, before).find("<p>set</p>"), std::string::npos);
}

TEST(RegistryTest, UnregisteringTwiceFailsTheSecondTime) {
    CRzXSL2w xsl;
    unsigned long first = 0, second = 0;
    xsl.RegisterCompiledStyleSheet(Document(kCountSheet), first);
    xsl.RegisterCompiledStyleSheet(Document(kCountSheet), second);
    xsl.UnregisterCompiledStyleSheet(first);
    EXPECT_TRUE(RaisesXML([&] { xsl.UnregisterCompiledStyleSheet(first); }, 4,
                          "CRzXSLImpl::UnRegisterCompiledStyleSheet()", kUnknown));
    // Removing one entry, and failing to remove it again, leaves the other registration usable
    // even though both came from the same stylesheet text.
    EXPECT_NE(ThroughStream(xsl, second).find("<out"), std::string::npos);
}

TEST(RegistryTest, RegisteredDocumentsAreNormalisedLikeTheirSources) {
    CRzXSL2w xsl;
    unsigned long handle = 0;
    xsl.RegisterCompiledStyleSheet(Document(kCountSheet), handle);
    CRzXMLDocument2w source = Document("<a>x</a>");
    CRzXMLDocument2w extra = Document("<t>y</t>");
    // Moves the text y behind x, which gives the element two adjacent text nodes. A parser would
    // have built a single one.
    source.GetDocumentElement().AppendChild(extra.GetDocumentElement().GetFirstChild());
    CRzXMLDocument2w result;
    xsl.Transform(source, result, handle);
    // The transformation merged the two nodes in the caller's own tree: the first text node has no
    // sibling any more.
    EXPECT_TRUE(source.GetDocumentElement().GetFirstChild().GetNextSibling() == 0);
    // The result holds the merged text xy. The count is 0 here, against 1 for the sources above
    // that contain a b element.
    EXPECT_EQ(Text(result), "<out n=\"0\"><a>xy</a></out>");
}

}  // namespace
