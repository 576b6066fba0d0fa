// Differential test of the two processor routes: evaluation over the
// processor's own tree built from the DOM must select exactly what the
// wrapper of the DOM selects (same DOM nodes, same order, same errors), on
// random documents and on general expressions: axes, unions, functions,
// node tests, namespaces, and the simple and edge paths of the direct
// evaluator's tests. Half of the documents have their CDATA sections turned
// into text and are normalised, so that the tree route is taken for them
// (it steps aside for CDATA and adjacent text).
//
// Longer runs by hand: RZXML2_TREE_DIFF_COUNT=<documents> and
// RZXML2_TREE_DIFF_SEED=<seed> in the environment, or --tree-diff-count=<n>
// and --tree-diff-seed=<n> on the command line.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "fastpath/fastpath_test_support.h"

namespace fastpath_test {
namespace {

using xercesc::DOMNode;

constexpr unsigned long kDefaultDocuments = 300;
constexpr unsigned long kDefaultSeed = 20261218;
constexpr unsigned kExpressionsPerDocument = 30;
constexpr std::size_t kMaxReportedFailures = 10;

// CDATA sections become text nodes; normalize() then joins adjacent text.
void WithoutCDATA(xercesc::DOMDocument* doc) {
    std::vector<DOMNode*> sections;
    for (DOMNode* n : AllNodes(doc)) {
        if (n->getNodeType() == DOMNode::CDATA_SECTION_NODE) sections.push_back(n);
    }
    for (DOMNode* section : sections) {
        DOMNode* text = doc->createTextNode(section->getNodeValue());
        section->getParentNode()->replaceChild(text, section)->release();
    }
    doc->normalize();
}

TEST(SourceTreeDifferential, SelectsWhatTheWrapperSelectsOnRandomDocuments) {
    xercesc::XMLPlatformUtils::Initialize();
    const unsigned long documents = Setting("tree-diff-count", "RZXML2_TREE_DIFF_COUNT", kDefaultDocuments);
    const unsigned long seed = Setting("tree-diff-seed", "RZXML2_TREE_DIFF_SEED", kDefaultSeed);
    Rng rng(static_cast<Rng::result_type>(seed));
    const DocumentKind kinds[] = {DocumentKind::Parsed, DocumentKind::ParsedAndGrown, DocumentKind::Built,
                                  DocumentKind::ParsedNoNs};
    std::size_t evaluations = 0, nonEmpty = 0, errors = 0, failures = 0;
    for (unsigned long d = 0; d < documents; ++d) {
        DocumentPtr document = MakeRandomDocument(rng, kinds[d % std::size(kinds)]);
        ASSERT_TRUE(document);
        if (d % 2 == 0) WithoutCDATA(document.get());
        const std::vector<DOMNode*> nodes = AllNodes(document.get());
        for (unsigned i = 0; i < kExpressionsPerDocument; ++i) {
            const DOMNode* context = Chance(rng, 40) ? document.get() : nodes[Pick(rng, static_cast<unsigned>(nodes.size()))];
            const unsigned r = Pick(rng, 100);
            const std::string text = r < 60 ? RandomGeneralExpression(rng)
                                     : r < 80 ? RandomEdgePath(rng)
                                              : GuidedPath(rng, context, document.get());
            const rzi::wstring expression = Wide(text);
            const Selection tree = SelectByXalan(context, expression);
            const Selection wrapper = SelectByXalanOverWrapper(context, expression);
            ++evaluations;
            nonEmpty += !wrapper.nodes.empty();
            errors += wrapper.failed;
            if (!SameOutcome(tree, wrapper) && ++failures <= kMaxReportedFailures) {
                ADD_FAILURE() << "the source tree differs from the wrapper\n  expression: " << text
                              << "\n  context:  " << DescribeNode(context)
                              << "\n  document: " << SerializeForMessage(document.get())
                              << "\n  wrapper:  " << Describe(wrapper) << "\n  tree:     " << Describe(tree);
            }
        }
    }
    std::printf("[ tree diff ] seed %lu, %lu documents, %zu expressions, %zu selected something, %zu errors\n", seed,
                documents, evaluations, nonEmpty, errors);
    EXPECT_EQ(failures, 0u);
    EXPECT_GT(nonEmpty, evaluations / 10);
}

}  // namespace
}  // namespace fastpath_test
