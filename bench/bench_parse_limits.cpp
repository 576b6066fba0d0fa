// The worst inputs at each parse limit, and the hostile inputs beyond them,
// through the library's reader and through the raw engine on the same text.
// Inputs at a limit must parse in well under a second; inputs beyond it are
// refused, by the library, in well under a second too. The raw engine has no
// such limits: its figure shows what the limit saves (the ratio of the two).
// Hostile inputs the engine cannot take at all in reasonable time are run
// with the library only.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>

#include "frame/RzSafeParser.h"
#include "frame/RzXMLImplUtils2w.h"
#include "rzi/RzXMLException2.h"

namespace {

using rzxml_private::ParseLimits;

std::string Repeat(const std::string& piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

std::string Numbered(const std::string& before, const std::string& after, std::size_t count, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < from + count; ++i) out += before + std::to_string(i) + after;
    return out;
}

// ---- the documents --------------------------------------------------------------

std::string ManyAttributes(std::size_t count) { return "<r" + Numbered(" a", "='1'", count) + "/>"; }

// Namespace declarations, and attributes that use them: each prefix is
// looked up through the declarations of the element.
std::string ManyNamespaces(std::size_t declarations, std::size_t attributes) {
    std::string text = "<r";
    for (std::size_t i = 0; i < declarations; ++i) text += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
    // Last declared first: the engine searches its declarations from the first one.
    for (std::size_t i = 0; i < attributes; ++i) {
        text += " p" + std::to_string(declarations - 1 - i % declarations) + ":a" + std::to_string(i / declarations) + "='1'";
    }
    return text + "/>";
}

std::string ManyEntityDeclarations(std::size_t count) {
    return "<!DOCTYPE r [<!ELEMENT r ANY>" + Numbered("<!ENTITY e", " 'x'>", count) + "]><r/>";
}

// Attribute definitions of one element up to its limit, the rest of the
// declarations element types.
std::string ManyOtherDeclarations(std::size_t count) {
    const std::size_t definitions = std::min(count, ParseLimits::kMaxAttributeDefinitionsPerElement);
    return "<!DOCTYPE r [<!ELEMENT r ANY>" + Numbered("<!ATTLIST r a", " CDATA #IMPLIED>", definitions) +
           Numbered("<!ELEMENT e", " ANY>", count - definitions - 1) + "]><r/>";
}

// References to a one-character entity: a glossary or a DocBook file with
// a character entity every few characters.
std::string ManyShortReferences(std::size_t count) {
    return "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e 'x'>]><r>" + Repeat("&e;", count) + "</r>";
}

std::string LaughBomb() {
    std::string declarations = "<!ENTITY a0 'lol'>";
    for (int i = 1; i < 10; ++i) {
        declarations += "<!ENTITY a" + std::to_string(i) + " '" + Repeat("&a" + std::to_string(i - 1) + ";", 10) + "'>";
    }
    return "<!DOCTYPE r [<!ELEMENT r ANY>" + declarations + "]><r>&a9;</r>";
}

// One entity of 50,000 characters referenced 100,000 times (5,000 million
// characters), in content or in an attribute value.
std::string QuadraticBlowUp(bool inAttribute) {
    const std::string references = Repeat("&e;", 100000);
    return "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED><!ENTITY e '" + std::string(50000, 'x') + "'>]>" +
           (inAttribute ? "<r a='" + references + "'/>" : "<r>" + references + "</r>");
}

// ---- the two parsers ------------------------------------------------------------

rzi::wstring Wide(const std::string& utf8) { return rzi::MakeWStringFromUTF8(utf8); }

// The library's reader; the text must be refused with a message holding
// refusal, or accepted when refusal is null.
void LibraryParse(benchmark::State& state, const std::string& text, const char* refusal) {
    const rzi::wstring wide = Wide(text);
    std::string message;
    for (auto _ : state) {
        try {
            xercesc::DOMNode* node = nullptr;
            rzi::CRzXMLImplUtils2w::BuildDOMNodeFromXMLString(wide, &node);
            if (node) node->release();
        } catch (const rzi::CRzXMLException2w& e) {
            message = rzi::gXMLImplUtils.TransCodeToUTF8(e.GetErrorMessage());
        }
    }
    const bool asExpected = refusal ? message.find(refusal) != std::string::npos : message.empty();
    if (!asExpected) state.SkipWithError(("unexpected result: \"" + message + "\"").c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The raw engine on the same UTF-16 text, with namespaces on.
void EngineParse(benchmark::State& state, const std::string& text) {
    const rzi::wstring wide = Wide(text);
    xercesc::HandlerBase quiet;
    for (auto _ : state) {
        xercesc::XercesDOMParser parser;
        parser.setDoNamespaces(true);
        parser.setErrorHandler(&quiet);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(wide.data()), wide.size() * 2, "raw", false);
        source.setEncoding(u"UTF-16");
        parser.parse(source);
        benchmark::DoNotOptimize(parser.getDocument());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

struct Case {
    const char* name;
    std::function<std::string()> text;
    const char* refusal;  // part of the refusal message; null: accepted
    bool withEngine;  // false: too slow or too large for the raw engine
};

const Case kCases[] = {
    {"AttributesAtLimit", [] { return ManyAttributes(ParseLimits::kMaxAttributesPerElement); }, nullptr, true},
    {"AttributesBeyond40000", [] { return ManyAttributes(40000); }, "attributes", false},
    {"NamespacesAtLimit",
     [] {
         return ManyNamespaces(ParseLimits::kMaxNamespaceDeclarationsPerElement,
                               ParseLimits::kMaxAttributesPerElement - ParseLimits::kMaxNamespaceDeclarationsPerElement);
     },
     nullptr, true},
    {"NamespacesBeyondLimit",
     [] { return ManyNamespaces(ParseLimits::kMaxAttributesPerElement - 1, 1); }, "namespace declarations", false},
    // The engine resolves every prefix of a start tag through the tag's
    // declarations before the library sees the element: this input costs
    // the square of its size before it is refused.
    {"NamespacesWithPrefixedAttributes20000", [] { return ManyNamespaces(20000, 20000); }, "attributes", false},
    {"EntityDeclarationsAtLimit", [] { return ManyEntityDeclarations(ParseLimits::kMaxEntityDeclarations); }, nullptr,
     true},
    {"EntityDeclarationsBeyond200000", [] { return ManyEntityDeclarations(200000); }, "entities", false},
    {"OtherDeclarationsAtLimit", [] { return ManyOtherDeclarations(ParseLimits::kMaxOtherDeclarations); }, nullptr,
     true},
    {"OtherDeclarationsBeyond", [] { return ManyOtherDeclarations(ParseLimits::kMaxOtherDeclarations + 1); },
     "notation declarations", false},
    {"ShortReferences20000In20KB", [] { return ManyShortReferences(20000); }, nullptr, true},
    {"ShortReferencesAtLimit", [] { return ManyShortReferences(ParseLimits::kEntityExpansionLimit); }, nullptr, true},
    {"LaughBomb", LaughBomb, "expands to more than", false},
    {"QuadraticBlowUpInContent", [] { return QuadraticBlowUp(false); }, "entity expansions", false},
    {"QuadraticBlowUpInAttribute", [] { return QuadraticBlowUp(true); }, "entity expansions", false},
};

void RegisterAll() {
    for (const Case& c : kCases) {
        const std::string text = c.text();
        const char* refusal = c.refusal;
        benchmark::RegisterBenchmark((std::string("Library/") + c.name).c_str(),
                                     [text, refusal](benchmark::State& state) { LibraryParse(state, text, refusal); })
            ->Unit(benchmark::kMillisecond);
        if (c.withEngine) {
            benchmark::RegisterBenchmark((std::string("Engine/") + c.name).c_str(),
                                         [text](benchmark::State& state) { EngineParse(state, text); })
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    (void)rzi::gXMLImplUtils;  // starts the engine
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
