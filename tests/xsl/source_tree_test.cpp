// The processor's source tree built from a DOM: names and namespaces,
// declarations the DOM lacks, IDs, the XPath text model, subtrees, the map
// back to the DOM nodes, and depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <xalanc/XalanDOM/XalanElement.hpp>
#include <xalanc/XalanDOM/XalanNamedNodeMap.hpp>
#include <xalanc/XalanDOM/XalanNode.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeDocument.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include "dom/RzSourceTree.h"
#include "dom/RzXMLDomImpl.h"
#include "xsl/xsl_test_support.h"

namespace {

using rzi::CRzXMLDocument2w;
using rzxml_private::HandleAccess;
using rzxml_private::SourceTree;
using rztest::W;
using xalanc::XalanNode;

// Goes through the begin/end range into the library's wide string and from there to narrow text,
// so expectations can be written as plain string literals.
std::string Utf8(const xalanc::XalanDOMString& s) { return rztest::N(rzi::wstring(s.begin(), s.end())); }

// Unwraps the library document to the Xerces DOM document beneath it and builds the tree from
// that. With mapNodes set, the tree hands back pointers to DOM nodes, so doc must outlive any use
// of them.
std::unique_ptr<SourceTree> Build(const CRzXMLDocument2w& doc, bool mapNodes = false) {
    SourceTree::Options options;
    options.mapNodes = mapNodes;
    return SourceTree::Build(HandleAccess::DocumentImpl(doc).GetDOMDocument(), options);
}

// name=value of every attribute of element, in order.
std::vector<std::string> Attributes(const XalanNode* element) {
    std::vector<std::string> out;
    const xalanc::XalanNamedNodeMap* attrs = element->getAttributes();
    // Nodes other than elements have no attribute map, so the null test in the condition makes
    // them yield an empty list.
    for (xalanc::XalanSize_t i = 0; attrs && i < attrs->getLength(); ++i) {
        out.push_back(Utf8(attrs->item(i)->getNodeName()) + "=" + Utf8(attrs->item(i)->getNodeValue()));
    }
    return out;
}

TEST(SourceTreeTest, NamesNamespacesAndParsedDeclarationsAreKept) {
    CRzXMLDocument2w doc = xsltest::Document("<p:a xmlns:p='urn:p' x='1'><b p:y='2'>t</b><?pi d?><!--c--></p:a>");
    const auto tree = Build(doc);
    const xalanc::XalanElement* a = tree->Document().getDocumentElement();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Utf8(a->getNodeName()), "p:a");
    EXPECT_EQ(Utf8(a->getLocalName()), "a");
    EXPECT_EQ(Utf8(a->getNamespaceURI()), "urn:p");
    // The document element also gets the processor's xml namespace node.
    const std::vector<std::string> attrs = Attributes(a);
    // Comparing whole vectors fixes the order and the count too: the processor's xml node first,
    // then the declaration, then the plain attribute.
    EXPECT_EQ(attrs, (std::vector<std::string>{"xmlns:xml=http://www.w3.org/XML/1998/namespace", "xmlns:p=urn:p",
                                               "x=1"}));
    const XalanNode* b = a->getFirstChild();
    EXPECT_EQ(Utf8(b->getNodeName()), "b");
    // Neither xmlns:xml nor xmlns:p is repeated here, since both are already in scope from the
    // parent element.
    EXPECT_EQ(Attributes(b), std::vector<std::string>{"p:y=2"});
    EXPECT_EQ(Utf8(b->getFirstChild()->getNodeValue()), "t");
    EXPECT_EQ(b->getNextSibling()->getNodeType(), XalanNode::PROCESSING_INSTRUCTION_NODE);
    EXPECT_EQ(b->getNextSibling()->getNextSibling()->getNodeType(), XalanNode::COMMENT_NODE);
    EXPECT_GT(tree->TextUnits(), 0u);
}

TEST(SourceTreeTest, DeclarationsATreeBuiltThroughTheAPILacksAreAdded) {
    CRzXMLDocument2w doc;
    rzi::CRzXMLElement2w root = doc.CreateElementNS(W(u"p:root"), W(u"urn:p"));
    doc.SetDocumentElement(root);
    rzi::CRzXMLElement2w inner = doc.CreateElementNS(W(u"inner"), W(u"urn:default"));
    root.AppendChild(inner);
    rzi::CRzXMLElement2w plain = doc.CreateElementNS(W(u"plain"), rzi::wstring());
    inner.AppendChild(plain);
    // Set directly on the Xerces element. In the DOM, setAttributeNS creates no xmlns:q attribute,
    // so the prefix q has no declaration until the tree supplies one.
    static_cast<xercesc::DOMElement*>(HandleAccess::Node(inner))->setAttributeNS(u"urn:q", u"q:at", u"v");

    const auto tree = Build(doc);
    const XalanNode* r = tree->Document().getDocumentElement();
    // Looks at the last entry because a document element's list starts with the processor's xml
    // namespace node.
    EXPECT_EQ(Attributes(r).back(), "xmlns:p=urn:p");
    const XalanNode* i = r->getFirstChild();
    // Added declarations come before the element's own attribute, the default namespace ahead of
    // the prefixed one.
    EXPECT_EQ(Attributes(i), (std::vector<std::string>{"xmlns=urn:default", "xmlns:q=urn:q", "q:at=v"}));
    // An element in no namespace under a default namespace undeclares it.
    EXPECT_EQ(Attributes(i->getFirstChild()), std::vector<std::string>{"xmlns="});

    // What the transformation then copies is well-formed namespace XML.
    rzi::CRzXSL2w xsl;
    // Copying the whole source exposes the tree's declarations in the result. Serialising and
    // parsing that result again fails, or gives other namespaces, if one of them is missing.
    CRzXMLDocument2w sheet = xsltest::Document(xsltest::Sheet(
        "<xsl:template match='/'><xsl:copy-of select='/'/></xsl:template>"));
    CRzXMLDocument2w result;
    xsl.Transform(doc, sheet, result);
    CRzXMLDocument2w reparsed = xsltest::Document(xsltest::Text(result));
    EXPECT_EQ(rztest::N(reparsed.GetDocumentElement().GetFirstChild().GetNamespaceURI()), "urn:default");
    // Without the added xmlns="" the reparsed plain element would inherit urn:default from its
    // parent.
    EXPECT_EQ(rztest::N(reparsed.GetDocumentElement().GetFirstChild().GetFirstChild().GetNamespaceURI()), "");
}

TEST(SourceTreeTest, IdAttributesStayIDs) {
    // The DTD types k as ID on e but as CDATA on f. The same attribute name therefore gives an ID
    // for "two" and none for "three", which shows that the declared type decides and not the name.
    CRzXMLDocument2w doc = xsltest::Document(
        "<!DOCTYPE r [<!ELEMENT r (e|f)*><!ELEMENT e (#PCDATA)><!ELEMENT f EMPTY><!ATTLIST e k ID #IMPLIED>"
        "<!ATTLIST f k CDATA #IMPLIED>]><r><e k='one'>1</e><e k='two'>2</e><f k='three'/></r>");
    const auto tree = Build(doc);
    const xalanc::XalanDOMString two(u"two", xalanc::XalanMemMgrs::getDefaultXercesMemMgr());
    const xalanc::XalanElement* found = tree->Document().getElementById(two);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Utf8(found->getFirstChild()->getNodeValue()), "2");
    const xalanc::XalanDOMString three(u"three", xalanc::XalanMemMgrs::getDefaultXercesMemMgr());
    EXPECT_EQ(tree->Document().getElementById(three), nullptr);
}

TEST(SourceTreeTest, TextFollowsTheXPathModel) {
    // Four pieces stand before x: the text a, a CDATA section holding <b>, the entity e expanding
    // to ENT, and the text c. XPath knows only one text node for such a run, so they join to
    // "a<b>ENTc"; x ends the run and d starts a new text node.
    CRzXMLDocument2w doc =
        xsltest::Document("<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT x EMPTY><!ENTITY e 'ENT'>]><r>a<![CDATA[<b>]]>&e;c<x/>d</r>");
    const auto tree = Build(doc, true);
    const XalanNode* r = tree->Document().getDocumentElement();
    const XalanNode* text = r->getFirstChild();
    ASSERT_EQ(text->getNodeType(), XalanNode::TEXT_NODE);
    EXPECT_EQ(Utf8(text->getNodeValue()), "a<b>ENTc");
    EXPECT_EQ(Utf8(text->getNextSibling()->getNodeName()), "x");
    EXPECT_EQ(Utf8(text->getNextSibling()->getNextSibling()->getNodeValue()), "d");
    // The document type is no node of the tree.
    EXPECT_EQ(tree->Document().getFirstChild(), r);
    // The merged text maps to the first DOM node of its run.
    EXPECT_EQ(tree->DOMNodeOf(text), HandleAccess::Node(doc.GetDocumentElement().GetFirstChild()));
}

TEST(SourceTreeTest, EveryNodeMapsBackToItsDOMNode) {
    // The input has no CDATA section, entity or document type, so both trees have the same shape
    // and children can be paired by position.
    CRzXMLDocument2w doc = xsltest::Document("<r a='1'><s b='2'>t<u/>v</s><!--c--><?p d?></r>");
    const auto tree = Build(doc, true);
    const xercesc::DOMDocument* dom = HandleAccess::DocumentImpl(doc).GetDOMDocument();
    EXPECT_EQ(tree->DOMNodeOf(&tree->Document()), dom);
    // Walk both trees side by side.
    std::vector<std::pair<const XalanNode*, const xercesc::DOMNode*>> pending{
        {tree->Document().getDocumentElement(), dom->getDocumentElement()}};
    std::size_t checked = 0;
    while (!pending.empty()) {
        // The pair is copied, not bound by reference, because pop_back destroys the stored one.
        auto [x, d] = pending.back();
        pending.pop_back();
        // Stops the test at the first mismatch, since pairs taken from below a wrong match would
        // mean nothing.
        ASSERT_EQ(tree->DOMNodeOf(x), d) << Utf8(x->getNodeName());
        EXPECT_EQ(tree->TreeNodeOf(d), x);
        ++checked;
        if (const xalanc::XalanNamedNodeMap* attrs = x->getAttributes()) {
            for (xalanc::XalanSize_t i = 0; i < attrs->getLength(); ++i) {
                const XalanNode* attr = attrs->item(i);
                const xercesc::DOMNode* domAttr = tree->DOMNodeOf(attr);
                if (Utf8(attr->getNodeName()) == "xmlns:xml") {
                    EXPECT_EQ(domAttr, nullptr);  // added by the processor
                } else {
                    ASSERT_NE(domAttr, nullptr) << Utf8(attr->getNodeName());
                    // The pointer is cast because the library's string is built from unsigned
                    // short units; both values are then compared as narrow text.
                    EXPECT_EQ(rztest::N(rzi::wstring(reinterpret_cast<const unsigned short*>(domAttr->getNodeValue()))),
                              Utf8(attr->getNodeValue()));
                }
            }
        }
        const XalanNode* xc = x->getFirstChild();
        const xercesc::DOMNode* dc = d->getFirstChild();
        for (; xc && dc; xc = xc->getNextSibling(), dc = dc->getNextSibling()) pending.emplace_back(xc, dc);
        // The loop ends when either side runs out, so this catches an extra child on one side.
        EXPECT_EQ(xc == nullptr, dc == nullptr);
    }
    // Three elements r, s and u, the texts t and v, one comment and one processing instruction
    // make 7; attributes are checked but not counted.
    EXPECT_EQ(checked, 7u);
    // Without the map nothing is recorded.
    EXPECT_EQ(Build(doc)->DOMNodeOf(tree->Document().getDocumentElement()), nullptr);
}

TEST(SourceTreeTest, ASubtreeBecomesTheDocumentElementAndOtherNodesAreRefused) {
    CRzXMLDocument2w doc = xsltest::Document("<r xmlns:p='urn:p'><p:s><t/></p:s><u/></r>");
    const xercesc::DOMNode* s = HandleAccess::Node(doc.GetDocumentElement().GetFirstChild());
    const auto tree = SourceTree::Build(s, SourceTree::Options{});
    const XalanNode* top = tree->Document().getDocumentElement();
    EXPECT_EQ(Utf8(top->getNodeName()), "p:s");
    // In the DOM, u follows this element; a subtree build must leave it out.
    EXPECT_EQ(top->getNextSibling(), nullptr);
    EXPECT_EQ(Attributes(top).back(), "xmlns:p=urn:p");  // the ancestor's declaration, added
    EXPECT_EQ(Utf8(top->getFirstChild()->getNodeName()), "t");

    // The only attribute of r, its namespace declaration, serves as a node that is neither
    // document nor element.
    const xercesc::DOMNode* attr = HandleAccess::Node(doc.GetDocumentElement())->getAttributes()->item(0);
    EXPECT_THROW(SourceTree::Build(attr, SourceTree::Options{}), xercesc::DOMException);
    EXPECT_THROW(SourceTree::Build(nullptr, SourceTree::Options{}), xercesc::DOMException);
}

TEST(SourceTreeTest, DepthCostsNoStack) {
    CRzXMLDocument2w doc;
    rzi::CRzXMLElement2w current = doc.CreateElement(W(u"d"));
    doc.SetDocumentElement(current);
    // Each pass appends to the deepest element and steps down into it, giving 200000 levels below
    // the root. Code that recursed once per level would risk exhausting the stack here.
    for (int i = 0; i < 200000; ++i) current = rzi::CRzXMLElement2w(current.AppendChild(doc.CreateElement(W(u"d"))));
    // Mapping is switched on so that recording the nodes is exercised at this depth as well.
    const auto tree = Build(doc, true);
    const XalanNode* n = tree->Document().getDocumentElement();
    std::size_t depth = 0;
    while (n->getFirstChild()) {
        n = n->getFirstChild();
        ++depth;
    }
    EXPECT_EQ(depth, 200000u);
}

}  // namespace
