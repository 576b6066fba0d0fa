// Data store reads and writes by a simple path, paired with a raw Xerces DOM
// walk of the same path on the same tree, and the same read through an
// expression that only the XPath processor evaluates.
//
// Store shape: the orders document of bench_support.h, written compact;
// the size argument counts all elements (four to an order).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>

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

BENCHMARK(StoreGetData)->Arg(10000)->Arg(100000);
BENCHMARK(DomGetData)->Arg(10000)->Arg(100000);
BENCHMARK(StoreGetDataGeneralXPath)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreSetData)->Arg(10000)->Arg(100000);
BENCHMARK(DomSetData)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
