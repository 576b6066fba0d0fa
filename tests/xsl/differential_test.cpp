// Every transform form against the processor by itself, stream to stream,
// with the same stylesheet. Byte outputs (streams, files, nodes, handles)
// must be identical; results built as documents or stores must be the tree
// the processor's output parses to. Text output cannot become a document
// (a document holds no text at its top): those routes must fail with the
// DOM's hierarchy error instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "xsl/xsl_test_support.h"

namespace {

using namespace xsltest;
using rzi::CRzXMLData2w;
using rzi::CRzXMLDocument2w;
using rzi::CRzXSL2w;
using rztest::N;
using rztest::W;

// Decides how a case is compared. With kXml the two node routes are compared as trees and the
// other byte routes byte for byte. With kHtml and kText each byte route must match exactly. The
// tree routes expect a tree for kXml and kHtml, and an error for kText.
enum class Method { kXml, kHtml, kText };

// One source and stylesheet pair. Nothing derives method from the sheet, so it has to agree with
// the sheet's own xsl:output; a text sheet left at the default kXml would have its output parsed
// as a document. The name ends up in the test's name.
struct Case {
    const char* name;
    std::string source;
    std::string sheet;
    Method method = Method::kXml;
};

// The values are chosen so that orderings can be told apart: by number descending the totals run
// 200, 120, 80, but as text they would run 80, 200, 120. Document order (Smith, Jones, Brown)
// differs from both the numeric and the alphabetical order. Region n holds two orders, so a key
// lookup returns more than one node.
const std::string kOrders =
    "<orders><order id='o1' region='n'><customer>Smith</customer><total>120</total></order>"
    "<order id='o2' region='s'><customer>Jones</customer><total>80</total></order>"
    "<order id='o3' region='n'><customer>Brown</customer><total>200</total></order></orders>";

// No expected output is stored with a case, because the processor's own run supplies it. A new
// case needs only a name, a source, a sheet and, for html or text output, its method.
std::vector<Case> Cases() {
    // Worked results help when a case fails. In VariablesAndParameters, $big holds the totals 120
    // and 200, so the count is 2; the limit of 150 leaves 200, which gives "Brown/default". In
    // WhitespaceAndStripping, r keeps only a and b while b keeps its line end, which gives "2:1".
    // Output of an xml or html case must have a single root element, since it is parsed back into
    // a document.
    return {
        {"TemplatesAndModes", kOrders,
         Sheet("<xsl:template match='/'><r><xsl:apply-templates select='//order'/>"
               "<xsl:apply-templates select='//order' mode='short'/></r></xsl:template>"
               "<xsl:template match='order'><o id='{@id}'><xsl:apply-templates/></o></xsl:template>"
               "<xsl:template match='order' mode='short'><s><xsl:value-of select='@id'/></s></xsl:template>"
               "<xsl:template match='total'><t><xsl:value-of select='. * 2'/></t></xsl:template>")},
        {"Keys", kOrders,
         Sheet("<xsl:key name='byRegion' match='order' use='@region'/>"
               "<xsl:template match='/'><r><n><xsl:value-of select='count(key(\"byRegion\",\"n\"))'/></n>"
               "<xsl:for-each select='key(\"byRegion\",\"n\")'><c><xsl:value-of select='customer'/></c>"
               "</xsl:for-each></r></xsl:template>")},
        {"Numbering", kOrders,
         Sheet("<xsl:template match='/'><r><xsl:for-each select='//order'><n>"
               "<xsl:number format='1. '/><xsl:number level='any' format='i'/></n></xsl:for-each>"
               "<xsl:number value='1234567' grouping-separator=',' grouping-size='3'/></r></xsl:template>")},
        {"Sorting", kOrders,
         Sheet("<xsl:template match='/'><r><xsl:for-each select='//order'>"
               "<xsl:sort select='total' data-type='number' order='descending'/>"
               "<o><xsl:value-of select='customer'/></o></xsl:for-each>"
               "<xsl:for-each select='//customer'><xsl:sort select='.'/><c><xsl:value-of select='.'/></c>"
               "</xsl:for-each></r></xsl:template>")},
        {"Namespaces",
         "<p:root xmlns:p='urn:p' xmlns='urn:d'><p:a p:at='1'>x</p:a><b xmlns=''>y</b><c/></p:root>",
         Sheet("<xsl:template match='/'><out:r xmlns:out='urn:out'><xsl:copy-of select='//q:a'/>"
               "<xsl:for-each select='//*'><e n='{name()}' l='{local-name()}' u='{namespace-uri()}'/>"
               "</xsl:for-each><xsl:element name='made' namespace='urn:made'/><xsl:copy><xsl:copy-of select='/*/*[3]'/>"
               "</xsl:copy></out:r></xsl:template>",
               " xmlns:q='urn:p' exclude-result-prefixes='q'")},
        {"CopyOfMixedContent",
         "<?top data?><r a='1'><!--c--><m>text <i>it</i> more<?pi x?></m><![CDATA[<raw>]]></r>",
         Sheet("<xsl:template match='/'><xsl:copy-of select='processing-instruction()'/><w><xsl:copy-of select='*'/>"
               "<n><xsl:value-of select='count(//node())'/></n></w></xsl:template>")},
        {"VariablesAndParameters", kOrders,
         Sheet("<xsl:variable name='big' select='//order[total &gt; 100]'/>"
               "<xsl:param name='limit' select='150'/>"
               "<xsl:template match='/'><r><xsl:value-of select='count($big)'/>"
               "<xsl:call-template name='show'><xsl:with-param name='what' select='$big[total &gt; $limit]'/>"
               "</xsl:call-template><xsl:variable name='frag'><f>fragment</f></xsl:variable>"
               "<xsl:copy-of select='$frag'/></r></xsl:template>"
               "<xsl:template name='show'><xsl:param name='what'/><xsl:param name='none' select='\"default\"'/>"
               "<s><xsl:value-of select='$what/customer'/>/<xsl:value-of select='$none'/></s></xsl:template>")},
        {"DocumentOfTheStyleSheet", "<r><k>b</k><k>a</k></r>",
         Sheet("<my:table><my:e k='a'>Alpha</my:e><my:e k='b'>Beta</my:e></my:table>"
               "<xsl:template match='/'><r><xsl:for-each select='//k'>"
               "<v><xsl:value-of select=\"document('')//my:e[@k = current()]\"/></v></xsl:for-each>"
               "<n><xsl:value-of select=\"count(document('')/*/xsl:template)\"/></n></r></xsl:template>",
               " xmlns:my='urn:my' exclude-result-prefixes='my'")},
        {"IdsFromTheDTD",
         "<!DOCTYPE r [<!ELEMENT r (e)*><!ELEMENT e (#PCDATA)><!ATTLIST e key ID #REQUIRED>"
         "<!ENTITY who 'Entity Text'>]><r><e key='k1'>one &who;</e><e key='k2'>two</e></r>",
         Sheet("<xsl:template match='/'><r><xsl:value-of select=\"id('k2')\"/>|<xsl:value-of select=\"id('k1')\"/>"
               "</r></xsl:template>")},
        {"HtmlOutput", kOrders,
         Sheet("<xsl:output method='html'/><xsl:template match='/'><html><body><table>"
               "<xsl:for-each select='//order'><tr><td><xsl:value-of select='customer'/></td></tr></xsl:for-each>"
               "</table></body></html></xsl:template>"),
         Method::kHtml},
        {"TextOutput", kOrders,
         Sheet("<xsl:output method='text'/><xsl:template match='/'><xsl:for-each select='//order'>"
               "<xsl:value-of select='concat(@id, \"=\", total, \"&#10;\")'/></xsl:for-each></xsl:template>"),
         Method::kText},
        {"WhitespaceAndStripping", "<r>\n  <a> 1 </a>\n  <b>\n</b>\n</r>",
         Sheet("<xsl:strip-space elements='r'/><xsl:preserve-space elements='b'/><xsl:template match='/'>"
               "<o><xsl:value-of select='count(/r/node())'/>:<xsl:value-of select='count(/r/b/node())'/>"
               "<xsl:copy-of select='/'/></o></xsl:template>")},
    };
}

// Holds no state: the transformer, the handle and the scratch folder are made in the test body, so
// cases cannot influence one another.
class DifferentialTest : public testing::TestWithParam<Case> {};

// The tree a byte result stands for, as the library writes it. The html
// output method indents with line ends, which are the serialiser's and no
// part of the result tree.
std::string AsTree(const std::string& bytes, Method method = Method::kXml) {
    std::string text = bytes;
    // Removes line ends inside text as well, so an html case must not have any in its content, or
    // the expected tree would lose them. The output must also be well-formed XML once they are
    // gone: a br element, which the html method writes without an end tag, would not parse.
    if (method == Method::kHtml) text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return Text(Document(text));
}

// The processor by itself, file to file: the reference of the file forms
// (a stylesheet read from a file has a base location, so document('')
// finds it; one read from a stream has none).
std::string RawXalanFiles(const rztest::ScratchDir& dir) {
    xalanc::XalanTransformer transformer;
    std::ostringstream warnings;
    // The transformer keeps this pointer and writes to it while it runs, so the stream has to live
    // until transform() returns. Warnings collected here are dropped instead of mixing with the
    // test output.
    transformer.setWarningStream(&warnings);
    const std::string in = dir.Path("in.xml"), sheet = dir.Path("sheet.xsl"), out = dir.Path("raw.xml");
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(transformer.transform(xalanc::XSLTInputSource(in.c_str()), xalanc::XSLTInputSource(sheet.c_str()),
                                    xalanc::XSLTResultTarget(out.c_str())),
              0);
    return rztest::ReadBytes(out);
}

TEST_P(DifferentialTest, EveryRouteGivesTheProcessorsResult) {
    const Case& c = GetParam();
    std::string raw, rawError;
    // Without a reference there is nothing to compare, so the case ends here and shows the
    // processor's message.
    ASSERT_EQ(RawXalan(c.source, c.sheet, raw, &rawError), 0) << rawError;
    const rztest::ScratchDir dir;
    rztest::WriteBytes(dir.Path("in.xml"), c.source);
    rztest::WriteBytes(dir.Path("sheet.xsl"), c.sheet);

    // One transformer serves all ten routes in turn, so state that one run left behind would show
    // up as a difference in a later one.
    CRzXSL2w xsl;
    unsigned long handle = 0;
    {
        // The stream is gone before the handle is first used, so the registered routes depend on
        // the compiled form alone.
        std::istringstream sheetBytes(c.sheet);
        xsl.RegisterCompiledStyleSheet(sheetBytes, handle);
    }

    // Byte routes.
    const std::vector<std::pair<const char*, std::function<std::string()>>> byteRoutes = {
        {"stream",
         [&] {
             // Streams are made inside the route because a run reads them to their end.
             std::istringstream source(c.source), sheet(c.sheet);
             std::ostringstream out;
             xsl.Transform(source, sheet, out);
             return out.str();
         }},
        {"file",
         [&] {
             // Each file route writes to a name of its own, apart from raw.xml. If a route wrote
             // nothing, ReadBytes would return an empty string and not another route's output.
             xsl.Transform(dir.WidePath("in.xml"), dir.WidePath("sheet.xsl"), dir.WidePath("out.xml"));
             return rztest::ReadBytes(dir.Path("out.xml"));
         }},
        {"node",
         [&] {
             CRzXMLDocument2w source = Document(c.source), sheet = Document(c.sheet);
             std::ostringstream out;
             xsl.Transform(source, sheet, out);
             return out.str();
         }},
        {"registered stream",
         [&] {
             std::istringstream source(c.source);
             std::ostringstream out;
             xsl.Transform(source, out, handle);
             return out.str();
         }},
        {"registered file",
         [&] {
             // Only the source comes from a file here. The stylesheet was registered from a
             // stream, so the result is measured against raw and not against rawFiles.
             xsl.Transform(dir.WidePath("in.xml"), dir.WidePath("out2.xml"), handle);
             return rztest::ReadBytes(dir.Path("out2.xml"));
         }},
        {"registered node",
         [&] {
             CRzXMLDocument2w source = Document(c.source);
             std::ostringstream out;
             xsl.Transform(source, out, handle);
             return out.str();
         }},
    };
    // Has to follow the writing of in.xml and sheet.xsl, which it reads from the same folder.
    const std::string rawFiles = RawXalanFiles(dir);
    for (const auto& [route, run] : byteRoutes) {
        const std::string out = run();
        // Made a std::string so that == compares the characters and not two pointers.
        const std::string routeName = route;
        if (routeName == "file") {
            // The one route whose stylesheet has a base location. In DocumentOfTheStyleSheet the
            // sheet can therefore look itself up, giving Beta for k = b, then Alpha for k = a, and
            // a template count of 1.
            EXPECT_EQ(out, rawFiles) << route;
        } else if (routeName.find("node") != std::string::npos && c.method == Method::kXml) {
            // A parsed DOM does not keep the order of attributes, which XML
            // gives no meaning: a source or stylesheet read from a DOM may
            // write them in another order.
            EXPECT_EQ(AsTree(out), AsTree(raw)) << route;
        } else {
            // Node routes of html and text cases land here too. They can be compared byte for byte
            // because those sheets write no attributes whose order could change.
            EXPECT_EQ(out, raw) << route;
        }
    }

    // Tree routes.
    const std::vector<std::pair<const char*, std::function<std::string()>>> treeRoutes = {
        {"document",
         [&] {
             CRzXMLDocument2w source = Document(c.source), sheet = Document(c.sheet), result;
             xsl.Transform(source, sheet, result);
             return Text(result);
         }},
        {"store",
         [&] {
             CRzXMLData2w source(rzi::MakeWStringFromUTF8(c.source)), sheet(rzi::MakeWStringFromUTF8(c.sheet)), result;
             xsl.Transform(source, sheet, result);
             return Text(result.GetDocument());
         }},
        {"registered document",
         [&] {
             CRzXMLDocument2w source = Document(c.source), result;
             xsl.Transform(source, result, handle);
             return Text(result);
         }},
        {"registered store",
         [&] {
             // The const source makes this route also check that the handle form accepts a store
             // it may not change.
             const CRzXMLData2w source(rzi::MakeWStringFromUTF8(c.source));
             CRzXMLData2w result;
             xsl.Transform(source, result, handle);
             return Text(result.GetDocument());
         }},
    };
    for (const auto& [route, run] : treeRoutes) {
        if (c.method == Method::kText) {
            // A route that returns normally fails as well, since RaisesCode reports "raised
            // nothing".
            EXPECT_TRUE(rztest::RaisesCode(run, 3)) << route;
        } else {
            // The expected side comes from the stream run, so the stylesheet has no base location
            // there either. For html, passing the method drops the serialiser's line ends, which a
            // result built directly as a tree never had.
            EXPECT_EQ(run(), AsTree(raw, c.method)) << route;
        }
    }
}

// The name function makes failures readable, as in
// Stylesheets/DifferentialTest.EveryRouteGivesTheProcessorsResult/Keys. GoogleTest requires these
// names to be unique and made of letters, digits and underscores, so a case name cannot contain
// spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Stylesheets, DifferentialTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
