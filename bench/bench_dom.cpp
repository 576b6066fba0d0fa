// DOM benchmarks. Each library operation runs beside the raw engine call it
// wraps, on the same input in the same run, so that the ratio of the two is
// what the figures show:
//   LoadXML          vs a raw XercesDOMParser parse of the same UTF-16 bytes
//   GetSubset        vs Xerces' DOMLSSerializer on the same tree
//   SelectSingleNode vs a raw Xalan evaluation with a fresh document wrapper
//                    (the library's direct evaluator answers simple paths)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <xalanc/XPath/XPathEvaluator.hpp>
#include <xalanc/XercesParserLiaison/XercesDOMSupport.hpp>
#include <xalanc/XercesParserLiaison/XercesDocumentWrapper.hpp>
#include <xalanc/XercesParserLiaison/XercesParserLiaison.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/XMLString.hpp>

#include "dom/RzXMLDomImpl.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"
#include "rzi/RzXMLDocument2.h"

namespace {

using rzi::wstring;

// A record-like document of about `bytes` characters: elements with
// attributes, text with entities, comments and CDATA.
wstring MakeDocument(std::size_t bytes) {
    std::string text = "<catalog xmlns:x='urn:x'>";
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        text += "<item id='" + n + "' kind='k" + std::to_string(i % 7) + "'><name>Item number " + n +
                " &amp; friends</name><price currency='EUR'>" + std::to_string(i % 1000) +
                ".50</price><x:note>plain text &lt;" + n + "&gt;</x:note><!-- c" + n +
                " --><data><![CDATA[raw <" + n + ">]]></data><empty/></item>";
    }
    text += "</catalog>";
    return rzi::MakeWStringFromUTF8(text);
}

const wstring& Document(std::size_t bytes) {
    static const wstring oneMB = MakeDocument(1u << 20);
    static const wstring twentyMB = MakeDocument(20u << 20);
    return bytes == (1u << 20) ? oneMB : twentyMB;
}

void SetThroughput(benchmark::State& state, std::size_t unitsPerIteration) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(unitsPerIteration) * 2);
}

// ---------------------------------------------------------------------------
// LoadXML vs raw parse

void BM_LoadXML_Library(benchmark::State& state) {
    const wstring& text = Document(static_cast<std::size_t>(state.range(0)));
    rzi::CRzXMLDocument2w doc;
    for (auto _ : state) {
        doc.LoadXML(text);
        benchmark::DoNotOptimize(doc.GetImpl());
    }
    SetThroughput(state, text.size());
}

void BM_LoadXML_RawXerces(benchmark::State& state) {
    const wstring& text = Document(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size() * 2, "raw",
                                          false);
        source.setEncoding(u"UTF-16");
        xercesc::XercesDOMParser parser;
        parser.setValidationScheme(xercesc::XercesDOMParser::Val_Auto);
        parser.setDoNamespaces(true);
        parser.parse(source);
        xercesc::DOMDocument* doc = parser.adoptDocument();
        benchmark::DoNotOptimize(doc);
        doc->release();
    }
    SetThroughput(state, text.size());
}

BENCHMARK(BM_LoadXML_Library)->Arg(1 << 20)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXML_RawXerces)->Arg(1 << 20)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Moving documents (a 2.4 MB one) against copying them, and a vector of
// eight documents grown by push_back

void BM_DocumentMove(benchmark::State& state) {
    rzi::CRzXMLDocument2w a;
    a.LoadXML(Document(static_cast<std::size_t>(2.4 * (1 << 20))));
    for (auto _ : state) {
        rzi::CRzXMLDocument2w b(std::move(a));
        a = std::move(b);
    }
}

void BM_DocumentCopy(benchmark::State& state) {
    rzi::CRzXMLDocument2w a;
    a.LoadXML(Document(static_cast<std::size_t>(2.4 * (1 << 20))));
    for (auto _ : state) {
        rzi::CRzXMLDocument2w b(a);
        benchmark::DoNotOptimize(b);
    }
}

void BM_VectorOfDocumentsGrows(benchmark::State& state) {
    rzi::CRzXMLDocument2w loaded;
    loaded.LoadXML(Document(static_cast<std::size_t>(2.4 * (1 << 20))));
    std::vector<rzi::CRzXMLDocument2w> originals(8, loaded);
    for (auto _ : state) {
        // Eight push_backs into a vector that grows, and the documents moved
        // back for the next round.
        std::vector<rzi::CRzXMLDocument2w> grown;
        for (auto& doc : originals) grown.push_back(std::move(doc));
        for (std::size_t i = 0; i < originals.size(); ++i) originals[i] = std::move(grown[i]);
        benchmark::DoNotOptimize(grown);
    }
}

BENCHMARK(BM_DocumentMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorOfDocumentsGrows)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// GetSubset vs DOMLSSerializer

const rzi::CRzXMLDocument2w& LoadedDocument() {
    static const rzi::CRzXMLDocument2w doc = [] {
        rzi::CRzXMLDocument2w d;
        d.LoadXML(Document(1u << 20));
        return d;
    }();
    return doc;
}

void BM_GetSubset_Library(benchmark::State& state) {
    const rzi::CRzXMLDocument2w& doc = LoadedDocument();
    std::size_t units = 0;
    for (auto _ : state) {
        const wstring text = doc.GetSubset();
        units = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    SetThroughput(state, units);
}

void BM_GetSubset_RawSerializer(benchmark::State& state) {
    const rzi::CRzXMLDocument2w& doc = LoadedDocument();
    const xercesc::DOMNode* root = rzxml_private::HandleAccess::Node(doc);
    xercesc::DOMImplementation* impl = xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
    std::unique_ptr<xercesc::DOMLSSerializer, void (*)(xercesc::DOMLSSerializer*)> serializer(
        impl->createLSSerializer(), [](xercesc::DOMLSSerializer* s) { s->release(); });
    serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMXMLDeclaration, false);
    std::size_t units = 0;
    for (auto _ : state) {
        XMLCh* text = serializer->writeToString(root);
        units = xercesc::XMLString::stringLen(text);
        benchmark::DoNotOptimize(text);
        xercesc::XMLString::release(&text);
    }
    SetThroughput(state, units);
}

BENCHMARK(BM_GetSubset_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSubset_RawSerializer)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// SelectSingleNode vs raw Xalan, on a small and on the 1 MB document

const rzi::CRzXMLDocument2w& SmallDocument() {
    static const rzi::CRzXMLDocument2w doc = [] {
        rzi::CRzXMLDocument2w d;
        d.LoadXML(MakeDocument(8u << 10));
        return d;
    }();
    return doc;
}

const rzi::CRzXMLDocument2w& SelectionDocument(int which) { return which == 0 ? SmallDocument() : LoadedDocument(); }

const rzi::wstring kSimplePath = rzi::MakeWString(u"/catalog/item/price");

void BM_SelectSingleNode_Library(benchmark::State& state) {
    const rzi::CRzXMLDocument2w& doc = SelectionDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rzi::CRzXMLNode2w node = doc.SelectSingleNode(kSimplePath);
        benchmark::DoNotOptimize(node.GetImpl());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SelectSingleNode_RawXalan(benchmark::State& state) {
    const rzi::CRzXMLDocument2w& doc = SelectionDocument(static_cast<int>(state.range(0)));
    const auto* dom = static_cast<const xercesc::DOMDocument*>(rzxml_private::HandleAccess::Node(doc));
    xalanc::MemoryManager& memory = xalanc::XalanMemMgrs::getDefaultXercesMemMgr();
    for (auto _ : state) {
        xalanc::XercesParserLiaison liaison(memory);
        xalanc::XercesDOMSupport support(liaison);
        // Built with its indexes, as the parser liaison builds it by default:
        // a lazily built wrapper orders large node sets by tree walks and
        // does not finish on the 1 MB document.
        xalanc::XercesDocumentWrapper wrapper(memory, dom, false, true, true);
        xalanc::XPathEvaluator evaluator(memory);
        xalanc::XalanNode* node =
            evaluator.selectSingleNode(support, &wrapper, rzxml_private::ToXMLCh(kSimplePath), wrapper.getDocumentElement());
        benchmark::DoNotOptimize(node);
    }
    state.SetItemsProcessed(state.iterations());
}

// An expression the direct evaluator leaves to Xalan.
void BM_SelectSingleNode_LibraryXalanRoute(benchmark::State& state) {
    const rzi::CRzXMLDocument2w& doc = SelectionDocument(static_cast<int>(state.range(0)));
    const rzi::wstring expression = rzi::MakeWString(u"(/catalog/item/price | /catalog/item/name)[1]");
    for (auto _ : state) {
        rzi::CRzXMLNode2w node = doc.SelectSingleNode(expression);
        benchmark::DoNotOptimize(node.GetImpl());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SelectSingleNode_Library)->Arg(0)->Arg(1);
BENCHMARK(BM_SelectSingleNode_LibraryXalanRoute)->Arg(0)->Arg(1);
BENCHMARK(BM_SelectSingleNode_RawXalan)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    xalanc::XPathEvaluator::initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xalanc::XPathEvaluator::terminate();
    return 0;
}
