// Selection by simple paths: the direct evaluator beside the Xalan path it
// replaces, a hand-written DOM walk, pugixml's precompiled XPath (when
// linked) and the data store's GetData, all in one run on the same
// documents. The run ends with the ratios the goals are stated in:
//   /orders/order[5]/customer, 1 MB: fast path >= 1000x faster than Xalan,
//                                    within 5x of a hand-written walk
//   /orders/order[9000]/customer:    faster than pugixml's precompiled query
//   a path near the start:           20 MB within 1.5x of 1 MB
// The documents are indented (a white-space text node between elements);
// the "compact" 1 MB document has none, as the data store writes them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#ifdef RZXML2_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

#include "bench_support.h"
#include "dom/RzFastPath.h"
#include "dom/RzXMLDomImpl.h"
#include "dom/RzXPath.h"
#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLDocument2.h"

namespace {

using rzi::wstring;
using xercesc::DOMNode;
using rzbench::OrdersText;
using rzbench::Wide;

// Has to stay at 9000 or more: kFarOn and the order9000 hand walks pick the 9000th order, and both
// documents of this size are measured with them.
constexpr std::size_t kSmallOrders = 10000;   // about 1 MB of text
constexpr std::size_t kLargeOrders = 200000;  // about 20 MB

// The positions in these two paths are repeated as plain numbers, 5 and 9000, where the
// hand-written walks are registered. Change both together, or the ratios compare different
// elements.
const char* const kNearStart = "/orders/order[5]/customer";
const char* const kFarOn = "/orders/order[9000]/customer";
// The same selection spelled with an axis, which the direct evaluator leaves
// to Xalan: the data store's cost before the fast path.
const char* const kNearStartViaXalan = "/child::orders/child::order[5]/child::customer";

// adoptDocument() hands the document to its caller, and Xerces documents are given back with
// release() rather than delete.
struct DocumentDeleter {
    void operator()(xercesc::DOMDocument* doc) const { doc->release(); }
};

// One set of inputs per size, made on first use.
struct Inputs {
    // text is a member because the constructor parses it and Store() and Pugi() read it again
    // later, so that the engines all work from the same characters.
    Inputs(std::size_t orders, bool indented) : text(OrdersText(orders, indented)) {
        xercesc::XercesDOMParser parser;
        parser.setDoNamespaces(true);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "orders");
        parser.parse(source);
        // Takes the document away from the parser, whose destructor at the end of this constructor
        // would otherwise free the tree.
        dom.reset(parser.adoptDocument());
    }
    // The store is built from the text on the first call and returned as it is afterwards. Callers
    // fetch it before their timing loop, which keeps the build out of the figures.
    rzi::CRzXMLData2w& Store() {
        if (!store) store = std::make_unique<rzi::CRzXMLData2w>(Wide(text));
        return *store;
    }
#ifdef RZXML2_HAVE_PUGIXML
    pugi::xml_document& Pugi() {
        // The flag turns true only after a successful load, so a failed one is tried again on the
        // next call.
        if (!pugiLoaded) pugiLoaded = static_cast<bool>(pugi.load_string(text.c_str()));
        return pugi;
    }
    pugi::xml_document pugi;
    bool pugiLoaded = false;
#endif
    std::string text;
    std::unique_ptr<xercesc::DOMDocument, DocumentDeleter> dom;
    std::unique_ptr<rzi::CRzXMLData2w> store;
};

// These values are the benchmarks' arguments and therefore the last part of their names: k20MB
// makes "BM_FastPath/order5/1". main() looks results up by such names, so renumbering here means
// changing the strings there.
constexpr long k1MB = 0;
constexpr long k20MB = 1;
constexpr long k1MBCompact = 2;

// The inputs named by the benchmark's argument.
Inputs& BySize(const benchmark::State& state) {
    // The static in each case is built when that case is first reached, so a run filtered to the
    // small documents does not parse the 20 MB one. The benchmark library may call a function
    // several times to settle its iteration count, and those calls share the same inputs. An
    // argument other than k1MB or k20MB gets the compact document.
    switch (state.range(0)) {
    case k1MB: {
        static Inputs inputs(kSmallOrders, true);
        return inputs;
    }
    case k20MB: {
        static Inputs inputs(kLargeOrders, true);
        return inputs;
    }
    default: {
        static Inputs inputs(kSmallOrders, false);
        return inputs;
    }
    }
}

const DOMNode* HandWalk(const xercesc::DOMDocument* doc, long position) {
    return rzbench::WalkToCustomer(doc, position);
}

void CheckFound(benchmark::State& state, bool found) {
    // Called after the timing loops, so the check costs nothing in the figures. A path that
    // selects nothing is reported as an error rather than as a very good time.
    if (!found) state.SkipWithError("the path selected nothing");
}

// ---- the DOM selection ------------------------------------------------------

void BM_FastPath(benchmark::State& state, const char* path) {
    Inputs& in = BySize(state);
    const wstring expression = Wide(path);
    std::vector<DOMNode*> out;
    for (auto _ : state) {
        // clear() keeps the vector's capacity, so later iterations add their node without
        // allocating again.
        out.clear();
        const bool taken = rzxml_private::TrySelectFast(in.dom.get(), expression, true, out);
        benchmark::DoNotOptimize(taken);
        benchmark::DoNotOptimize(out.data());
    }
    // Judges the last iteration by what it left in out: exactly one node, where BM_Xalan accepts
    // one or more.
    CheckFound(state, out.size() == 1);
}

void BM_Xalan(benchmark::State& state, const char* path) {
    Inputs& in = BySize(state);
    const wstring expression = Wide(path);
    std::vector<DOMNode*> out;
    for (auto _ : state) {
        out.clear();
        // Evaluates the expression from its text on each iteration; nothing is prepared before the
        // loop but the converted string.
        rzxml_private::SelectWithXalan(in.dom.get(), expression, out);
        benchmark::DoNotOptimize(out.data());
    }
    CheckFound(state, !out.empty());
}

void BM_HandWalk(benchmark::State& state, long position) {
    Inputs& in = BySize(state);
    const DOMNode* found = nullptr;
    for (auto _ : state) {
        found = HandWalk(in.dom.get(), position);
        benchmark::DoNotOptimize(found);
    }
    CheckFound(state, found != nullptr);
}

// The public route: a node handle's SelectSingleNode.
void BM_SelectSingleNode(benchmark::State& state, const char* path) {
    Inputs& in = BySize(state);
    // The document's handle is made once, outside the loop. What is timed is the selection
    // together with making and destroying the handle of the result.
    const rzi::CRzXMLNode2w document = rzxml_private::HandleAccess::MakeNode(in.dom.get());
    const wstring expression = Wide(path);
    bool found = false;
    for (auto _ : state) {
        const rzi::CRzXMLNode2w node = document.SelectSingleNode(expression);
        found = node != 0;
        benchmark::DoNotOptimize(found);
    }
    CheckFound(state, found);
}

#ifdef RZXML2_HAVE_PUGIXML
void BM_Pugixml(benchmark::State& state, const char* path) {
    Inputs& in = BySize(state);
    // The query is compiled and the document loaded before the loop, so pugixml is timed for
    // evaluation alone, which is its best case.
    const pugi::xpath_query query(path);
    pugi::xml_document& doc = in.Pugi();
    pugi::xpath_node found;
    for (auto _ : state) {
        found = query.evaluate_node(doc);
        benchmark::DoNotOptimize(found);
    }
    CheckFound(state, static_cast<bool>(found));
}

void BM_PugixmlValue(benchmark::State& state, const char* path) {
    Inputs& in = BySize(state);
    const pugi::xpath_query query(path);
    pugi::xml_document& doc = in.Pugi();
    std::string value;
    for (auto _ : state) {
        // An empty result gives a null node, whose child_value() is an empty string, so a path
        // without a match ends in CheckFound's error.
        value = query.evaluate_node(doc).node().child_value();
        benchmark::DoNotOptimize(value.data());
    }
    CheckFound(state, !value.empty());
}
#endif

// ---- the data store ---------------------------------------------------------

void BM_GetData(benchmark::State& state, const char* path) {
    rzi::CRzXMLData2w& store = BySize(state).Store();
    const wstring expression = Wide(path);
    wstring value;
    for (auto _ : state) {
        // value is reused between iterations, so its buffer can be too. The check after the loop
        // sees what the last call left in it.
        store.GetData(value, expression);
        benchmark::DoNotOptimize(value.data());
    }
    CheckFound(state, !value.empty());
}

// The hand-written walk that also reads the value, as GetData does.
void BM_HandWalkValue(benchmark::State& state, long position) {
    Inputs& in = BySize(state);
    wstring value;
    for (auto _ : state) {
        const DOMNode* found = HandWalk(in.dom.get(), position);
        // The customer element's text is its first child. The cast is between two 16-bit character
        // types, and the length is counted here because the node hands out a terminated string.
        const XMLCh* text = found->getFirstChild()->getNodeValue();
        value.assign(reinterpret_cast<const unsigned short*>(text), xercesc::XMLString::stringLen(text));
        benchmark::DoNotOptimize(value.data());
    }
    CheckFound(state, !value.empty());
}

// The second argument becomes the middle part of the name, as in "BM_FastPath/order5/0", which
// main() uses to find the result. A registration that a goal refers to has to keep its name.
BENCHMARK_CAPTURE(BM_FastPath, order5, kNearStart)->Arg(k1MB)->Arg(k20MB);
BENCHMARK_CAPTURE(BM_HandWalk, order5, 5)->Arg(k1MB)->Arg(k20MB);
BENCHMARK_CAPTURE(BM_SelectSingleNode, order5, kNearStart)->Arg(k1MB)->Arg(k20MB);
BENCHMARK_CAPTURE(BM_Xalan, order5, kNearStart)->Arg(k1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FastPath, order9000, kFarOn)->Arg(k1MB)->Arg(k1MBCompact)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HandWalk, order9000, 9000)->Arg(k1MB)->Arg(k1MBCompact)->Unit(benchmark::kMicrosecond);
#ifdef RZXML2_HAVE_PUGIXML
BENCHMARK_CAPTURE(BM_Pugixml, order5, kNearStart)->Arg(k1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pugixml, order9000, kFarOn)->Arg(k1MB)->Arg(k1MBCompact)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PugixmlValue, order9000, kFarOn)->Arg(k1MB)->Arg(k1MBCompact)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK_CAPTURE(BM_GetData, order5, kNearStart)->Arg(k1MB)->Arg(k20MB);
BENCHMARK_CAPTURE(BM_HandWalkValue, order5, 5)->Arg(k1MB);
// The same function and store as order5, differing only in how the path is spelled, so their ratio
// shows what the direct evaluator saves in GetData.
BENCHMARK_CAPTURE(BM_GetData, order5_via_xalan, kNearStartViaXalan)->Arg(k1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetData, order9000, kFarOn)->Arg(k1MB)->Arg(k1MBCompact)->Unit(benchmark::kMicrosecond);

// ---- the goals --------------------------------------------------------------

}  // namespace

int main(int argc, char** argv) {
    rzbench::RecordingReporter reporter;
    // Without a completed run there are no times to compare, so the program ends with 1 before any
    // goal is printed.
    if (!rzbench::RunRecorded(argc, argv, reporter)) return 1;

    std::printf("\nGoals (ratio of times per call):\n");
    // The ratio is the first benchmark's time over the second's, followed by its lower and upper
    // bound, with 0 for a bound that is not set. With 2,000 ns for Xalan and 1 ns for the fast
    // path the ratio is 2000, which meets the 1000.
    reporter.Goal("Xalan / fast path, order[5], 1 MB", "BM_Xalan/order5/0", "BM_FastPath/order5/0", 1000, 0);
    reporter.Goal("fast path / hand-written walk, order[5], 1 MB", "BM_FastPath/order5/0", "BM_HandWalk/order5/0", 0, 5);
    reporter.Goal("pugixml / fast path, order[9000], 1 MB", "BM_Pugixml/order9000/0", "BM_FastPath/order9000/0", 1, 0);
    reporter.Goal("pugixml / fast path, order[9000], 1 MB compact", "BM_Pugixml/order9000/2",
                  "BM_FastPath/order9000/2", 1, 0);
    // Measures the walk rather than the library: it shows whether a plain walk over the Xerces
    // tree can beat pugixml at all on this document.
    reporter.Goal("pugixml / hand-written walk, order[9000], 1 MB", "BM_Pugixml/order9000/0",
                  "BM_HandWalk/order9000/0", 1, 0);
    // The larger document has twenty times the orders, but the fifth is equally near the start, so
    // a selection that stops at its match should take about the same time in both.
    reporter.Goal("fast path 20 MB / 1 MB, order[5]", "BM_FastPath/order5/1", "BM_FastPath/order5/0", 0, 1.5);
    reporter.Goal("GetData via Xalan / GetData, order[5], 1 MB", "BM_GetData/order5_via_xalan/0", "BM_GetData/order5/0",
                  1000, 0);
    reporter.Goal("GetData / hand-written walk with value, order[5], 1 MB", "BM_GetData/order5/0",
                  "BM_HandWalkValue/order5/0", 0, 5);
    reporter.Goal("pugixml with value / GetData, order[9000], 1 MB", "BM_PugixmlValue/order9000/0",
                  "BM_GetData/order9000/0", 1, 0);
    reporter.Goal("pugixml with value / GetData, order[9000], 1 MB compact", "BM_PugixmlValue/order9000/2",
                  "BM_GetData/order9000/2", 1, 0);
    reporter.Goal("GetData 20 MB / 1 MB, order[5]", "BM_GetData/order5/1", "BM_GetData/order5/0", 0, 1.5);
    benchmark::Shutdown();
    return 0;
}
