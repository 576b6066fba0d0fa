// The frame object: engine start-up, UTF-8 / UTF-16 transcoding, the raise
// operations, element navigation and the number-text services.
#include "frame/RzXMLImplUtils2w.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "frame/RzErrorGuard.h"
#include "frame/RzXMLCh.h"

namespace rzxml_private {

namespace {
// Constant-initialised, so it exists before any dynamic initialisation and
// is never torn down before the objects that use it.
std::mutex gStartupLock;
// 1 until XMLPlatformUtils::Initialize has returned.
int gEngineNotStarted = 1;
}  // namespace

std::mutex& EngineStartupLock() { return gStartupLock; }

}  // namespace rzxml_private

namespace rzi {

using rzxml_private::Ascii;
using rzxml_private::ErrorPolicy;
using rzxml_private::FromXMLCh;
using rzxml_private::RunGuarded;

namespace {

// Transcoding and start-up failures: engine errors keep their own code, all
// else is code 0 under the context of the operation's original name.
constexpr ErrorPolicy kFrameFailurePolicy = ErrorPolicy::OtherAs(rzxml_private::kErrorUnknownFailure, "Unknown Error")
                                                .ConvertingXMLExceptions(ErrorPolicy::kEngineCode);
constexpr ErrorPolicy kStartupPolicy = kFrameFailurePolicy.WithOtherContext("CRzXMLDataImpl::CRzXMLImplUtils2w()");
constexpr ErrorPolicy kToUTF8Policy =
    kFrameFailurePolicy.WithOtherContext("CRzXMLDataImpl::TransCodeToUTF8()").OnlyTranscodingErrors();
constexpr ErrorPolicy kFromUTF8Policy =
    kFrameFailurePolicy.WithOtherContext("CRzXMLDataImpl::TranscodeFromUTF8()").OnlyTranscodingErrors();

constexpr XMLSize_t kTranscoderBlockSize = 1024;

// Malformed UTF-8 carries the engine's code for a bad source sequence.
static_assert(static_cast<unsigned long>(rzxml_private::kErrorMalformedUTF8) ==
                  static_cast<unsigned long>(xercesc::XMLExcepts::Trans_BadSrcSeq),
              "the malformed-UTF-8 code is the engine's transcoding code");

// Code units of text before its first zero unit.
std::size_t ZeroTerminatedLength(const wstring& text) {
    const std::size_t zero = text.find(static_cast<unsigned short>(0));
    return zero == wstring::npos ? text.size() : zero;
}

xercesc::XMLTranscoder* NewUTF8Transcoder() {
    xercesc::XMLTransService::Codes result = xercesc::XMLTransService::Ok;
    xercesc::XMLTranscoder* transcoder =
        xercesc::XMLPlatformUtils::fgTransService->makeNewTranscoderFor("UTF-8", result, kTranscoderBlockSize);
    if (!transcoder) throw std::runtime_error("no UTF-8 transcoder");
    return transcoder;
}

// The number text "%*.*f" of value. Width and precision are capped so that
// a careless caller cannot ask for an unbounded field.
constexpr unsigned long kMaxNumberField = 4096;

std::string FixedPoint(unsigned long width, unsigned long precision, double value) {
    const int w = static_cast<int>(std::min(width, kMaxNumberField));
    const int p = static_cast<int>(std::min(precision, kMaxNumberField));
    const int length = std::snprintf(nullptr, 0, "%*.*f", w, p, value);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%*.*f", w, p, value);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// Reads a number from the start of text as "%lf" does (leading white space
// skipped, reading stops at the first character that cannot continue it).
bool ReadNumber(const char* text, double& value) {
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (end == text) return false;
    value = number;
    return true;
}

// The longest text ParseDouble reads.
constexpr std::size_t kMaxNumberTextUnits = 491;

}  // namespace

// Built before the library's other global objects, which may use it while
// they are built.
__attribute__((init_priority(101))) CRzXMLImplUtils2w gXMLImplUtils;

CRzXMLImplUtils2w::CRzXMLImplUtils2w() : transcoder_(nullptr) {
    // The lock is left while the exception travels, before anyone sees it.
    std::lock_guard<std::mutex> lock(rzxml_private::EngineStartupLock());
    RunGuarded("CRzXMLImplUtils2w::CRzXMLImplUtils2w()", kStartupPolicy, [this] {
        if (rzxml_private::gEngineNotStarted == 1) {
            xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale);
            rzxml_private::gEngineNotStarted = 0;
        }
        // Every instance owns its transcoder; the engine starts only once.
        transcoder_ = NewUTF8Transcoder();
    });
}

CRzXMLImplUtils2w::~CRzXMLImplUtils2w() {
    delete transcoder_;
    transcoder_ = nullptr;
}

namespace {

bool IsHighSurrogate(XMLCh unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(XMLCh unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Appends the UTF-8 form of count units to out, whose first produced bytes
// are taken.
void TranscodeRunToUTF8(xercesc::XMLTranscoder* transcoder, const XMLCh* source, std::size_t count,
                        std::string& out, std::size_t& produced) {
    std::size_t eatenTotal = 0;
    while (eatenTotal < count) {
        // A unit gives at most 3 bytes, a surrogate pair 4.
        const std::size_t needed = produced + 3 * (count - eatenTotal) + 4;
        if (out.size() < needed) out.resize(needed);
        XMLSize_t eaten = 0;
        const XMLSize_t bytes = transcoder->transcodeTo(source + eatenTotal, count - eatenTotal,
                                                        reinterpret_cast<XMLByte*>(&out[produced]),
                                                        out.size() - produced, eaten,
                                                        xercesc::XMLTranscoder::UnRep_Throw);
        produced += bytes;
        if (eaten == 0) break;  // no progress: nothing the transcoder can take is left
        eatenTotal += eaten;
    }
}

// The UTF-8 form of text up to its first zero unit; engine errors and a
// missing transcoder leave as the engine's or a standard exception.
//
// The transcoder pairs a high surrogate with whatever unit follows it, so an
// unpaired one would swallow the next character into one wrong character
// (and one at the end is held back for a partner that never comes). Each
// unpaired high surrogate is dropped; the runs between them are transcoded.
std::string ToUTF8(xercesc::XMLTranscoder* transcoder, const wstring& text) {
    std::string out;
    const std::size_t count = ZeroTerminatedLength(text);
    if (count == 0) return out;
    if (!transcoder) throw std::runtime_error("no transcoder");
    const XMLCh* source = rzxml_private::ToXMLCh(text);
    std::size_t produced = 0;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsHighSurrogate(source[i])) continue;
        if (i + 1 < count && IsLowSurrogate(source[i + 1])) {
            ++i;
            continue;
        }
        TranscodeRunToUTF8(transcoder, source + runStart, i - runStart, out, produced);
        runStart = i + 1;
    }
    TranscodeRunToUTF8(transcoder, source + runStart, count - runStart, out, produced);
    out.resize(produced);
    return out;
}

}  // namespace

std::string CRzXMLImplUtils2w::TransCodeToUTF8(const wstring& text) const {
    return RunGuarded("CRzXMLImplUtils2w::TransCodeToUTF8()", kToUTF8Policy,
                      [&] { return ToUTF8(transcoder_, text); });
}

std::string CRzXMLImplUtils2w::TransCodeToUTF8OrEmpty(const wstring& text) const noexcept {
    try {
        return ToUTF8(transcoder_, text);
    } catch (...) {
        return std::string();
    }
}

namespace {

// ---- UTF-8 decoding ------------------------------------------------------------
//
// Strict UTF-8 (RFC 3629). The well-formed sequences are exactly
//   00..7F
//   C2..DF 80..BF
//   E0 A0..BF 80..BF    E1..EC 80..BF 80..BF    ED 80..9F 80..BF    EE..EF 80..BF 80..BF
//   F0 90..BF 80..BF 80..BF    F1..F3 80..BF 80..BF 80..BF    F4 80..8F 80..BF 80..BF
// so that overlong forms, encoded surrogates and code points above U+10FFFF
// are refused as well as stray, missing and cut-off bytes. The engine's
// transcoder is not used here: it stops quietly at some malformed bytes and
// reports others without their place.

constexpr std::size_t kWellFormed = static_cast<std::size_t>(-1);
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes UTF-8 from in[at] on into UTF-16 at out. Decoding ends at count,
// or (with kWrite) before the first character that out, with room for
// capacity units, cannot take; at is then left on the first byte not
// decoded and units holds the number of units written. Without kWrite the
// bytes are only checked and out is not used. Returns kWellFormed, or the
// offset of the first byte of the first malformed sequence.
template <bool kWrite>
std::size_t DecodeUTF8(const unsigned char* in, std::size_t count, std::size_t& at, unsigned short* out,
                       std::size_t capacity, std::size_t& units) {
    std::size_t i = at;
    std::size_t o = 0;
    const auto room = [&](std::size_t n) { return !kWrite || capacity - o >= n; };
    while (i < count) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            if (!room(1)) break;
            if constexpr (kWrite) out[o] = lead;
            ++i;
            ++o;
            // The ASCII run it may begin, sixteen bytes at a time where the
            // processor has SSE2 (every x86-64 one), then a word at a time.
#if defined(__SSE2__)
            while (count - i >= 16 && room(16)) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
                if (_mm_movemask_epi8(bytes) != 0) break;
                if constexpr (kWrite) {
                    const __m128i zero = _mm_setzero_si128();
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_unpacklo_epi8(bytes, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 8), _mm_unpackhi_epi8(bytes, zero));
                }
                i += 16;
                o += 16;
            }
#endif
            while (count - i >= 8 && room(8)) {
                std::uint64_t word;
                std::memcpy(&word, in + i, 8);
                if (word & kHighBits) break;
                if constexpr (kWrite) {
                    for (std::size_t k = 0; k < 8; ++k) out[o + k] = in[i + k];
                }
                i += 8;
                o += 8;
            }
            continue;
        }
        if (!room(2)) break;  // a character gives at most two units
        // The length of the sequence and the range of its second byte.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0xC2) {
            return i;  // a continuation byte, or the lead of an overlong two-byte form
        } else if (lead < 0xE0) {
            length = 2;
        } else if (lead < 0xF0) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // overlong below
            if (lead == 0xED) high = 0x9F;  // surrogates above
        } else if (lead < 0xF5) {
            length = 4;
            if (lead == 0xF0) low = 0x90;   // overlong below
            if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF above
        } else {
            return i;
        }
        if (count - i < length) return i;
        const unsigned char second = in[i + 1];
        if (second < low || second > high) return i;
        std::uint32_t code = lead & (0x7Fu >> length);
        code = (code << 6) | (second & 0x3Fu);
        for (std::size_t k = 2; k < length; ++k) {
            const unsigned char next = in[i + k];
            if (!IsContinuation(next)) return i;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < 0x10000) {
            if constexpr (kWrite) out[o] = static_cast<unsigned short>(code);
            ++o;
        } else {
            code -= 0x10000;
            if constexpr (kWrite) {
                out[o] = static_cast<unsigned short>(0xD800 | (code >> 10));
                out[o + 1] = static_cast<unsigned short>(0xDC00 | (code & 0x3FF));
            }
            o += 2;
        }
        i += length;
    }
    at = i;
    units = o;
    return kWellFormed;
}

constexpr const char* kFromUTF8Context = "CRzXMLImplUtils2w::TranscodeFromUTF8()";

[[noreturn]] void RaiseMalformedUTF8(std::size_t offset) {
    const std::string message = "Malformed UTF-8 at byte " + std::to_string(offset);
    rzxml_private::Raise(kFromUTF8Context, rzxml_private::kErrorMalformedUTF8, message.c_str());
}

void RaiseIfMalformed(std::size_t bad) {
    if (bad != kWellFormed) RaiseMalformedUTF8(bad);
}

// bytes as UTF-16. The whole input must be well-formed; with endAtZero the
// text ends at the first zero byte (the only byte that decodes to U+0000)
// and the bytes behind it are only checked.
//
// The units are decoded into a buffer on the stack and appended to the
// result from there: a wide string cannot grow without first filling its
// new units one by one. A text that fits the buffer makes a result of its
// exact size; a longer one reserves one unit per byte, the most it can need.
wstring FromUTF8(const std::string& bytes, bool endAtZero) {
    constexpr std::size_t kChunkUnits = 1024;
    const std::size_t count = bytes.size();
    if (count == 0) return wstring();
    const unsigned char* const in = reinterpret_cast<const unsigned char*>(bytes.data());
    const void* const zero = endAtZero ? std::memchr(in, 0, count) : nullptr;
    const std::size_t textBytes =
        zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - in) : count;
    unsigned short chunk[kChunkUnits];
    std::size_t at = 0;
    std::size_t units = 0;
    RaiseIfMalformed(DecodeUTF8<true>(in, textBytes, at, chunk, kChunkUnits, units));
    wstring out;
    if (at < textBytes) out.reserve(textBytes);
    out.append(chunk, units);
    while (at < textBytes) {
        RaiseIfMalformed(DecodeUTF8<true>(in, textBytes, at, chunk, kChunkUnits, units));
        out.append(chunk, units);
    }
    if (zero) {
        std::size_t rest = textBytes + 1;
        RaiseIfMalformed(DecodeUTF8<false>(in, count, rest, nullptr, 0, units));
    }
    return out;
}

}  // namespace

wstring CRzXMLImplUtils2w::TranscodeFromUTF8(const std::string& bytes) const {
    return RunGuarded(kFromUTF8Context, kFromUTF8Policy, [&] { return FromUTF8(bytes, true); });
}

wstring CRzXMLImplUtils2w::TranscodeFromUTF8KeepingZeros(const std::string& bytes) const {
    return RunGuarded(kFromUTF8Context, kFromUTF8Policy, [&] { return FromUTF8(bytes, false); });
}

void CRzXMLImplUtils2w::ThrowXMLException(const wstring& context, unsigned long code, const wstring& message) {
    throw CRzXMLException2w(context.c_str(), code, message.c_str());
}

void CRzXMLImplUtils2w::ThrowXMLException(const std::string& context, unsigned long code,
                                          const std::string& message) {
    throw CRzXMLException2(context.c_str(), code, message.c_str());
}

void CRzXMLImplUtils2w::RethrowAsNarrow(const CRzXMLException2w& e) {
    ThrowXMLException(gXMLImplUtils.TransCodeToUTF8(e.GetErrorContext()), e.GetErrorCode(),
                      gXMLImplUtils.TransCodeToUTF8(e.GetErrorMessage()));
}

// ---- element navigation ------------------------------------------------------

namespace {


}  // namespace

// ---- number text -------------------------------------------------------------

void CRzXMLImplUtils2w::FormatDouble(unsigned long width, unsigned long precision, const double& value,
                                     wstring& text) {
    std::string number = FixedPoint(width, precision, value);
    if (number.size() > width && !number.empty() && number[0] == '0') number.erase(0, 1);
    const std::size_t first = number.find_first_not_of(' ');
    text = first == std::string::npos ? wstring() : Ascii(number.c_str() + first);
}

long CRzXMLImplUtils2w::ParseDouble(unsigned long width, unsigned long precision, const wstring& text,
                                    double& value) {
    if (text.size() > kMaxNumberTextUnits) return 0;
    // Narrow copy: units outside ASCII cannot belong to a number and end it.
    std::string narrow;
    narrow.reserve(text.size());
    for (unsigned short unit : text) {
        if (unit == 0) break;
        narrow.push_back(unit < 0x80 ? static_cast<char>(unit) : '\x7f');
    }
    double number = 0;
    if (!ReadNumber(narrow.c_str(), number)) return 0;
    const std::string formatted = FixedPoint(width, precision, number);
    if (formatted.size() > width) return 0;
    double rounded = 0;
    if (!ReadNumber(formatted.c_str(), rounded)) return 0;
    value = rounded;
    return 1;
}

wstring MakeWStringFromUTF8(const std::string& utf8) { return gXMLImplUtils.TranscodeFromUTF8(utf8); }

std::string MakeUTF8String(const wstring& text) { return gXMLImplUtils.TransCodeToUTF8(text); }

}  // namespace rzi
