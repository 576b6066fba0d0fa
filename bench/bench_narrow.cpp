// The narrow (UTF-8) edition against the wide one, each read also done by
// hand-written Xerces code on the same tree (items per second are reads per
// second; narrow/wide is the narrow edition's overhead, library/raw the
// library's):
//  - a store read: GetData of the text at /orders/order[5]/customer of the
//    orders document (bench_support.h), 10,000 elements;
//  - a message field read: GetSourceAddress of a message with a non-ASCII
//    source address;
// and, for each, the UTF-8 conversions alone that the narrow read makes
// (narrow minus wide against this shows what the forwarding itself costs).
#include <benchmark/benchmark.h>

#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "bench_support.h"
#include "frame/RzXMLImplUtils2w.h"
#include "dom/RzXMLDomImpl.h"
#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLMsg2.h"

namespace {

using rzbench::Wide;
using rzi::wstring;

constexpr long kOrders = 2500;  // four elements to an order
const std::string kPath = "/orders/order[5]/customer";
const std::string kSource = "N\xC5\x8D" "de-\xE4\xB8\xAD-\xF0\x9F\x98\x80";  // Nōde-中-😀

// Each edition's text type, from UTF-8.
template <class Text> Text TextOf(const std::string& utf8);
template <> std::string TextOf<std::string>(const std::string& utf8) { return utf8; }
template <> wstring TextOf<wstring>(const std::string& utf8) { return Wide(utf8); }

// One store of each edition, built on first use.
template <class Store, class Text>
Store& Orders() {
    static Store store(TextOf<Text>(rzbench::OrdersText(kOrders, false)));
    return store;
}

template <class Store, class Text>
void StoreRead(benchmark::State& state) {
    Store& store = Orders<Store, Text>();
    const Text path = TextOf<Text>(kPath);
    Text value;
    for (auto _ : state) {
        store.GetData(value, path);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

void RawStoreRead(benchmark::State& state) {
    const xercesc::DOMDocument* doc = rzxml_private::HandleAccess::DocumentImpl(
        Orders<rzi::CRzXMLData2w, wstring>().GetCRzXMLData2wImpl()->GetDocument()).GetDOMDocument();
    wstring value;
    for (auto _ : state) {
        const xercesc::DOMNode* text = rzbench::FirstText(rzbench::WalkToCustomer(doc, 5));
        value.assign(reinterpret_cast<const unsigned short*>(text->getNodeValue()));
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

// The conversions of a narrow store read: the path in, the caller's text
// in (the out-parameter starts as the caller's text) and the result out.
void StoreReadConversions(benchmark::State& state) {
    const std::string path = kPath;
    std::string value;
    Orders<rzi::CRzXMLData2, std::string>().GetData(value, path);
    for (auto _ : state) {
        wstring widePath = rzi::gXMLImplUtils.TranscodeFromUTF8(path);
        wstring wideValue = rzi::gXMLImplUtils.TranscodeFromUTF8(value);
        value = rzi::gXMLImplUtils.TransCodeToUTF8(wideValue);
        benchmark::DoNotOptimize(widePath);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Msg, class Text>
Msg& Message() {
    static Msg msg = [] {
        Msg m;
        m.SetSourceAddress(TextOf<Text>(kSource));
        m.SetBody(Msg(TextOf<Text>("<GetStatus><Unit>7</Unit></GetStatus>")).GetBody().GetOwnerDocument());
        return m;
    }();
    return msg;
}

template <class Msg, class Text>
void MessageFieldRead(benchmark::State& state) {
    const Msg& msg = Message<Msg, Text>();
    for (auto _ : state) {
        Text value = msg.GetSourceAddress();
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

// The conversion of a narrow field read: the result out.
void MessageFieldReadConversion(benchmark::State& state) {
    const wstring address = Message<rzi::CRzXMLMsg2w, wstring>().GetSourceAddress();
    for (auto _ : state) {
        std::string value = rzi::gXMLImplUtils.TransCodeToUTF8(address);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

// The first element called name at or below node, depth first.
const xercesc::DOMNode* FindElement(const xercesc::DOMNode* node, const char16_t* name) {
    if (rzbench::IsElementNamed(node, name)) return node;
    for (const xercesc::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        if (const xercesc::DOMNode* found = FindElement(child, name)) return found;
    }
    return nullptr;
}

// The same field read from the same envelope text parsed by the library
// into a document, walked by hand.
void RawMessageFieldRead(benchmark::State& state) {
    static const rzi::CRzXMLDocument2w doc = [] {
        rzi::CRzXMLDocument2w d;
        d.LoadXML(Message<rzi::CRzXMLMsg2w, wstring>().GetMessageContentsw());
        return d;
    }();
    const xercesc::DOMDocument* dom = rzxml_private::HandleAccess::DocumentImpl(doc).GetDOMDocument();
    for (auto _ : state) {
        const xercesc::DOMNode* text = rzbench::FirstText(FindElement(dom, u"Src"));
        wstring value(reinterpret_cast<const unsigned short*>(text->getNodeValue()));
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(StoreRead, rzi::CRzXMLData2w, wstring)->Name("StoreRead/wide");
BENCHMARK_TEMPLATE(StoreRead, rzi::CRzXMLData2, std::string)->Name("StoreRead/narrow");
BENCHMARK(RawStoreRead)->Name("StoreRead/raw");
BENCHMARK(StoreReadConversions)->Name("StoreRead/conversions");
BENCHMARK_TEMPLATE(MessageFieldRead, rzi::CRzXMLMsg2w, wstring)->Name("MessageFieldRead/wide");
BENCHMARK_TEMPLATE(MessageFieldRead, rzi::CRzXMLMsg2, std::string)->Name("MessageFieldRead/narrow");
BENCHMARK(RawMessageFieldRead)->Name("MessageFieldRead/raw");
BENCHMARK(MessageFieldReadConversion)->Name("MessageFieldRead/conversion");

}  // namespace

BENCHMARK_MAIN();
