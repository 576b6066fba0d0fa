// Leaf handles (processing instructions, CDATA sections, comments) and
// element-name validation.
#include <functional>

#include "rzi/RzXMLUtils2.h"
#include "dom_test_support.h"

namespace domtest {
namespace {

using rzi::CRzXMLCDATA2w;
using rzi::CRzXMLComment2w;
using rzi::CRzXMLPI2w;
using rzi::CRzXMLUtils2;
using rzi::CRzXMLUtils2w;

// Loads one root with five children, each of a different kind, so that a test can pick a node by
// position: 0 is the processing instruction, 1 the CDATA section, 2 the comment, 3 the text and 4
// the element. The tests wrap such a node in a leaf handle and compare the handle, its value or
// the text of the whole document. Adding or reordering children in the loaded string changes the
// indexes and the expected texts below.
class LeafTest : public DomTest {
protected:
    void SetUp() override { Load(u"<r><?pi data?><![CDATA[a<b]]><!--note-->t<e/></r>"); }
    // Steps index times from the first child, so Child(2) passes the instruction and the CDATA
    // section and stops at the comment. Child(5) would give an empty handle, and a larger index
    // would raise, because an empty handle has no next sibling to ask for.
    CRzXMLNode2w Child(int index) {
        CRzXMLNode2w n = doc.GetFirstChild().GetFirstChild();
        while (index-- > 0) n = n.GetNextSibling();
        return n;
    }
};

// Each leaf handle keeps a node of its own kind only.
TEST_F(LeafTest, ConversionKeepsOnlyTheMatchingKind) {
    const struct {
        const char* kind;
        std::function<CRzXMLNode2w(const CRzXMLNode2w&)> convert;
        int matching;  // index of the child of that kind
    } kinds[] = {
        {"PI", [](const CRzXMLNode2w& n) -> CRzXMLNode2w { return CRzXMLPI2w(n); }, 0},
        {"CDATA", [](const CRzXMLNode2w& n) -> CRzXMLNode2w { return CRzXMLCDATA2w(n); }, 1},
        {"Comment", [](const CRzXMLNode2w& n) -> CRzXMLNode2w { return CRzXMLComment2w(n); }, 2},
    };
    for (const auto& k : kinds) {
        // Five covers every child of the fixture, so each handle type meets one match and four
        // mismatches. Plain text at index 3 matters for the CDATA handle, since the DOM derives
        // CDATA sections from text nodes.
        for (int i = 0; i < 5; ++i) {
            const CRzXMLNode2w source = Child(i);
            const CRzXMLNode2w converted = k.convert(source);
            if (i == k.matching) {
                EXPECT_TRUE(converted == source) << k.kind;
            } else {
                EXPECT_TRUE(converted == 0) << k.kind << " from child " << i;
                // The failed conversion itself does not raise; the error comes with the first
                // operation on the empty result.
                EXPECT_TRUE(RaisesNotInitialized([&] { converted.GetValue(); }, "CRzXMLNodeImpl2w::Value()"));
            }
        }
        // An unbound source raises, it is not merely skipped.
        EXPECT_TRUE(RaisesNotInitialized([&] { k.convert(EmptyNode()); }, "CRzXMLNodeImpl2w::GetNodeType()")) << k.kind;
    }
}

TEST_F(LeafTest, ContentIsReadAndWrittenThroughTheNodeOperations) {
    CRzXMLPI2w pi(Child(0));
    CRzXMLCDATA2w cdata(Child(1));
    CRzXMLComment2w comment(Child(2));
    EXPECT_EQ(N(pi.GetName()), "pi");
    EXPECT_EQ(N(pi.GetValue()), "data");
    EXPECT_EQ(N(cdata.GetName()), "#cdata-section");
    EXPECT_EQ(N(cdata.GetValue()), "a<b");
    EXPECT_EQ(N(comment.GetName()), "#comment");
    EXPECT_EQ(N(comment.GetValue()), "note");
    pi.SetValue(W(u"other"));
    cdata.SetValue(W(u"]"));
    comment.SetValue(W(u" n "));
    // The CDATA value "]" stands directly before the closing "]]>", which gives three brackets in
    // a row. The instruction keeps its target "pi" because only its data is replaced.
    EXPECT_EQ(Text(), "<r><?pi other?><![CDATA[]]]><!-- n -->t<e/></r>");
}

TEST_F(LeafTest, CopiesAndAssignmentReferToTheSameNode) {
    CRzXMLComment2w comment(Child(2));
    CRzXMLComment2w copy(comment);
    EXPECT_TRUE(copy == comment);
    CRzXMLComment2w other = doc.CreateComment(W(u"x"));
    copy = other;
    EXPECT_TRUE(copy == other);
    // Assigning through a second reference to the same handle checks that self-assignment does not
    // drop the node.
    const auto& self = copy;
    copy = self;
    EXPECT_TRUE(copy == other);
    CRzXMLCDATA2w unbound;  // the CDATA handle alone has a public default constructor
    EXPECT_TRUE(unbound == 0);
    unbound = CRzXMLCDATA2w(Child(1));
    EXPECT_EQ(N(unbound.GetValue()), "a<b");
    CRzXMLPI2w pi = doc.CreatePI(W(u"t"), W(u"d"));
    CRzXMLPI2w piCopy(pi);
    EXPECT_TRUE(piCopy == pi);
}

TEST(ElementNameTest, ValidNamesFollowTheXmlNameProduction) {
    const struct {
        wstring name;
        long valid;
    } cases[] = {
        {W(u"a"), 1},
        {W(u"p:item"), 1},
        {W(u"a:b:c"), 1},
        {W(u"_x.y-z9"), 1},
        {W(u":lead"), 1},
        {W(u"\u00e9l\u00e8ve"), 1},
        {W(u"\u4e2d\u6587"), 1},
        {W(u""), 0},
        {W(u"1abc"), 0},
        {W(u"a b"), 0},
        {W(u"-a"), 0},
        {W(u"a>"), 0},
        {W(u".a"), 0},
        {wstring{'o', 'k', 0, ' ', '!'}, 1},  // judged by the part before the NUL
        {wstring{0, 'a'}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRzXMLUtils2w::IsValidElementName(c.name), c.valid) << N(c.name);
        // The narrow test agrees wherever the name transcodes.
        EXPECT_EQ(CRzXMLUtils2::IsValidElementName(rzi::gXMLImplUtils.TransCodeToUTF8(c.name)), c.valid)
            << N(c.name);
    }
    // The bytes C3 A9 are the UTF-8 form of U+00E9, so the narrow test has to decode its input
    // before judging the characters.
    EXPECT_EQ(CRzXMLUtils2::IsValidElementName("\xC3\xA9t\xC3\xA9"), 1);
    // The explicit length 5 keeps the NUL inside the string; without it the constructor would stop
    // after "ok" and the cut at the NUL would go untested.
    EXPECT_EQ(CRzXMLUtils2::IsValidElementName(std::string("ok\0 !", 5)), 1);
}

}  // namespace
}  // namespace domtest
