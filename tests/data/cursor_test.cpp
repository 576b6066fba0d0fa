// The cursor: moves, reported paths and taking or setting the cursor.
#include <gtest/gtest.h>

#include <string>

#include <xercesc/dom/DOMElement.hpp>

#include "data_test_support.h"
#include "dom/RzXMLDomImpl.h"

namespace {

using namespace datatest;

// Exercises the store's cursor: relative moves, jumps by path, the path text reported back, and
// taking or setting the cursor as a node handle. Moves answer 1 or 0, and the tests then read the
// position through GetPath or GetNodeAtCursor. Three states recur: a cursor on a node, a store
// without a cursor, where GetCursor raises kErrorCursorNull, and a cursor that exists but is an
// empty handle, reached by climbing above the document node. Expected failures are matched by
// code, and with RaisesXML by context and message too.
TEST(CursorMoves, StepOverNodesThatAreNotElements) {
    CRzXMLData2w store(W(u"<a>t<!--c--><b/>u<?p x?><d/>v</a>"));
    // The text "t" and the comment come before b, so landing on b shows that both are passed over.
    EXPECT_EQ(store.CursorToFirstChild(), 1);
    EXPECT_EQ(N(store.GetNodeAtCursor()), "b");
    EXPECT_EQ(store.CursorToNextSibling(), 1);
    EXPECT_EQ(N(store.GetNodeAtCursor()), "d");
    // Only the text "v" follows d. The move answers 0 and the cursor stays on d instead of falling
    // off the end.
    EXPECT_EQ(store.CursorToNextSibling(), 0);
    EXPECT_EQ(N(store.GetNodeAtCursor()), "d");
    EXPECT_EQ(store.CursorToPreviousSibling(), 1);
    EXPECT_EQ(N(store.GetNodeAtCursor()), "b");
    EXPECT_EQ(store.CursorToPreviousSibling(), 0);
    // b has no children, so both descents answer 0 and leave the cursor on b.
    EXPECT_EQ(store.CursorToFirstChild(), 0);
    EXPECT_EQ(store.CursorToLastChild(), 0);
    EXPECT_EQ(N(store.GetNodeAtCursor()), "b");
    EXPECT_EQ(store.CursorToParent(), 1);
    // The last child node of a is the text "v", yet the move lands on d, the last element.
    EXPECT_EQ(store.CursorToLastChild(), 1);
    EXPECT_EQ(N(store.GetNodeAtCursor()), "d");
}

// Without a root there is no cursor to move. The moves answer 0 and the two getters return empty
// text; of the calls made here, GetCursor is the one that raises.
TEST(CursorMoves, OnAStoreWithoutRootAllFail) {
    CRzXMLData2w store;
    EXPECT_EQ(store.CursorToRoot(), 0);
    EXPECT_EQ(store.CursorToFirstChild(), 0);
    EXPECT_EQ(store.CursorToLastChild(), 0);
    EXPECT_EQ(store.CursorToNextSibling(), 0);
    EXPECT_EQ(store.CursorToPreviousSibling(), 0);
    EXPECT_EQ(store.CursorToParent(), 0);
    EXPECT_EQ(store.CursorTo(W(u"/a")), 0);
    EXPECT_TRUE(store.GetPath().empty());
    EXPECT_TRUE(store.GetNodeAtCursor().empty());
    EXPECT_TRUE(RaisesXML([&] { store.GetCursor(); }, kErrorCursorNull, "CRzXMLDataImpl2w::GetCursor", "cursor is NULL"));
}

TEST(CursorMoves, CursorToFailsWithoutMoving) {
    CRzXMLData2w store(W(u"<a k=\"1\"><b><c/></b>t</a>"));
    ASSERT_EQ(store.CursorTo(W(u"b")), 1);
    // The paths fail for different reasons: empty, no match, an attribute, a text node, a
    // malformed expression, and an expression that yields a number. CursorTo answers 0 for each
    // without raising, and the cursor stays on /a/b.
    for (const char16_t* path : {u"", u"nosuch", u"/a/@k", u"/a/text()", u"a[", u"count(/a)"}) {
        EXPECT_EQ(store.CursorTo(W(path)), 0) << N(W(path));
        EXPECT_EQ(N(store.GetPath()), "/a/b");
    }
    EXPECT_EQ(store.CursorTo(W(u"c")), 1);
    // The cursor is on c here, so this absolute path is resolved from the document and not from
    // the current node.
    EXPECT_EQ(store.CursorTo(W(u"/a")), 1);
    EXPECT_EQ(N(store.GetPath()), "/a");
}

TEST(CursorMoves, ParentClimbsToTheDocumentAndThenToNothing) {
    CRzXMLData2w store(W(u"<a><b/></a>"));
    // Climbing from a reaches the document node. That counts as a successful move although the
    // document node has no path and no readable element name.
    EXPECT_EQ(store.CursorToParent(), 1);
    EXPECT_TRUE(store.GetPath().empty());
    EXPECT_TRUE(RaisesCode([&] { store.GetNodeAtCursor(); }, kErrorNotInitialized));
    // The document node's first child element is the root, so a descent undoes the climb.
    EXPECT_EQ(store.CursorToFirstChild(), 1);
    EXPECT_EQ(N(store.GetPath()), "/a");
    EXPECT_EQ(store.CursorToParent(), 1);
    EXPECT_EQ(store.CursorToParent(), 1);  // off the document node: an empty cursor
    // An empty handle has no parent and no children, so from here relative moves answer 0.
    EXPECT_EQ(store.CursorToParent(), 0);
    EXPECT_EQ(store.CursorToFirstChild(), 0);
    EXPECT_TRUE(store.GetPath().empty());
    // An empty handle is a cursor all the same: its name cannot be read, and
    // GetCursor hands out the empty handle.
    EXPECT_TRUE(RaisesCode([&] { store.GetNodeAtCursor(); }, kErrorNotInitialized));
    EXPECT_TRUE(store.GetCursor() == 0);
    // CursorToRoot does not depend on the current position, which makes it the way back from an
    // empty handle.
    EXPECT_EQ(store.CursorToRoot(), 1);
    EXPECT_EQ(N(store.GetPath()), "/a");
}

// The empty path means the cursor's node as an element: on the document
// node, and for a cursor that is an empty handle, that element is unbound,
// so the element operations raise code 8 and leave their outputs alone.
TEST(CursorMoves, ElementOperationsOnACursorThatIsNoElementRaise) {
    // The document has an instruction at its top level, so GetProcessingInstruction with the empty
    // path raises on the document node even though there is an instruction beside the root.
    CRzXMLData2w store(W(u"<?top data?><a v='1'>t<b/><?pi d?></a>"));
    const std::string before = Text(store);
    for (int parents : {1, 2}) {  // the document node, then the empty handle
        // Each pass starts again from the root: one climb gives the document node, two give the
        // empty handle.
        ASSERT_EQ(store.CursorToRoot(), 1);
        for (int i = 0; i < parents; ++i) ASSERT_EQ(store.CursorToParent(), 1);
        const bool emptyHandle = parents == 2;
        EXPECT_TRUE(RaisesCode([&] { store.HasChildElement(W(u"")); }, kErrorNotInitialized)) << parents;
        // 77 and the "kept" strings are markers. A call that wrote to its output before raising
        // would change them.
        unsigned long count = 77;
        EXPECT_TRUE(RaisesCode([&] { store.GetNumChildren(count, W(u"")); }, kErrorNotInitialized)) << parents;
        EXPECT_EQ(count, 77u);
        wstring target = W(u"kept"), data = W(u"kept"), value = W(u"kept");
        EXPECT_TRUE(RaisesCode([&] { store.GetProcessingInstruction(target, data, W(u"")); }, kErrorNotInitialized));
        EXPECT_TRUE(RaisesCode([&] { store.GetAttr(W(u"v"), value, W(u"")); }, kErrorNotInitialized));
        EXPECT_TRUE(RaisesCode([&] { store.SetAttr(W(u"v"), W(u"2"), W(u"")); }, kErrorNotInitialized));
        EXPECT_EQ(N(target) + N(data) + N(value), "keptkeptkept");
        // These calls are checked for the empty handle alone; this test asserts nothing about them
        // on the document node.
        if (emptyHandle) {
            EXPECT_TRUE(RaisesCode([&] { store.GetData(value, W(u"")); }, kErrorNotInitialized));
            EXPECT_TRUE(RaisesCode([&] { store.AddComment(W(u"c"), W(u"")); }, kErrorNotInitialized));
            EXPECT_TRUE(RaisesCode([&] { store.AddProcessingInstruction(W(u"p"), W(u"d"), W(u"")); }, kErrorNotInitialized));
            EXPECT_TRUE(RaisesCode([&] { store.GetNodeAtCursor(); }, kErrorNotInitialized));
            EXPECT_TRUE(store.GetCursor() == 0);
            EXPECT_EQ(N(value), "kept");
        }
    }
    ASSERT_EQ(store.CursorToRoot(), 1);
    // SetAttr and the Add calls raised above, so the document text must equal the one taken before
    // the loop.
    EXPECT_EQ(Text(store), before);
    // Without any cursor the same operations find nothing, as before.
    CRzXMLData2w noRoot;
    // With no cursor at all GetNumChildren does write its output: 77 becomes 0, unlike the raising
    // case above.
    unsigned long count = 77;
    noRoot.GetNumChildren(count, W(u""));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(noRoot.HasChildElement(W(u"")), 0);
    EXPECT_TRUE(noRoot.GetNodeAtCursor().empty());
}

TEST(CursorMoves, IsCursorInPathIsAlwaysZero) {
    CRzXMLData2w store(W(u"<a><b/></a>"));
    // The cursor stands on /a, and even "/a" answers 0. The malformed "a[" raises nothing.
    for (const char16_t* path : {u"", u"/a", u"b", u"a["}) EXPECT_EQ(store.IsCursorInPath(W(path)), 0);
    CRzXMLData2w noRoot;
    EXPECT_EQ(noRoot.IsCursorInPath(W(u"/a")), 0);
}

// One row: the document, the path that places the cursor starting from the root, and the text
// GetPath must then return.
struct PathCase {
    const char16_t* document;
    const char16_t* cursorTo;
    const char* reported;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the document's text for a
// failing row instead of the struct's bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << N(W(c.document)); }

class ReportedPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(ReportedPaths, NameEachElementWithItsIndexAttribute) {
    CRzXMLData2w store(W(GetParam().document));
    // A failed move would leave the cursor on the root and make the path comparison meaningless,
    // hence the assertion.
    ASSERT_EQ(store.CursorTo(W(GetParam().cursorTo)), 1);
    EXPECT_EQ(N(store.GetPath()), GetParam().reported);
}

// The bracketed part is the text of the _rzxmlidx attribute, not a counted position. The second b
// without the attribute reports /a/b/c, a lone b carrying "2" reports /a/b[2]/c, "x y" is copied
// as it stands, and an empty value gives no brackets. A namespace prefix stays in the name.
INSTANTIATE_TEST_SUITE_P(
    Documents, ReportedPaths,
    ::testing::Values(PathCase{u"<a><b><c/></b></a>", u"b/c", "/a/b/c"},
                      PathCase{u"<a><b/><b><c/></b></a>", u"b[2]/c", "/a/b/c"},
                      PathCase{u"<a><b _rzxmlidx=\"2\"><c/></b></a>", u"b/c", "/a/b[2]/c"},
                      PathCase{u"<a _rzxmlidx=\"x y\"><b _rzxmlidx=\"\"/></a>", u"b", "/a[x y]/b"},
                      PathCase{u"<p:a xmlns:p=\"urn:x\"/>", u"/p:a", "/p:a"}));

TEST(ReportedPaths, ReadBackSelectTheElementWhenTheIndexIsItsPosition) {
    // The second b carries the index "2", so the reported /a/b[2]/c also selects the same c when
    // read as XPath.
    CRzXMLData2w store(W(u"<a><b/><b _rzxmlidx=\"2\"><c>here</c></b></a>"));
    ASSERT_EQ(store.CursorTo(W(u"b[2]/c")), 1);
    const wstring path = store.GetPath();
    EXPECT_EQ(N(path), "/a/b[2]/c");
    // Leaves c first, so that the next CursorTo has to find it again from the reported text.
    store.CursorToRoot();
    ASSERT_EQ(store.CursorTo(path), 1);
    wstring value;
    store.GetData(value, W(u""));
    EXPECT_EQ(N(value), "here");
}

TEST(ReportedPaths, CursorOnANodeThatIsNoElementReportsNothing) {
    CRzXMLData2w store(W(u"<a k=\"1\">t<!--c--></a>"));
    // This handle stays on a while the cursor moves, so each later node can be reached from it.
    const rzi::CRzXMLNode2w root = store.GetCursor();
    store.SetCursor(root.GetFirstChild());
    EXPECT_TRUE(store.GetPath().empty());
    store.SetCursor(root.GetLastChild());
    EXPECT_TRUE(store.GetPath().empty());
    store.SetCursor(root.SelectSingleNode(W(u"@k")));
    EXPECT_TRUE(store.GetPath().empty());
    EXPECT_TRUE(RaisesCode([&] { store.GetNodeAtCursor(); }, kErrorNotInitialized));
}

// Republishes GetIndexValue as a public member and inherits the base constructors, so a test can
// call it directly on raw DOM nodes.
class IndexReader : public rzi::CRzXMLDataImpl2w {
public:
    using CRzXMLDataImpl2w::CRzXMLDataImpl2w;
    using CRzXMLDataImpl2w::GetIndexValue;
};

TEST(ReportedPaths, IndexValueIsTheAttributeOrEmpty) {
    IndexReader store(W(u"<a><b _rzxmlidx=\"7\"/>t</a>"));
    xercesc::DOMNode* root = rzxml_private::HandleAccess::Node(store.GetCursor());
    // The root lacks the attribute, the last child is a text node, and the final call passes null;
    // each gives empty text rather than an error.
    EXPECT_TRUE(store.GetIndexValue(root).empty());
    EXPECT_EQ(N(store.GetIndexValue(root->getFirstChild())), "7");
    EXPECT_TRUE(store.GetIndexValue(root->getLastChild()).empty());
    EXPECT_TRUE(store.GetIndexValue(nullptr).empty());
}

TEST(GetCursor, ReturnsAnIndependentHandleIntoTheStore) {
    CRzXMLData2w store(W(u"<a><b/></a>"));
    rzi::CRzXMLNode2w taken = store.GetCursor();
    store.CursorToFirstChild();
    EXPECT_EQ(N(taken.GetName()), "a");
    EXPECT_EQ(N(store.GetNodeAtCursor()), "b");
    // The handle still points at a, although the cursor is on b. Both refer to one tree, so the
    // attribute shows up in the store's text.
    rzi::CRzXMLElement2w(taken).SetAttribute(W(u"k"), W(u"v"));
    EXPECT_EQ(Text(store), "<a k=\"v\"><b/></a>");
}

TEST(SetCursor, PointsTheCursorAtAnyNodeOfTheDocument) {
    CRzXMLData2w store(W(u"<a><b>t</b></a>"));
    const rzi::CRzXMLNode2w b = store.GetCursor().GetFirstChild();
    store.SetCursor(b);
    EXPECT_EQ(N(store.GetPath()), "/a/b");
    // A text node can hold the cursor: it has no path, but GetData with the empty path reads its
    // own text.
    store.SetCursor(b.GetFirstChild());
    wstring value;
    store.GetData(value, W(u""));
    EXPECT_EQ(N(value), "t");
    // The document node belongs to the store's document, from any position.
    store.SetCursor(store.GetCRzXMLData2wImpl()->GetDocument());
    EXPECT_TRUE(store.GetPath().empty());
    EXPECT_EQ(store.CursorToFirstChild(), 1);
    store.SetCursor(store.GetCRzXMLData2wImpl()->GetDocument());
    store.SetCursor(b);
    EXPECT_EQ(N(store.GetPath()), "/a/b");
}

TEST(SetCursor, Errors) {
    CRzXMLData2w store(W(u"<a><b/></a>"));
    store.CursorToFirstChild();
    // Same text, different document: the check goes by which document owns the node, not by
    // content.
    CRzXMLData2w other(W(u"<a><b/></a>"));
    EXPECT_TRUE(RaisesXML([&] { store.SetCursor(other.GetCursor()); }, kErrorForeignNode, "CRzXMLDataImpl2w::SetCursor",
                       "input node must be from the same DOM document"));
    // GetDocument returns a copy, so its nodes are foreign to the store as well.
    rzi::CRzXMLDocument2w copy = store.GetDocument();
    EXPECT_TRUE(RaisesXML([&] { store.SetCursor(copy.GetDocumentElement()); }, kErrorForeignNode, "CRzXMLDataImpl2w::SetCursor",
                       "input node must be from the same DOM document"));
    // b has no children, which yields an empty handle. It is refused with kErrorCursorNull, not as
    // a foreign node.
    const rzi::CRzXMLNode2w nothing = store.GetCursor().GetFirstChild();
    ASSERT_TRUE(nothing == 0);
    EXPECT_TRUE(RaisesXML([&] { store.SetCursor(nothing); }, kErrorCursorNull, "CRzXMLDataImpl2w::SetCursor",
                       "input node is NULL"));
    EXPECT_EQ(N(store.GetPath()), "/a/b");
}

TEST(SetCursor, OnAStoreWithoutCursorMakesTheCursor) {
    CRzXMLData2w store;
    // The implementation's GetDocument gives a reference to the store's own document, so its node
    // passes the ownership check where the copy from the store's GetDocument would not.
    rzi::CRzXMLDocument2w& own = store.GetCRzXMLData2wImpl()->GetDocument();
    store.SetCursor(own);
    EXPECT_TRUE(store.GetCursor() == own);
    CRzXMLData2w other(W(u"<z/>"));
    CRzXMLData2w fresh;
    EXPECT_TRUE(RaisesXML([&] { fresh.SetCursor(other.GetCursor()); }, kErrorForeignNode, "CRzXMLDataImpl2w::SetCursor",
                       "input node must be from the same DOM document"));
    // The refused call must not leave a cursor behind.
    EXPECT_TRUE(RaisesCode([&] { fresh.GetCursor(); }, kErrorCursorNull));

    CRzXMLData2w emptied(W(u"<a><b/></a>"));
    // Taken before the cursor is emptied; the ownership check still accepts it afterwards.
    const rzi::CRzXMLNode2w b = emptied.GetCursor().GetFirstChild();
    datatest::EmptyTheCursor(emptied);
    emptied.SetCursor(b);
    EXPECT_EQ(N(emptied.GetPath()), "/a/b");
}

}  // namespace
