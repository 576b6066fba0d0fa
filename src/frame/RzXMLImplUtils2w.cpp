// The frame object: engine start-up, UTF-8 / UTF-16 transcoding, the raise
// operations, element navigation and the number-text services.
#include "frame/RzXMLImplUtils2w.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <xercesc/util/PlatformUtils.hpp>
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

wstring CRzXMLImplUtils2w::TranscodeFromUTF8(const std::string& bytes) const {
    return RunGuarded("CRzXMLImplUtils2w::TranscodeFromUTF8()", kFromUTF8Policy, [&] {
        wstring out;
        const std::size_t count = bytes.size();
        if (count == 0) return out;
        if (!transcoder_) throw std::runtime_error("no transcoder");
        const XMLByte* source = reinterpret_cast<const XMLByte*>(bytes.data());
        std::vector<unsigned char> sizes;
        std::size_t eatenTotal = 0;
        std::size_t produced = 0;
        while (eatenTotal < count) {
            // A byte gives at most one code unit.
            const std::size_t needed = produced + (count - eatenTotal) + 2;
            if (out.size() < needed) {
                out.resize(needed);
                sizes.resize(needed);
            }
            XMLSize_t eaten = 0;
            const XMLSize_t units = transcoder_->transcodeFrom(
                source + eatenTotal, count - eatenTotal, reinterpret_cast<XMLCh*>(&out[produced]),
                out.size() - produced, eaten, sizes.data());
            produced += units;
            // No progress: a sequence cut off at the end, which is dropped.
            if (eaten == 0) break;
            eatenTotal += eaten;
        }
        out.resize(produced);
        out.resize(ZeroTerminatedLength(out));
        return out;
    });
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
