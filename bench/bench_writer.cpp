// The library's XML writer against the engine's own serializer on the same
// tree of about 1 MB, compact and formatted (pretty-printed). Throughput is
// counted in bytes of the source text, so the MB/s figures of all compare
// the time per tree.
#include <benchmark/benchmark.h>

#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "frame/RzXMLImplUtils2w.h"
#include "frame/rz_stringstream.h"

namespace {

using rzi::CRzXMLImplUtils2w;
using rzi::wstring;

// A catalog of records with attributes, escaped text, comments and CDATA.
std::u16string CatalogText(std::size_t targetBytes) {
    std::u16string text = u"<catalog xmlns:x=\"urn:x\">";
    // The size is checked before each record, so the text passes the target by less than one
    // record, plus the closing tag.
    for (std::size_t i = 0; text.size() < targetBytes; ++i) {
        // One digit whatever the index, so the records are all of equal length; the ids repeat,
        // record 10 being b0 again.
        const std::u16string n(std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
        text += u"<book id=\"b" + n + u"\" lang=\"en\" x:flag=\"a &amp; b\">";
        text += u"<title>Title &amp; subtitle of the book number " + n + u"</title>";
        text += u"<author>Firstname Lastname</author><price currency=\"EUR\">12.50</price>";
        text += u"<!-- reviewed -->";
        text += u"<note>Some text with &lt;markup&gt; and \"quotes\" that runs on for a while, "
                u"as descriptions tend to do in real catalogs.</note>";
        text += u"<raw><![CDATA[if (a < b && c > d) {}]]></raw></book>";
    }
    return text + u"</catalog>";
}

// Parses the catalog once and owns the resulting document until destruction, so the benchmarks
// share it by reference and only read it.
struct Tree {
    Tree() : sourceBytes(0) {
        const std::u16string text = CatalogText(1 << 20);
        sourceBytes = text.size();  // ASCII: one byte per unit in UTF-8
        xercesc::DOMNode* node = nullptr;
        // The cast below is unchecked and relies on the node handed back being the document
        // itself, not its root element.
        CRzXMLImplUtils2w::BuildDOMNodeFromXMLString(wstring(text.begin(), text.end()), &node);
        document = static_cast<xercesc::DOMDocument*>(node);
    }
    // Releasing a document frees its nodes with it.
    ~Tree() { document->release(); }

    xercesc::DOMDocument* document;
    std::size_t sourceBytes;
};

// The tree is built on the first call. The callers make that call ahead of their timed loops, so
// parsing is never counted.
const Tree& SharedTree() {
    static const Tree tree;
    return tree;
}

void BuildXMLString(benchmark::State& state, bool formatted) {
    const Tree& tree = SharedTree();
    for (auto _ : state) {
        // A new stream and a level of 0 for each pass, so that no output or indentation carries
        // over.
        rzxml_private::rz_wostringstream out;
        unsigned int level = 0;
        CRzXMLImplUtils2w::BuildXMLString(out, tree.document->getDocumentElement(), level, formatted);
        // Copying the text out is timed on purpose of comparison: writeToString also ends with a
        // complete string.
        wstring text = out.str();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree.sourceBytes));
}

void BM_BuildXMLString(benchmark::State& state) { BuildXMLString(state, false); }
void BM_BuildXMLStringFormatted(benchmark::State& state) { BuildXMLString(state, true); }

void WriteToString(benchmark::State& state, bool prettyPrint) {
    const Tree& tree = SharedTree();
    // Asking for the LS feature (load and save) is what makes the cast to DOMImplementationLS
    // below valid.
    xercesc::DOMImplementation* impl = xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
    xercesc::DOMLSSerializer* serializer = static_cast<xercesc::DOMImplementationLS*>(impl)->createLSSerializer();
    serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, prettyPrint);
    for (auto _ : state) {
        // The caller owns the returned buffer. Releasing it within the loop keeps memory from
        // growing with the iterations, and its cost is timed like the destruction of the string in
        // BuildXMLString.
        XMLCh* text = serializer->writeToString(tree.document->getDocumentElement());
        benchmark::DoNotOptimize(text);
        xercesc::XMLString::release(&text);
    }
    serializer->release();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree.sourceBytes));
}

void BM_DOMLSSerializerWriteToString(benchmark::State& state) { WriteToString(state, false); }
void BM_DOMLSSerializerWriteToStringPrettyPrint(benchmark::State& state) { WriteToString(state, true); }

BENCHMARK(BM_BuildXMLString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildXMLStringFormatted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DOMLSSerializerWriteToString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DOMLSSerializerWriteToStringPrettyPrint)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
