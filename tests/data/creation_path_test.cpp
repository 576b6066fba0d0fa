// Creation paths: parsing into path records and building elements with
// CreateNodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_test_support.h"

namespace {

using namespace datatest;

// Gives the tests the store's protected path parser.
class PathParser : public rzi::CRzXMLDataImpl2w {
public:
    using CRzXMLDataImpl2w::HandleAttributes;
    using CRzXMLDataImpl2w::ParsePath;
};

struct Predicate {
    std::string name;
    std::string value;
};
struct Component {
    std::string name;
    std::vector<Predicate> predicates;
};
// One path with the flag and components it must parse into. The expected texts are plain strings,
// and the test converts the parser's wide ones before comparing them.
struct ParseCase {
    const char16_t* path;
    long isAbsolute;
    std::vector<Component> components;
};

// GoogleTest finds this by argument lookup, so it has to share the namespace of ParseCase.
// Failures then show the path instead of the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << N(W(c.path)); }

class ParsePathTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsePathTest, GivesTheComponentsAndPredicates) {
    const ParseCase& c = GetParam();
    PathParser parser;
    wstring path = W(c.path);
    rzi::RzXMLData2_NodePosList list;
    // A value that no case expects, so a parser that forgot to set the flag would fail the
    // relative cases as well as the absolute ones.
    list.isAbsolute = 7;
    EXPECT_EQ(parser.ParsePath(path, list), 1);
    EXPECT_EQ(N(path), N(W(c.path))) << "the path must not change";
    EXPECT_EQ(list.isAbsolute, c.isAbsolute);
    // An assertion, not an expectation, because the loop below indexes the parsed list by the
    // expected count.
    ASSERT_EQ(list.nodes.size(), c.components.size());
    for (std::size_t i = 0; i < c.components.size(); ++i) {
        EXPECT_EQ(N(list.nodes[i].name), c.components[i].name) << "component " << i;
        ASSERT_EQ(list.nodes[i].attributes.size(), c.components[i].predicates.size()) << "component " << i;
        for (std::size_t k = 0; k < c.components[i].predicates.size(); ++k) {
            EXPECT_EQ(N(list.nodes[i].attributes[k].name), c.components[i].predicates[k].name);
            EXPECT_EQ(N(list.nodes[i].attributes[k].value), c.components[i].predicates[k].value);
        }
    }
}

// A leading slash sets the flag and adds no component, while a doubled or trailing slash gives an
// empty one. A predicate without "=" is dropped, so positions such as [2] vanish. A value loses
// its first and last character whatever they are: 'a' gives a, abcd gives bc and ab gives the
// empty text. Text after a "]" is ignored, yet a further predicate behind it still counts.
INSTANTIATE_TEST_SUITE_P(
    CreationPaths, ParsePathTest,
    ::testing::Values(
        ParseCase{u"/Config/Server[name='a']/Port", 1, {{"Config", {}}, {"Server", {{"name", "a"}}}, {"Port", {}}}},
        ParseCase{u"Item", 0, {{"Item", {}}}},
        ParseCase{u"Order/Line[no='3'][kind='x']", 0, {{"Order", {}}, {"Line", {{"no", "3"}, {"kind", "x"}}}}},
        ParseCase{u"List/Entry[2]", 0, {{"List", {}}, {"Entry", {}}}},
        ParseCase{u"a//b", 0, {{"a", {}}, {"", {}}, {"b", {}}}},
        ParseCase{u"a/b/", 0, {{"a", {}}, {"b", {}}, {"", {}}}},
        ParseCase{u"/", 1, {{"", {}}}},
        ParseCase{u"/a", 1, {{"a", {}}}},
        ParseCase{u"Server[@name='a']", 0, {{"Server", {{"@name", "a"}}}}},
        ParseCase{u"/a/b[x='1']/c", 1, {{"a", {}}, {"b", {{"x", "1"}}}, {"c", {}}}},
        ParseCase{u"e[k=\"v\"]", 0, {{"e", {{"k", "v"}}}}},
        ParseCase{u"e[k='v']tail", 0, {{"e", {{"k", "v"}}}}},
        ParseCase{u"x[a='1']mid[b='2']", 0, {{"x", {{"a", "1"}, {"b", "2"}}}}},
        ParseCase{u"e[k=abcd]", 0, {{"e", {{"k", "bc"}}}}},
        ParseCase{u"e[k=ab]", 0, {{"e", {{"k", ""}}}}},
        ParseCase{u"e[noequals]", 0, {{"e", {}}}},
        ParseCase{u"e[=x]", 0, {{"e", {{"", ""}}}}},
        // An "=" with no room for a value after it gives the empty value.
        ParseCase{u"e[k=]", 0, {{"e", {{"k", ""}}}}},
        ParseCase{u"e[k=']", 0, {{"e", {{"k", ""}}}}},
        // An unclosed "[" ends the predicates; those read before it stay.
        ParseCase{u"e[k='v'", 0, {{"e", {}}}},
        ParseCase{u"e[a='1'][b", 0, {{"e", {{"a", "1"}}}}}));

TEST(ParsePath, EmptyPathLeavesTheListUntouched) {
    PathParser parser;
    wstring path;
    rzi::RzXMLData2_NodePosList list;
    list.isAbsolute = 7;
    EXPECT_EQ(parser.ParsePath(path, list), 1);
    // The parser reports success but leaves even the flag alone, so a caller cannot rely on it
    // being set for an empty path.
    EXPECT_EQ(list.isAbsolute, 7);
    EXPECT_TRUE(list.nodes.empty());
}

TEST(ParsePath, AppendsToTheNodesAlreadyInTheList) {
    PathParser parser;
    wstring path = W(u"x/y");
    rzi::RzXMLData2_NodePosList list;
    // One blank node stands at index 0, so x and y must land at 1 and 2.
    list.nodes.resize(1);
    parser.ParsePath(path, list);
    ASSERT_EQ(list.nodes.size(), 3u);
    EXPECT_EQ(N(list.nodes[2].name), "y");
}

TEST(CreateNodes, BuildsTheWholePathOnAStoreWithoutRootAndReusesIt) {
    CRzXMLData2w store;
    store.CreateNodes(W(u"/a/b/c"));
    EXPECT_EQ(store.HasRoot(), 1);
    EXPECT_EQ(Text(store), "<a><b><c/></b></a>");
    // The cursor rests on the new root element, not on the deepest element built.
    EXPECT_EQ(N(store.GetNodeAtCursor()), "a");
    // The second call must find each level again; otherwise a repeated element would show in the
    // text.
    store.CreateNodes(W(u"/a/b/c"));
    EXPECT_EQ(Text(store), "<a><b><c/></b></a>");
}

// A creation path and the document it must leave behind, starting from the Config store in the
// test below.
struct CreateCase {
    const char16_t* path;
    const char* expected;  // document text afterwards
};

void PrintTo(const CreateCase& c, std::ostream* os) { *os << N(W(c.path)); }

class CreateNodesOnConfig : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateNodesOnConfig, ReusesMatchingElementsAndAppendsMissingOnes) {
    CRzXMLData2w store(W(u"<Config><Server name=\"a\"/></Config>"));
    CRzXMLData2w& result = store.CreateNodes(W(GetParam().path));
    // CreateNodes returns the store itself, which is what lets calls be chained.
    EXPECT_EQ(&result, &store);
    EXPECT_EQ(Text(store), GetParam().expected);
    EXPECT_EQ(N(store.GetPath()), "/Config") << "the cursor does not move";
}

// Matching an existing element adds nothing, so "/Config" and "Server" leave the text as it was.
// "Server[2]" does too: its position is dropped in parsing, and the path then matches the first
// Server instead of asking for a second. A predicate that no sibling meets, such as name='b',
// makes a new element carrying that attribute, and "x[k=]" writes it with an empty value.
INSTANTIATE_TEST_SUITE_P(
    Paths, CreateNodesOnConfig,
    ::testing::Values(
        CreateCase{u"Server[name='a']/Port", "<Config><Server name=\"a\"><Port/></Server></Config>"},
        CreateCase{u"Server[name='b']/Port",
                   "<Config><Server name=\"a\"/><Server name=\"b\"><Port/></Server></Config>"},
        CreateCase{u"/Config/Log", "<Config><Server name=\"a\"/><Log/></Config>"},
        CreateCase{u"/Config", "<Config><Server name=\"a\"/></Config>"},
        CreateCase{u"Server", "<Config><Server name=\"a\"/></Config>"},
        CreateCase{u"Server[2]", "<Config><Server name=\"a\"/></Config>"},
        CreateCase{u"Server[name=\"a\"]tail/Port", "<Config><Server name=\"a\"><Port/></Server></Config>"},
        CreateCase{u"x[k=]", "<Config><Server name=\"a\"/><x k=\"\"/></Config>"},
        CreateCase{u"", "<Config><Server name=\"a\"/></Config>"}));

TEST(CreateNodes, PredicatesTellSiblingsApart) {
    CRzXMLData2w store(W(u"<r/>"));
    // The second call in the chain finds the x made by the first, so only one appears.
    store.CreateNodes(W(u"x[k='1']")).CreateNodes(W(u"x[k='1']"));
    EXPECT_EQ(Text(store), "<r><x k=\"1\"/></r>");
    store.CreateNodes(W(u"x[k='2']"));
    EXPECT_EQ(Text(store), "<r><x k=\"1\"/><x k=\"2\"/></r>");
    // Both predicates must match: the second x lacks j, so a third is made.
    store.CreateNodes(W(u"x[k='2'][j='3']/y"));
    unsigned long count = 0;
    store.GetNumChildren(count, W(u""));
    EXPECT_EQ(count, 3u);
    // PathExists reads [3] as a position and @k as an attribute, whereas a creation path drops the
    // one and takes the "@" into the name.
    EXPECT_EQ(store.PathExists(W(u"x[3][@k='2'][@j='3']/y")), 1);
    // The y must hang under the new third x, leaving the second one without children.
    EXPECT_EQ(store.HasChildren(W(u"x[2]")), 0);
}

// A path far deeper than any stack could follow level by level.
TEST(CreateNodes, BuildsAndReusesAVeryLongPath) {
    constexpr long kLevels = 60000;
    rzi::wstring path = W(u"/r");
    for (long i = 0; i < kLevels; ++i) path += W(u"/a");
    path += W(u"/leaf[k='v']");
    CRzXMLData2w store;
    store.CreateNodes(path);
    // Every level has to be matched again here; a miss at any depth would leave a second sibling
    // for the loop below to find.
    store.CreateNodes(path);
    long depth = 0;
    // The walk starts on r, where creating the root left the cursor. It therefore steps down
    // through 60000 a elements and one leaf, which is kLevels + 1.
    while (store.CursorToFirstChild() == 1) {
        ++depth;
        // The failed step has to leave the cursor in place, since the loop goes down from there.
        EXPECT_EQ(store.CursorToNextSibling(), 0) << "one child per level, at depth " << depth;
    }
    EXPECT_EQ(depth, kLevels + 1);
    EXPECT_EQ(N(store.GetNodeAtCursor()), "leaf");
    rzi::wstring value;
    // The empty path addresses the node at the cursor, here the leaf.
    store.GetAttr(W(u"k"), value, W(u""));
    EXPECT_EQ(N(value), "v");
}

TEST(CreateNodes, TakesTheFirstMatchOnly) {
    CRzXMLData2w store(W(u"<r><x/><x/></r>"));
    // Both x elements match the first step, but only the first receives y; the choice is not
    // revisited for the second.
    store.CreateNodes(W(u"x/y"));
    EXPECT_EQ(Text(store), "<r><x><y/></x><x/></r>");
}

TEST(CreateNodes, AbsolutePathWithAnotherRootNameIsRefused) {
    CRzXMLData2w store(W(u"<Config><Server name=\"a\"/></Config>"));
    // The first step of an absolute path must name the existing root, because a document cannot
    // take a second root element beside it.
    EXPECT_TRUE(RaisesXML([&] { store.CreateNodes(W(u"/Other/Log")); }, kErrorPath, "CRzXMLDataImpl2w::CreateNodes()",
                       "Invalid Path:  Node not found"));
    EXPECT_EQ(Text(store), "<Config><Server name=\"a\"/></Config>");
}

TEST(CreateNodes, UnclosedBracketIsRefusedBeforeAnythingIsBuilt) {
    CRzXMLData2w store(W(u"<r/>"));
    // The bad bracket sits in the last, a middle and a second predicate. In "a/e[k='v'/b" the step
    // before it is valid, so an a left in the store would show that building had begun too early.
    for (const char16_t* path : {u"e[k='v'", u"a/e[k='v'/b", u"a[x='1'][y"}) {
        EXPECT_TRUE(RaisesXML([&] { store.CreateNodes(W(path)); }, kErrorPath, "CRzXMLDataImpl2w::CreateNodes()",
                           "Invalid Path:  Node not found"))
            << N(W(path));
    }
    // The same holds without a root: the refused path must not leave one behind.
    CRzXMLData2w empty;
    EXPECT_TRUE(RaisesCode([&] { empty.CreateNodes(W(u"/a[k='1'")); }, kErrorPath));
    EXPECT_EQ(Text(store), "<r/>");
    EXPECT_EQ(empty.HasRoot(), 0);
}

TEST(CreateNodes, InvalidNamesFailInTheDocumentAndKeepWhatWasBuilt) {
    CRzXMLData2w store(W(u"<r/>"));
    // Names are checked only as each element is made, unlike brackets. The a is therefore already
    // in place when the empty second step fails, and it stays.
    EXPECT_TRUE(RaisesCode([&] { store.CreateNodes(W(u"a//b")); }, 5));
    EXPECT_EQ(Text(store), "<r><a/></r>");
    // "@" in a creation predicate becomes part of the attribute name.
    EXPECT_TRUE(RaisesCode([&] { store.CreateNodes(W(u"s[@name='x']")); }, 5));
    EXPECT_EQ(Text(store), "<r><a/><s/></r>");
}

TEST(CreateNodes, RelativePathNeedsTheCursor) {
    // Covers two ways of having no cursor position: a store without a root, and below it one whose
    // cursor was moved above the document. Both must give the same error.
    CRzXMLData2w noRoot;
    EXPECT_TRUE(RaisesXML([&] { noRoot.CreateNodes(W(u"a/b")); }, kErrorPath, "CRzXMLDataImpl2w::CreateNodes()",
                       "Cursor not Initialized"));
    EXPECT_EQ(noRoot.HasRoot(), 0);

    CRzXMLData2w emptied(W(u"<r/>"));
    datatest::EmptyTheCursor(emptied);
    EXPECT_TRUE(RaisesXML([&] { emptied.CreateNodes(W(u"a")); }, kErrorPath, "CRzXMLDataImpl2w::CreateNodes()",
                       "Cursor not Initialized"));
    // An absolute path does not need the cursor.
    emptied.CreateNodes(W(u"/r/a"));
    EXPECT_EQ(Text(rzi::CRzXMLData2w(emptied)), "<r><a/></r>");
}

TEST(CreateNodes, RelativePathFromANodeThatIsNoElementIsRefused) {
    CRzXMLData2w store(W(u"<r>t</r>"));
    // Puts the cursor on the text node t, which exists but cannot hold child elements; hence the
    // error differs from that of a missing cursor.
    store.SetCursor(store.GetCursor().GetFirstChild());
    EXPECT_TRUE(RaisesXML([&] { store.CreateNodes(W(u"a")); }, kErrorPath, "CRzXMLDataImpl2w::CreateNodes()",
                       "Invalid Path:  Node not found"));
    EXPECT_EQ(Text(store), "<r>t</r>");
}

TEST(CreateNodes, AbsolutePathOnAStoreWithRootButNoElementIsRefused) {
    CRzXMLData2w store;
    // The document comes from a fresh store and holds no element. An untouched store builds its
    // root from an absolute path, but one that was given such a document refuses the path.
    EXPECT_EQ(store.SetDocument(rzi::CRzXMLData2w().GetCRzXMLData2wImpl()->GetDocument()), 1);
    EXPECT_TRUE(RaisesXML([&] { store.CreateNodes(W(u"/a")); }, kErrorPath, "CRzXMLDataImpl2w::CreateNodes()",
                       "Invalid Path:  Node not found"));
}

}  // namespace
