// The cipher with its key set once: encrypting and decrypting 20 M
// characters of text (20 MB as UTF-8), beside OpenSSL's AES-256-GCM alone
// on the same bytes, which bounds what the component can reach. The run
// ends with the goal: encryption at 300 MB/s or more (decryption is shown
// beside it, without a goal).
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "rzi/RzCrypto.h"

namespace {

constexpr long kCharacters = 20L * 1000 * 1000;

const rzi::wstring& Text() {
    static const rzi::wstring text = [] {
        std::string utf8;
        utf8.reserve(kCharacters);
        for (long i = 0; utf8.size() < static_cast<std::size_t>(kCharacters); ++i) {
            utf8 += "<order id=\"" + std::to_string(i) + "\">Customer " + std::to_string(i) + "</order>\n";
        }
        utf8.resize(kCharacters);
        return rzbench::Wide(utf8);
    }();
    return text;
}

rzi::CRzAESW& KeyedCipher() {
    static rzi::CRzAESW cipher;
    static const bool keyed = (cipher.SetKey(rzbench::Wide("a key for the benchmark")), true);
    (void)keyed;
    return cipher;
}

void BM_EncryptString(benchmark::State& state) {
    rzi::CRzAESW& cipher = KeyedCipher();
    const rzi::wstring& text = Text();
    cipher.EncryptString(text);  // the key's derivation, once
    for (auto _ : state) benchmark::DoNotOptimize(cipher.EncryptString(text));
    state.SetBytesProcessed(state.iterations() * kCharacters);
}

void BM_DecryptString(benchmark::State& state) {
    rzi::CRzAESW& cipher = KeyedCipher();
    const std::string encrypted = cipher.EncryptString(Text());
    cipher.DecryptString(encrypted);
    for (auto _ : state) benchmark::DoNotOptimize(cipher.DecryptString(encrypted));
    state.SetBytesProcessed(state.iterations() * kCharacters);
}

// AES-256-GCM over the same number of bytes, nothing else.
void BM_OpenSSLGcm(benchmark::State& state) {
    const std::vector<unsigned char> in(kCharacters, 'x');
    std::vector<unsigned char> out(in.size() + 16);
    const unsigned char key[32] = {1}, iv[12] = {2};
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int length = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, iv);
        EVP_EncryptUpdate(ctx, out.data(), &length, in.data(), static_cast<int>(in.size()));
        EVP_EncryptFinal_ex(ctx, out.data() + length, &length);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kCharacters);
}

BENCHMARK(BM_EncryptString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSSLGcm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    rzbench::RecordingReporter reporter;
    if (!rzbench::RunRecorded(argc, argv, reporter)) return 1;
    std::printf("\nGoals:\n");
    reporter.GoalRate("key-cached encryption of 20 M characters", "BM_EncryptString", kCharacters, 300);
    benchmark::Shutdown();
    return 0;
}
