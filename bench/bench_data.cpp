// Data store reads and writes by a simple path, paired with a raw Xerces DOM
// walk of the same path on the same tree, and the same read through an
// expression that only the XPath processor evaluates.
//
// Store shape: <orders> with order elements, each holding one customer
// element with a text value; the size argument counts all elements.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>

#include "dom/RzXMLDomImpl.h"
#include "rzi/RzXMLData2.h"

namespace {

using rzi::CRzXMLData2w;
using rzi::wstring;

wstring Wide(const std::string& ascii) { return wstring(ascii.begin(), ascii.end()); }

// One store per size, built on first use and kept for the whole run.
CRzXMLData2w& StoreOfSize(long elements) {
    static std::map<long, std::unique_ptr<CRzXMLData2w>> stores;
    auto& slot = stores[elements];
    if (!slot) {
        std::string text = "<orders>";
        for (long i = 0; i < (elements - 1) / 2; ++i) {
            text += "<order><customer>c" + std::to_string(i) + "</customer></order>";
        }
        text += "</orders>";
        slot = std::make_unique<CRzXMLData2w>(Wide(text));
    }
    return *slot;
}

xercesc::DOMDocument* DomOf(CRzXMLData2w& store) {
    return rzxml_private::HandleAccess::DocumentImpl(store.GetCRzXMLData2wImpl()->GetDocument()).GetDOMDocument();
}

bool NameIs(const xercesc::DOMNode* node, const char16_t* name) {
    return node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
           std::char_traits<char16_t>::compare(node->getNodeName(), name, std::char_traits<char16_t>::length(name) + 1) == 0;
}

// The n-th (1-based) child element called name, or null.
xercesc::DOMNode* NthChild(const xercesc::DOMNode* parent, const char16_t* name, int n) {
    for (xercesc::DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        if (NameIs(child, name) && --n == 0) return child;
    }
    return nullptr;
}

// /orders/order[5]/customer walked by hand.
xercesc::DOMNode* WalkToCustomer(xercesc::DOMDocument* doc) {
    xercesc::DOMNode* orders = doc->getDocumentElement();
    if (!orders || !NameIs(orders, u"orders")) return nullptr;
    xercesc::DOMNode* order = NthChild(orders, u"order", 5);
    return order ? NthChild(order, u"customer", 1) : nullptr;
}

xercesc::DOMNode* FirstText(const xercesc::DOMNode* element) {
    for (xercesc::DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() == xercesc::DOMNode::TEXT_NODE) return child;
    }
    return nullptr;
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
        const xercesc::DOMNode* text = FirstText(WalkToCustomer(doc));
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
        static_cast<xercesc::DOMText*>(FirstText(WalkToCustomer(doc)))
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
