// Node handles: identity, null comparison, navigation, unbound handles and
// the value, name and prefix operations.
#include <algorithm>
#include <functional>
#include <vector>

#include "dom_test_support.h"

namespace domtest {
namespace {

using NodeTest = DomTest;

// A caller's handle class with its own selection.
class LastOfSelection : public CRzXMLNode2w {
public:
    // The base copy refers to the same node, so this handle differs from a plain one only in how
    // it selects.
    explicit LastOfSelection(const CRzXMLNode2w& node) : CRzXMLNode2w(node) {}
    // Runs the ordinary selection and reverses its order. SelectSingleNode is not overridden here,
    // so any difference in its result must come from its calling this method.
    std::vector<CRzXMLNode2w> SelectNodes(const wstring& expression) const override {
        std::vector<CRzXMLNode2w> nodes = CRzXMLNode2w::SelectNodes(expression);
        std::reverse(nodes.begin(), nodes.end());
        return nodes;
    }
};

// The plain handle selects n=1 then n=2 and yields 1, while the reversed one yields 2. This holds
// only while SelectSingleNode goes through the virtual SelectNodes. A selection without matches
// gives an empty handle and does not raise.
TEST_F(NodeTest, SelectSingleNodeTakesTheFirstNodeOfAnOverriddenSelection) {
    Load(u"<r><a n='1'/><a n='2'/></r>");
    const CRzXMLNode2w plain = doc.GetFirstChild();
    const LastOfSelection reversed(plain);
    EXPECT_EQ(N(CRzXMLElement2w(plain.SelectSingleNode(W(u"a"))).GetAttribute(W(u"n"))), "1");
    EXPECT_EQ(N(CRzXMLElement2w(reversed.SelectSingleNode(W(u"a"))).GetAttribute(W(u"n"))), "2");
    EXPECT_TRUE(reversed.SelectSingleNode(W(u"nosuch")) == nullptr);
}

// Equality is about the node, not about the handle object or the node's content: two routes to the
// same element compare equal, while a clone with the same name does not.
TEST_F(NodeTest, HandlesOfOneNodeCompareEqualAndCloneDoesNot) {
    Load(u"<r><a/><b/></r>");
    CRzXMLNode2w viaChild = doc.GetFirstChild().GetFirstChild();
    // The last child is b, and its previous sibling is a, the node that viaChild reached from the
    // other side.
    CRzXMLNode2w viaSibling = doc.GetFirstChild().GetLastChild().GetPreviousSibling();
    EXPECT_TRUE(viaChild == viaSibling);
    EXPECT_FALSE(viaChild != viaSibling);
    CRzXMLNode2w copy(viaChild);
    EXPECT_TRUE(copy == viaChild);
    CRzXMLNode2w clone = viaChild.Clone(true);
    EXPECT_TRUE(clone != viaChild);
    EXPECT_EQ(N(clone.GetName()), "a");
}

TEST_F(NodeTest, NullComparisonLooksOnlyAtTheHandle) {
    Load(u"<r/>");
    CRzXMLNode2w root = doc.GetFirstChild();
    CRzXMLNode2w empty = EmptyNode();
    // The literals 0, nullptr and NULL can select different overloads because their types differ,
    // so each spelling is compared here and must give the same answer.
    EXPECT_TRUE(root != 0);
    EXPECT_FALSE(root == 0);
    EXPECT_TRUE(empty == 0);
    EXPECT_TRUE(empty == nullptr);
    EXPECT_FALSE(empty != NULL);
    EXPECT_TRUE(empty == EmptyNode());  // two empty handles are equal
    EXPECT_TRUE(root != empty);
}

TEST_F(NodeTest, AssignmentRepointsAndChangesAreSharedBetweenCopies) {
    Load(u"<r><a/><b/></r>");
    CRzXMLNode2w h = doc.GetFirstChild().GetFirstChild();
    CRzXMLNode2w other = h.GetNextSibling();
    // Assignment changes which node h refers to and leaves the tree alone: a is still in the final
    // text.
    h = other;
    EXPECT_TRUE(h == other);
    const auto& self = h;
    h = self;  // self-assignment keeps the node
    EXPECT_EQ(N(h.GetName()), "b");
    // Both handles now refer to b, so the child appended through other is visible through h
    // without any refresh.
    other.AppendSubset(W(u"<c/>"));
    EXPECT_TRUE(h.HasChildNodes());
    // A node handle made from the document refers to it, without a copy.
    CRzXMLNode2w asNode(doc);
    EXPECT_TRUE(asNode == doc);
    // The new d appears in the text of doc, which shows that asNode shares the document and does
    // not hold a copy of it.
    asNode.GetFirstChild().AppendSubset(W(u"<d/>"));
    EXPECT_EQ(Text(), "<r><a/><b><c/></b><d/></r>");
}

TEST_F(NodeTest, NavigationPastTheTreeGivesEmptyHandles) {
    Load(u"<r><a>t</a><b/></r>");
    CRzXMLNode2w r = doc.GetFirstChild();
    CRzXMLNode2w a = r.GetFirstChild();
    CRzXMLNode2w b = r.GetLastChild();
    // The navigation calls run while this table is built, and none of them may raise: walking off
    // the tree is a normal result that the caller tests for with a comparison to 0.
    const struct {
        const char* what;
        CRzXMLNode2w result;
    } cases[] = {
        {"parent of the document", doc.GetParent()},
        {"first child of a text leaf", a.GetFirstChild().GetFirstChild()},
        {"last child of an empty element", b.GetLastChild()},
        {"next sibling of the last child", b.GetNextSibling()},
        {"previous sibling of the first child", a.GetPreviousSibling()},
        {"previous sibling of the document element", r.GetPreviousSibling()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.result == 0) << c.what;
        // Holding or comparing an empty result is allowed; asking it for a name is what raises.
        EXPECT_TRUE(RaisesNotInitialized([&] { c.result.GetName(); }, "CRzXMLNodeImpl2w::GetName()")) << c.what;
    }
    EXPECT_TRUE(a.GetParent() == r);
    EXPECT_TRUE(a.GetNextSibling() == b);
    EXPECT_TRUE(r.GetParent() == doc);
}

// Every operation of an empty handle raises code 8 with its own context and
// leaves nothing changed.
TEST_F(NodeTest, EveryOperationOfAnEmptyHandleRaisesCode8WithItsContext) {
    Load(u"<r><a/></r>");
    CRzXMLNode2w empty = EmptyNode();
    // A real node serves as the argument in the calls that need one, so the empty receiver is the
    // only cause of failure.
    CRzXMLNode2w a = doc.GetFirstChild().GetFirstChild();
    // SelectSingleNode expects the context of SelectNodes because it does its work through that
    // call and raises nothing under its own name.
    const struct {
        const char* context;
        std::function<void()> call;
    } cases[] = {
        {"CRzXMLNodeImpl2w::GetName()", [&] { empty.GetName(); }},
        {"CRzXMLNodeImpl2w::Value()", [&] { empty.GetValue(); }},
        {"CRzXMLNodeImpl2w::GetNodeType()", [&] { empty.GetNodeType(); }},
        {"CRzXMLNodeImpl2w::GetNamespaceURI()", [&] { empty.GetNamespaceURI(); }},
        {"CRzXMLNodeImpl2w::GetPrefix()", [&] { empty.GetPrefix(); }},
        {"CRzXMLNodeImpl2w::HasChildNodes()", [&] { empty.HasChildNodes(); }},
        {"CRzXMLNodeImpl2w::HasAttributes()", [&] { empty.HasAttributes(); }},
        {"CRzXMLNodeImpl2w::GetParent()", [&] { empty.GetParent(); }},
        {"CRzXMLNodeImpl2w::GetNextSibling()", [&] { empty.GetNextSibling(); }},
        {"CRzXMLNodeImpl2w::GetPreviousSibling()", [&] { empty.GetPreviousSibling(); }},
        {"CRzXMLNodeImpl2w::GetFirstChild()", [&] { empty.GetFirstChild(); }},
        {"CRzXMLNodeImpl2w::GetLastChild()", [&] { empty.GetLastChild(); }},
        {"CRzXMLNodeImpl2w::GetOwnerDocument()", [&] { empty.GetOwnerDocument(); }},
        {"CRzXMLNodeImpl2w::GetSubset()", [&] { empty.GetSubset(); }},
        {"CRzXMLNodeImpl2w::GetFormattedSubset()", [&] { empty.GetFormattedSubset(); }},
        {"CRzXMLNodeImpl2w::SetValue()", [&] { empty.SetValue(W(u"v")); }},
        {"CRzXMLNodeImpl2w::SetPrefix()", [&] { empty.SetPrefix(W(u"p")); }},
        {"CRzXMLNodeImpl2w::InsertBefore()", [&] { empty.InsertBefore(a, EmptyNode()); }},
        {"CRzXMLNodeImpl2w::AppendChild()", [&] { empty.AppendChild(a); }},
        {"CRzXMLNodeImpl2w::ReplaceChild()", [&] { empty.ReplaceChild(a, a); }},
        {"CRzXMLNodeImpl2w::RemoveChild()", [&] { empty.RemoveChild(a); }},
        {"CRzXMLNodeImpl2w::AppendSubset()", [&] { empty.AppendSubset(W(u"<x/>")); }},
        {"CRzXMLNodeImpl2w::SelectNodes()", [&] { empty.SelectNodes(W(u"a")); }},
        {"CRzXMLNodeImpl2w::SelectNodes()", [&] { empty.SelectSingleNode(W(u"a")); }},
        {"CRzXMLNodeImpl2w::Clone()", [&] { empty.Clone(true); }},
    };
    for (const auto& c : cases) EXPECT_TRUE(RaisesNotInitialized(c.call, c.context)) << c.context;
    EXPECT_EQ(Text(), "<r><a/></r>");
    // The handle is still unbound after all the calls, so none of them attached a node to it
    // before raising.
    EXPECT_EQ(empty.GetImpl()->GetDOMNode(), nullptr);
}

TEST_F(NodeTest, NamesTypesNamespacesAndPrefixes) {
    Load(u"<p:r xmlns:p='urn:p' id='1'><!--c--><?pi d?><![CDATA[x]]>t<e/></p:r>");
    CRzXMLNode2w r = doc.GetFirstChild();
    EXPECT_EQ(N(doc.GetName()), "#document");
    EXPECT_EQ(doc.GetNodeType(), CRzXMLNode2w::DOCUMENT_NODE);
    EXPECT_EQ(N(r.GetName()), "p:r");
    EXPECT_EQ(N(r.GetNamespaceURI()), "urn:p");
    EXPECT_EQ(N(r.GetPrefix()), "p");
    EXPECT_TRUE(r.HasAttributes());
    EXPECT_TRUE(r.HasChildNodes());

    // The rows follow document order, since the loop below moves to the next sibling once per row.
    // The element e has the value "" because it has no text child.
    const struct {
        CRzXMLNode2w::NodeType type;
        const char* name;
        const char* value;
    } children[] = {
        {CRzXMLNode2w::COMMENT_NODE, "#comment", "c"},
        {CRzXMLNode2w::PROCESSING_INSTRUCTION_NODE, "pi", "d"},
        {CRzXMLNode2w::CDATA_SECTION_NODE, "#cdata-section", "x"},
        {CRzXMLNode2w::TEXT_NODE, "#text", "t"},
        {CRzXMLNode2w::ELEMENT_NODE, "e", ""},
    };
    CRzXMLNode2w child = r.GetFirstChild();
    for (const auto& c : children) {
        // A fatal check is needed here: an empty child would make the calls that follow raise
        // instead of reporting a failed comparison.
        ASSERT_TRUE(child != 0) << c.name;
        EXPECT_EQ(child.GetNodeType(), c.type) << c.name;
        EXPECT_EQ(N(child.GetName()), c.name);
        EXPECT_EQ(N(child.GetValue()), c.value) << c.name;
        EXPECT_EQ(N(child.GetNamespaceURI()), "") << c.name;
        EXPECT_EQ(N(child.GetPrefix()), "") << c.name;
        EXPECT_FALSE(child.HasAttributes()) << c.name;
        child = child.GetNextSibling();
    }
    // After five steps the walk must be past the end, so the root has no children beyond the
    // listed ones.
    EXPECT_TRUE(child == 0);

    // Only the prefix part of the name changes, from p:r to q:r. The namespace stays urn:p,
    // although the loaded text declares that URI for p alone.
    r.SetPrefix(W(u"q"));
    EXPECT_EQ(N(r.GetName()), "q:r");
    EXPECT_EQ(N(r.GetNamespaceURI()), "urn:p");
}

TEST_F(NodeTest, SetPrefixOnANodeWithoutNamespaceIsADomError) {
    Load(u"<r/>");
    CRzXMLNode2w r = doc.GetFirstChild();
    EXPECT_TRUE(RaisesXML([&] { r.SetPrefix(W(u"p")); }, xercesc::DOMException::NAMESPACE_ERR, "CRzXMLNodeImpl2w::SetPrefix()", "DOM Error: ",
                          Match::kPrefix));
    // The refused prefix leaves the name as it was.
    EXPECT_EQ(N(r.GetName()), "r");
}

// GetValue of an element reads its first text child only; other node kinds
// give their own value.
TEST_F(NodeTest, GetValueRules) {
    // A CDATA section does not count as a text child: it is skipped when text follows it, and
    // alone it gives "". Text inside a child element is not collected either, so the row with
    // "inner" gives "outer".
    const struct {
        const char16_t* xml;
        const char* value;
    } cases[] = {
        {u"<a>x<b/>y</a>", "x"},
        {u"<a><![CDATA[c]]>t</a>", "t"},
        {u"<a><b/></a>", ""},
        {u"<a><!--c-->t</a>", "t"},
        {u"<a><![CDATA[c]]></a>", ""},
        {u"<a/>", ""},
        {u"<a><b>inner</b>outer</a>", "outer"},
    };
    for (const auto& c : cases) {
        Load(c.xml);
        EXPECT_EQ(N(doc.GetFirstChild().GetValue()), c.value) << N(W(c.xml));
    }
    Load(u"<a id='7'>x</a>");
    // An attribute and a text node reached by selection answer with their own value, with no
    // search for a text child.
    EXPECT_EQ(N(Select(u"/a/@id").GetValue()), "7");
    EXPECT_EQ(N(Select(u"/a/text()").GetValue()), "x");
    EXPECT_EQ(N(doc.GetValue()), "");  // a document has no value
}

// SetValue of an element changes its first text child, or appends one.
TEST_F(NodeTest, SetValueRules) {
    // Text after the first text child is kept, as the "y" in the first row shows. Where there is
    // no text child the new one goes behind the existing children, so b and the CDATA section stay
    // in front of "z".
    const struct {
        const char16_t* xml;
        const char* after;
    } cases[] = {
        {u"<a>x<b/>y</a>", "<a>z<b/>y</a>"},
        {u"<a><b/></a>", "<a><b/>z</a>"},
        {u"<a/>", "<a>z</a>"},
        {u"<a><![CDATA[c]]></a>", "<a><![CDATA[c]]>z</a>"},
        {u"<a><!--c-->t<!--d-->u</a>", "<a><!--c-->z<!--d-->u</a>"},
    };
    for (const auto& c : cases) {
        Load(c.xml);
        doc.GetFirstChild().SetValue(W(u"z"));
        EXPECT_EQ(Text(), c.after) << N(W(c.xml));
    }
    // Setting twice on a childless element rewrites the one text node.
    Load(u"<a/>");
    // The first call appends a text node, and the second has to find that node and overwrite it.
    CRzXMLNode2w a = doc.GetFirstChild();
    a.SetValue(W(u"1"));
    a.SetValue(W(u"2"));
    EXPECT_EQ(Text(), "<a>2</a>");
    // The text alone could not tell one text node from two adjacent ones; an equal first and last
    // child can.
    EXPECT_TRUE(a.GetFirstChild() == a.GetLastChild());
    // Other kinds take the value as their own.
    Load(u"<a id='1'>t<!--c--></a>");
    Select(u"/a/@id").SetValue(W(u"9"));
    // The value is given as plain characters, not as markup. The "<" is stored as it is and
    // becomes &lt; only when the document is written.
    Select(u"/a/text()").SetValue(W(u"u<"));
    Select(u"/a/comment()").SetValue(W(u"d"));
    EXPECT_EQ(Text(), "<a id=\"9\">u&lt;<!--d--></a>");
}

}  // namespace
}  // namespace domtest
