// Text loading: whatever the parser accepts, the library writes as text
// that loads again and is written the same the second time.
#include "fuzz_support.h"
#include "rzi/RzXMLDocument2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::wstring text = fuzz::Input::FromUTF8(std::string(reinterpret_cast<const char*>(data), size));
    rzi::CRzXMLDocument2w document;
    if (fuzz::Refused([&] { document.LoadXML(text); })) return 0;
    fuzz::wstring first;
    // The writer refuses what XML cannot carry (a document type node, say).
    if (fuzz::Refused([&] { first = document.GetSubset(); })) return 0;
    rzi::CRzXMLDocument2w again;
    fuzz::Check(!fuzz::Refused([&] { again.LoadXML(first); }), "the text the library wrote loads again");
    fuzz::CheckEqual(first, again.GetSubset(), "the second text equals the first");
    return 0;
}
