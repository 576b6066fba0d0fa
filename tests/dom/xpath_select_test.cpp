// XPath selection: results, order, namespaces, node kinds and errors. Each
// case runs through the node handles and through the Xalan evaluator alone,
// so that both routes are held to the same results.
#include <pthread.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dom/RzXPath.h"
#include "dom/RzXPathNumber.h"
#include "dom_test_support.h"

namespace domtest {
namespace {

constexpr char16_t kDocument[] =
    u"<r xmlns:p='urn:p'><a id='1'/><b id='2'><p:c id='4'/></b><a id='3'/>"
    u"<q:d xmlns:q='urn:q' id='5'/>t<!--k--></r>";

// What a selected node is: its compact text, or name and value for nodes
// that the writer does not write.
std::string Describe(const CRzXMLNode2w& node) {
    switch (node.GetNodeType()) {
        case CRzXMLNode2w::ATTRIBUTE_NODE:
            return "@" + N(node.GetName()) + "=" + N(node.GetValue());
        case CRzXMLNode2w::TEXT_NODE:
            return "text:" + N(node.GetValue());
        default:
            return N(node.GetSubset());
    }
}

std::vector<std::string> Describe(const std::vector<CRzXMLNode2w>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(Describe(n));
    return out;
}

std::vector<std::string> DescribeDOM(const std::vector<xercesc::DOMNode*>& nodes) {
    std::vector<std::string> out;
    for (xercesc::DOMNode* n : nodes) out.push_back(Describe(rzxml_private::HandleAccess::MakeNode(n)));
    return out;
}

class XPathTest : public DomTest {
protected:
    void SetUp() override { Load(kDocument); }
    // The context node: the document for an empty text, else the first node
    // that the expression selects from the document.
    CRzXMLNode2w Context(const char16_t* from) const { return *from ? Select(from) : CRzXMLNode2w(doc); }
};

const std::string kA1 = "<a id=\"1\"/>", kB2 = "<b id=\"2\"><p:c id=\"4\"/></b>", kC4 = "<p:c id=\"4\"/>",
                  kA3 = "<a id=\"3\"/>", kD5 = "<q:d id=\"5\" xmlns:q=\"urn:q\"/>";

TEST_F(XPathTest, SelectionsGiveTheNodesInDocumentOrder) {
    const struct {
        const char16_t* from;
        const char16_t* expression;
        std::vector<std::string> expected;
    } cases[] = {
        {u"", u"/r/a", {kA1, kA3}},
        {u"/r", u"a", {kA1, kA3}},
        {u"", u"a", {}},
        {u"", u"/r/zz", {}},
        {u"", u"/r/b/p:c", {kC4}},
        {u"", u"//p:c", {kC4}},
        {u"/r/b", u"p:c", {kC4}},
        {u"", u"/r/a/@id", {"@id=1", "@id=3"}},
        {u"", u"/r/@id", {}},
        {u"", u"//*[@id > 2]", {kC4, kA3, kD5}},
        {u"", u"/r/b | /r/a", {kA1, kB2, kA3}},
        {u"", u"//p:c | /r/a[2] | /r/*[last()]", {kC4, kA3, kD5}},
        {u"", u"(/r/a[@id='3'] | //p:c | /r/b)[2]", {kC4}},
        {u"", u"/r/text()", {"text:t"}},
        {u"", u"/r/comment()", {"<!--k-->"}},
        {u"/r/a", u"following-sibling::*", {kB2, kA3, kD5}},
        {u"/r/a[2]", u"preceding-sibling::*[1]", {kB2}},
        {u"/r/a/@id", u"..", {kA1}},
        {u"", u"/r/*[local-name()='d']", {kD5}},
        {u"", u"/r/a[@id='3']", {kA3}},
        {u"", u"/r/*[2]/*", {kC4}},
    };
    for (const auto& c : cases) {
        const CRzXMLNode2w from = Context(c.from);
        ASSERT_TRUE(from != 0) << N(W(c.from));
        const std::vector<CRzXMLNode2w> viaHandle = from.SelectNodes(W(c.expression));
        EXPECT_EQ(Describe(viaHandle), c.expected) << N(W(c.expression));
        std::vector<xercesc::DOMNode*> viaXalan;
        rzxml_private::SelectWithXalan(rzxml_private::HandleAccess::Node(from), W(c.expression), viaXalan);
        EXPECT_EQ(DescribeDOM(viaXalan), c.expected) << N(W(c.expression));
        // The handles refer to the tree's own nodes.
        for (std::size_t i = 0; i < viaHandle.size() && i < viaXalan.size(); ++i) {
            EXPECT_EQ(rzxml_private::HandleAccess::Node(viaHandle[i]), viaXalan[i]);
        }
        const CRzXMLNode2w single = from.SelectSingleNode(W(c.expression));
        if (c.expected.empty()) {
            EXPECT_TRUE(single == 0) << N(W(c.expression));
        } else {
            ASSERT_TRUE(single != 0) << N(W(c.expression));
            EXPECT_TRUE(single == viaHandle.front()) << N(W(c.expression));
        }
    }
}

TEST_F(XPathTest, HandlesAreThoseOfTheTreeNodes) {
    const CRzXMLNode2w r = doc.GetFirstChild();
    const std::vector<CRzXMLNode2w> as = doc.SelectNodes(W(u"/r/a"));
    ASSERT_EQ(as.size(), 2u);
    EXPECT_TRUE(as[0] == r.GetFirstChild());
    EXPECT_TRUE(as[1] == r.GetFirstChild().GetNextSibling().GetNextSibling());
    EXPECT_TRUE(doc.SelectSingleNode(W(u"/r/a")) == as[0]);
    EXPECT_EQ(doc.SelectSingleNode(W(u"/r/a/@id")).GetNodeType(), CRzXMLNode2w::ATTRIBUTE_NODE);
    // Selected nodes are live: changing one changes the document.
    CRzXMLNode2w a = as[1];
    a.SetValue(W(u"v"));
    EXPECT_NE(Text().find("<a id=\"3\">v</a>"), std::string::npos);
}

TEST_F(XPathTest, FirstOnlyKeepsTheFirstNodeOfTheProcessor) {
    std::vector<xercesc::DOMNode*> all, first;
    const xercesc::DOMNode* context = rzxml_private::HandleAccess::Node(doc);
    rzxml_private::SelectNodesFromDOM(context, W(u"/r/b | /r/a[@id='3'] | //p:c"), false, all);
    rzxml_private::SelectNodesFromDOM(context, W(u"/r/b | /r/a[@id='3'] | //p:c"), true, first);
    EXPECT_EQ(DescribeDOM(all), (std::vector<std::string>{kB2, kC4, kA3}));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], all[0]);
}

const char* const kNotANodeSet = "The specified xpath query does not return a node set.";

TEST_F(XPathTest, ExpressionsThatAreNoNodeSetRaise1010) {
    for (const char16_t* expression : {u"count(/r/a)", u"string(/r/a)", u"true()", u"1 + 1", u"name(/r)"}) {
        EXPECT_TRUE(RaisesXML([&] { doc.SelectNodes(W(expression)); }, kErrorInvalidNode, "CRzXMLNodeImpl2w::SelectNodes()",
                              kNotANodeSet))
            << N(W(expression));
        EXPECT_TRUE(RaisesXML([&] { doc.SelectSingleNode(W(expression)); }, kErrorInvalidNode,
                              "CRzXMLNodeImpl2w::SelectNodes()", kNotANodeSet))
            << N(W(expression));
    }
}

// Syntax errors, unknown functions and prefixes that are not declared at
// the document element raise 1010 with the processor's message.
TEST_F(XPathTest, ProcessorErrorsRaise1010WithItsMessage) {
    for (const char16_t* expression : {u"/r/[", u"/r/a[", u"//q:d", u"/r/nope:x", u"nofunction()", u")"}) {
        for (const bool viaXalan : {false, true}) {
            try {
                if (viaXalan) {
                    std::vector<xercesc::DOMNode*> out;
                    rzxml_private::SelectWithXalan(rzxml_private::HandleAccess::Node(doc), W(expression), out);
                } else {
                    doc.SelectNodes(W(expression));
                }
                ADD_FAILURE() << "no error for " << N(W(expression));
            } catch (const CRzXMLException2w& e) {
                EXPECT_EQ(e.GetErrorCode(), kErrorInvalidNode) << N(W(expression));
                EXPECT_EQ(N(e.GetErrorContext()), "CRzXMLNodeImpl2w::SelectNodes()");
                EXPECT_FALSE(e.GetErrorMessage().empty()) << N(W(expression));
                EXPECT_NE(N(e.GetErrorMessage()), kNotANodeSet);
            }
        }
    }
}

TEST_F(XPathTest, PrefixesResolveAtTheDocumentElementNotAtTheContext) {
    // q is declared on d itself: even from d, q does not resolve.
    const CRzXMLNode2w d = Select(u"/r/*[local-name()='d']");
    ASSERT_TRUE(d != 0);
    EXPECT_TRUE(RaisesXML([&] { d.SelectNodes(W(u"self::q:d")); }, kErrorInvalidNode, "CRzXMLNodeImpl2w::SelectNodes()", "",
                          Match::kPrefix));
    EXPECT_EQ(d.SelectNodes(W(u"self::*")).size(), 1u);
    // A prefix bound to another namespace at the document element selects
    // by namespace, not by the prefix text.
    Load(u"<r xmlns:x='urn:p'><p:c xmlns:p='urn:p'/><c/></r>");
    EXPECT_EQ(Describe(doc.SelectNodes(W(u"/r/x:c"))), (std::vector<std::string>{"<p:c xmlns:p=\"urn:p\"/>"}));
}

TEST_F(XPathTest, DocumentsWithoutElementsSelectNothing) {
    CRzXMLDocument2w empty;
    EXPECT_TRUE(empty.SelectNodes(W(u"/r")).empty());
    EXPECT_TRUE(empty.SelectNodes(W(u"//*")).empty());
    EXPECT_TRUE(empty.SelectSingleNode(W(u"/*")) == 0);
    // Without a document element no prefix resolves.
    EXPECT_TRUE(RaisesXML([&] { empty.SelectNodes(W(u"/p:x")); }, kErrorInvalidNode, "CRzXMLNodeImpl2w::SelectNodes()", "",
                          Match::kPrefix));
    // What the direct evaluator cannot answer is refused, never evaluated
    // from the root of the empty tree.
    const CRzXMLNode2w documentNode(empty);
    const CRzXMLNode2w comment = empty.AppendChild(empty.CreateComment(W(u"c")));
    for (const CRzXMLNode2w& context : {documentNode, comment}) {
        for (const char16_t* expression : {u"/r | /x", u"count(/a)", u"self::node() | /x", u"/comment()"}) {
            EXPECT_TRUE(RaisesXML([&] { context.SelectNodes(W(expression)); }, kErrorInvalidNode,
                                  "CRzXMLNodeImpl2w::SelectNodes()", "Document node is NULL."))
                << N(W(expression));
        }
    }
    CRzXMLElement2w detached = empty.CreateElement(W(u"e"));
    detached.AppendChild(empty.CreateElement(W(u"f")));
    EXPECT_EQ(Describe(detached.SelectNodes(W(u"f | self::e"))), (std::vector<std::string>{"<e><f/></e>", "<f/>"}));
    // An absolute path from it would take the missing root: refused.
    for (const char16_t* expression : {u"/f[1] | f", u"f[/e]", u"count(/x) = 0 and f"}) {
        EXPECT_TRUE(RaisesXML([&] { detached.SelectNodes(W(expression)); }, kErrorInvalidNode,
                              "CRzXMLNodeImpl2w::SelectNodes()", "Document node is NULL."))
            << N(W(expression));
    }
    EXPECT_TRUE(RaisesXML([&] { detached.SelectNodes(W(u"p:f")); }, kErrorInvalidNode, "CRzXMLNodeImpl2w::SelectNodes()", "",
                          Match::kPrefix));
}

TEST_F(XPathTest, SelectionChangesNothing) {
    const std::string before = Text();
    doc.SelectNodes(W(u"//*"));
    EXPECT_TRUE(RaisesXML([&] { doc.SelectNodes(W(u"count(//*)")); }, kErrorInvalidNode, "CRzXMLNodeImpl2w::SelectNodes()",
                          kNotANodeSet));
    EXPECT_EQ(Text(), before);
}

TEST_F(XPathTest, DetachedNodesAreSelectedFrom) {
    // A node outside the tree (a fresh clone) is still a context node of its document.
    CRzXMLNode2w clone = Select(u"/r/b").Clone(true);
    ASSERT_TRUE(clone.GetParent() == 0);
    // Outside the tree no ancestor declares the prefix, so its text does.
    EXPECT_EQ(Describe(clone.SelectNodes(W(u"*"))), (std::vector<std::string>{"<p:c id=\"4\" xmlns:p=\"urn:p\"/>"}));
    // Unions from a detached node come in document order as well.
    CRzXMLNode2w root = doc.GetFirstChild().Clone(true);
    EXPECT_EQ(Describe(root.SelectNodes(W(u"a[@id='3'] | b/* | a[@id='1']"))),
              (std::vector<std::string>{kA1, kC4, kA3}));
    EXPECT_EQ(Describe(root.SelectNodes(W(u"(a | b)[@id > 1]"))), (std::vector<std::string>{kB2, kA3}));
}

// Numbers the processor cannot turn into text (1E89 and more, 1E88 and
// more below zero) once aborted the process from inside its conversion,
// whether they came from a literal, from arithmetic or from the document.
// Each route now raises 1010; numbers in range convert exactly as before.
class XPathNumberTest : public DomTest {
protected:
    // "1" followed by zeros: 10^zeros.
    static std::string Power(std::size_t zeros) { return "1" + std::string(zeros, '0'); }
    void SetUp() override { doc.LoadXML(W("<r><v>" + Power(100) + "</v><w>2</w></r>")); }
};

TEST_F(XPathNumberTest, NumbersTooLargeToConvertRaise1010OnEveryRoute) {
    const std::string e50 = Power(50), e88 = Power(88);
    const std::string expressions[] = {
        "/r[" + Power(89) + "]",                               // literals, converted while compiling
        "/r[" + Power(100) + "]",
        "/r[" + Power(307) + "]",
        "/r[w = " + Power(120) + "]",
        "/r[string(" + e50 + " * " + e50 + ") = 'x']",         // computed, string()
        "/r[string-length(" + e50 + " * " + e50 + ") > 0]",    // converted straight into a counter
        "/r[concat(-" + e88 + ", '') = 'x']",                  // below zero the limit is 1E88
        "/r[contains(number(v), '1')]",                        // from the document
        "/r[string(sum(v | w)) = 'x']",
        "/r[starts-with(v * 1, '1')]",
        "/r[translate(v div 0.5, '0', 'x') = 'x']",
        "id(" + e50 + " * " + e50 + ")",                       // a node-set result
        "/r[v = string(" + e50 + " * " + e50 + ")]",           // a comparison with the converted number
    };
    for (const std::string& expression : expressions) {
        EXPECT_TRUE(RaisesXML([&] { doc.SelectNodes(W(expression)); }, kErrorInvalidNode,
                              "CRzXMLNodeImpl2w::SelectNodes()", rzxml_private::kNumberTooLargeMessage))
            << expression;
        EXPECT_TRUE(RaisesXML([&] { doc.SelectSingleNode(W(expression)); }, kErrorInvalidNode,
                              "CRzXMLNodeImpl2w::SelectNodes()", rzxml_private::kNumberTooLargeMessage))
            << expression;
    }
    // The document is usable afterwards.
    EXPECT_EQ(doc.SelectNodes(W(u"/r/w")).size(), 1u);
}

TEST_F(XPathNumberTest, NumbersInRangeConvertAsTheProcessorDoes) {
    const std::string e87 = Power(87), e88 = Power(88);
    // What the processor writes for a large integral number: every digit of the double.
    const auto digits = [](double value) {
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", value);
        return std::string(text);
    };
    const struct {
        std::string expression;
        bool selectsRoot;
    } cases[] = {
        {"/r[" + e88 + "]", false},  // position 1E88: nothing
        {"/r[string(" + e88 + ") = '" + digits(1e88) + "']", true},
        {"/r[string(-" + e87 + ") = '" + digits(-1e87) + "']", true},
        {"/r[string(1 div 3) = '0.3333333333333333']", true},
        {"/r[string(0.5 * 3) = '1.5']", true},
        // Numbers past the largest double are infinite, which converts.
        {"/r[string(" + Power(400) + ") = 'Infinity']", true},
        {"/r[string(-1 div 0) = '-Infinity']", true},
        {"/r[string(number('x')) = 'NaN']", true},
        // Comparisons of large numbers compare numbers: nothing is converted.
        {"/r[v > " + Power(50) + "]", true},
        {"/r[v * 1 = number(v)]", true},
        {"/r[v = " + Power(50) + " * " + Power(50) + "]", false},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(doc.SelectNodes(W(c.expression)).size(), c.selectsRoot ? 1u : 0u) << c.expression;
        } catch (const CRzXMLException2w& e) {
            ADD_FAILURE() << c.expression << ": " << N(e.GetErrorMessage());
        }
    }
}

TEST(XPathNumberLimit, IsThatOfTheProcessorsConversion) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        bool formattable;
    } cases[] = {
        {0.0, true},          {-0.0, true},         {inf, true},         {-inf, true},
        {std::nan(""), true}, {9.99e88, true},      {1e89, false},       {-9.99e87, true},
        {-1e88, false},       {1.7e308, false},     {-1.7e308, false},   {1e-300, true},
        {std::nextafter(1e89, 0.0), true},          {std::nextafter(-1e88, 0.0), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rzxml_private::IsFormattableNumber(c.value), c.formattable) << c.value;
    }
}

// Nesting: the processor's parser recurses once per bracket and once per
// operator of a chain, and crashed with its stack exhausted (10,000 nested
// predicates on a thread of 8 MB). Expressions nested deeper than 256
// levels are refused before it sees them; a pending operator counts a
// quarter level.
const char* const kTooDeep = "The XPath expression is nested deeper than 256 levels";

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

struct NestingCase {
    const char* name;
    std::function<std::string(std::size_t)> build;  // nested `steps` times
    std::size_t boundSteps;                          // the most steps that pass
};

// A predicate takes one level, four operators.
const NestingCase kNestingCases[] = {
    {"predicates", [](std::size_t n) { return "/r" + Repeat("[a", n) + Repeat("]", n); }, 256},
    {"groups", [](std::size_t n) { return Repeat("(", n) + "/r" + Repeat(")", n); }, 256},
    {"not(", [](std::size_t n) { return "/r[" + Repeat("not(", n) + "b" + Repeat(")", n) + "]"; }, 255},
    {"function arguments", [](std::size_t n) { return "/r[" + Repeat("concat('x',", n) + "a" + Repeat(")", n) + "]"; },
     255},
    {"unary minus", [](std::size_t n) { return "/r[" + Repeat("-", n) + "1]"; }, 1020},
    {"or chain", [](std::size_t n) { return "/r[b" + Repeat(" or b", n) + " or a]"; }, 1019},
    {"sum chain", [](std::size_t n) { return "/r[1" + Repeat(" + 1", n) + " > 0]"; }, 1020},
    {"equality chain", [](std::size_t n) { return "/r[1" + Repeat(" = 1", n) + "]"; }, 1020},
    {"groups of sums", [](std::size_t n) { return "/r[" + Repeat("(1 + ", n) + "1" + Repeat(")", n) + "]"; }, 204},
};

class XPathNestingTest : public DomTest {
protected:
    void SetUp() override { Load(u"<r><a/></r>"); }
    // The error a selection raises, or none.
    static std::string Outcome(const std::function<void()>& select) {
        try {
            select();
            return "";
        } catch (const CRzXMLException2w& e) {
            return std::to_string(e.GetErrorCode()) + " " + N(e.GetErrorContext()) + ": " + N(e.GetErrorMessage());
        }
    }
};

TEST_F(XPathNestingTest, TheBoundPassesAndOneStepMoreIsRefused) {
    const std::string refused = "1010 CRzXMLNodeImpl2w::SelectNodes(): " + std::string(kTooDeep);
    for (const NestingCase& c : kNestingCases) {
        const wstring atBound = W(c.build(c.boundSteps)), over = W(c.build(c.boundSteps + 1));
        for (const bool single : {false, true}) {
            const auto select = [&](const wstring& expression) {
                return [&, expression] { single ? (void)doc.SelectSingleNode(expression) : (void)doc.SelectNodes(expression); };
            };
            // At the bound the processor answers (or reports its own error).
            EXPECT_NE(Outcome(select(atBound)), refused) << c.name;
            EXPECT_EQ(Outcome(select(over)), refused) << c.name;
        }
    }
    // The processor's answers at the bound.
    EXPECT_EQ(doc.SelectNodes(W(kNestingCases[1].build(256))).size(), 1u);
    EXPECT_EQ(doc.SelectNodes(W(kNestingCases[5].build(1019))).size(), 1u);
    EXPECT_EQ(doc.SelectNodes(W(kNestingCases[6].build(1020))).size(), 1u);
}

// What crashed the process before: each is refused, and so is every
// route's far deeper text.
TEST_F(XPathNestingTest, ExpressionsThatExhaustedTheStackAreRefused) {
    const std::string expressions[] = {
        "/r" + Repeat("[a", 12000) + Repeat("]", 12000),
        Repeat("(", 40000) + "/r" + Repeat(")", 40000),
        "/r[" + Repeat("not(", 20000) + "a" + Repeat(")", 20000) + "]",
        "/r[1" + Repeat("+1", 100000) + "]",
        "/r[a" + Repeat(" or a", 300000) + "]",
        // Unbalanced: the parser recurses before it finds the missing brackets.
        Repeat("(", 40000),
        "/r" + Repeat("[a", 12000),
    };
    for (const std::string& expression : expressions) {
        EXPECT_TRUE(RaisesXML([&] { doc.SelectNodes(W(expression)); }, kErrorInvalidNode, "CRzXMLNodeImpl2w::SelectNodes()",
                              kTooDeep))
            << expression.substr(0, 40);
        EXPECT_TRUE(RaisesXML([&] { doc.SelectSingleNode(W(expression)); }, kErrorInvalidNode,
                              "CRzXMLNodeImpl2w::SelectNodes()", kTooDeep))
            << expression.substr(0, 40);
    }
    EXPECT_EQ(doc.SelectNodes(W(u"/r/a")).size(), 1u);
}

// Brackets inside string literals, minus signs inside names and operators
// in separate arguments or brackets nest nothing.
TEST_F(XPathNestingTest, OnlyWhatTheParserNestsCounts) {
    Load(u"<r><a-b c='x'/></r>");
    const std::string expressions[] = {
        "/r/*[@c != '" + Repeat("([", 5000) + "']",
        "/r/*[@c != \"" + Repeat("(", 5000) + "\"]",
        "/r/a" + Repeat("-b", 2000) + " | /r/a-b",
        "/r/*[concat(" + Repeat("@c + 1, ", 2000) + "'') != 'y']",
        "/r/*" + Repeat("[@c = 'x' or 1 = 1]", 2000),
        "/r/*[@c = 'x']" + Repeat(" | /r/*", 5000),
        "/r" + Repeat("/*/..", 5000) + "/*",
        "/r/*" + Repeat("[1]", 5000),
    };
    for (const std::string& expression : expressions) {
        try {
            EXPECT_EQ(Describe(doc.SelectNodes(W(expression))), (std::vector<std::string>{"<a-b c=\"x\"/>"}))
                << expression.substr(0, 40);
        } catch (const CRzXMLException2w& e) {
            ADD_FAILURE() << expression.substr(0, 40) << ": " << N(e.GetErrorMessage());
        }
    }
}

// The bound leaves room on a thread with a small stack: on 512 KB every case
// runs at the bound, and three times as deep is refused (before the bound,
// 630 nested predicates crashed such a thread, 313 one of 256 KB).
TEST_F(XPathNestingTest, TheBoundRunsOnASmallStack) {
    struct Work {
        CRzXMLDocument2w* doc;
        std::vector<wstring> expressions;
        std::vector<std::string> outcomes;
    } work{&doc, {}, {}};
    for (const NestingCase& c : kNestingCases) {
        work.expressions.push_back(W(c.build(c.boundSteps)));
        work.expressions.push_back(W(c.build(3 * c.boundSteps)));
    }
    const auto run = [](void* arg) -> void* {
        Work& w = *static_cast<Work*>(arg);
        for (const wstring& expression : w.expressions) w.outcomes.push_back(Outcome([&] { w.doc->SelectNodes(expression); }));
        return nullptr;
    };
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(work.outcomes.size(), 2 * std::size(kNestingCases));
    for (std::size_t i = 0; i < std::size(kNestingCases); ++i) {
        EXPECT_EQ(work.outcomes[2 * i].find(kTooDeep), std::string::npos) << kNestingCases[i].name;
        EXPECT_NE(work.outcomes[2 * i + 1].find(kTooDeep), std::string::npos) << kNestingCases[i].name;
    }
}

}  // namespace
}  // namespace domtest
