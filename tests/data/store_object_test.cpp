// The store object: construction, copying, assignment and document exchange.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "data_test_support.h"

namespace {

using namespace datatest;
using rzi::CRzXMLDataImpl2w;

// Checks how a store comes into being and how its content passes to another: construction, copy,
// move, assignment and document exchange. A copy owns a separate tree and starts with its cursor
// on the root, while a move hands over the same nodes and leaves a rootless, usable store.
// CRzXMLData2w forwards to a CRzXMLDataImpl2w, and the two differ in assignment: the facade
// accepts a rootless source or empty text, the implementation raises. Independence is tested by
// changing one side and reading the text of the other.
TEST(Construction, DefaultAndFromText) {
    CRzXMLData2w empty;
    EXPECT_EQ(empty.HasRoot(), 0);
    // Empty text builds a store without root or cursor, while the unclosed "<a>" below raises
    // kErrorParse.
    CRzXMLData2w fromEmptyText(W(u""));
    EXPECT_EQ(fromEmptyText.HasRoot(), 0);
    EXPECT_TRUE(RaisesCode([&] { fromEmptyText.GetCursor(); }, kErrorCursorNull));
    CRzXMLData2w store(W(u"<a><b>1</b></a>"));
    EXPECT_EQ(store.HasRoot(), 1);
    EXPECT_EQ(N(store.GetNodeAtCursor()), "a");
    EXPECT_TRUE(RaisesCode([] { CRzXMLData2w bad(W(u"<a>")); }, kErrorParse));
}

TEST(Copying, GivesAnIndependentTreeWithTheCursorOnTheRoot) {
    CRzXMLData2w source(W(u"<a><b>1</b></a>"));
    source.CursorTo(W(u"b"));
    CRzXMLData2w copy(source);
    // The source's cursor is on b, but the position is not copied: the copy starts at its own
    // root.
    EXPECT_EQ(N(copy.GetPath()), "/a");
    copy.SetData(W(u"2"), W(u"b"));
    EXPECT_EQ(Text(source), "<a><b>1</b></a>");
    EXPECT_EQ(N(source.GetPath()), "/a/b");

    CRzXMLData2w noRoot;
    CRzXMLData2w noRootCopy(noRoot);
    EXPECT_EQ(noRootCopy.HasRoot(), 0);
    EXPECT_TRUE(RaisesCode([&] { noRootCopy.GetCursor(); }, kErrorCursorNull));
}

// A growing std::vector moves its elements only if the move constructor cannot throw, and
// otherwise copies those that can be copied. A copy would have new nodes, and the handle
// comparisons in the next test would fail.
static_assert(std::is_nothrow_move_constructible_v<CRzXMLData2w> && std::is_nothrow_move_assignable_v<CRzXMLData2w>);

TEST(Moving, MovesHandOverTheStoreAndLeaveAnEmptyOne) {
    CRzXMLData2w store(W(u"<r><a>1</a></r>"));
    // Serves as the tree's identity: it equals a later cursor only if the very same nodes were
    // handed over.
    const rzi::CRzXMLNode2w cursor = store.GetCursor();
    CRzXMLData2w moved(std::move(store));
    EXPECT_TRUE(moved.GetCursor() == cursor);  // the same nodes, not a copy
    EXPECT_EQ(store.HasRoot(), 0);
    store.AddRootNode(W(u"fresh"));  // the moved-from store is usable
    EXPECT_EQ(Text(store), "<fresh/>");
    std::vector<CRzXMLData2w> stores;
    // The twenty insertions make the vector grow and relocate stores that already hold a tree.
    for (int i = 0; i < 20; ++i) stores.push_back(CRzXMLData2w(W(u"<s/>")));
    stores.push_back(std::move(moved));
    EXPECT_TRUE(stores.back().GetCursor() == cursor);
    store = std::move(stores.back());
    EXPECT_TRUE(store.GetCursor() == cursor);
    // Move assignment also leaves its source rootless.
    EXPECT_EQ(stores.back().HasRoot(), 0);
}

TEST(Assignment, ThroughTheStoreReplacesTheImplementation) {
    CRzXMLData2w target(W(u"<t/>"));
    CRzXMLData2w source(W(u"<s><x/></s>"));
    source.CursorTo(W(u"x"));
    target = source;
    EXPECT_EQ(Text(target), "<s><x/></s>");
    // The source stood on x, yet the target's cursor goes to the new root.
    EXPECT_EQ(N(target.GetPath()), "/s");
    target.AddChildNode(W(u"y"), W(u""));
    EXPECT_EQ(Text(source), "<s><x/></s>");

    CRzXMLData2w& self = target;
    // Self-assignment must keep the tree, including the y added just before.
    target = self;
    EXPECT_EQ(Text(target), "<s><x/><y/></s>");

    // The facade takes a rootless source and becomes rootless itself; the implementation's
    // operator in the next test raises instead.
    target = CRzXMLData2w();
    EXPECT_EQ(target.HasRoot(), 0);
}

TEST(Assignment, BetweenImplementationsNeedsARoot) {
    CRzXMLDataImpl2w target(W(u"<t/>"));
    CRzXMLDataImpl2w noRoot;
    EXPECT_TRUE(RaisesXML([&] { target = noRoot; }, kErrorNoRhsRoot, "CRzXMLDataImpl::operator= ()",
                       "Error getting RHS Root Element"));
    // The refused assignment leaves both the tree and the cursor of the target as they were.
    EXPECT_EQ(Text(target), "<t/>");
    EXPECT_EQ(N(target.GetPath()), "/t");

    CRzXMLDataImpl2w source(W(u"<s><x/></s>"));
    source.CursorTo(W(u"x"));
    target = source;
    EXPECT_EQ(Text(target), "<s><x/></s>");
    EXPECT_EQ(N(target.GetPath()), "/s");
    target.AddChildNode(W(u"y"), W(u""));
    EXPECT_EQ(Text(source), "<s><x/></s>");
    const auto& self = target;
    target = self;
    EXPECT_EQ(Text(target), "<s><x/><y/></s>");
}

TEST(Assignment, FromText) {
    CRzXMLData2w store(W(u"<a/>"));
    store = W(u"<b><c/></b>");
    EXPECT_EQ(N(store.GetPath()), "/b");
    EXPECT_TRUE(RaisesCode([&] { store = W(u"<broken"); }, kErrorParse));
    EXPECT_EQ(Text(store), "<b><c/></b>") << "a failed assignment keeps the store";
    // For the facade empty text means a rootless store. The implementation's assignment, tested
    // below, passes it on as a parse error.
    store = W(u"");
    EXPECT_EQ(store.HasRoot(), 0);

    CRzXMLDataImpl2w impl;
    impl = W(u"<i/>");
    EXPECT_EQ(impl.HasRoot(), 1);
    EXPECT_EQ(N(impl.GetPath()), "/i");
    CRzXMLDataImpl2w emptyImpl;
    EXPECT_TRUE(RaisesCode([&] { emptyImpl = W(u""); }, kErrorParse));
    EXPECT_EQ(emptyImpl.HasRoot(), 0);
}

TEST(Documents, GetDocumentOfTheStoreIsAnIndependentCopy) {
    CRzXMLData2w store(W(u"<a><b/></a>"));
    rzi::CRzXMLDocument2w copy = store.GetDocument();
    // The change goes into the copy, so c appears in the copy's text and not in the store's.
    copy.GetDocumentElement().AddChildNode(W(u"c"));
    EXPECT_EQ(Text(store), "<a><b/></a>");
    EXPECT_EQ(N(copy.GetSubset()), "<a><b/><c/></a>");

    // This reference is the store's live document, so d does appear in the store's text.
    rzi::CRzXMLDocument2w& own = store.GetCRzXMLData2wImpl()->GetDocument();
    own.GetDocumentElement().AddChildNode(W(u"d"));
    EXPECT_EQ(Text(store), "<a><b/><d/></a>");

    CRzXMLData2w noRoot;
    // A rootless store has no text to build the copy from; the call raises kErrorParse rather than
    // returning an empty document.
    EXPECT_TRUE(RaisesCode([&] { noRoot.GetDocument(); }, kErrorParse));
}

TEST(Documents, SetDocumentKeepsACopyAndPlacesTheCursor) {
    CRzXMLData2w source(W(u"<d><e/></d>"));
    rzi::CRzXMLDocument2w doc = source.GetDocument();
    CRzXMLData2w store;
    EXPECT_EQ(store.SetDocument(doc), 1);
    EXPECT_EQ(store.HasRoot(), 1);
    EXPECT_EQ(N(store.GetPath()), "/d");
    // Changing the passed document afterwards must not reach the store, which kept its own copy.
    doc.GetDocumentElement().AddChildNode(W(u"later"));
    EXPECT_EQ(Text(store), "<d><e/></d>");

    store.CursorTo(W(u"e"));
    // The argument is the store's own document, so it must survive being replaced by itself. The
    // cursor returns from e to the root.
    EXPECT_EQ(store.SetDocument(store.GetCRzXMLData2wImpl()->GetDocument()), 1);
    EXPECT_EQ(N(store.GetPath()), "/d");
}

TEST(Documents, SetDocumentWithoutElementLeavesAnEmptyCursor) {
    CRzXMLData2w store(W(u"<a/>"));
    const rzi::CRzXMLDocument2w blank;
    // A document without an element is accepted, and HasRoot then answers 1 although there is no
    // root element to stand on.
    EXPECT_EQ(store.SetDocument(blank), 1);
    EXPECT_EQ(store.HasRoot(), 1);
    // The cursor is there, as an empty handle.
    EXPECT_TRUE(store.GetCursor() == 0);
    EXPECT_TRUE(store.GetPath().empty());
    EXPECT_EQ(store.CursorToFirstChild(), 0);
    // Adding a root is refused (the store has its root flag); appending
    // text below an empty cursor is refused as well.
    EXPECT_TRUE(RaisesCode([&] { store.AddRootNode(W(u"r")); }, kErrorRootExists));
    EXPECT_TRUE(RaisesXML([&] { store.AppendSubset(W(u"<r/>"), W(u"")); }, kErrorPath, "CRzXMLDataImpl2w::AppendSubset",
                       "Cursor not Initialized"));
}

TEST(Documents, FacadeForwardsToItsImplementation) {
    CRzXMLData2w store(W(u"<a/>"));
    CRzXMLDataImpl2w* impl = store.GetCRzXMLData2wImpl();
    ASSERT_NE(impl, nullptr);
    impl->AddChildNode(W(u"b"), W(u""));
    EXPECT_EQ(Text(store), "<a><b/></a>");
    // Adding a node changes the tree in place; the facade keeps the same implementation object.
    EXPECT_EQ(store.GetCRzXMLData2wImpl(), impl);
}

}  // namespace
