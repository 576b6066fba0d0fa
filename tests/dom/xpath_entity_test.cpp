// XPath selection on a document that keeps its entity references as nodes
// (as documents load): every route answers for the XPath data model, in
// which a reference is replaced by its contents, as a transformation of the
// document sees it. String values take the text under references, child
// steps see the elements inside them, text on both sides of a reference is
// one text node (the first DOM text node of the run stands for it), and
// attribute values are the expanded ones.
#include <string>
#include <vector>

#include "dom/RzXPath.h"
#include "dom_test_support.h"

namespace domtest {
namespace {

using rzxml_private::HandleAccess;

constexpr char16_t kDocument[] =
    u"<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT s ANY><!ELEMENT x ANY><!ELEMENT y ANY><!ELEMENT z ANY>"
    u"<!ATTLIST r a CDATA #IMPLIED><!ATTLIST x a CDATA #IMPLIED>"
    u"<!ENTITY e 'ENTVALUE'><!ENTITY f '<x a=\"1\">X</x>'><!ENTITY g 'in&e;'>]>"
    u"<r a='v&e;'>a&e;b<s>&f;</s><y>&g;</y><z>&e;tail</z></r>";

// An element as <name>, a text node as its own text, an attribute with
// its value.
std::string Describe(const CRzXMLNode2w& node) {
    switch (node.GetNodeType()) {
        case CRzXMLNode2w::ELEMENT_NODE: return "<" + N(node.GetName()) + ">";
        case CRzXMLNode2w::TEXT_NODE: return "text:" + N(node.GetValue());
        case CRzXMLNode2w::ATTRIBUTE_NODE: return "@" + N(node.GetName()) + "=" + N(node.GetValue());
        default: return "node " + std::to_string(node.GetNodeType());
    }
}

std::vector<std::string> Describe(const std::vector<CRzXMLNode2w>& nodes) {
    std::vector<std::string> out;
    for (const CRzXMLNode2w& n : nodes) out.push_back(Describe(n));
    return out;
}

std::vector<std::string> Describe(const std::vector<xercesc::DOMNode*>& nodes) {
    std::vector<std::string> out;
    for (xercesc::DOMNode* n : nodes) out.push_back(Describe(HandleAccess::MakeNode(n)));
    return out;
}

class XPathEntityTest : public DomTest {
protected:
    void SetUp() override { Load(kDocument); }
};

TEST_F(XPathEntityTest, TheDocumentKeepsItsReferences) {
    // r: the document type, then r; r's children: "a", &e;, "b", s, y, z.
    const CRzXMLNode2w r = Root();
    ASSERT_TRUE(r != 0);
    EXPECT_EQ(r.GetFirstChild().GetNextSibling().GetNodeType(), CRzXMLNode2w::ENTITY_REFERENCE_NODE);
    EXPECT_EQ(Root().GetAttribute(W(u"a")), W(u"vENTVALUE"));
}

TEST_F(XPathEntityTest, SelectionsFollowTheDataModel) {
    const struct {
        const char16_t* from;  // the context: the document, or the first node this selects
        const char16_t* expression;
        std::vector<std::string> expected;
    } cases[] = {
        // String values take the text under references, nested ones too.
        {u"", u"/r[.='aENTVALUEbXinENTVALUEENTVALUEtail']", {"<r>"}},
        {u"", u"/r[.='abXtail']", {}},
        {u"", u"/r/s[.='X']", {"<s>"}},
        {u"", u"/r/y[.='inENTVALUE']", {"<y>"}},
        {u"", u"/r/y[starts-with(., 'inENT')]", {"<y>"}},
        {u"", u"/r/z[contains(., 'VALUEtail')]", {"<z>"}},
        {u"", u"//*[. = 'X']", {"<s>", "<x>"}},
        // Text on both sides of a reference is one text node.
        {u"", u"/r[text()='aENTVALUEb']", {"<r>"}},
        {u"", u"/r/text()", {"text:a"}},
        {u"", u"/r/z/text()", {"text:ENTVALUE"}},
        {u"", u"/r/z[text()='ENTVALUEtail']", {"<z>"}},
        {u"", u"/r/node()", {"text:a", "<s>", "<y>", "<z>"}},
        {u"", u"//text()[. = 'X']", {"text:X"}},
        // Child steps see the elements inside references.
        {u"", u"/r/s/x", {"<x>"}},
        {u"", u"/r/s/*", {"<x>"}},
        {u"", u"/r/s[x='X']", {"<s>"}},
        {u"", u"/r/s[x/@a='1']", {"<s>"}},
        {u"", u"/r/s/x/@a", {"@a=1"}},
        {u"", u"/r/*[2]", {"<y>"}},
        {u"", u"//*[not(*)]", {"<x>", "<y>", "<z>"}},
        {u"/r/s", u"x", {"<x>"}},
        {u"/r/s", u"self::*[x]", {"<s>"}},
        // The parent of an element inside a reference is the reference's.
        {u"", u"//x/..", {"<s>"}},
        {u"", u"//x/ancestor::*", {"<r>", "<s>"}},
        {u"", u"//x/following::*", {"<y>", "<z>"}},
        {u"//x", u"..", {"<s>"}},
        // Attribute values are the expanded ones.
        {u"", u"/r[@a='vENTVALUE']", {"<r>"}},
        {u"", u"/r/@a", {"@a=vENTVALUE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(N(W(c.expression)));
        const CRzXMLNode2w from = *c.from ? Select(c.from) : CRzXMLNode2w(doc);
        ASSERT_TRUE(from != 0) << N(W(c.from));
        EXPECT_EQ(Describe(from.SelectNodes(W(c.expression))), c.expected);
        const CRzXMLNode2w single = from.SelectSingleNode(W(c.expression));
        EXPECT_EQ(single == 0 ? std::vector<std::string>{} : std::vector<std::string>{Describe(single)},
                  std::vector<std::string>(c.expected.begin(), c.expected.begin() + (c.expected.empty() ? 0 : 1)));
        // The processor's route alone.
        std::vector<xercesc::DOMNode*> viaXalan;
        rzxml_private::SelectWithXalan(HandleAccess::Node(from), W(c.expression), viaXalan);
        EXPECT_EQ(Describe(viaXalan), c.expected);
    }
    // The processor answered over its own tree of the document, which it keeps.
    EXPECT_TRUE(rzxml_private::KeepsTreeFor(HandleAccess::Node(doc)));
}

}  // namespace
}  // namespace domtest
