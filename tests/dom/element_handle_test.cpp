// Element and attribute handles: typed conversion, attributes, the element
// value rules, the parent test, appending children and the owner element.
#include <functional>

#include "dom/dom_test_support.h"

namespace {

using domtest::Match;
using domtest::N;
using domtest::RaisesNotInitialized;
using domtest::RaisesXML;
using domtest::W;
using rzi::CRzXMLAttr2w;
using rzi::CRzXMLDocument2w;
using rzi::CRzXMLElement2w;
using rzi::CRzXMLNode2w;

// Fixture for tests that begin from a parsed document. The inherited doc stays reachable beside
// the root handle, so a test can also create elements that hang nowhere in the tree.
class ElementTest : public domtest::DomTest {
protected:
    // Hides the base Load and calls it by its qualified name; without the qualifier the call would
    // recurse into itself. Returning the root element lets a test parse and pick up its handle in
    // one line.
    CRzXMLElement2w Load(const char16_t* xml) {
        DomTest::Load(xml);
        return Root();
    }
    // An element handle bound to no node: the conversion of a text node.
    static CRzXMLElement2w Unbound(CRzXMLElement2w& withTextChild) {
        // The argument's first child has to be a text node, as in <r>t</r>. An element in that
        // place would give a bound handle, and the tests built on this helper would no longer meet
        // the not-initialized error.
        return CRzXMLElement2w(withTextChild.GetFirstChild());
    }
};

// ---------------------------------------------------------------------------
// Attributes

TEST_F(ElementTest, GetAttributeReadsValuesAndGivesEmptyTextForMissingNames) {
    // Names match whole and with case: p:q finds its attribute by the prefixed name, while q or ID
    // finds nothing. An attribute that is present but empty reads the same as a missing one, so
    // this call cannot tell them apart.
    CRzXMLElement2w root = Load(u"<r id='7' empty='' p:q='x' xmlns:p='urn:p'/>");
    const struct {
        const char16_t* name;
        const char* value;
    } cases[] = {{u"id", "7"}, {u"empty", ""}, {u"missing", ""}, {u"ID", ""}, {u"p:q", "x"}, {u"q", ""}};
    for (const auto& c : cases) EXPECT_EQ(N(root.GetAttribute(W(c.name))), c.value) << N(W(c.name));
}

TEST_F(ElementTest, SetAttributeCreatesAndReplacesRemoveAttributeRemoves) {
    CRzXMLElement2w root = Load(u"<r a='1'/>");
    root.SetAttribute(W(u"b"), W(u"2"));
    // The element already carries a, so its value is replaced; the markup below would show a
    // second a otherwise.
    root.SetAttribute(W(u"a"), W(u"one"));
    EXPECT_EQ(N(root.GetSubset()), "<r a=\"one\" b=\"2\"/>");

    root.RemoveAttribute(W(u"a"));
    root.RemoveAttribute(W(u"absent"));  // nothing to remove, no error
    EXPECT_EQ(N(root.GetSubset()), "<r b=\"2\"/>");
    root.RemoveAttribute(W(u"b"));
    EXPECT_FALSE(root.HasAttributes());
}

TEST_F(ElementTest, SetAttributeWithInvalidNameRaisesTheParserError) {
    CRzXMLElement2w root = Load(u"<r/>");
    // An XML name cannot start with a digit. The text after "DOM Error: " comes from the parser,
    // so the match covers just the start of the message.
    EXPECT_TRUE(RaisesXML([&] { root.SetAttribute(W(u"1bad"), W(u"v")); }, xercesc::DOMException::INVALID_CHARACTER_ERR,
                          "CRzXMLElementImpl2w::SetAttribute()", "DOM Error: ", Match::kPrefix));
    // The failed call must not leave a half-made attribute behind.
    EXPECT_FALSE(root.HasAttributes());
}

// ---------------------------------------------------------------------------
// Element value

TEST_F(ElementTest, GetValueReadsOnlyTheFirstTextChild) {
    // The value is the first text node among the direct children. Comments, CDATA sections and
    // elements before it are skipped, text after it is not joined on ("x<b/>y" gives x), and text
    // one level down does not count, so <a><b>inner</b></a> gives an empty value.
    const struct {
        const char16_t* xml;
        const char* value;
    } cases[] = {
        {u"<a>x<b/>y</a>", "x"},
        {u"<a><!--c-->t</a>", "t"},
        {u"<a><![CDATA[c]]></a>", ""},
        {u"<a><![CDATA[c]]>t</a>", "t"},
        {u"<a>t<!--c-->u</a>", "t"},
        {u"<a><b>inner</b></a>", ""},
        {u"<a/>", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(N(Load(c.xml).GetValue()), c.value) << N(W(c.xml));
}

TEST_F(ElementTest, SetValueChangesTheFirstTextChildOrAppendsOne) {
    // The write goes to the same text node that GetValue reads, and the other children stay as
    // they are. With no text child a new one goes after the last child: <b/> becomes <b/>z. A
    // CDATA section is not taken for text, so c survives and z follows it.
    const struct {
        const char16_t* xml;
        const char* after;
    } cases[] = {
        {u"<a><b/></a>", "<a><b/>z</a>"},
        {u"<a>x<!--c-->y</a>", "<a>z<!--c-->y</a>"},
        {u"<a><!--c-->x</a>", "<a><!--c-->z</a>"},
        {u"<a><![CDATA[c]]></a>", "<a><![CDATA[c]]>z</a>"},
        {u"<a>x<b/>y</a>", "<a>z<b/>y</a>"},
        {u"<a/>", "<a>z</a>"},
    };
    for (const auto& c : cases) {
        CRzXMLElement2w a = Load(c.xml);
        a.SetValue(W(u"z"));
        EXPECT_EQ(N(a.GetSubset()), c.after) << N(W(c.xml));
    }
}

TEST_F(ElementTest, SecondSetValueRewritesTheTextNodeTheFirstOneMade) {
    CRzXMLElement2w a = Load(u"<a><b/></a>");
    a.SetValue(W(u"1"));
    // The node is kept for the identity check below. Markup alone could not tell a rewritten text
    // node from one that was removed and made again, since both print as <b/>2.
    const CRzXMLNode2w text = a.GetLastChild();
    a.SetValue(W(u"2"));
    EXPECT_EQ(a.GetLastChild(), text);
    EXPECT_EQ(N(a.GetSubset()), "<a><b/>2</a>");
}

// ---------------------------------------------------------------------------
// Parent test

TEST_F(ElementTest, HasParentIsTrueOnlyBelowAnElement) {
    CRzXMLElement2w root = Load(u"<r><c/></r>");
    // The root does have a parent, the document, but that is not an element, so the answer is
    // false. The detached element further down has no parent at all and gives the same answer.
    EXPECT_FALSE(root.HasParent());
    EXPECT_TRUE(CRzXMLElement2w(root.GetFirstChild()).HasParent());
    EXPECT_FALSE(doc.CreateElement(W(u"detached")).HasParent());
}

// ---------------------------------------------------------------------------
// Construction, copies and conversions

TEST_F(ElementTest, ConversionKeepsElementsAndUnbindsOtherKinds) {
    CRzXMLElement2w root = Load(u"<r a='1'>text<c/></r>");
    EXPECT_EQ(CRzXMLElement2w(root.GetLastChild()), root.GetLastChild());
    // Comparing with 0 asks whether the handle is bound to a node.
    EXPECT_TRUE(CRzXMLElement2w(root.GetLastChild()) != 0);

    // A text node and the document itself: converting either raises nothing and yields an unbound
    // handle. The error comes later, at the first call that needs the node.
    const CRzXMLNode2w others[] = {root.GetFirstChild(), doc};
    for (const CRzXMLNode2w& other : others) {
        CRzXMLElement2w converted(other);
        EXPECT_TRUE(converted == 0);
        // GetName reports the node class as its context, while GetAttribute reports the element
        // class, so the two expected strings differ.
        EXPECT_TRUE(RaisesNotInitialized([&] { converted.GetName(); }, "CRzXMLNodeImpl2w::GetName()"));
        EXPECT_TRUE(RaisesNotInitialized([&] { converted.GetAttribute(W(u"a")); }, "CRzXMLElementImpl2w::GetAttribute()"));
    }

    // Conversion depends on the kind of node in both directions: an element or a text node gives
    // an unbound attribute handle, and an attribute gives an unbound element handle.
    CRzXMLAttr2w attr(*root.attr_begin());
    EXPECT_TRUE(attr != 0);
    EXPECT_TRUE(CRzXMLAttr2w(root) == 0);
    EXPECT_TRUE(CRzXMLAttr2w(root.GetFirstChild()) == 0);
    EXPECT_TRUE(CRzXMLElement2w(attr) == 0);
}

TEST_F(ElementTest, ConvertingAnEmptyNodeHandleRaisesFromTheTypeQuery) {
    Load(u"<r/>");
    const CRzXMLNode2w empty = domtest::EmptyNode();
    // Unlike a text node, which converts quietly to an unbound handle, an empty handle has no node
    // whose type could be asked. The constructor itself raises, with the type query as its
    // context.
    EXPECT_TRUE(RaisesNotInitialized([&] { CRzXMLElement2w e(empty); }, "CRzXMLNodeImpl2w::GetNodeType()"));
    EXPECT_TRUE(RaisesNotInitialized([&] { CRzXMLAttr2w a(empty); }, "CRzXMLNodeImpl2w::GetNodeType()"));
}

TEST_F(ElementTest, CopiesAndAssignmentShareTheNode) {
    CRzXMLElement2w root = Load(u"<r><c/></r>");
    CRzXMLElement2w copy(root);
    // Written through the copy and read back through root: a copied handle refers to the same node
    // and does not clone the element.
    copy.SetAttribute(W(u"k"), W(u"v"));
    EXPECT_EQ(N(root.GetAttribute(W(u"k"))), "v");

    // Starts on the child c, so that the assignment below has a visible effect.
    CRzXMLElement2w other(root.GetFirstChild());
    EXPECT_NE(other, root);
    other = root;
    EXPECT_EQ(other, root);
    CRzXMLElement2w& self = other;
    other = self;  // self-assignment keeps the node
    EXPECT_EQ(N(other.GetName()), "r");
}

TEST_F(ElementTest, ElementOperationsOnAnUnboundHandleRaiseWithTheirContext) {
    CRzXMLElement2w root = Load(u"<r>t</r>");
    CRzXMLElement2w unbound = Unbound(root);
    // Stops the test here if the handle were bound, since the calls below would then really change
    // the tree.
    ASSERT_TRUE(unbound == 0);
    // The context names the function that raises, which need not be the one called. HasParent
    // reports GetParent(), adding a child by name reports end(), and both range erasures report
    // the begin function of their list. The iterators passed to those erasures come from the bound
    // root, so building them raises nothing.
    const struct {
        const char* context;
        std::function<void()> call;
    } cases[] = {
        {"CRzXMLElementImpl2w::GetAttribute()", [&] { unbound.GetAttribute(W(u"a")); }},
        {"CRzXMLElementImpl2w::SetAttribute()", [&] { unbound.SetAttribute(W(u"a"), W(u"1")); }},
        {"CRzXMLElementImpl2w::RemoveAttribute()", [&] { unbound.RemoveAttribute(W(u"a")); }},
        {"CRzXMLElementImpl2w::GetValue()", [&] { unbound.GetValue(); }},
        {"CRzXMLElementImpl2w::SetValue()", [&] { unbound.SetValue(W(u"v")); }},
        {"CRzXMLElementImpl2w::GetParent()", [&] { unbound.HasParent(); }},
        {"CRzXMLElementImpl2w::end()", [&] { unbound.AddChildNode(W(u"x")); }},
        {"CRzXMLElementImpl2w::AddChildNode()", [&] { unbound.AddChildNode(root, true); }},
        {"CRzXMLElementImpl2w::begin()", [&] { unbound.begin(); }},
        {"CRzXMLElementImpl2w::end()", [&] { unbound.end(); }},
        {"CRzXMLElementImpl2w::find()", [&] { unbound.find(W(u"x")); }},
        {"CRzXMLElementImpl2w::empty()", [&] { unbound.empty(); }},
        {"CRzXMLElementImpl2w::begin()", [&] { unbound.erase(root.begin(), root.end()); }},
        {"CRzXMLElementImpl2w::attr_begin()", [&] { unbound.attr_begin(); }},
        {"CRzXMLElementImpl2w::attr_end()", [&] { unbound.attr_end(); }},
        {"CRzXMLElementImpl2w::attr_find()", [&] { unbound.attr_find(W(u"a")); }},
        {"CRzXMLElementImpl2w::attr_empty()", [&] { unbound.attr_empty(); }},
        {"CRzXMLElementImpl2w::attr_begin()", [&] { unbound.attr_erase(root.attr_begin(), root.attr_end()); }},
        {"CRzXMLElementImpl2w::GetParentIterator()", [&] { unbound.GetParentIterator(); }},
        {"CRzXMLElementImpl2w::GetSiblingIterator()", [&] { unbound.GetSiblingIterator(); }},
    };
    for (const auto& c : cases) EXPECT_TRUE(RaisesNotInitialized(c.call, c.context)) << c.context;
    EXPECT_EQ(N(root.GetSubset()), "<r>t</r>");
}

// ---------------------------------------------------------------------------
// Appending children

TEST_F(ElementTest, AddChildNodeByNameAppendsANewElement) {
    // The last child is a text node, so the expected markup shows that the new element goes after
    // all nodes and not merely after the last element.
    CRzXMLElement2w root = Load(u"<r><a/>t</r>");
    CRzXMLElement2w added = root.AddChildNode(W(u"n"));
    EXPECT_EQ(added, root.GetLastChild());
    EXPECT_EQ(N(added.GetName()), "n");
    EXPECT_EQ(N(root.GetSubset()), "<r><a/>t<n/></r>");
}

TEST_F(ElementTest, AddChildNodeWithAnInvalidNameRaisesTheInsertionError) {
    CRzXMLElement2w root = Load(u"<r/>");
    // Adding by name reports the iterator's insert() as its context, whereas adding an existing
    // element reports AddChildNode() itself.
    EXPECT_TRUE(RaisesXML([&] { root.AddChildNode(W(u"<bad")); }, xercesc::DOMException::INVALID_CHARACTER_ERR, "element_iteratorImpl2w::insert()",
                          "DOM Error: ", Match::kPrefix));
    EXPECT_FALSE(root.HasChildNodes());
}

TEST_F(ElementTest, AddChildNodeFromAnotherDocumentAppendsADeepCopy) {
    // The flag makes no difference across documents: both values give a copy.
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        CRzXMLElement2w root = Load(u"<r/>");
        CRzXMLDocument2w source;
        source.LoadXML(W(u"<s><item k='v'><deep>x</deep></item></s>"));
        CRzXMLElement2w item(source.GetDocumentElement().GetFirstChild());

        CRzXMLElement2w added = root.AddChildNode(item, flag);
        // The returned handle is the copy now under root, not the element passed in. The checks
        // below confirm that the source keeps its markup and that item still hangs under its old
        // parent.
        EXPECT_NE(added, item);
        EXPECT_EQ(added, root.GetFirstChild());
        EXPECT_EQ(N(root.GetSubset()), "<r><item k=\"v\"><deep>x</deep></item></r>");
        EXPECT_EQ(N(source.GetSubset()), "<s><item k=\"v\"><deep>x</deep></item></s>");
        EXPECT_EQ(item.GetParent(), source.GetDocumentElement());
    }
}

TEST_F(ElementTest, AddChildNodeWithinOneDocumentMovesTheElement) {
    CRzXMLElement2w root = Load(u"<r><a><m/></a><b/></r>");
    CRzXMLElement2w a(root.GetFirstChild());
    CRzXMLElement2w b(root.GetLastChild());
    CRzXMLElement2w m(a.GetFirstChild());

    // Within one document the node itself is relinked: m leaves a, which ends up empty, and the
    // result is the same node as the argument.
    CRzXMLElement2w moved = b.AddChildNode(m, true);
    EXPECT_EQ(moved, m);
    EXPECT_EQ(m.GetParent(), b);
    EXPECT_EQ(N(root.GetSubset()), "<r><a/><b><m/></b></r>");

    // An element the document made has no parent until it is added.
    CRzXMLElement2w fresh = doc.CreateElement(W(u"f"));
    // Passing false does not turn this into a copy either; the returned handle equals fresh.
    EXPECT_EQ(root.AddChildNode(fresh, false), fresh);
    EXPECT_EQ(N(root.GetSubset()), "<r><a/><b><m/></b><f/></r>");
}

TEST_F(ElementTest, AddChildNodeOfAnAncestorRaisesTheHierarchyError) {
    CRzXMLElement2w root = Load(u"<r><c/></r>");
    CRzXMLElement2w c(root.GetFirstChild());
    // Root contains c, so placing root below c would close a loop in the tree. The parser refuses,
    // and the markup stays as it was.
    EXPECT_TRUE(RaisesXML([&] { c.AddChildNode(root, true); }, xercesc::DOMException::HIERARCHY_REQUEST_ERR, "CRzXMLElementImpl2w::AddChildNode()",
                          "DOM Error: ", Match::kPrefix));
    EXPECT_EQ(N(root.GetSubset()), "<r><c/></r>");
}

TEST_F(ElementTest, AddChildNodeWithAnUnboundElementRaisesNotInitialized) {
    CRzXMLElement2w root = Load(u"<r>t</r>");
    // Here the receiver is bound and the argument is not, the reverse of the table of unbound
    // calls above; the context is the same.
    EXPECT_TRUE(RaisesNotInitialized([&] { root.AddChildNode(Unbound(root), true); }, "CRzXMLElementImpl2w::AddChildNode()"));
    EXPECT_EQ(N(root.GetSubset()), "<r>t</r>");
}

// ---------------------------------------------------------------------------
// Attribute handles

TEST_F(ElementTest, GetOwnerElementReturnsTheCarrierOrAnUnboundHandle) {
    CRzXMLElement2w root = Load(u"<r a='1'/>");
    CRzXMLAttr2w attr(*root.attr_begin());
    EXPECT_EQ(N(attr.GetName()), "a");
    EXPECT_EQ(N(attr.GetValue()), "1");
    EXPECT_EQ(attr.GetOwnerElement(), root);

    // The change made through the attribute handle is visible through the element, as both reach
    // the same attribute node.
    attr.SetValue(W(u"2"));
    EXPECT_EQ(N(root.GetAttribute(W(u"a"))), "2");

    root.RemoveAttribute(W(u"a"));
    // The handle outlives the removal and still has its node, so asking for the owner raises
    // nothing and gives an unbound element handle.
    EXPECT_TRUE(attr.GetOwnerElement() == 0);
}

TEST_F(ElementTest, AttributeHandlesCopyAndAssignOverTheSameNode) {
    CRzXMLElement2w root = Load(u"<r a='1' b='2'/>");
    CRzXMLAttr2w first(*root.attr_find(W(u"a")));
    CRzXMLAttr2w second(*root.attr_find(W(u"b")));
    CRzXMLAttr2w copy(first);
    EXPECT_EQ(copy, first);
    // Assignment points copy at b and leaves the value of a alone.
    copy = second;
    EXPECT_EQ(copy, second);
    CRzXMLAttr2w& alias = copy;
    copy = alias;  // self-assignment keeps the node
    EXPECT_EQ(N(copy.GetName()), "b");
}

TEST_F(ElementTest, GetOwnerElementOnAnUnboundAttributeRaisesNotInitialized) {
    CRzXMLElement2w root = Load(u"<r/>");
    // Converting an element gives an attribute handle with no node. Its owner query raises, in
    // contrast to a removed attribute, which still has a node and merely lacks an owner.
    CRzXMLAttr2w unbound(root);
    EXPECT_TRUE(RaisesNotInitialized([&] { unbound.GetOwnerElement(); }, "CRzXMLAttrImpl2w::GetOwnerElement()"));
}

}  // namespace
