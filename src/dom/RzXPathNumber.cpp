// Replacements for the processor's number-to-text conversion of doubles:
// range check, then the processor's own function (see RzEngineOverride.h),
// so results stay exactly the processor's.
#include "dom/RzXPathNumber.h"

#include "dom/RzEngineOverride.h"

// The replacements must be visible outside the library (the rest of it is
// built with hidden visibility).
#pragma GCC visibility push(default)

#include <cmath>

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/PlatformSupport/DOMStringHelper.hpp>
#include <xalanc/XPath/XalanXPathException.hpp>

namespace rzxml_private {

namespace {

// The buffer holds 100 characters; "%.10f" writes the integer digits, a
// point and ten decimals (and a minus sign).
constexpr double kLowestFormattable = -1e88;
constexpr double kHighestFormattable = 1e89;

[[noreturn]] void RaiseNotFormattable(const char* message) {
    xalanc::MemoryManager& memory = xalanc::XalanMemMgrs::getDefaultXercesMemMgr();
    throw xalanc::XalanXPathException(xalanc::XalanDOMString(message, memory), memory);
}

}  // namespace

bool IsFormattableNumber(double value) {
    return !std::isfinite(value) || (value > kLowestFormattable && value < kHighestFormattable);
}

void CheckFormattableNumber(double value) {
    if (!IsFormattableNumber(value)) RaiseNotFormattable(kNumberTooLargeMessage);
}

}  // namespace rzxml_private

// The mangled names below are those of Xalan-C 1.12.
#if XALAN_VERSION_MAJOR != 1 || XALAN_VERSION_MINOR != 12
#error "the replaced number conversion functions are named for Xalan-C 1.12"
#endif

namespace XALAN_CPP_NAMESPACE {

namespace {
constexpr const char* kEngineMissing = "The XPath processor's number conversion is not available.";
}

XalanDOMString& NumberToDOMString(double value, XalanDOMString& result) {
    using Function = XalanDOMString& (*)(double, XalanDOMString&);
    static const Function engine =
        rzxml_private::EngineFunction<Function>("_ZN11xalanc_1_1217NumberToDOMStringEdRNS_14XalanDOMStringE");
    rzxml_private::CheckFormattableNumber(value);
    if (!engine) rzxml_private::RaiseNotFormattable(kEngineMissing);
    return engine(value, result);
}

void DOMStringHelper::NumberToCharacters(double value, FormatterListener& listener, MemberFunctionPtr function) {
    using Function = void (*)(double, FormatterListener&, MemberFunctionPtr);
    static const Function engine = rzxml_private::EngineFunction<Function>(
        "_ZN11xalanc_1_1215DOMStringHelper18NumberToCharactersEdRNS_17FormatterListenerEMS1_FvPKDsmE");
    rzxml_private::CheckFormattableNumber(value);
    if (!engine) rzxml_private::RaiseNotFormattable(kEngineMissing);
    engine(value, listener, function);
}

}  // namespace XALAN_CPP_NAMESPACE

#pragma GCC visibility pop
