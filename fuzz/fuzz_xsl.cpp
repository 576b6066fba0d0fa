// Transformations of a random source by a random stylesheet, through the
// stream, document and registered forms, without network and on a time
// limit: a refusal is the library's exception, never a crash, a hang or a
// leak, and the stream and registered forms give the same output.
#include <sstream>

#include "fuzz_support.h"
#include "rzi/RzXSL2.h"

namespace {

// Each run stops within this time, so that a slow stylesheet is no hang.
constexpr unsigned long kTimeLimitMs = 2000;

bool Streams(rzi::CRzXSL2w& xsl, const std::string& source, const std::string& sheet, std::string& out) {
    std::istringstream in(source), sheetIn(sheet);
    std::ostringstream result;
    if (fuzz::Refused([&] { xsl.Transform(in, sheetIn, result); })) return false;
    out = result.str();
    return true;
}

bool Registered(rzi::CRzXSL2w& xsl, const std::string& source, const std::string& sheet, std::string& out) {
    unsigned long handle = 0;
    std::istringstream sheetIn(sheet);
    if (fuzz::Refused([&] { xsl.RegisterCompiledStyleSheet(sheetIn, handle); })) return false;
    std::istringstream in(source);
    std::ostringstream result;
    const bool refused = fuzz::Refused([&] { xsl.Transform(in, result, handle); });
    xsl.UnregisterCompiledStyleSheet(handle);
    out = result.str();
    return !refused;
}

void Documents(rzi::CRzXSL2w& xsl, const std::string& source, const std::string& sheet) {
    rzi::CRzXMLDocument2w sourceDoc, sheetDoc, result;
    if (fuzz::Refused([&] { sourceDoc.LoadXML(fuzz::Input::FromUTF8(source)); })) return;
    if (fuzz::Refused([&] { sheetDoc.LoadXML(fuzz::Input::FromUTF8(sheet)); })) return;
    fuzz::Refused([&] { xsl.Transform(sourceDoc, sheetDoc, result); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t flags = in.Byte();
    const std::string source = in.Piece();
    const std::string sheet = in.Rest();
    rzi::CRzXSL2w xsl;
    xsl.SetTimeLimit(kTimeLimitMs);
    xsl.SetUntrustedStyleSheet(flags & 1);
    std::string streamed, registered;
    const bool streamOk = Streams(xsl, source, sheet, streamed);
    const bool registeredOk = Registered(xsl, source, sheet, registered);
    // The processor may refuse one form where the other ran out of time.
    if (streamOk && registeredOk) {
        fuzz::Check(streamed == registered, "the stream and registered forms give the same output");
    }
    if (flags & 2) Documents(xsl, source, sheet);
    return 0;
}
