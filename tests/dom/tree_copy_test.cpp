// Copies and imports of trees: every copy writes the text of its source,
// entity references included, and trees of any depth copy without running
// out of stack.
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <functional>

#include "dom/RzTreeCopy.h"
#include "dom_test_support.h"
#include "frame/RzErrorCodes.h"
#include "rzi/RzXMLData2.h"

namespace domtest {
namespace {

using rzi::CRzXMLData2w;
using namespace rzxml_private::error_codes;

// Internal entities holding text, markup and a nested reference; the
// document type makes the whole document unwritable, so texts are compared
// below the root.
constexpr const char16_t* kEntityDocument =
    u"<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT b ANY><!ELEMENT c ANY><!ATTLIST r a CDATA #IMPLIED>"
    u"<!ATTLIST b k CDATA #IMPLIED><!ENTITY e 'x'><!ENTITY t '<b k=\"v\">y&e;</b>'>]>"
    u"<r a='1'>&e;-&t;<c>&t;</c></r>";
constexpr const char* kEntityText = "<r a=\"1\">x-<b k=\"v\">yx</b><c><b k=\"v\">yx</b></c></r>";

// Each way the library copies or imports a tree, giving the text of the
// copy's root element.
struct CopyRoute {
    const char* name;
    std::function<std::string(CRzXMLDocument2w&)> copyText;
};

template <class Document>
std::string RootText(Document&& doc) { return N(doc.GetDocumentElement().GetSubset()); }

std::vector<CopyRoute> CopyRoutes() {
    return {
        {"document copy", [](CRzXMLDocument2w& source) { return RootText(CRzXMLDocument2w(source)); }},
        {"document assignment",
         [](CRzXMLDocument2w& source) {
             CRzXMLDocument2w copy;
             copy = source;
             return RootText(copy);
         }},
        {"owner document",
         [](CRzXMLDocument2w& source) { return RootText(source.GetDocumentElement().GetOwnerDocument()); }},
        {"document from a node",
         [](CRzXMLDocument2w& source) { return RootText(CRzXMLDocument2w(source.GetDocumentElement())); }},
        {"deep clone", [](CRzXMLDocument2w& source) { return N(source.GetDocumentElement().Clone(true).GetSubset()); }},
        {"append of a foreign node",
         [](CRzXMLDocument2w& source) {
             CRzXMLDocument2w target;
             target.AppendChild(source.GetDocumentElement());
             return RootText(target);
         }},
        {"store of the document",
         [](CRzXMLDocument2w& source) {
             CRzXMLData2w store;
             store.SetDocument(source);  // the cursor on the root element
             wstring text;
             store.GetSubset(text, W(u""));
             return N(text);
         }},
    };
}

TEST(TreeCopy, EveryCopyKeepsTheTextOfEntityReferences) {
    CRzXMLDocument2w source;
    source.LoadXML(W(kEntityDocument));
    ASSERT_EQ(RootText(source), kEntityText);
    for (const CopyRoute& route : CopyRoutes()) EXPECT_EQ(route.copyText(source), kEntityText) << route.name;
    EXPECT_EQ(RootText(source), kEntityText);  // the source is untouched
}

TEST(TreeCopy, AppendedSubsetsKeepTheTextOfEntityReferences) {
    CRzXMLDocument2w target;
    target.LoadXML(W(u"<top/>"));
    target.GetDocumentElement().AppendSubset(W(kEntityDocument));
    EXPECT_EQ(RootText(target), std::string("<top>") + kEntityText + "</top>");
    CRzXMLData2w store(W(u"<top/>"));
    store.AppendSubset(W(kEntityDocument), W(u""));
    wstring text;
    store.GetSubset(text, W(u"/"));
    EXPECT_EQ(N(text), std::string("<top>") + kEntityText + "</top>");
}

// Another document's declaration of the same name does not change the
// text; a reference imported on its own brings its content.
TEST(TreeCopy, ImportsIgnoreTheTargetsOwnDeclarations) {
    CRzXMLDocument2w source;
    source.LoadXML(W(kEntityDocument));
    CRzXMLDocument2w target;
    target.LoadXML(W(u"<!DOCTYPE t [<!ELEMENT t ANY><!ENTITY e 'other'>]><t>&e;</t>"));
    CRzXMLElement2w top = target.GetDocumentElement();
    top.AppendChild(source.GetDocumentElement());
    const CRzXMLNode2w reference = source.GetDocumentElement().GetFirstChild();
    ASSERT_EQ(reference.GetNodeType(), 5);
    top.AppendChild(reference);
    EXPECT_EQ(RootText(target), std::string("<t>other") + kEntityText + "x</t>");
}

// A document copy keeps the document type and its declarations, so that the
// copy validates (and refuses to be written as a whole) like its source.
TEST(TreeCopy, ADocumentCopyKeepsTheDocumentType) {
    CRzXMLDocument2w source;
    source.LoadXML(W(kEntityDocument));
    CRzXMLDocument2w copy(source);
    const CRzXMLNode2w first = copy.GetFirstChild();
    EXPECT_EQ(first.GetNodeType(), 10);
    EXPECT_EQ(N(first.GetName()), "r");
    EXPECT_TRUE(RaisesXML([&] { copy.GetSubset(); }, kErrorInvalidNode, "CRzXMLDataImpl::BuildXMLString()",
                          "Invalid DOM Node Type"));
}

// Defaulted attributes are part of what the source writes, so imports keep
// them.
TEST(TreeCopy, ImportsKeepDefaultedAttributes) {
    CRzXMLDocument2w source;
    source.LoadXML(W(u"<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED d CDATA 'dflt'>]><r a='1'><!--c--><?p q?><![CDATA[<z>]]></r>"));
    const std::string expected = "<r a=\"1\" d=\"dflt\"><!--c--><?p q?><![CDATA[<z>]]></r>";
    ASSERT_EQ(RootText(source), expected);
    for (const CopyRoute& route : CopyRoutes()) EXPECT_EQ(route.copyText(source), expected) << route.name;
}

// Makes doc a chain of depth elements, built bottom-up (each appended to a
// new parent, so that building costs no ancestor walks), and returns the
// innermost element, which holds the comment "bottom".
CRzXMLElement2w BuildDeepChain(CRzXMLDocument2w& doc, unsigned depth) {
    CRzXMLElement2w bottom = doc.CreateElement(W(u"e"));
    bottom.AppendChild(doc.CreateComment(W(u"bottom")));
    CRzXMLElement2w inner = bottom;
    for (unsigned level = 1; level < depth; ++level) {
        CRzXMLElement2w outer = doc.CreateElement(W(u"e"));
        outer.AppendChild(inner);
        inner = outer;
    }
    doc.AppendChild(inner);
    return bottom;
}

constexpr unsigned kDeep = 200000;

TEST(TreeCopy, TreesFarDeeperThanTheParserAllowsCopyEveryWay) {
    CRzXMLDocument2w source;
    BuildDeepChain(source, kDeep);
    const std::string text = N(source.GetSubset());
    ASSERT_EQ(text.size(), kDeep * 7 + 13);
    for (const CopyRoute& route : CopyRoutes()) EXPECT_EQ(route.copyText(source), text) << route.name;
    // A subset appended through the store, then the store's copy.
    CRzXMLData2w store(W(u"<top/>"));
    CRzXMLData2w deepStore;
    deepStore.SetDocument(source);
    store.AppendSubset(deepStore, W(u""));
    wstring stored;
    store.GetSubset(stored, W(u"/"));
    EXPECT_EQ(N(stored), "<top>" + text + "</top>");
}

TEST(TreeCopy, NormalizeMergesTextAtAnyDepth) {
    CRzXMLDocument2w doc;
    CRzXMLElement2w bottom = BuildDeepChain(doc, kDeep);
    CRzXMLDocument2w pieces;
    pieces.LoadXML(W(u"<p>a<q/>  </p>"));
    const CRzXMLNode2w a = pieces.GetDocumentElement().GetFirstChild();
    const CRzXMLNode2w blanks = pieces.GetDocumentElement().GetLastChild();
    std::vector<CRzXMLNode2w> appended;
    for (const CRzXMLNode2w& text : {a, a, blanks, a}) appended.push_back(bottom.AppendChild(text));
    doc.Normalize();
    const CRzXMLNode2w merged = bottom.GetLastChild();
    EXPECT_EQ(N(merged.GetValue()), "aa  a");
    // The merged-away nodes stay the document's: their handles still work.
    EXPECT_TRUE(appended[1].GetParent() == 0);
    EXPECT_EQ(N(appended[1].GetValue()), "a");
    EXPECT_EQ(merged.GetPreviousSibling().GetNodeType(), 8);
    EXPECT_EQ(N(doc.GetSubset()).size(), kDeep * 7 + 13 + 5);
}

// The depth check other operations call before recursing engines: elements
// nested as deep as the parser allows pass, one level more is refused with
// the caller's error.
TEST(TreeCopy, TheDepthCheckRefusesTreesBeyondTheParserCap) {
    constexpr const char* kContext = "deep operation";
    for (unsigned depth : {10000u, 10001u}) {
        CRzXMLDocument2w doc;
        BuildDeepChain(doc, depth);
        const xercesc::DOMNode* top = rzxml_private::HandleAccess::Node(doc);
        const auto check = [&] { rzxml_private::RefuseTreeDeeperThanCap(top, kContext, kErrorInvalidNode); };
        if (depth == 10000) {
            EXPECT_NO_THROW(check());
        } else {
            EXPECT_TRUE(RaisesXML(check, kErrorInvalidNode, kContext, "Tree is nested deeper than 10000 levels"));
        }
    }
}

}  // namespace
}  // namespace domtest
