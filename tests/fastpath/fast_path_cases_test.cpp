// Focused cases of the direct path evaluator: the selections where a walk of
// the DOM most easily goes wrong, checked against hand-derived results and
// against Xalan, and the expressions it must leave to Xalan.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "dom/RzFastPath.h"
#include "frame/RzErrorCodes.h"
#include "dom/RzXMLDomImpl.h"
#include "fastpath/fastpath_test_support.h"
#include "rzi/RzXMLDocument2.h"

namespace fastpath_test {
using namespace rzxml_private::error_codes;

namespace {

using xercesc::DOMNode;

// Nodes are named by child positions: "/2/1" is the first child of the
// second child of the document, "/2/1@id" an attribute of it, "/" the
// document itself.
const DOMNode* Locate(const DOMNode* document, const std::string& locator) {
    // Both indexes and steps are one-based, and children of any node type count, so text, comments
    // and a doctype take positions too. Traced for "/1/4@k": step 1 reaches the document element,
    // step 4 its fourth child, and the rest after '@' names attribute k. A position past the last
    // sibling ends in null, which callers check for.
    const DOMNode* node = document;
    // Starting after the leading slash makes "/" skip the loop and return the document itself.
    std::size_t pos = 1;
    while (node && pos < locator.size() && locator[pos] != '@') {
        const std::size_t end = locator.find_first_of("/@", pos);
        // With no further delimiter, end is npos and substr takes the rest of the string.
        // std::stoul throws when a step does not start with a number, so a mistyped locator ends
        // the test with an exception rather than a wrong node.
        unsigned index = static_cast<unsigned>(std::stoul(locator.substr(pos, end - pos)));
        node = node->getFirstChild();
        while (node && --index > 0) node = node->getNextSibling();
        // A '/' is stepped over, but an '@' is left in place, because both the loop condition and
        // the attribute branch below look for it at pos.
        pos = end == std::string::npos ? locator.size() : end + (locator[end] == '/');
    }
    if (node && pos < locator.size() && locator[pos] == '@') {
        // Characters are widened one by one without decoding, so attribute names in locators have
        // to be ASCII.
        const std::u16string name(locator.begin() + static_cast<std::ptrdiff_t>(pos) + 1, locator.end());
        // The lookup uses the qualified name as written, such as "p:b" or "xml:lang", with no
        // namespace resolution. The node must be an element, since getAttributes() returns null
        // for other node types.
        node = node->getAttributes()->getNamedItem(name.c_str());
    }
    return node;
}

// A locator that finds nothing records a failure but still adds a null, so the list keeps one
// entry per locator. The const_cast exists because the evaluators hand back vectors of non-const
// pointers, which the tests compare directly.
std::vector<DOMNode*> LocateAll(const DOMNode* document, const std::vector<std::string>& locators) {
    std::vector<DOMNode*> nodes;
    for (const std::string& l : locators) {
        const DOMNode* n = Locate(document, l);
        EXPECT_NE(n, nullptr) << "locator " << l << " names no node";
        nodes.push_back(const_cast<DOMNode*>(n));
    }
    return nodes;
}

// The checks are static and take all they need as arguments, so they can be passed to RunCases as
// plain function pointers.
class FastPathCases : public ::testing::Test {
protected:
    // Xerces has to be initialized before a document is parsed or a DOM implementation requested;
    // googletest runs this once, ahead of the first test in the suite.
    static void SetUpTestSuite() { xercesc::XMLPlatformUtils::Initialize(); }

    // The fast path takes the expression and selects exactly `expected`,
    // which is also what Xalan selects; with firstOnly it selects the first.
    static void ExpectSelects(const DOMNode* document, const std::string& context, const std::string& path,
                              const std::vector<std::string>& expected) {
        // The trace names the path and context in failures below, which would otherwise all point
        // at the same lines of this helper.
        SCOPED_TRACE("path " + path + " from " + context);
        const DOMNode* contextNode = Locate(document, context);
        // A fatal assertion leaves this helper alone, not the test that called it, so the
        // remaining cases of a table still run.
        ASSERT_NE(contextNode, nullptr);
        const std::vector<DOMNode*> want = LocateAll(document, expected);
        const rzi::wstring expression = Wide(path);

        std::vector<DOMNode*> all;
        ASSERT_TRUE(rzxml_private::TrySelectFast(contextNode, expression, false, all)) << "declined";
        // The descriptions give a readable message on a mismatch; the pointer comparison after it
        // is the strict check, as two different nodes might be described alike.
        EXPECT_EQ(DescribeNodes(all), DescribeNodes(want));
        EXPECT_EQ(all, want);

        // The first-only mode runs into a fresh vector and must give a prefix of the full result:
        // one node if anything matches, none otherwise. The conditional keeps the end iterator in
        // range when the expected list is empty.
        std::vector<DOMNode*> first;
        ASSERT_TRUE(rzxml_private::TrySelectFast(contextNode, expression, true, first)) << "declined (first only)";
        EXPECT_EQ(first, std::vector<DOMNode*>(want.begin(), want.begin() + (want.empty() ? 0 : 1)));

        // Xalan is asked as well so that a mistake in the hand-derived list shows up as a
        // disagreement here, rather than being built into the fast path.
        const Selection xalan = SelectByXalan(contextNode, expression);
        EXPECT_FALSE(xalan.failed) << Describe(xalan);
        EXPECT_EQ(DescribeNodes(xalan.nodes), DescribeNodes(want)) << "Xalan disagrees with the expectation";
    }

    // The fast path leaves the expression to Xalan, untouched output and
    // all, and the routed selection is Xalan's.
    static void ExpectDeclined(const DOMNode* document, const DOMNode* contextNode, const std::string& path) {
        // Works for expressions Xalan evaluates and for those it rejects, because the final
        // comparison covers the whole outcome, errors included.
        SCOPED_TRACE("path " + path);
        const rzi::wstring expression = Wide(path);
        for (const bool firstOnly : {false, true}) {
            // The output starts with one node in it, so an evaluator that clears, appends or
            // leaves partial results before declining is caught by the comparison below.
            std::vector<DOMNode*> out{const_cast<DOMNode*>(document)};
            EXPECT_FALSE(rzxml_private::TrySelectFast(contextNode, expression, firstOnly, out));
            EXPECT_EQ(out, std::vector<DOMNode*>{const_cast<DOMNode*>(document)});
            Selection expected = SelectByXalan(contextNode, expression);
            // The reference selection has no first-only mode, so its node list is cut to one to
            // match what the routed call should return.
            if (firstOnly && expected.nodes.size() > 1) expected.nodes.resize(1);
            const Selection routed = SelectRouted(contextNode, expression, firstOnly);
            EXPECT_TRUE(SameOutcome(routed, expected)) << Describe(routed) << " vs " << Describe(expected);
        }
    }

    // ASSERT macros cannot be used in a function that returns a value, so a parse failure is
    // recorded and an empty pointer returned. ExpectSelects then stops at its context check, as
    // Locate passes a null document through.
    static DocumentPtr Parse(const std::string& xml, bool namespaces = true) {
        DocumentPtr doc = ParseDocument(xml, namespaces);
        EXPECT_TRUE(doc) << xml;
        return doc;
    }
};

// The members follow the parameter order of ExpectSelects after the document; expected lists
// locators in document order.
struct SelectionCase {
    const char* context;
    const char* path;
    std::vector<std::string> expected;
};

// The check comes in as a function pointer because ExpectSelects is a protected member: the test
// bodies derive from the fixture and may name it, while this free function may not.
void RunCases(const DOMNode* document, const std::vector<SelectionCase>& cases,
              void (*check)(const DOMNode*, const std::string&, const std::string&, const std::vector<std::string>&)) {
    for (const SelectionCase& c : cases) check(document, c.context, c.path, c.expected);
}

// Predicates filter from left to right, and positions are renumbered after each. For a[@id='1'][2]
// the survivors are children 1, 4 and 5, so the second is /1/4. Swapped, a[2] is child 2, which
// has no id, and nothing remains. The x element shifts positions for * but not for a: a[3] is
// child 4, *[3] is child 3.
TEST_F(FastPathCases, PositionsCountOnlyCandidatesThatPassedEarlierPredicates) {
    const DocumentPtr doc = Parse(R"(<r><a id="1"/><a/><x/><a id="1" k="v"/><a id="1"/></r>)");
    RunCases(doc.get(),
             {{"/", "/r/a[@id='1'][2]", {"/1/4"}},
              {"/", "/r/a[2][@id='1']", {}},
              {"/", "/r/a[@id][3]", {"/1/5"}},
              {"/", "/r/a[@id=\"1\"][@k][1]", {"/1/4"}},
              {"/", "/r/a[@k='v'][1][1]", {"/1/4"}},
              {"/", "/r/a[3]", {"/1/4"}},
              {"/", "/r/*[3]", {"/1/3"}},
              {"/", "/r/a[5]", {}},
              {"/1", "a[@id='1']", {"/1/1", "/1/4", "/1/5"}},
              {"/1", "*[@id][2]/@k", {"/1/4@k"}}},
             ExpectSelects);
}

// A child matches on its own complete string value, which joins descendant text and CDATA and
// ignores comments and processing instructions. The third o has two c children, "v" and "1": each
// may match alone, but they are not joined into "v1". The trailing space in the sixth o counts. An
// empty c equals '' (seventh o), whereas an o without any c does not (eighth).
TEST_F(FastPathCases, ChildValueComparesTheWholeTextContent) {
    const DocumentPtr doc = Parse(
        "<r><o><c>v<i>1</i></c></o><o><c>v1</c></o><o><c>v</c><c>1</c></o><o><c>v<!--x-->1<?p q?></c></o>"
        "<o><c><![CDATA[v]]>1</c></o><o><c>v1 </c></o><o><c/></o><o/></r>");
    RunCases(doc.get(),
             {{"/", "/r/o[c='v1']", {"/1/1", "/1/2", "/1/4", "/1/5"}},
              {"/", "/r/o[c='v']", {"/1/3"}},
              {"/", "/r/o[c=\"1\"]", {"/1/3"}},
              {"/", "/r/o[c='']", {"/1/7"}},
              {"/", "/r/o[c='v1'][3]/c", {"/1/4/1"}},
              {"/", "/r/o[i='1']", {}}},
             ExpectSelects);
}

// In XPath 1.0 the default namespace declaration has no effect on unprefixed names. Here r and the
// first a are in urn:d through that default, so they are reached as d:r and d:a, and b and its
// child are in no namespace because of xmlns="". The wildcard ignores namespaces.
TEST_F(FastPathCases, UnprefixedNamesMatchOnlyElementsInNoNamespace) {
    const DocumentPtr doc = Parse(R"(<r xmlns="urn:d" xmlns:d="urn:d"><a/><b xmlns=""><a/></b><d:a/></r>)");
    RunCases(doc.get(),
             {{"/", "/r", {}},
              {"/", "/d:r/a", {}},
              {"/", "/d:r/d:a", {"/1/1", "/1/3"}},
              {"/", "/d:r/b/a", {"/1/2/1"}},
              {"/", "//a", {"/1/2/1"}},
              {"/", "/*/*", {"/1/1", "/1/2", "/1/3"}},
              {"/1", "d:a[2]", {"/1/3"}}},
             ExpectSelects);
}

// Matching goes by namespace URI, not by prefix: p and x are bound to the same URI, so /p:r/p:a
// also finds x:a, and /x:r finds the element written p:r. The xml prefix works although the
// document does not declare it.
TEST_F(FastPathCases, PrefixesResolveAtTheDocumentElement) {
    const DocumentPtr doc = Parse(
        R"(<p:r xmlns:p="urn:p" xmlns:x="urn:p"><p:a/><x:a/><b xmlns:p="urn:other"><p:a/></b><c xml:lang="en"/></p:r>)");
    RunCases(doc.get(),
             {{"/", "/p:r/p:a", {"/1/1", "/1/2"}},
              {"/", "/x:r/x:a[2]", {"/1/2"}},
              {"/", "/p:r/b/p:a", {}},  // that p is another namespace
              {"/1/3", "p:a", {}},      // still resolved at the document element
              {"/", "/p:r/c/@xml:lang", {"/1/4@xml:lang"}},
              {"/", "/p:r/c[@xml:lang='en']", {"/1/4"}}},
             ExpectSelects);
    // q is declared nowhere, z only below the document element: Xalan reports them.
    const DocumentPtr inner = Parse(R"(<r><a xmlns:z="urn:z"><z:b/></a></r>)");
    ExpectDeclined(inner.get(), inner.get(), "/r/q:a");
    ExpectDeclined(inner.get(), inner.get(), "/r/a/z:b");
    // The same failure is checked in detail through the routed call. Even with firstOnly set, the
    // reported context names SelectNodes().
    const Selection routed = SelectRouted(inner.get(), Wide("/r/a/z:b"), true);
    EXPECT_TRUE(routed.failed);
    EXPECT_EQ(routed.code, 1010u);
    EXPECT_EQ(routed.context, "CRzXMLNodeImpl2w::SelectNodes()");
    // rfind with position 0 tests for a prefix, so any text after this sentence is left unchecked.
    EXPECT_EQ(routed.message.rfind("The prefix 'z' is not declared.", 0), 0u) << routed.message;
}

TEST_F(FastPathCases, ParentAndSelfSteps) {
    const DocumentPtr doc = Parse("<r><a><b/><b/></a><a><b/></a><c/></r>");
    RunCases(doc.get(),
             {{"/", "/", {"/"}},
              {"/1/2", "/", {"/"}},
              {"/", ".", {"/"}},
              {"/", "..", {}},
              {"/", "/..", {}},
              {"/1", "..", {"/"}},
              {"/", "/r/..", {"/"}},
              {"/", "/r/a/b/../..", {"/1"}},
              {"/", "/r/a/b/..", {"/1/1", "/1/2"}},
              {"/", "/r/a/b/../b", {"/1/1/1", "/1/1/2", "/1/2/1"}},
              {"/", "/r/*/../c", {"/1/3"}},
              {"/1/1/2", "../../a[2]/b", {"/1/2/1"}},
              {"/1/1", "./b[2]/.", {"/1/1/2"}}},
             ExpectSelects);
}

// "//" expands to a descendant-or-self step followed by a child step, so a position counts among
// the children of one parent, not over the whole result. Parent steps can also disturb the order:
// for //b/.. the b at /1/3/1/1 is met first and leads to /1/3/1, yet its ancestor /1/3, reached
// from the second b, has to precede it. The last case shows that a leading "//" starts at the
// document whatever the context.
TEST_F(FastPathCases, DescendantStepsComeOutInDocumentOrder) {
    const DocumentPtr doc = Parse("<r><x><x/><x id='1'/></x><x/><a><a><b/></a><b/></a></r>");
    RunCases(doc.get(),
             {{"/", "//x", {"/1/1", "/1/1/1", "/1/1/2", "/1/2"}},
              {"/", "//x[2]", {"/1/1/2", "/1/2"}},  // the second x child of each parent
              {"/", "//x[1]", {"/1/1", "/1/1/1"}},
              {"/", "//*[1]", {"/1", "/1/1", "/1/1/1", "/1/3/1", "/1/3/1/1"}},
              {"/", "//*[2]", {"/1/1/2", "/1/2", "/1/3/2"}},
              {"/", "//x[@id]", {"/1/1/2"}},
              {"/", "//x[2]/@id", {"/1/1/2@id"}},
              {"/", "//x[@id]/..", {"/1/1"}},
              {"/", "//a/b", {"/1/3/1/1", "/1/3/2"}},  // the inner a's b comes first
              {"/", "//b/..", {"/1/3", "/1/3/1"}},
              {"/", "//b/../..", {"/1", "/1/3"}},
              {"/", "//x/..", {"/1", "/1/1"}},
              {"/1/3", "//b[1]", {"/1/3/1/1", "/1/3/2"}}},
             ExpectSelects);
}

// The DOM keeps xmlns and xmlns:p in the attribute map like other attributes, but the XPath data
// model leaves them out. They must therefore be skipped for named steps, for @* and in predicates.
// An unprefixed @b does not find p:b, which is in a namespace.
TEST_F(FastPathCases, NamespaceDeclarationsAreNotAttributes) {
    const DocumentPtr doc =
        Parse(R"(<r xmlns:p="urn:p" a="1" xmlns="urn:d" p:b="2"><e xmlns:q="urn:q" c="3"/></r>)");
    RunCases(doc.get(),
             {{"/", "/*/@xmlns", {}},
              {"/", "/*/@p:b", {"/1@p:b"}},
              {"/", "/*/@b", {}},
              {"/", "/*/*/@*", {"/1/1@c"}},
              {"/", "/*/*[@xmlns]", {}}},
             ExpectSelects);
    // Two attributes of one element come in the order of the DOM's attribute
    // map, as the processor gives them.
    ExpectSelects(doc.get(), "/", "/*/@*", {"/1@a", "/1@p:b"});
    // Parsed without namespace support, so the declarations have to be recognised by their names.
    // The element r is matched by its plain name here, although the text declares a default
    // namespace.
    const DocumentPtr plain = Parse(R"(<r xmlns:p="urn:p" xmlns="urn:d" a="1"/>)", false);
    RunCases(plain.get(), {{"/", "/r/@*", {"/1@a"}}, {"/", "/r/@xmlns", {}}, {"/", "/r[@xmlns]", {}}},
             ExpectSelects);
}

// createElement and setAttribute produce nodes without a namespace URI or local name, so
// getLocalName() is null and only the node name can be compared. The tree mixes such nodes with
// namespace-aware ones under one root.
TEST_F(FastPathCases, DomLevel1NodesMatchByNodeName) {
    xercesc::DOMImplementation* impl = xercesc::DOMImplementationRegistry::getDOMImplementation(u"Core");
    const DocumentPtr doc(impl->createDocument());
    xercesc::DOMElement* root = doc->createElement(u"r");
    // Set on the document element, where prefixes are resolved, so that p: in the paths below is
    // bound.
    root->setAttribute(u"xmlns:p", u"urn:p");
    doc->appendChild(root);
    root->appendChild(doc->createElement(u"a"));
    xercesc::DOMElement* second = doc->createElement(u"a");
    second->setAttribute(u"id", u"1");
    // Two adjacent text nodes, which the parser would not normally leave behind; the predicate
    // a='v1' needs both joined.
    second->appendChild(doc->createTextNode(u"v"));
    second->appendChild(doc->createTextNode(u"1"));
    root->appendChild(second);
    root->appendChild(doc->createElement(u"p:a"));
    // The namespace-aware counterpart of the "p:a" just before it. Both have the same node name,
    // but /r/p:a must find only this one.
    xercesc::DOMElement* ns = doc->createElementNS(u"urn:p", u"p:a");
    ns->setAttributeNS(xercesc::XMLUni::fgXMLURIName, u"xml:lang", u"en");
    root->appendChild(ns);
    RunCases(doc.get(),
             {{"/", "/r/a", {"/1/1", "/1/2"}},
              {"/", "/r/a[@id='1']", {"/1/2"}},
              {"/", "/r[a='v1']/a[2]", {"/1/2"}},
              {"/", "/r/p:a", {"/1/4"}},  // the level 1 "p:a" is in no namespace
              {"/", "/r/*", {"/1/1", "/1/2", "/1/3", "/1/4"}},
              {"/", "/r/p:a/@xml:lang", {"/1/4@xml:lang"}}},
             ExpectSelects);
}

// The list mixes malformed expressions, such as "r[1" forms and "...", with valid XPath that the
// direct evaluator does not cover, such as count(r) or r|r. ExpectDeclined suits both kinds, since
// the routed outcome must equal Xalan's whether that is a selection or an error.
TEST_F(FastPathCases, ExpressionsOutsideTheGrammarAreDeclined) {
    const DocumentPtr doc = Parse(R"(<r a="v"><a>v</a><b/></r>)");
    const char* const expressions[] = {
        "", " /r", "/r ", "/r/", "/r///a", "//", "//@a", ".//@a", "r//..", "r//text()", "r[0]", "r[01]", "r[1.0]",
        "r[ 1]", "r[1 ]", "r[1234567890]", "r[-1]", "count(r)", "child::r", "self::node()", "r|r", "text ()",
        "r/text()/a", "r/text()[1]", "r/node()",
        ".[1]", "..[1]", "r/@a/b", "r/@a[1]", "r/@a/..", "p:*", "r/*:a", "r[@a='v]", "r[@a=v]",
        "r[\"v\"]", "r[1][last()]", "//a[last()]", "r[last() = 1]", "r[position()]",
        "r[a = -1]", "r[a = 1e3]", "r[a = 1.2.3]", "r[a = 1234567890123456]", "r[and = 'v']", "r[text = 'v']",
        "r[a = 'v' or]", "r[not(a) = 'v']", "r[contains(@*, 'v')]", "r[contains(a, b)]", "r[a = b]", "r['v' = a]",
        "r[a = 'v'", "r[(a)]", "r[a | b]", "r[a::b]", "r[count(a) = 1]", "r[a[1] = 'v']", "r[a/b = 'v']", "(r)", "$v", "r[a='v'", "r]", "\xc3\xa9", "r/\xc3\xa9", "xmlns:r", "r/1a", "r/-a", "...",
        ".a", "r/@", "r/@@a", "r::a", "r:", ":r", "/r/a or /r/b", "r[1][", "r/ancestor::*"};
    for (const char* e : expressions) ExpectDeclined(doc.get(), doc.get(), e);

    // A zero code unit is not part of any name the processor reads.
    std::vector<DOMNode*> out;
    // The zero is appended separately because a C string literal would end at it. Only the direct
    // evaluator is called here, and a null context must be declined in the same way.
    rzi::wstring withZero = Wide("/r");
    withZero.push_back(0);
    withZero += Wide("/a");
    EXPECT_FALSE(rzxml_private::TrySelectFast(doc.get(), withZero, false, out));
    EXPECT_FALSE(rzxml_private::TrySelectFast(nullptr, Wide("/r"), false, out));
    EXPECT_TRUE(out.empty());
}

// Comparisons, functions and boolean operators in predicates, with XPath's
// conversions: white space around numbers, NaN, node sets of several
// candidates (any one decides), the first node for contains() and
// starts-with(), string values joined over text and CDATA.
TEST_F(FastPathCases, PredicatesCompareAsXPathDoes) {
    // Each of these predicates holds for the single r, so /1 is expected throughout.
    const DocumentPtr small = Parse(R"(<r a="v"><a>v</a><b/></r>)");
    for (const char* e : {"r[last()]", "r[position()=1]", "r[a]", "r[*='v']", "r[@*='v']", "r[@*]", "r[.='v']",
                          "r[@a = 'v']"}) {
        ExpectSelects(small.get(), "/", e, {"/1"});
    }
    // With one attribute in the set, != is the plain opposite of =. It is not so for larger sets:
    // see total != 80 below.
    ExpectSelects(small.get(), "/", "r[@a!='v']", {});
    // '//' inside a path, text() and @* steps.
    const DocumentPtr nested = Parse("<r a='1' b='2'><a>x<a>y<b/></a><b c='3'/>z</a>t<b/></r>");
    // In this tree the outer a is /1/1, the inner a is /1/1/2, and the text nodes x, y, z and t
    // take child positions as well. That is why the b elements are at /1/1/2/2, /1/1/3 and /1/3.
    ExpectSelects(nested.get(), "/", "/r//b", {"/1/1/2/2", "/1/1/3", "/1/3"});
    ExpectSelects(nested.get(), "/", "/r/a//a/b", {"/1/1/2/2"});
    ExpectSelects(nested.get(), "/", "//a//b", {"/1/1/2/2", "/1/1/3"});
    // The text of the outer a is split by its child elements, so x and z are separate results with
    // the inner a's y between them in document order.
    ExpectSelects(nested.get(), "/", ".//a/text()", {"/1/1/1", "/1/1/2/1", "/1/1/4"});
    ExpectSelects(nested.get(), "/", "//a/text()", {"/1/1/1", "/1/1/2/1", "/1/1/4"});
    ExpectSelects(nested.get(), "/", "/r/text()", {"/1/2"});
    ExpectSelects(nested.get(), "/", "/r/@*", {"/1@a", "/1@b"});
    ExpectSelects(nested.get(), "/", "//*[@*]/@*", {"/1@a", "/1@b", "/1/1/3@c"});

    // Order 2 has two totals, 80 and 120, so a comparison holds if either does. Order 3 has a
    // total that is not a number.
    const DocumentPtr doc = Parse(
        "<o><order id='1'><total> 150 </total><customer>Ann Smith</customer></order>"
        "<order id='2'><total>80</total><total>120</total><customer>Bob</customer></order>"
        "<order id='3'><total>x</total><customer>Smithers</customer><note>a<![CDATA[b]]></note></order></o>");
    // Some traces. total > 100 takes order 1, as " 150 " converts to 150, and order 2 through 120.
    // total != 80 takes order 2 through 120 and order 3 because NaN differs from any number. total
    // >= 'x' compares with NaN and is false everywhere. total = '150' is a string comparison, so
    // the spaces matter. contains(total, '2') reads just the first total, "80" in order 2.
    // contains(nothing, '') is true because an empty set converts to an empty string. "and" binds
    // tighter than "or".
    const struct {
        const char* path;
        std::vector<std::string> expected;
    } cases[] = {
        {"//order[total > 100]/customer", {"/1/1/2", "/1/2/3"}},
        {"/o/order[total < 100]", {"/1/2"}},
        {"/o/order[total = 'x']", {"/1/3"}},
        {"/o/order[total != 80]", {"/1/1", "/1/2", "/1/3"}},
        {"/o/order[total >= 'x']", {}},
        {"/o/order[total = 150]", {"/1/1"}},
        {"/o/order[total = ' 150 ']", {"/1/1"}},
        {"/o/order[total = '150']", {}},
        {"/o/order[not(total > 100)]", {"/1/3"}},
        {"/o/order[last()]", {"/1/3"}},
        {"/o/order[last()]/customer", {"/1/3/2"}},
        {"/o/order[last()][@id = 2]", {}},
        {"/o/order[position() > 1]", {"/1/2", "/1/3"}},
        {"/o/order[position() = 2 or @id = '3']", {"/1/2", "/1/3"}},
        {"/o/order[@id > 1 and total = 80]", {"/1/2"}},
        {"/o/order[ @id = 2 ]", {"/1/2"}},
        {"/o/order[@id <= 2][2]", {"/1/2"}},
        {"/o/order[customer][2]", {"/1/2"}},
        {"//customer[contains(., 'Smith')]", {"/1/1/2", "/1/3/2"}},
        {"//customer[starts-with(., 'Smith')]", {"/1/3/2"}},
        {"//customer[contains(text(), '')]", {"/1/1/2", "/1/2/3", "/1/3/2"}},
        {"/o/order[contains(total, '2')]", {}},
        {"/o/order[contains(nothing, '')]", {"/1/1", "/1/2", "/1/3"}},
        {"/o/order[note = 'ab']", {"/1/3"}},
        {"/o/order[not(note) and not(@id = 1)]", {"/1/2"}},
        {"/o/order[customer = 'Bob' or total = 'x' and @id = 3]", {"/1/2", "/1/3"}},
        {"/o/*[total > 0.5]/@id", {"/1/1@id", "/1/2@id"}},
    };
    for (const auto& c : cases) ExpectSelects(doc.get(), "/", c.path, c.expected);
    // Adjacent text nodes are one text node for XPath: left to the processor.
    ExpectDeclined(doc.get(), doc.get(), "/o/order/note[text() = 'a']");
}

TEST_F(FastPathCases, ContextsOtherThanAttachedElementsAndDocumentsAreDeclined) {
    const DocumentPtr doc = Parse(R"(<r a="v">t<b/></r>)");
    // Attribute and text contexts are declined even for simple steps such as "." and for absolute
    // paths.
    const DOMNode* attr = Locate(doc.get(), "/1@a");
    const DOMNode* text = Locate(doc.get(), "/1/1");
    ExpectDeclined(doc.get(), attr, "..");
    ExpectDeclined(doc.get(), attr, ".");
    ExpectDeclined(doc.get(), text, "..");
    ExpectDeclined(doc.get(), text, "/r");

    // An element that is not (or no longer) in the document's tree.
    xercesc::DOMElement* detached = doc->createElement(u"d");
    detached->appendChild(doc->createElement(u"e"));
    std::vector<DOMNode*> out;
    // Called directly rather than through ExpectDeclined, as just the refusal and the untouched
    // output matter for a detached context. Both a relative and an absolute path are tried.
    EXPECT_FALSE(rzxml_private::TrySelectFast(detached, Wide("e"), false, out));
    EXPECT_FALSE(rzxml_private::TrySelectFast(detached, Wide("/r"), false, out));
    EXPECT_TRUE(out.empty());
    // The element was never inserted, so it is released explicitly; release() takes its child
    // along and requires a node without a parent.
    detached->release();
}

TEST_F(FastPathCases, EntityReferencesAreLeftToXalan) {
    const DocumentPtr doc = Parse(R"(<!DOCTYPE r [<!ENTITY e "<a>v</a>">]><r><o>&e;</o><b/></r>)");
    // The doctype is the document's first child, so r is /2 and o is /2/1.
    const DOMNode* o = Locate(doc.get(), "/2/1");
    ASSERT_NE(o, nullptr);
    // The rest of the test depends on the parser keeping entity reference nodes instead of
    // expanding them in place, so this is asserted first.
    ASSERT_EQ(o->getFirstChild()->getNodeType(), DOMNode::ENTITY_REFERENCE_NODE);
    ExpectDeclined(doc.get(), doc.get(), "/r/o/a");
    ExpectDeclined(doc.get(), doc.get(), "/r[o='v']");
    // The b elements sit outside the reference, but a descendant walk has to pass through o and so
    // meets it.
    ExpectDeclined(doc.get(), doc.get(), "//b");
    // Xalan answers for the data model: the reference's contents in its place.
    const DOMNode* a = o->getFirstChild()->getFirstChild();
    // The entity's a is a child of the reference node in the DOM, yet to XPath it is a child of o,
    // and the string value of o is "v".
    EXPECT_EQ(SelectByXalan(doc.get(), Wide("/r/o/a")).nodes, std::vector<DOMNode*>{const_cast<DOMNode*>(a)});
    EXPECT_EQ(SelectByXalan(doc.get(), Wide("/r[o='v']")).nodes, std::vector<DOMNode*>{o->getParentNode()});
    // Paths that never meet the reference are still taken.
    ExpectSelects(doc.get(), "/", "/r/b", {"/2/2"});
    // Whether a child exists needs no look inside it.
    ExpectSelects(doc.get(), "/", "/r[o]", {"/2"});
    // Both predicates are settled by looking at the children of r, which are o and b; the
    // reference one level further down is not reached.
    ExpectSelects(doc.get(), "/", "/r[*][b]", {"/2"});
}

// Predicates that test for children are linear in the size of the tree: an
// element's string value (its whole subtree) is not taken for them. (Before,
// //a[a] took seconds at 10,000 levels and a minute at 40,000.) Deeper than
// the parser admits, only the direct evaluator answers.
TEST_F(FastPathCases, ChildTestsOnDeepTreesSelectEveryLevel) {
    // On a chain of nested a elements every level but the innermost has a child, so each predicate
    // selects either all but the last level or just the last.
    const struct {
        const char* path;
        bool allButInnermost;  // else the innermost only
    } cases[] = {{"//a[a]", true}, {"//*[not(*)]", false}, {"//a[not(a)]", false}, {"//a[a][*]", true}};
    // The first depth stays under the 10,000 limit tested below and is checked against Xalan too;
    // the second is compared with the expected list alone.
    for (const std::size_t depth : {std::size_t(9998), std::size_t(40000)}) {
        xercesc::DOMDocument* doc = xercesc::DOMImplementationRegistry::getDOMImplementation(u"Core")->createDocument();
        // Takes ownership at once, so the document is released at the end of the iteration and
        // also when a fatal assertion returns early.
        const DocumentPtr owner(doc);
        std::vector<DOMNode*> levels;
        // appendChild returns the node it added, which becomes the next parent. The levels are
        // therefore recorded from the outside in, which is document order.
        for (DOMNode* parent = doc; levels.size() < depth;) {
            parent = parent->appendChild(doc->createElementNS(nullptr, u"a"));
            levels.push_back(parent);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " at depth " + std::to_string(depth));
            const std::vector<DOMNode*> want =
                c.allButInnermost ? std::vector<DOMNode*>(levels.begin(), levels.end() - 1)
                                  : std::vector<DOMNode*>{levels.back()};
            std::vector<DOMNode*> fast;
            ASSERT_TRUE(rzxml_private::TrySelectFast(doc, Wide(c.path), false, fast)) << "declined";
            // The comparison is wrapped in EXPECT_TRUE so that a mismatch prints a node count and
            // not lists of thousands of pointers.
            EXPECT_TRUE(fast == want) << fast.size() << " nodes";
            if (depth <= 10000) {
                EXPECT_TRUE(SelectByXalan(doc, Wide(c.path)).nodes == want) << "Xalan disagrees";
            }
        }
    }
}

// The public handles select through the same route.
TEST_F(FastPathCases, NodeHandlesSelectThroughTheFastPath) {
    rzi::CRzXMLDocument2w doc;
    doc.LoadXML(rzi::MakeWString(u"<orders><order id='1'><customer>A</customer></order>"
                                 u"<order id='2'><customer>B</customer></order></orders>"));
    // Selects both customers, so that the single selection below can be compared with the second
    // handle.
    const std::vector<rzi::CRzXMLNode2w> all = doc.SelectNodes(rzi::MakeWString(u"/orders/order/customer"));
    ASSERT_EQ(all.size(), 2u);
    const rzi::CRzXMLNode2w second = doc.SelectSingleNode(rzi::MakeWString(u"/orders/order[@id='2']/customer"));
    EXPECT_TRUE(second == all[1]);
    // The value is read from the text child, as the selected node is the customer element itself.
    EXPECT_EQ(second.GetFirstChild().GetValue(), rzi::MakeWString(u"B"));
    // There is no third order, and an empty selection gives a handle that compares equal to 0
    // instead of raising.
    EXPECT_TRUE(doc.SelectSingleNode(rzi::MakeWString(u"/orders/order[3]")) == 0);
    try {
        doc.SelectNodes(rzi::MakeWString(u"/orders/z:order"));
        // Reached only if the call above returns normally. The catch then checks the code, the
        // context and the beginning of the message.
        ADD_FAILURE() << "an undeclared prefix must raise";
    } catch (const rzi::CRzXMLException2w& e) {
        EXPECT_EQ(e.GetErrorCode(), kErrorInvalidNode);
        EXPECT_EQ(Narrow(e.GetErrorContext()), "CRzXMLNodeImpl2w::SelectNodes()");
        EXPECT_EQ(Narrow(e.GetErrorMessage()).rfind("The prefix 'z' is not declared.", 0), 0u);
    }
}

}  // namespace
}  // namespace fastpath_test
