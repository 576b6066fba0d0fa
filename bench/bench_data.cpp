// Data store reads and writes by a simple path, paired with a raw Xerces DOM
// walk of the same path on the same tree, and the same read through an
// expression that only the XPath processor evaluates. Then a store built by
// creation paths beside pugixml doing the same lookups, and a cursor walk
// over all records beside a raw Xerces walk, with the goals' ratios at the
// end of the run.
//
// Store shape: the orders document of bench_support.h, written compact;
// the size argument counts all elements (four to an order).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>

#ifdef RZXML2_HAVE_PUGIXML
#include <pugixml.hpp>
#endif
#include <xercesc/util/PlatformUtils.hpp>

#include "bench_support.h"
#include "dom/RzXMLDomImpl.h"
#include "rzi/RzXMLData2.h"

namespace {

using rzi::CRzXMLData2w;
using rzi::wstring;
using rzbench::FirstText;
using rzbench::Wide;
using rzbench::WalkToCustomer;

// One store per size, built on first use and kept for the whole run.
CRzXMLData2w& StoreOfSize(long elements) {
    static std::map<long, std::unique_ptr<CRzXMLData2w>> stores;
    auto& slot = stores[elements];
    if (!slot) {
        // Four elements to an order.
        slot = std::make_unique<CRzXMLData2w>(Wide(rzbench::OrdersText(static_cast<std::size_t>(elements / 4), false)));
    }
    return *slot;
}

xercesc::DOMDocument* DomOf(CRzXMLData2w& store) {
    return rzxml_private::HandleAccess::DocumentImpl(store.GetCRzXMLData2wImpl()->GetDocument()).GetDOMDocument();
}

const wstring kPath = Wide("/orders/order[5]/customer");

// Reads the value at path from a store of state.range(0) elements.
void ReadFromStore(benchmark::State& state, const wstring& path) {
    CRzXMLData2w& store = StoreOfSize(state.range(0));
    wstring value;
    for (auto _ : state) {
        store.GetData(value, path);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

void StoreGetData(benchmark::State& state) { ReadFromStore(state, kPath); }

void DomGetData(benchmark::State& state) {
    xercesc::DOMDocument* doc = DomOf(StoreOfSize(state.range(0)));
    wstring value;
    for (auto _ : state) {
        const xercesc::DOMNode* text = FirstText(WalkToCustomer(doc, 5));
        value.assign(reinterpret_cast<const unsigned short*>(text->getNodeValue()));
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

// The same element through an expression the direct evaluator declines, so
// that every call compiles and runs it with the XPath processor.
const wstring kGeneralPath = Wide("/orders/order[position()=5]/customer");

void StoreGetDataGeneralXPath(benchmark::State& state) { ReadFromStore(state, kGeneralPath); }

void StoreSetData(benchmark::State& state) {
    CRzXMLData2w& store = StoreOfSize(state.range(0));
    const wstring value = Wide("customer five");
    for (auto _ : state) store.SetData(value, kPath);
    state.SetItemsProcessed(state.iterations());
}

void DomSetData(benchmark::State& state) {
    xercesc::DOMDocument* doc = DomOf(StoreOfSize(state.range(0)));
    const wstring value = Wide("customer five");
    for (auto _ : state) {
        static_cast<xercesc::DOMText*>(FirstText(WalkToCustomer(doc, 5)))
            ->setData(reinterpret_cast<const XMLCh*>(value.c_str()));
    }
    state.SetItemsProcessed(state.iterations());
}

// ---- building by creation paths ------------------------------------------

// Records of the build: CreateNodes("/orders/order[id='oN']") and two
// AddData by "[@id='oN']", as an application fills a store.
void StoreBuildByCreationPaths(benchmark::State& state) {
    for (auto _ : state) {
        CRzXMLData2w store;
        for (long i = 0; i < state.range(0); ++i) {
            const std::string id = "o" + std::to_string(i);
            store.CreateNodes(Wide("/orders/order[id='" + id + "']"));
            store.AddData(Wide("Customer " + id), Wide("/orders/order[@id='" + id + "']/customer"));
            store.AddData(Wide("12.50"), Wide("/orders/order[@id='" + id + "']/total"));
        }
        benchmark::DoNotOptimize(store.HasRoot());
    }
}

#ifdef RZXML2_HAVE_PUGIXML
// The same three lookups of each record with pugixml.
void PugixmlBuildSameLookups(benchmark::State& state) {
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_node orders = doc.append_child("orders");
        for (long i = 0; i < state.range(0); ++i) {
            const std::string id = "o" + std::to_string(i);
            if (!orders.find_child_by_attribute("order", "id", id.c_str())) {
                orders.append_child("order").append_attribute("id") = id.c_str();
            }
            orders.find_child_by_attribute("order", "id", id.c_str())
                .append_child("customer")
                .text()
                .set(("Customer " + id).c_str());
            orders.find_child_by_attribute("order", "id", id.c_str()).append_child("total").text().set("12.50");
        }
        benchmark::DoNotOptimize(doc.first_child());
    }
}
BENCHMARK(PugixmlBuildSameLookups)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(StoreBuildByCreationPaths)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- cursor walk ------------------------------------------------------------

// From the root to its first child, then along all its siblings.
void StoreCursorWalk(benchmark::State& state) {
    CRzXMLData2w& store = StoreOfSize(state.range(0));
    long steps = 0;
    for (auto _ : state) {
        store.CursorToRoot();
        for (long moved = store.CursorToFirstChild(); moved; moved = store.CursorToNextSibling()) ++steps;
    }
    benchmark::DoNotOptimize(steps);
}

void DomCursorWalk(benchmark::State& state) {
    xercesc::DOMDocument* doc = DomOf(StoreOfSize(state.range(0)));
    long steps = 0;
    for (auto _ : state) {
        for (const xercesc::DOMNode* n = doc->getDocumentElement()->getFirstChild(); n; n = n->getNextSibling()) {
            steps += n->getNodeType() == xercesc::DOMNode::ELEMENT_NODE;
        }
    }
    benchmark::DoNotOptimize(steps);
}
BENCHMARK(StoreCursorWalk)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DomCursorWalk)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK(StoreGetData)->Arg(10000)->Arg(100000);
BENCHMARK(DomGetData)->Arg(10000)->Arg(100000);
BENCHMARK(StoreGetDataGeneralXPath)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreSetData)->Arg(10000)->Arg(100000);
BENCHMARK(DomSetData)->Arg(10000)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
    rzbench::RecordingReporter reporter;
    if (!rzbench::RunRecorded(argc, argv, reporter)) return 1;
    std::printf("\nGoals (ratio of times):\n");
    reporter.Goal("store build / pugixml, 10,000 records", "StoreBuildByCreationPaths/10000/iterations:1",
                  "PugixmlBuildSameLookups/10000/iterations:1", 0, 2.0);
    reporter.Goal("store cursor walk / raw Xerces walk", "StoreCursorWalk/100000", "DomCursorWalk/100000", 0, 1.2);
    benchmark::Shutdown();
    return 0;
}
