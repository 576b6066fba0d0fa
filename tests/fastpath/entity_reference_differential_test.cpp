// Differential test of selections on documents with entity references
// against the XPath data model, in which an entity reference is replaced by
// its contents. Each random document is parsed twice: with its entity
// references kept as nodes (as documents load), and with the parser putting
// their contents in their place. Over the second, the processor's wrapper
// of the DOM has the data model's nodes (once the document type node is
// taken out of both) and is the reference. Every route
// over the first - the routed selection (all or the first node), the direct
// evaluator where it answers, the processor's route - must select the same
// nodes of the data model, named by their positions in it, or raise the
// same error. (Expressions on the namespace axis are left out: its results
// are declarations that the wrapper gives on every document.)
//
// Longer runs by hand: RZXML2_ENTITY_DIFF_COUNT=<documents> and
// RZXML2_ENTITY_DIFF_SEED=<seed> in the environment, or
// --entity-diff-count=<n> and --entity-diff-seed=<n> on the command line.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "dom/RzFastPath.h"
#include "fastpath/fastpath_test_support.h"

namespace fastpath_test {
namespace {

using xercesc::DOMNode;

constexpr unsigned long kDefaultDocuments = 300;
constexpr unsigned long kDefaultSeed = 20261219;
constexpr unsigned kExpressionsPerDocument = 30;
constexpr std::size_t kMaxReportedFailures = 10;

std::string NameOf(const DOMNode* node) {
    std::string out;
    for (const XMLCh* c = node->getNodeName(); *c; ++c) out += *c < 128 ? static_cast<char>(*c) : '?';
    return out;
}

bool IsText(const DOMNode* node) {
    const auto type = node->getNodeType();
    return type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE;
}

// The children of node in the data model: entity references replaced by
// their contents, however deeply nested.
void ModelChildren(const DOMNode* node, std::vector<const DOMNode*>& out) {
    for (const DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE) {
            ModelChildren(child, out);
        } else {
            out.push_back(child);
        }
    }
}

const DOMNode* ModelParent(const DOMNode* node) {
    const DOMNode* parent = node->getParentNode();
    while (parent && parent->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE) parent = parent->getParentNode();
    return parent;
}

// A node named by its place in the data model: the kind and position of it
// and of each ancestor among their siblings, a run of adjacent text being
// one text node (whichever DOM node of the run stands for it).
std::string ModelPath(const DOMNode* node) {
    if (!node) return "(null)";
    switch (node->getNodeType()) {
    case DOMNode::DOCUMENT_NODE: return "/";
    case DOMNode::ATTRIBUTE_NODE:
        return ModelPath(static_cast<const xercesc::DOMAttr*>(node)->getOwnerElement()) + "/@" +
               NameOf(node);
    default: break;
    }
    const DOMNode* parent = ModelParent(node);
    if (!parent) return "(detached)";
    std::vector<const DOMNode*> siblings;
    ModelChildren(parent, siblings);
    unsigned position = 0;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (!(IsText(siblings[i]) && i > 0 && IsText(siblings[i - 1]))) ++position;
        if (siblings[i] == node) break;
    }
    std::string kind;
    switch (node->getNodeType()) {
    case DOMNode::ELEMENT_NODE: kind = NameOf(node); break;
    case DOMNode::TEXT_NODE:
    case DOMNode::CDATA_SECTION_NODE: kind = "text()"; break;
    case DOMNode::COMMENT_NODE: kind = "comment()"; break;
    case DOMNode::PROCESSING_INSTRUCTION_NODE: kind = "processing-instruction()"; break;
    default: kind = "node(" + std::to_string(node->getNodeType()) + ")"; break;
    }
    const std::string above = parent->getNodeType() == DOMNode::DOCUMENT_NODE ? "" : ModelPath(parent);
    return above + "/" + kind + "[" + std::to_string(position) + "]";
}

// What a selection gave, in data-model terms.
std::string ModelOutcome(const Selection& s) {
    if (s.failed) return "error " + std::to_string(s.code) + " (" + s.context + ") \"" + s.message + "\"";
    std::string out = "[";
    for (std::size_t i = 0; i < s.nodes.size(); ++i) out += (i ? ", " : "") + ModelPath(s.nodes[i]);
    return out + "]";
}

std::vector<DOMNode*> Elements(xercesc::DOMDocument* doc) {
    std::vector<DOMNode*> out;
    for (DOMNode* n : AllNodes(doc)) {
        if (n->getNodeType() == DOMNode::ELEMENT_NODE) out.push_back(n);
    }
    return out;
}

bool HasEntityReference(xercesc::DOMDocument* doc) {
    for (const DOMNode* n : AllNodes(doc)) {
        if (n->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE) return true;
    }
    return false;
}

TEST(EntityReferenceDifferential, EveryRouteSelectsWhatTheDataModelHolds) {
    xercesc::XMLPlatformUtils::Initialize();
    const unsigned long documents = Setting("entity-diff-count", "RZXML2_ENTITY_DIFF_COUNT", kDefaultDocuments);
    const unsigned long seed = Setting("entity-diff-seed", "RZXML2_ENTITY_DIFF_SEED", kDefaultSeed);
    Rng rng(static_cast<Rng::result_type>(seed));
    std::size_t evaluations = 0, nonEmpty = 0, fastAnswers = 0, withReferences = 0, failures = 0;
    for (unsigned long d = 0; d < documents; ++d) {
        const std::string text = RandomEntityDocumentText(rng);
        const bool namespaces = d % 3 != 2;
        DocumentPtr kept = ParseDocument(text, namespaces, true);
        DocumentPtr expanded = ParseDocument(text, namespaces, false);
        ASSERT_TRUE(kept && expanded) << text;
        // The wrapper shows the document type node, which the data model
        // does not have (the processor's tree leaves it out): both parses
        // lose it, so that what is compared is the entity references.
        for (xercesc::DOMDocument* doc : {kept.get(), expanded.get()}) {
            if (DOMNode* type = doc->getDoctype()) doc->removeChild(type)->release();
        }
        withReferences += HasEntityReference(kept.get());
        ASSERT_FALSE(HasEntityReference(expanded.get())) << text;
        const std::vector<DOMNode*> keptElements = Elements(kept.get());
        const std::vector<DOMNode*> expandedElements = Elements(expanded.get());
        ASSERT_EQ(keptElements.size(), expandedElements.size()) << text;

        for (unsigned i = 0; i < kExpressionsPerDocument; ++i) {
            // The document or an element, the same in both parses.
            const bool fromDocument = Chance(rng, 35) || keptElements.empty();
            const std::size_t index = fromDocument ? 0 : Pick(rng, static_cast<unsigned>(keptElements.size()));
            const DOMNode* keptContext = fromDocument ? kept.get() : keptElements[index];
            const DOMNode* expandedContext = fromDocument ? expanded.get() : expandedElements[index];
            const unsigned r = Pick(rng, 100);
            const std::string path = r < 50   ? RandomGeneralExpression(rng)
                                     : r < 80 ? GuidedPath(rng, expandedContext, expanded.get())
                                              : RandomSimplePath(rng);
            // Namespace nodes are the wrapper's answer on every document
            // (its declarations): not compared.
            if (path.find("namespace::") != std::string::npos) continue;
            const rzi::wstring expression = Wide(path);
            const std::string reference = ModelOutcome(SelectByXalanOverWrapper(expandedContext, expression));
            ++evaluations;
            nonEmpty += reference != "[]" && reference.compare(0, 5, "error") != 0;

            std::vector<std::pair<std::string, std::string>> routes = {
                {"processor", ModelOutcome(SelectByXalan(keptContext, expression))},
                {"routed", ModelOutcome(SelectRouted(keptContext, expression, false))},
            };
            Selection fast;
            if (rzxml_private::TrySelectFast(keptContext, expression, false, fast.nodes)) {
                ++fastAnswers;
                routes.emplace_back("direct evaluator", ModelOutcome(fast));
            }
            // The first node alone: compared with the reference's first.
            Selection first = SelectByXalanOverWrapper(expandedContext, expression);
            if (first.nodes.size() > 1) first.nodes.resize(1);
            const std::string firstReference = ModelOutcome(first);
            const std::string firstRouted = ModelOutcome(SelectRouted(keptContext, expression, true));

            for (const auto& [route, outcome] : routes) {
                if (outcome != reference && ++failures <= kMaxReportedFailures) {
                    ADD_FAILURE() << "the " << route << " differs from the data model\n  expression: " << path
                                  << "\n  context:    " << ModelPath(keptContext) << "\n  document:   " << text
                                  << "\n  model:      " << reference << "\n  " << route << ": " << outcome;
                }
            }
            if (firstRouted != firstReference && ++failures <= kMaxReportedFailures) {
                ADD_FAILURE() << "the routed first node differs from the data model\n  expression: " << path
                              << "\n  context:    " << ModelPath(keptContext) << "\n  document:   " << text
                              << "\n  model:      " << firstReference << "\n  routed:     " << firstRouted;
            }
        }
    }
    std::printf("[ entity diff ] seed %lu, %lu documents (%zu with references), %zu expressions, %zu selected "
                "something, %zu answered by the direct evaluator\n",
                seed, documents, withReferences, evaluations, nonEmpty, fastAnswers);
    EXPECT_EQ(failures, 0u) << "disagreements (only the first " << kMaxReportedFailures << " are shown)";
    EXPECT_GT(withReferences, documents / 2) << "few documents kept entity references";
    EXPECT_GT(nonEmpty, evaluations / 10) << "expressions rarely select anything";
}

}  // namespace
}  // namespace fastpath_test
