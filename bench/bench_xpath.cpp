// The predicates of the direct evaluator on the orders document, in one run
// beside the routes and peers they are measured against:
//   routed   - what a node handle does (direct evaluator, Xalan for the rest)
//   xalan    - the processor's route (its own tree of the document, kept while unchanged)
//   cached   - Xalan with a prebuilt indexed wrapper and a compiled expression
//   pugixml  - pugixml's precompiled query (when linked)
// The run ends with the ratios of the goals: the direct evaluator within 2x
// of pugixml at 1 MB and 20 MB, and never slower than the Xalan routes; the
// general route (an expression outside the direct evaluator) linear in the
// document, its first call within cached Xalan plus half the parse, and its
// repeated calls on an unchanged document within 1.2x cached Xalan. (The
// per-call wrapper route is measured at 1 MB only.) Last, the predicates
// that test for children on a deep document (<a><a>...</a></a>), routed
// (2,500 to 80,000 levels, deeper than the parser admits, as AppendSubset
// builds them), over the processor's route (to 10,000 levels) and as a
// hand-written walk of the DOM: all linear in the depth. A cost growing
// with the square of the depth takes 16 times as long for 4 times the
// levels, a linear one 4 times, apart from caches: a walk of a tree that
// outgrows the second-level cache and then the address translation cache
// (from about 7,500 and 20,000 levels here) costs several times more per
// level. So the routed selection is held to the hand-written walk (within
// 3 times at 10,000 and 80,000 levels) and the processor's route to its
// own growth (10,000 levels within 8 times 2,500).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/XPath/ElementPrefixResolverProxy.hpp>
#include <xalanc/XPath/NodeRefListBase.hpp>
#include <xalanc/XPath/XObject.hpp>
#include <xalanc/XPath/XObjectFactoryDefault.hpp>
#include <xalanc/XPath/XPath.hpp>
#include <xalanc/XPath/XPathConstructionContextDefault.hpp>
#include <xalanc/XPath/XPathEnvSupportDefault.hpp>
#include <xalanc/XPath/XPathExecutionContextDefault.hpp>
#include <xalanc/XPath/XPathFactoryDefault.hpp>
#include <xalanc/XPath/XPathProcessorImpl.hpp>
#include <xalanc/XercesParserLiaison/XercesDOMSupport.hpp>
#include <xalanc/XercesParserLiaison/XercesDocumentWrapper.hpp>
#include <xalanc/XercesParserLiaison/XercesParserLiaison.hpp>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#ifdef RZXML2_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

#include "bench_support.h"
#include "dom/RzTreeChange.h"
#include "dom/RzXPath.h"

namespace {

using xercesc::DOMNode;
namespace xalan = xalanc;

constexpr std::size_t kSmallOrders = 10000;   // about 1 MB of text
constexpr std::size_t kLargeOrders = 200000;  // about 20 MB
constexpr long k1MB = 0;
constexpr long k20MB = 1;

struct Expression {
    const char* text;
    bool firstOnly;  // SelectSingleNode rather than SelectNodes
};
// The selections people write most, on the orders document.
const Expression kGreater{"//order[amount > 100]/customer", false};
const Expression kLast{"/orders/order[last()]", true};
const Expression kContains{"//customer[contains(., 'Customer 9999')]", true};
const Expression kById{"//order[@id='500']", true};

struct DocumentDeleter {
    void operator()(xercesc::DOMDocument* doc) const { doc->release(); }
};

struct Inputs {
    explicit Inputs(std::size_t orders) : text(rzbench::OrdersText(orders, true)) {
        xercesc::XercesDOMParser parser;
        parser.setDoNamespaces(true);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "orders");
        parser.parse(source);
        dom.reset(parser.adoptDocument());
#ifdef RZXML2_HAVE_PUGIXML
        pugi.load_string(text.c_str());
#endif
    }
    std::string text;
    std::unique_ptr<xercesc::DOMDocument, DocumentDeleter> dom;
#ifdef RZXML2_HAVE_PUGIXML
    pugi::xml_document pugi;
#endif
};

Inputs& BySize(const benchmark::State& state) {
    if (state.range(0) == k20MB) {
        static Inputs inputs(kLargeOrders);
        return inputs;
    }
    static Inputs inputs(kSmallOrders);
    return inputs;
}

void CheckFound(benchmark::State& state, std::size_t count) {
    if (count == 0) state.SkipWithError("the expression selected nothing");
}

// Times select(document, expression, out) on the document of the size.
template <class Select>
void MeasureSelection(benchmark::State& state, Expression e, Select&& select) {
    Inputs& in = BySize(state);
    const rzi::wstring expression = rzbench::Wide(e.text);
    std::vector<DOMNode*> out;
    for (auto _ : state) {
        out.clear();
        select(in.dom.get(), expression, out);
        benchmark::DoNotOptimize(out.data());
    }
    CheckFound(state, out.size());
}

void BM_Routed(benchmark::State& state, Expression e) {
    MeasureSelection(state, e, [&](const DOMNode* doc, const rzi::wstring& expression, std::vector<DOMNode*>& out) {
        rzxml_private::SelectNodesFromDOM(doc, expression, e.firstOnly, out);
    });
}

// Repeated calls on the unchanged document: one untimed call first.
void BM_Xalan(benchmark::State& state, Expression e) {
    std::vector<DOMNode*> warmUp;
    rzxml_private::SelectWithXalan(BySize(state).dom.get(), rzbench::Wide(e.text), warmUp);
    MeasureSelection(state, e, rzxml_private::SelectWithXalan);
    // Whether the document's tree was kept between the calls.
    state.counters["kept"] = rzxml_private::KeepsTreeFor(BySize(state).dom.get()) ? 1 : 0;
}

// Xalan with everything that does not depend on the call made once.
void BM_CachedXalan(benchmark::State& state, Expression e) {
    Inputs& in = BySize(state);
    rzxml_private::EnsureXPathEngine();
    xalan::MemoryManager& memory = xalan::XalanMemMgrs::getDefaultXercesMemMgr();
    xalan::XercesParserLiaison liaison(memory);
    xalan::XercesDOMSupport domSupport(liaison);
    xalan::XercesDocumentWrapper wrapper(memory, in.dom.get(), false, true, true);
    xalan::XPathEnvSupportDefault envSupport(memory);
    xalan::XObjectFactoryDefault objectFactory(memory);
    xalan::XPathExecutionContextDefault executionContext(envSupport, domSupport, objectFactory);
    xalan::XPathFactoryDefault xpathFactory(memory);
    xalan::XPathProcessorImpl processor(memory);
    xalan::XPathConstructionContextDefault constructionContext(memory);
    const xalan::ElementPrefixResolverProxy resolver(wrapper.mapNode(in.dom->getDocumentElement()), envSupport,
                                                     domSupport, memory);
    xalan::XPath* const xpath = xpathFactory.create();
    const xalan::XPathGuard guard(xpathFactory, xpath);
    const xalan::XalanDOMString text(e.text, memory);
    processor.initXPath(*xpath, constructionContext, text, resolver);
    std::vector<DOMNode*> out;
    for (auto _ : state) {
        out.clear();
        const xalan::XObjectPtr result(xpath->execute(&wrapper, resolver, executionContext));
        const xalan::NodeRefListBase& nodes = result->nodeset();
        const auto count = e.firstOnly && nodes.getLength() > 0 ? 1 : nodes.getLength();
        for (xalan::NodeRefListBase::size_type i = 0; i < count; ++i) {
            out.push_back(const_cast<DOMNode*>(wrapper.mapNode(nodes.item(i))));
        }
        benchmark::DoNotOptimize(out.data());
    }
    CheckFound(state, out.size());
}

#ifdef RZXML2_HAVE_PUGIXML
void BM_Pugixml(benchmark::State& state, Expression e) {
    Inputs& in = BySize(state);
    const pugi::xpath_query query(e.text);
    std::size_t count = 0;
    for (auto _ : state) {
        if (e.firstOnly) {
            const pugi::xpath_node node = query.evaluate_node(in.pugi);
            count = node ? 1 : 0;
            benchmark::DoNotOptimize(node);
        } else {
            const pugi::xpath_node_set nodes = query.evaluate_node_set(in.pugi);
            count = nodes.size();
            benchmark::DoNotOptimize(nodes.begin());
        }
    }
    CheckFound(state, count);
}
#endif

// Outside the direct evaluator: the processor's route over its own tree
// built from the DOM, repeated on the unchanged document (the tree and the
// compiled expression are kept: BM_Xalan) and as the first call after a
// change (BM_FirstCall); and (1 MB) over the wrapper, which keeps nothing.
const Expression kGeneral{"//order[amount > 100]/child::customer", false};

void BM_FirstCall(benchmark::State& state, Expression e) {
    MeasureSelection(state, e, [](const DOMNode* doc, const rzi::wstring& expression, std::vector<DOMNode*>& out) {
        rzxml_private::NoteTreeChanged(doc);
        rzxml_private::SelectWithXalan(doc, expression, out);
    });
}

void BM_XalanOverWrapper(benchmark::State& state, Expression e) {
    MeasureSelection(state, e, rzxml_private::SelectWithXalanOverWrapper);
}

// Parsing the document text, for the goal stated against it.
void BM_Parse(benchmark::State& state) {
    Inputs& in = BySize(state);
    for (auto _ : state) {
        xercesc::XercesDOMParser parser;
        parser.setDoNamespaces(true);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(in.text.data()), in.text.size(), "orders");
        parser.parse(source);
        benchmark::DoNotOptimize(parser.getDocument());
    }
}

// A document of elements `a` nested `depth` deep, built through the DOM
// with the namespace-aware calls, so that its nodes are those of a parse.
xercesc::DOMDocument* DeepDocument(long depth) {
    static std::map<long, std::unique_ptr<xercesc::DOMDocument, DocumentDeleter>> documents;
    auto& doc = documents[depth];
    if (!doc) {
        xercesc::DOMImplementation* impl = xercesc::DOMImplementationRegistry::getDOMImplementation(u"Core");
        doc.reset(impl->createDocument());
        DOMNode* parent = doc.get();
        for (long i = 0; i < depth; ++i) parent = parent->appendChild(doc->createElementNS(nullptr, u"a"));
    }
    return doc.get();
}

// Times select on the deep document of the benchmark's depth; expected:
// the number of nodes the expression selects there.
template <class Select>
void MeasureDeep(benchmark::State& state, const char* text, long expected, Select&& select) {
    const xercesc::DOMDocument* doc = DeepDocument(state.range(0));
    const rzi::wstring expression = rzbench::Wide(text);
    std::vector<DOMNode*> out;
    for (auto _ : state) {
        out.clear();
        select(doc, expression, out);
        benchmark::DoNotOptimize(out.data());
    }
    if (static_cast<long>(out.size()) != expected) state.SkipWithError("the expression selected a wrong number of nodes");
}

// Every element but the innermost has a child; only the innermost has none.
struct DeepExpression {
    const char* text;
    bool allButOne;  // selects depth - 1 nodes, else one
};
const DeepExpression kWithChild{"//a[a]", true};
const DeepExpression kWithoutChild{"//*[not(*)]", false};

void BM_DeepRouted(benchmark::State& state, DeepExpression e) {
    MeasureDeep(state, e.text, e.allButOne ? state.range(0) - 1 : 1,
                [](const DOMNode* doc, const rzi::wstring& expression, std::vector<DOMNode*>& out) {
                    rzxml_private::SelectNodesFromDOM(doc, expression, false, out);
                });
}

// What a programmer would write for the two expressions: a walk of every
// element, testing its children.
void WalkDeep(const DOMNode* doc, bool withChild, std::vector<DOMNode*>& out) {
    for (DOMNode* n = doc->getFirstChild(); n;) {
        if (n->getNodeType() == DOMNode::ELEMENT_NODE) {
            bool childElement = false;
            for (DOMNode* c = n->getFirstChild(); c && !childElement; c = c->getNextSibling()) {
                childElement = withChild ? rzbench::IsElementNamed(c, u"a") : c->getNodeType() == DOMNode::ELEMENT_NODE;
            }
            if (childElement == withChild && (!withChild || rzbench::IsElementNamed(n, u"a"))) out.push_back(n);
        }
        if (DOMNode* child = n->getFirstChild()) {
            n = child;
            continue;
        }
        while (n && !n->getNextSibling()) n = n->getParentNode();
        if (n) n = n->getNextSibling();
    }
}

void BM_DeepWalk(benchmark::State& state, DeepExpression e) {
    MeasureDeep(state, e.text, e.allButOne ? state.range(0) - 1 : 1,
                [&](const DOMNode* doc, const rzi::wstring&, std::vector<DOMNode*>& out) { WalkDeep(doc, e.allButOne, out); });
}

// Repeated calls on the unchanged document (the processor's tree is kept).
void BM_DeepXalan(benchmark::State& state, DeepExpression e) {
    MeasureDeep(state, e.text, e.allButOne ? state.range(0) - 1 : 1, rzxml_private::SelectWithXalan);
}

// The processor refuses trees deeper than the parser admits (10,000 levels).
void DeepLevels(benchmark::internal::Benchmark* b) { b->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond); }
void DeeperLevels(benchmark::internal::Benchmark* b) {
    DeepLevels(b);
    b->Arg(40000)->Arg(80000);
}

BENCHMARK_CAPTURE(BM_Xalan, general, kGeneral)->Arg(k1MB)->Arg(k20MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstCall, general, kGeneral)->Arg(k1MB)->Arg(k20MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XalanOverWrapper, general, kGeneral)->Arg(k1MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CachedXalan, general, kGeneral)->Arg(k1MB)->Arg(k20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(k1MB)->Arg(k20MB)->Unit(benchmark::kMillisecond);

#define RZ_XPATH_BENCH(name, expression)                                                                  \
    BENCHMARK_CAPTURE(BM_Routed, name, expression)->Arg(k1MB)->Arg(k20MB)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(BM_Xalan, name, expression)->Arg(k1MB)->Unit(benchmark::kMicrosecond);             \
    BENCHMARK_CAPTURE(BM_CachedXalan, name, expression)->Arg(k1MB)->Unit(benchmark::kMicrosecond);
RZ_XPATH_BENCH(greater, kGreater)
RZ_XPATH_BENCH(last, kLast)
RZ_XPATH_BENCH(contains, kContains)
RZ_XPATH_BENCH(by_id, kById)
BENCHMARK_CAPTURE(BM_DeepRouted, with_child, kWithChild)->Apply(DeeperLevels);
BENCHMARK_CAPTURE(BM_DeepRouted, without_child, kWithoutChild)->Apply(DeeperLevels);
BENCHMARK_CAPTURE(BM_DeepWalk, with_child, kWithChild)->Apply(DeeperLevels);
BENCHMARK_CAPTURE(BM_DeepWalk, without_child, kWithoutChild)->Apply(DeeperLevels);
BENCHMARK_CAPTURE(BM_DeepXalan, with_child, kWithChild)->Apply(DeepLevels);
BENCHMARK_CAPTURE(BM_DeepXalan, without_child, kWithoutChild)->Apply(DeepLevels);
#ifdef RZXML2_HAVE_PUGIXML
BENCHMARK_CAPTURE(BM_Pugixml, greater, kGreater)->Arg(k1MB)->Arg(k20MB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pugixml, last, kLast)->Arg(k1MB)->Arg(k20MB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pugixml, contains, kContains)->Arg(k1MB)->Arg(k20MB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pugixml, by_id, kById)->Arg(k1MB)->Arg(k20MB)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    rzbench::RecordingReporter reporter;
    if (!rzbench::RunRecorded(argc, argv, reporter)) return 1;

    std::printf("\nGoals (ratio of times per call, routed selection first):\n");
    for (const char* name : {"greater", "last", "contains", "by_id"}) {
        const std::string routed = std::string("BM_Routed/") + name;
        for (const char* size : {"/0", "/1"}) {
            reporter.Goal(routed + size + " vs pugixml", routed + size, std::string("BM_Pugixml/") + name + size, 0, 2.0);
        }
        reporter.Goal(routed + "/0 vs Xalan", routed + "/0", std::string("BM_Xalan/") + name + "/0", 0, 1.0);
        reporter.Goal(routed + "/0 vs cached Xalan", routed + "/0", std::string("BM_CachedXalan/") + name + "/0", 0, 1.0);
    }
    reporter.Goal("general first call vs wrapper, 1 MB", "BM_FirstCall/general/0", "BM_XalanOverWrapper/general/0", 0,
                  1.0);
    reporter.GoalOverSum("general first call 20 MB / (cached Xalan + parse / 2)", "BM_FirstCall/general/1",
                         {{"BM_CachedXalan/general/1", 1.0}, {"BM_Parse/1", 0.5}}, 1.0);
    reporter.Goal("general first call 20 MB / 1 MB (linear: about 20)", "BM_FirstCall/general/1",
                  "BM_FirstCall/general/0", 0, 25.0);
    for (const char* size : {"/0", "/1"}) {
        reporter.Goal(std::string("general repeated") + size + " vs cached Xalan", std::string("BM_Xalan/general") + size,
                      std::string("BM_CachedXalan/general") + size, 0, 1.2);
    }
    for (const char* name : {"with_child", "without_child"}) {
        const std::string routed = std::string("BM_DeepRouted/") + name, walk = std::string("BM_DeepWalk/") + name,
                          xalan = std::string("BM_DeepXalan/") + name;
        for (const char* depth : {"/10000", "/80000"}) {
            reporter.Goal(routed + depth + " vs walk", routed + depth, walk + depth, 0, 3.0);
        }
        reporter.Goal(xalan + " 10,000 / 2,500 levels (linear: about 4)", xalan + "/10000", xalan + "/2500", 0, 8.0);
    }
    benchmark::Shutdown();
    return 0;
}
