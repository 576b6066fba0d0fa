// Transformer benchmarks. Every route of the library runs beside the
// processor by itself on the same bytes in the same run; the ratio of the
// two is what the figures show:
//   Raw/StreamToStream      the processor parses the source and compiles the
//                           stylesheet itself, stream to stream
//   Raw/CompiledStream      the same with a stylesheet compiled beforehand
//   Raw/WrappedDOM          a parsed DOM wrapped for the processor, result
//                           built into a DOM (the route the library avoids)
//   Lib/Stream              Transform(istream, istream, ostream)
//   Lib/RegisteredStream    Transform(istream, ostream, handle)
//   Lib/Document            Transform(doc, doc, doc), from a parsed document
//   Lib/RegisteredDocument  Transform(doc, doc, handle)
//   Lib/Store               Transform(store, store, store)
// Sizes: documents of about 1 MB and 20 MB of orders.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTResultTarget.hpp>
#include <xalanc/XalanTransformer/XalanCompiledStylesheet.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xalanc/XalanTransformer/XercesDOMWrapperParsedSource.hpp>
#include <xalanc/XercesParserLiaison/FormatterToXercesDOM.hpp>
#include <xalanc/XercesParserLiaison/XercesDOMSupport.hpp>
#include <xalanc/XercesParserLiaison/XercesParserLiaison.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>

#include "dom/RzXMLDomImpl.h"
#include "rzi/RzXML2.h"

namespace {

using rzi::CRzXMLData2w;
using rzi::CRzXMLDocument2w;
using rzi::CRzXSL2w;

// A summary of orders: totals of a few regions (by key), every order's
// line above a minimum. Linear in the document, as the processor's own
// grouping idioms are not.
const std::string kSummarySheet =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:param name='minimum' select='100'/>"
    "<xsl:key name='byRegion' match='order' use='@region'/>"
    "<xsl:template match='/'>"
    "<summary count='{count(orders/order)}' sum='{sum(orders/order/total)}'>"
    "<regions>"
    "<region name='r1' orders='{count(key(\"byRegion\", \"r1\"))}'>"
    "<xsl:value-of select='sum(key(\"byRegion\", \"r1\")/total)'/></region>"
    "<region name='r7' orders='{count(key(\"byRegion\", \"r7\"))}'>"
    "<xsl:value-of select='sum(key(\"byRegion\", \"r7\")/total)'/></region>"
    "</regions>"
    "<lines><xsl:apply-templates select='orders/order'/></lines>"
    "</summary>"
    "</xsl:template>"
    "<xsl:template match='order'>"
    "<xsl:if test='total &gt;= $minimum'>"
    "<line id='{@id}' customer='{customer}' items='{count(items/item)}'><xsl:value-of select='total'/></line>"
    "</xsl:if>"
    "</xsl:template>"
    "</xsl:stylesheet>";

std::string MakeOrders(std::size_t bytes) {
    std::string text = "<orders>";
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        text += "<order id='o" + n + "' region='r" + std::to_string(i % 13) + "'><customer>Customer " + n +
                " Smith</customer><date>2026-12-" + std::to_string(10 + i % 18) + "</date><items><item sku='s" +
                std::to_string(i % 97) + "' qty='2'>9.99</item><item sku='t" + std::to_string(i % 89) +
                "' qty='1'>19.50</item></items><total>" + std::to_string(i % 250) + ".49</total></order>";
    }
    return text + "</orders>";
}

const std::string& Orders(int64_t megabytes) {
    static const std::string one = MakeOrders(1u << 20);
    static const std::string twenty = MakeOrders(20u << 20);
    return megabytes == 1 ? one : twenty;
}

void SetThroughput(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(Orders(state.range(0)).size()));
}

// The processor by itself, with its warnings kept off the standard error.
struct RawProcessor {
    RawProcessor() { transformer.setWarningStream(&warnings); }
    CRzXSL2w startsTheProcessor;
    xalanc::XalanTransformer transformer;
    std::ostringstream warnings;
};

// Runs transform(in, out) on the orders of the state's size, stream to stream.
template <class F>
void StreamLoop(benchmark::State& state, F&& transform) {
    const std::string& source = Orders(state.range(0));
    for (auto _ : state) {
        std::istringstream in(source);
        std::ostringstream out;
        transform(in, out);
        benchmark::DoNotOptimize(out.str().size());
    }
    SetThroughput(state);
}

// Runs transform(source, result) from the parsed orders into a new result
// document each time.
template <class F>
void DocumentLoop(benchmark::State& state, F&& transform) {
    CRzXMLDocument2w source;
    source.LoadXML(rzi::MakeWStringFromUTF8(Orders(state.range(0))));
    for (auto _ : state) {
        CRzXMLDocument2w result;
        transform(source, result);
        benchmark::DoNotOptimize(result.HasChildNodes());
    }
    SetThroughput(state);
}

CRzXMLDocument2w SummarySheet() {
    CRzXMLDocument2w sheet;
    sheet.LoadXML(rzi::MakeWStringFromUTF8(kSummarySheet));
    return sheet;
}

void Check(benchmark::State& state, const RawProcessor& raw, int status) {
    if (status != 0) state.SkipWithError(raw.transformer.getLastError());
}

const xalanc::XalanCompiledStylesheet* Compile(RawProcessor& raw) {
    std::istringstream sheet(kSummarySheet);
    const xalanc::XalanCompiledStylesheet* compiled = nullptr;
    raw.transformer.compileStylesheet(xalanc::XSLTInputSource(sheet), compiled);
    return compiled;
}

void Raw_StreamToStream(benchmark::State& state) {
    RawProcessor raw;
    StreamLoop(state, [&](std::istream& in, std::ostream& out) {
        std::istringstream sheet(kSummarySheet);
        Check(state, raw,
              raw.transformer.transform(xalanc::XSLTInputSource(in), xalanc::XSLTInputSource(sheet),
                                        xalanc::XSLTResultTarget(out)));
    });
}

void Raw_CompiledStream(benchmark::State& state) {
    RawProcessor raw;
    const xalanc::XalanCompiledStylesheet* compiled = Compile(raw);
    StreamLoop(state, [&](std::istream& in, std::ostream& out) {
        Check(state, raw, raw.transformer.transform(xalanc::XSLTInputSource(in), compiled, xalanc::XSLTResultTarget(out)));
    });
}

// A parsed DOM wrapped for the processor, the result built into a DOM.
void Raw_WrappedDOM(benchmark::State& state) {
    RawProcessor raw;
    const xalanc::XalanCompiledStylesheet* compiled = Compile(raw);
    xalanc::XercesParserLiaison liaison;
    xalanc::XercesDOMSupport domSupport(liaison);
    DocumentLoop(state, [&](CRzXMLDocument2w& source, CRzXMLDocument2w& result) {
        const xalanc::XercesDOMWrapperParsedSource parsed(
            rzxml_private::HandleAccess::DocumentImpl(source).GetDOMDocument(), liaison, domSupport);
        xalanc::FormatterToXercesDOM formatter(rzxml_private::HandleAccess::DocumentImpl(result).GetDOMDocument(),
                                               static_cast<xercesc::DOMElement*>(nullptr));
        Check(state, raw, raw.transformer.transform(parsed, compiled, xalanc::XSLTResultTarget(formatter)));
    });
}

void Lib_Stream(benchmark::State& state) {
    CRzXSL2w xsl;
    StreamLoop(state, [&](std::istream& in, std::ostream& out) {
        std::istringstream sheet(kSummarySheet);
        xsl.Transform(in, sheet, out);
    });
}

void Lib_RegisteredStream(benchmark::State& state) {
    CRzXSL2w xsl;
    std::istringstream sheet(kSummarySheet);
    unsigned long handle = 0;
    xsl.RegisterCompiledStyleSheet(sheet, handle);
    StreamLoop(state, [&](std::istream& in, std::ostream& out) { xsl.Transform(in, out, handle); });
}

void Lib_Document(benchmark::State& state) {
    CRzXSL2w xsl;
    CRzXMLDocument2w sheet = SummarySheet();
    DocumentLoop(state, [&](CRzXMLDocument2w& source, CRzXMLDocument2w& result) {
        xsl.Transform(source, sheet, result);
    });
}

void Lib_RegisteredDocument(benchmark::State& state) {
    CRzXSL2w xsl;
    unsigned long handle = 0;
    xsl.RegisterCompiledStyleSheet(SummarySheet(), handle);
    DocumentLoop(state, [&](CRzXMLDocument2w& source, CRzXMLDocument2w& result) {
        xsl.Transform(source, result, handle);
    });
}

void Lib_Store(benchmark::State& state) {
    CRzXSL2w xsl;
    CRzXMLData2w source(rzi::MakeWStringFromUTF8(Orders(state.range(0))));
    CRzXMLData2w sheet(rzi::MakeWStringFromUTF8(kSummarySheet));
    for (auto _ : state) {
        CRzXMLData2w result;
        xsl.Transform(source, sheet, result);
        benchmark::DoNotOptimize(result.HasRoot());
    }
    SetThroughput(state);
}

}  // namespace

BENCHMARK(Raw_StreamToStream)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(Raw_CompiledStream)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(0.5);
// The wrapped DOM grows much faster than the document (about 48 s at 20 MB).
BENCHMARK(Raw_WrappedDOM)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(Lib_Stream)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(Lib_RegisteredStream)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(Lib_Document)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(Lib_RegisteredDocument)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(Lib_Store)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(0.5);

BENCHMARK_MAIN();
