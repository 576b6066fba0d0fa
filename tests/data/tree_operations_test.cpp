// Building and pruning the tree, and the yes-or-no queries.
#include <gtest/gtest.h>

#include <string>

#include <xercesc/dom/DOMException.hpp>

#include "data_test_support.h"

namespace {

using namespace datatest;

// A store takes one root element. The second call must raise before it touches the tree, which the
// unchanged text at the end shows.
TEST(AddRootNode, GivesTheStoreItsRootOnce) {
    CRzXMLData2w store;
    EXPECT_EQ(store.HasRoot(), 0);
    store.AddRootNode(W(u"a"));
    EXPECT_EQ(store.HasRoot(), 1);
    // Adding the root also sets the cursor on it, so later calls with an empty path work without a
    // CursorTo first.
    EXPECT_EQ(N(store.GetNodeAtCursor()), "a");
    EXPECT_TRUE(RaisesXML([&] { store.AddRootNode(W(u"b")); }, kErrorRootExists, "CRzXMLDataImpl2w::AddRootNode()",
                       "Root node already exists"));
    EXPECT_EQ(Text(store), "<a/>");
}

// An XML name cannot start with a digit, so the DOM itself refuses "1x" and its own code comes
// through. The failed attempt must not count as a root, or the second AddRootNode would raise.
TEST(AddRootNode, InvalidNameLeavesTheStoreWithoutRoot) {
    CRzXMLData2w store;
    EXPECT_TRUE(RaisesCode([&] { store.AddRootNode(W(u"1x")); }, xercesc::DOMException::INVALID_CHARACTER_ERR));
    EXPECT_EQ(store.HasRoot(), 0);
    store.AddRootNode(W(u"ok"));
    EXPECT_EQ(Text(store), "<ok/>");
}

TEST(AddChildNode, AppendsUnderThePathOrTheCursor) {
    // Loading puts the cursor on the root a, so "b" and "c" are found from there and the empty
    // path means a itself. New elements go last: n ends up behind c.
    CRzXMLData2w store(W(u"<a><b/><c/></a>"));
    store.AddChildNode(W(u"n"), W(u""));
    store.AddChildNode(W(u"m"), W(u"b"));
    store.AddChildNodeNS(W(u"p:q"), W(u"urn:x"), W(u"c"));
    // The element made with a namespace declares its prefix, so the text reads back.
    EXPECT_EQ(Text(store), "<a><b><m/></b><c><p:q xmlns:p=\"urn:x\"/></c><n/></a>");
    EXPECT_EQ(N(store.GetPath()), "/a");
}

// One row for each operation that adds an element. The contexts are kept apart for the two
// failures because AddChildNode reports a different one for each. The call is a plain function
// pointer, so its lambdas cannot capture anything.
struct AddElementCase {
    const char* operation;
    const char* noCursorContext;
    const char* notFoundContext;
    void (*call)(CRzXMLData2w&, const wstring& path);
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the type. Without it a failing case is printed as raw bytes.
void PrintTo(const AddElementCase& c, std::ostream* os) { *os << c.operation; }

class AddElementErrors : public ::testing::TestWithParam<AddElementCase> {};

TEST_P(AddElementErrors, WithoutCursorAndWithoutTarget) {
    const AddElementCase& c = GetParam();
    CRzXMLData2w noRoot;
    EXPECT_TRUE(RaisesXML([&] { c.call(noRoot, W(u"")); }, kErrorPositionMissing, c.noCursorContext, "Position does not exist"));
    // The missing cursor is reported even for an absolute path, so that check comes ahead of the
    // path lookup.
    EXPECT_TRUE(RaisesXML([&] { c.call(noRoot, W(u"/x")); }, kErrorPositionMissing, c.noCursorContext, "Position does not exist"));
    CRzXMLData2w emptied(W(u"<a/>"));
    datatest::EmptyTheCursor(emptied);
    EXPECT_TRUE(RaisesXML([&] { c.call(emptied, W(u"")); }, kErrorPositionMissing, c.noCursorContext, "Position does not exist"));

    CRzXMLData2w store(W(u"<a k=\"1\"><b/>t</a>"));
    // The attribute k and the text t do exist, but only an element can take the new node, so they
    // get the same error as a path without a match.
    for (const char16_t* path : {u"nosuch", u"@k", u"text()"}) {
        EXPECT_TRUE(RaisesXML([&] { c.call(store, W(path)); }, kErrorPath, c.notFoundContext, "Path not found")) << N(W(path));
    }
    EXPECT_EQ(Text(store), "<a k=\"1\"><b/>t</a>");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, AddElementErrors,
    ::testing::Values(
        AddElementCase{"AddChildNode", "CRzXMLDataImpl::AddChildNode()", "CRzXMLDataImpl2w::AddChildNode",
                       [](CRzXMLData2w& s, const wstring& p) { s.AddChildNode(W(u"n"), p); }},
        AddElementCase{"AddChildNodeNS", "CRzXMLDataImpl2w::AddChildNodeNS", "CRzXMLDataImpl2w::AddChildNodeNS",
                       [](CRzXMLData2w& s, const wstring& p) { s.AddChildNodeNS(W(u"p:n"), W(u"urn:x"), p); }},
        AddElementCase{"AddSiblingNode", "CRzXMLDataImpl2w::AddSiblingNode", "CRzXMLDataImpl2w::AddSiblingNode",
                       [](CRzXMLData2w& s, const wstring& p) { s.AddSiblingNode(W(u"n"), p); }}));

// Both arguments are wrong here. The DOM's name error wins, so the name is tested before the path
// is resolved.
TEST(AddChildNode, InvalidNameIsReportedBeforeTheMissingPath) {
    CRzXMLData2w store(W(u"<a/>"));
    EXPECT_TRUE(RaisesCode([&] { store.AddChildNode(W(u"bad name"), W(u"nosuch")); }, xercesc::DOMException::INVALID_CHARACTER_ERR));
}

// The reference only chooses the parent. With b as reference, n goes behind c and not between b
// and c; the second call does the same with the cursor as reference.
TEST(AddSiblingNode, AppendsAtTheEndOfTheReferencesParent) {
    CRzXMLData2w store(W(u"<a><b/><c/></a>"));
    store.AddSiblingNode(W(u"n"), W(u"b"));
    EXPECT_EQ(Text(store), "<a><b/><c/><n/></a>");
    store.CursorTo(W(u"b"));
    store.AddSiblingNode(W(u"m"), W(u""));
    EXPECT_EQ(Text(store), "<a><b/><c/><n/><m/></a>");
}

// The parent of the root is the document, and a DOM document holds no more than one element, so
// the append is refused there.
TEST(AddSiblingNode, OfTheRootFailsInTheDomAndAddsNothing) {
    CRzXMLData2w store(W(u"<a/>"));
    EXPECT_TRUE(RaisesCode([&] { store.AddSiblingNode(W(u"n"), W(u"")); }, xercesc::DOMException::HIERARCHY_REQUEST_ERR));
    EXPECT_EQ(Text(store), "<a/>");
}

TEST(RemoveData, EmptyPathRemovesTheCursorsNodeAndMovesToItsParent) {
    CRzXMLData2w store(W(u"<a><b><c/></b><d/></a>"));
    ASSERT_EQ(store.CursorTo(W(u"b")), 1);
    // The cursor's own node goes away together with its child c, so the cursor has to move. The
    // parent is the nearest node that is still in the tree.
    store.RemoveData(W(u""));
    EXPECT_EQ(Text(store), "<a><d/></a>");
    EXPECT_EQ(N(store.GetPath()), "/a");
    EXPECT_EQ(store.HasRoot(), 1);
}

TEST(RemoveData, ByPathRemovesAnyNodeKindAndKeepsTheCursor) {
    CRzXMLData2w store(W(u"<a><b>t</b><!--c--><d/></a>"));
    store.RemoveData(W(u"comment()"));
    store.RemoveData(W(u"b/text()"));
    EXPECT_EQ(Text(store), "<a><b/><d/></a>");
    EXPECT_EQ(N(store.GetPath()), "/a");
}

// Removal by absolute path and removal at the cursor must both clear the root, otherwise the
// AddRootNode that follows would raise.
TEST(RemoveData, RemovingTheRootElementLeavesTheStoreWithoutRoot) {
    CRzXMLData2w store(W(u"<a><b/></a>"));
    store.RemoveData(W(u"/a"));
    EXPECT_EQ(store.HasRoot(), 0);
    store.AddRootNode(W(u"z"));
    EXPECT_EQ(Text(store), "<z/>");

    CRzXMLData2w byCursor(W(u"<a/>"));
    byCursor.RemoveData(W(u""));
    EXPECT_EQ(byCursor.HasRoot(), 0);
}

// The comment is a child of the document, beside the root. Removing such a node must not be taken
// for removing the root element, so a second root is still refused afterwards.
TEST(RemoveData, RemovingALeadingCommentKeepsTheRoot) {
    CRzXMLData2w store;
    store.AddComment(W(u"lead"), W(u""));
    store.AddRootNode(W(u"a"));
    store.RemoveData(W(u"/comment()"));
    EXPECT_EQ(store.HasRoot(), 1);
    EXPECT_EQ(Text(store), "<a/>");
    EXPECT_TRUE(RaisesCode([&] { store.AddRootNode(W(u"b")); }, kErrorRootExists));
}

TEST(RemoveData, Errors) {
    CRzXMLData2w store(W(u"<a k=\"1\"/>"));
    EXPECT_TRUE(RaisesXML([&] { store.RemoveData(W(u"nosuch")); }, kErrorPath, "CRzXMLDataImpl2w::RemoveData",
                       "Path not found"));
    // An attribute has no parent node.
    EXPECT_TRUE(RaisesCode([&] { store.RemoveData(W(u"@k")); }, kErrorNotInitialized));
    CRzXMLData2w noRoot;
    // Without a root there is nothing to remove and both calls return quietly. An emptied cursor
    // in a store that has a root raises instead, as the next lines show.
    noRoot.RemoveData(W(u""));
    noRoot.RemoveData(W(u"/x"));
    EXPECT_EQ(noRoot.HasRoot(), 0);
    datatest::EmptyTheCursor(store);
    EXPECT_TRUE(RaisesXML([&] { store.RemoveData(W(u"")); }, kErrorPath, "CRzXMLDataImpl2w::RemoveData",
                       "Cursor not Initialized"));
    // The element a is still there, yet with an emptied cursor even its absolute path finds
    // nothing. The empty path has its own message.
    EXPECT_TRUE(RaisesXML([&] { store.RemoveData(W(u"/a")); }, kErrorPath, "CRzXMLDataImpl2w::RemoveData",
                       "Path not found"));
    EXPECT_EQ(store.HasRoot(), 1);
}

TEST(RemoveAttr, ByPathAndAtTheCursor) {
    CRzXMLData2w store(W(u"<a k=\"1\"><b j=\"2\"/></a>"));
    store.RemoveAttr(W(u"j"), W(u"b"));
    // Removing an attribute that the element lacks is no error; only an element that cannot be
    // found is.
    store.RemoveAttr(W(u"absent"), W(u"b"));
    store.RemoveAttr(W(u"k"), W(u""));
    EXPECT_EQ(Text(store), "<a><b/></a>");
    EXPECT_TRUE(RaisesXML([&] { store.RemoveAttr(W(u"k"), W(u"nosuch")); }, kErrorPath,
                       "CRzXMLDataImpl2w::GetElementFromXPath", "Path not found"));
    CRzXMLData2w noRoot;
    EXPECT_TRUE(RaisesXML([&] { noRoot.RemoveAttr(W(u"k"), W(u"")); }, kErrorPath, "CRzXMLDataImpl2w::RemoveAttr",
                       "Cursor not Initialized"));
}

// Unlike the operations that add elements, SetData tells a path with no match from one that
// selects an attribute or a text. A malformed expression such as "a[" has a third error code.
TEST(ElementLookup, NonElementSelectionIsReported) {
    CRzXMLData2w store(W(u"<a k=\"1\">t</a>"));
    EXPECT_TRUE(RaisesXML([&] { store.SetData(W(u"x"), W(u"@k")); }, kErrorPath, "CRzXMLDataImpl2w::GetElementFromXPath",
                       "Path does not resolve to an Element Node"));
    EXPECT_TRUE(RaisesXML([&] { store.SetData(W(u"x"), W(u"text()")); }, kErrorPath,
                       "CRzXMLDataImpl2w::GetElementFromXPath", "Path does not resolve to an Element Node"));
    EXPECT_TRUE(RaisesCode([&] { store.SetData(W(u"x"), W(u"a[")); }, kErrorInvalidNode));
}

// Expected answers of the three queries for one path, as the 1 or 0 they return.
struct QueryCase {
    const char16_t* path;
    long exists;
    long hasChildren;
    long hasChildElement;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << N(W(c.path)); }

class Queries : public ::testing::TestWithParam<QueryCase> {};

TEST_P(Queries, ReportOneOrZero) {
    // Each child of a is one situation: b holds only text, c an element, e nothing, f only a
    // comment, g only an attribute. A comment or a text is a child but no child element, so b and
    // f answer 1 and then 0.
    CRzXMLData2w store(W(u"<a><b>t</b><c><d/></c><e/><f><!--x--></f><g k=\"v\"/></a>"));
    const QueryCase& c = GetParam();
    EXPECT_EQ(store.PathExists(W(c.path)), c.exists);
    EXPECT_EQ(store.HasChildren(W(c.path)), c.hasChildren);
    EXPECT_EQ(store.HasChildElement(W(c.path)), c.hasChildElement);
}

// The attribute g/@k and the text of b are in the document, but PathExists answers 0 for them:
// only elements count.
INSTANTIATE_TEST_SUITE_P(Paths, Queries,
                         ::testing::Values(QueryCase{u"b", 1, 1, 0}, QueryCase{u"c", 1, 1, 1},
                                           QueryCase{u"e", 1, 0, 0}, QueryCase{u"f", 1, 1, 0},
                                           QueryCase{u"/a", 1, 1, 1}, QueryCase{u"nosuch", 0, 0, 0},
                                           QueryCase{u"g/@k", 0, 0, 0}, QueryCase{u"b/text()", 0, 0, 0}));

TEST(Queries, EmptyPathAndStoresWithoutRoot) {
    CRzXMLData2w store(W(u"<a><b/></a>"));
    // PathExists does not take the empty path for the cursor and answers 0, while the other two
    // queries read the cursor's node.
    EXPECT_EQ(store.PathExists(W(u"")), 0);
    EXPECT_EQ(store.HasChildren(W(u"")), 1);
    EXPECT_EQ(store.HasChildElement(W(u"")), 1);
    store.CursorTo(W(u"b"));
    EXPECT_EQ(store.HasChildren(W(u"")), 0);
    EXPECT_EQ(store.HasChildElement(W(u"")), 0);

    CRzXMLData2w noRoot;
    EXPECT_EQ(noRoot.PathExists(W(u"/a")), 0);
    EXPECT_EQ(noRoot.HasChildren(W(u"")), 0);
    EXPECT_EQ(noRoot.HasChildElement(W(u"/a")), 0);
    EXPECT_EQ(noRoot.HasAttr(W(u"k"), W(u"")), 0);

    datatest::EmptyTheCursor(store);
    EXPECT_EQ(store.HasChildren(W(u"")), 0);
    EXPECT_EQ(store.HasChildElement(W(u"/a")), 0);
    EXPECT_EQ(store.PathExists(W(u"/a")), 0);
}

// A caller cannot tell a malformed path from a missing element through PathExists, since both give
// 0.
TEST(Queries, PathExistsSwallowsXPathErrorsButHasChildrenDoesNot) {
    CRzXMLData2w store(W(u"<a/>"));
    EXPECT_EQ(store.PathExists(W(u"a[")), 0);
    EXPECT_TRUE(RaisesCode([&] { store.HasChildren(W(u"a[")); }, kErrorInvalidNode));
}

// Names are compared with case and prefix, so "j" does not match p:j. A missing path, a path to a
// text and a malformed path all end in 0.
TEST(HasAttr, ComparesQualifiedNamesAndNeverRaises) {
    CRzXMLData2w store(W(u"<a k=\"1\" xmlns:p=\"urn:p\"><b p:j=\"2\"/>t</a>"));
    EXPECT_EQ(store.HasAttr(W(u"k"), W(u"")), 1);
    EXPECT_EQ(store.HasAttr(W(u"K"), W(u"")), 0);
    EXPECT_EQ(store.HasAttr(W(u"p:j"), W(u"b")), 1);
    EXPECT_EQ(store.HasAttr(W(u"j"), W(u"b")), 0);
    EXPECT_EQ(store.HasAttr(W(u"k"), W(u"nosuch")), 0);
    EXPECT_EQ(store.HasAttr(W(u"k"), W(u"text()")), 0);
    EXPECT_EQ(store.HasAttr(W(u"k"), W(u"a[")), 0);
}

// The same element gives two counts. By path, b has three children: the text, c and the comment.
// With the cursor on b and an empty path only c is counted, which gives 1.
TEST(GetNumChildren, CountsAllChildrenByPathAndChildElementsAtTheCursor) {
    CRzXMLData2w store(W(u"<a><b>t<c/><!--x--></b></a>"));
    unsigned long count = 99;
    store.GetNumChildren(count, W(u"b"));
    EXPECT_EQ(count, 3u);
    store.GetNumChildren(count, W(u"b/c"));
    EXPECT_EQ(count, 0u);
    store.GetNumChildren(count, W(u""));
    EXPECT_EQ(count, 1u);
    store.CursorTo(W(u"b"));
    store.GetNumChildren(count, W(u""));
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(RaisesXML([&] { store.GetNumChildren(count, W(u"nosuch")); }, kErrorPath,
                       "CRzXMLDataImpl2w::GetElementFromXPath", "Path not found"));

    CRzXMLData2w noRoot;
    // The starting value shows that the count is really written as 0 and not left alone.
    count = 5;
    noRoot.GetNumChildren(count, W(u""));
    EXPECT_EQ(count, 0u);
}

}  // namespace
