// XPath expressions from the input against a small fixed document, through
// the selections of both editions and a data store's path reads: none may
// crash (the processor's parser recurses per bracket and per operator, so
// long inputs are allowed: fuzz_xpath.options), and the routes agree.
//
// Input: one byte that picks the context and the extra routes, then the
// expression as UTF-8 (malformed UTF-8 gives the empty expression).
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXSL2.h"

namespace {

using fuzz::wstring;

// Namespaces, attributes, text, a comment and a processing instruction; the
// xalan prefix reaches the processor's evaluate function.
constexpr const char* kDocument =
    "<r xmlns:p='urn:p' xmlns:xalan='http://xml.apache.org/xalan' e='a[1]'>"
    "<a id='1'>x</a><b><p:c id='2'>y</p:c><!--k--></b><a id='3'/><?pi d?>t</r>";

// The narrow edition's own exception is a refusal as well.
template <class F>
bool NarrowRefused(F&& f) {
    try {
        f();
        return false;
    } catch (const rzi::CRzXMLException2&) {
        return true;
    }
}

// SelectNodes and SelectSingleNode of the wide edition from context, and
// the narrow edition's SelectNodes from its own copy of the document.
void SelectEveryWay(const rzi::CRzXMLNode2w& context, const rzi::CRzXMLNode2* narrowContext, const wstring& expression,
                    const std::string& utf8) {
    std::vector<rzi::CRzXMLNode2w> nodes;
    const bool refused = fuzz::Refused([&] { nodes = context.SelectNodes(expression); });
    std::unique_ptr<rzi::CRzXMLNode2w> single;
    const bool singleRefused = fuzz::Refused(
        [&] { single = std::make_unique<rzi::CRzXMLNode2w>(context.SelectSingleNode(expression)); });
    if (!refused && !singleRefused) {
        fuzz::Check(nodes.empty() ? *single == 0 : *single == nodes.front(),
                    "SelectSingleNode gives the first node of SelectNodes");
    }
    if (!narrowContext) return;
    std::vector<rzi::CRzXMLNode2> narrowNodes;
    const bool narrowRefused = NarrowRefused([&] { narrowNodes = narrowContext->SelectNodes(utf8); });
    if (!refused && !narrowRefused) {
        fuzz::Check(narrowNodes.size() == nodes.size(), "both editions select as many nodes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The transformer's start-up installs the processor's extension
    // functions (evaluate among them) for every selection of the process.
    static const rzi::CRzXSL2w startsTheProcessor;
    fuzz::Input in(data, size);
    const std::uint8_t route = in.Byte();
    const std::string utf8 = in.Rest();
    const wstring expression = fuzz::Input::FromUTF8(utf8);

    rzi::CRzXMLDocument2w doc;
    doc.LoadXML(fuzz::W(kDocument));
    std::unique_ptr<rzi::CRzXMLDocument2> narrow;
    if (route & 1) {
        narrow = std::make_unique<rzi::CRzXMLDocument2>();
        narrow->LoadXML(kDocument);
    }
    // From the document node, or from the document element.
    if (route & 2) {
        std::unique_ptr<rzi::CRzXMLNode2> narrowRoot;
        if (narrow) narrowRoot = std::make_unique<rzi::CRzXMLNode2>(narrow->GetDocumentElement());
        SelectEveryWay(doc.GetDocumentElement(), narrowRoot.get(), expression, utf8);
    } else {
        SelectEveryWay(doc, narrow.get(), expression, utf8);
    }
    // The expression as a store path, from the store's cursor on the root.
    if (route & 4) {
        rzi::CRzXMLData2w store(fuzz::W(kDocument));
        wstring value;
        fuzz::Refused([&] { store.GetData(value, expression); });
        long number = 0;
        fuzz::Refused([&] { store.GetData(number, expression); });
        fuzz::Refused([&] { store.CursorTo(expression); });
    }
    return 0;
}
