// Differential test: on random documents and random paths, the direct
// evaluator must select exactly the nodes Xalan selects (same nodes, same
// order) whenever it accepts a path, must never accept a path Xalan rejects,
// and the routed selection must equal Xalan's in nodes and errors.
//
// The normal suite runs a fixed seed and a bounded count. Longer runs by
// hand: RZXML2_DIFF_COUNT=<documents> RZXML2_DIFF_SEED=<seed> in the
// environment, or --diff-count=<n> --diff-seed=<n> on the command line.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xercesc/util/PlatformUtils.hpp>

#include "dom/RzFastPath.h"
#include "fastpath/fastpath_test_support.h"

namespace fastpath_test {
namespace {

using xercesc::DOMNode;

// With the defaults a run makes 500 times 40, or 20,000, path checks, each in two modes.
constexpr unsigned long kDefaultDocuments = 500;
constexpr unsigned long kDefaultSeed = 20240611;
constexpr unsigned kPathsPerDocument = 40;
// The other 75 percent are simple paths, and the acceptance share is measured on those alone.
constexpr unsigned kEdgePathPercent = 25;
constexpr std::size_t kMaxReportedFailures = 15;
// Simple paths the fast path must accept at least (undeclared prefixes, the
// declined xmlns prefix and the like account for the rest).
constexpr double kMinAcceptedShare = 0.70;

// Counters for one whole run. The path counters go up once per path, although each path is checked
// in two modes; failures counts every disagreement, including those not printed.
struct Tally {
    std::size_t evaluations = 0;
    std::size_t simplePaths = 0;
    std::size_t simpleAccepted = 0;
    std::size_t acceptedNonEmpty = 0;
    std::size_t edgeAccepted = 0;
    std::size_t xalanErrors = 0;
    std::size_t failures = 0;
};

class FastPathDifferential : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xercesc::XMLPlatformUtils::Initialize(); }

    // Counts first and then decides whether to print, so the 15th failure is still reported in
    // full and the 16th is not. The document is serialized only for reported failures.
    void Fail(const std::string& what, const DOMNode* document, const DOMNode* context, const std::string& path,
              const std::string& detail) {
        if (++tally_.failures > kMaxReportedFailures) return;
        ADD_FAILURE() << what << "\n  path:     " << path << "\n  context:  " << DescribeNode(context)
                      << "\n  document: " << SerializeForMessage(document) << "\n  " << detail;
    }

    // Runs one path through Xalan, the direct evaluator and the routed selection. Xalan is asked
    // once and its answer serves both modes, cut to one node for first-only.
    void Check(const DOMNode* document, const DOMNode* context, const std::string& path, bool simple) {
        const rzi::wstring expression = Wide(path);
        const Selection reference = SelectByXalan(context, expression);
        ++tally_.evaluations;
        if (reference.failed) ++tally_.xalanErrors;
        for (const bool firstOnly : {false, true}) {
            Selection expected = reference;
            if (firstOnly && expected.nodes.size() > 1) expected.nodes.resize(1);

            std::vector<DOMNode*> fast;
            const bool accepted = rzxml_private::TrySelectFast(context, expression, firstOnly, fast);
            const std::string mode = firstOnly ? " (first only)" : "";
            // Counted in the full mode alone, so that a path is not counted twice. The bool
            // operands add 0 or 1.
            if (!firstOnly) {
                tally_.simplePaths += simple;
                tally_.simpleAccepted += simple && accepted;
                tally_.edgeAccepted += !simple && accepted;
                tally_.acceptedNonEmpty += accepted && !fast.empty();
            }
            // Tested before the node comparison: a rejected expression has no valid node list to
            // compare with, and an accepted but empty result could otherwise pass for agreement.
            if (accepted && reference.failed) {
                Fail("fast path accepted an expression Xalan rejects" + mode, document, context, path,
                     "xalan: " + Describe(reference) + "\n  fast:  " + DescribeNodes(fast));
            } else if (accepted && fast != expected.nodes) {
                Fail("fast path differs from Xalan" + mode, document, context, path,
                     "xalan: " + Describe(expected) + "\n  fast:  " + DescribeNodes(fast));
            } else if (!accepted && !fast.empty()) {
                Fail("fast path declined but left nodes behind" + mode, document, context, path, DescribeNodes(fast));
            }

            // Checked whether or not the fast path accepted, so both the direct route and the
            // fallback to Xalan are covered, errors included.
            const Selection routed = SelectRouted(context, expression, firstOnly);
            if (!SameOutcome(routed, expected)) {
                Fail("routed selection differs from Xalan" + mode, document, context, path,
                     "xalan:  " + Describe(expected) + "\n  routed: " + Describe(routed));
            }
        }
    }

    Tally tally_;
};

// Mostly element and document contexts, as the store and the envelope use;
// now and then another node kind.
const DOMNode* PickContext(Rng& rng, const DOMNode* document, const std::vector<DOMNode*>& nodes) {
    // The thresholds divide draws from 0 to 99 into 35 for the document, 25 for the document
    // element, 35 for a random element and 5 for a node of any kind.
    const unsigned r = Pick(rng, 100);
    if (r < 35) return document;
    std::vector<DOMNode*> elements;
    for (DOMNode* n : nodes) {
        if (n->getNodeType() == DOMNode::ELEMENT_NODE) elements.push_back(n);
    }
    // The test for an empty list also protects the draw below, which needs at least one element to
    // pick from.
    if (r < 60 || elements.empty()) {
        // The document element need not be the first child, as a doctype, comment or processing
        // instruction may precede it.
        const DOMNode* root = document->getFirstChild();
        while (root && root->getNodeType() != DOMNode::ELEMENT_NODE) root = root->getNextSibling();
        return root ? root : document;
    }
    if (r < 95) return elements[Pick(rng, static_cast<unsigned>(elements.size()))];
    return nodes[Pick(rng, static_cast<unsigned>(nodes.size()))];
}

TEST_F(FastPathDifferential, SelectsWhatXalanSelectsOnRandomDocuments) {
    const unsigned long documents = Setting("diff-count", "RZXML2_DIFF_COUNT", kDefaultDocuments);
    const unsigned long seed = Setting("diff-seed", "RZXML2_DIFF_SEED", kDefaultSeed);
    // One generator feeds documents, contexts and paths, so the order of draws is part of what a
    // seed means: adding or moving a draw changes everything after it. To repeat a failure in a
    // later document, use the same seed with a count large enough to reach it.
    Rng rng(static_cast<Rng::result_type>(seed));
    // Used in rotation by document number. Parsed is listed twice, so it makes up two of every
    // five documents.
    const DocumentKind kinds[] = {DocumentKind::Parsed, DocumentKind::ParsedAndGrown, DocumentKind::Parsed,
                                  DocumentKind::ParsedNoNs, DocumentKind::Built};
    for (unsigned long d = 0; d < documents; ++d) {
        DocumentPtr document = MakeRandomDocument(rng, kinds[d % std::size(kinds)]);
        ASSERT_TRUE(document) << "generated document " << d << " is not well-formed";
        // These pointers belong to the document and are valid just for this iteration, which is
        // why the list is rebuilt for each one.
        const std::vector<DOMNode*> nodes = AllNodes(document.get());
        for (unsigned i = 0; i < kPathsPerDocument; ++i) {
            const DOMNode* context = PickContext(rng, document.get(), nodes);
            // A single draw chooses the generator: 0 to 24 gives an edge path, 25 to 74 a guided
            // path built from the context and document, and 75 to 99 a random simple path.
            const unsigned kind = Pick(rng, 100);
            const bool simple = kind >= kEdgePathPercent;
            const std::string path = !simple                       ? RandomEdgePath(rng)
                                     : kind < kEdgePathPercent + 50 ? GuidedPath(rng, context, document.get())
                                                                    : RandomSimplePath(rng);
            Check(document.get(), context, path, simple);
        }
    }

    // The zero case avoids dividing by zero. A run without simple paths gets a share of 0 and so
    // fails the minimum below instead of passing without having tested anything.
    const double share = tally_.simplePaths ? double(tally_.simpleAccepted) / double(tally_.simplePaths) : 0.0;
    std::printf(
        "[ diff     ] seed %lu, %lu documents, %zu paths: fast path took %zu of %zu simple paths (%.1f%%), %zu "
        "edge paths; %zu accepted paths selected something; %zu Xalan errors\n",
        seed, documents, tally_.evaluations, tally_.simpleAccepted, tally_.simplePaths, 100.0 * share,
        tally_.edgeAccepted, tally_.acceptedNonEmpty, tally_.xalanErrors);
    // Checks the full count, so failures beyond the printed ones still show in the result.
    EXPECT_EQ(tally_.failures, 0u) << "disagreements (only the first " << kMaxReportedFailures << " are shown)";
    EXPECT_GE(share, kMinAcceptedShare) << "the fast path declines too many simple paths";
    // Guards against a run that agrees merely because both sides select nothing. With 12,000
    // accepted simple paths, for example, more than 3,000 accepted paths must have found a node;
    // accepted edge paths count towards that number too.
    EXPECT_GT(tally_.acceptedNonEmpty, tally_.simpleAccepted / 4) << "accepted paths rarely select anything";
}

}  // namespace
}  // namespace fastpath_test
