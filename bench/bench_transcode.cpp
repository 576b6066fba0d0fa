// UTF-8 to UTF-16 conversion of the narrow edition (TranscodeFromUTF8),
// which every narrow argument passes through: short texts as paths and
// values are, and 1 MB texts as whole documents are, each ASCII only and
// mixed (two-, three- and four-byte characters between ASCII). Bytes per
// second are input bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "frame/RzXMLImplUtils2w.h"

namespace {

// Nōde-中-😀: one character of each UTF-8 length.
const std::string kMixedPiece = "N\xC5\x8D" "de-\xE4\xB8\xAD-\xF0\x9F\x98\x80 ";

std::string Repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

const std::string& Text(long kind) {
    static const std::string texts[] = {
        "/orders/order[5]/customer",                    // short ASCII
        kMixedPiece,                                    // short mixed
        rzbench::OrdersText(10000, false),              // 1 MB ASCII
        Repeated(kMixedPiece, 1 << 20),                 // 1 MB mixed
    };
    return texts[kind];
}

void FromUTF8(benchmark::State& state, long kind) {
    const std::string& text = Text(kind);
    for (auto _ : state) {
        rzi::wstring wide = rzi::gXMLImplUtils.TranscodeFromUTF8(text);
        benchmark::DoNotOptimize(wide);
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK_CAPTURE(FromUTF8, short_ascii, 0);
BENCHMARK_CAPTURE(FromUTF8, short_mixed, 1);
BENCHMARK_CAPTURE(FromUTF8, ascii_1MB, 2);
BENCHMARK_CAPTURE(FromUTF8, mixed_1MB, 3);

BENCHMARK_MAIN();
