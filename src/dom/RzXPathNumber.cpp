// Replacements for Xalan's number-to-text conversion of doubles: range
// check, then Xalan's own function (see RzEngineOverride.h), so results stay
// exactly Xalan's.
#include "dom/RzXPathNumber.h"

#include <cmath>

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/PlatformSupport/DOMStringHelper.hpp>
#include <xalanc/XPath/XalanXPathException.hpp>

// The mangled names below are those of Xalan-C 1.12.
#if XALAN_VERSION_MAJOR != 1 || XALAN_VERSION_MINOR != 12
#error "the replaced number conversion functions are named for Xalan-C 1.12"
#endif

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

// Conversions this thread has run through the guard (the check that the
// guard is in effect counts them).
thread_local unsigned long tGuardCalls = 0;

void* gEngineNumberToDOMString = nullptr;
void* gEngineNumberToCharacters = nullptr;

using NumberToDOMStringFunction = xalanc::XalanDOMString& (*)(double, xalanc::XalanDOMString&);
using NumberToCharactersFunction = void (*)(double, xalanc::FormatterListener&,
                                            xalanc::DOMStringHelper::MemberFunctionPtr);

xalanc::XalanDOMString& GuardedNumberToDOMString(double value, xalanc::XalanDOMString& result) {
    ++tGuardCalls;
    CheckFormattableNumber(value);
    return EngineFunction<NumberToDOMStringFunction>(gEngineNumberToDOMString)(value, result);
}

void GuardedNumberToCharacters(double value, xalanc::FormatterListener& listener,
                               xalanc::DOMStringHelper::MemberFunctionPtr function) {
    ++tGuardCalls;
    CheckFormattableNumber(value);
    EngineFunction<NumberToCharactersFunction>(gEngineNumberToCharacters)(value, listener, function);
}

}  // namespace

void AddNumberReplacements(std::vector<EngineReplacement>& table) {
    table.push_back({"_ZN11xalanc_1_1217NumberToDOMStringEdRNS_14XalanDOMStringE",
                     reinterpret_cast<void*>(&GuardedNumberToDOMString), &gEngineNumberToDOMString});
    table.push_back({"_ZN11xalanc_1_1215DOMStringHelper18NumberToCharactersEdRNS_17FormatterListenerEMS1_FvPKDsmE",
                     reinterpret_cast<void*>(&GuardedNumberToCharacters), &gEngineNumberToCharacters});
}

unsigned long NumberGuardCalls() { return tGuardCalls; }

bool IsFormattableNumber(double value) {
    return !std::isfinite(value) || (value > kLowestFormattable && value < kHighestFormattable);
}

void CheckFormattableNumber(double value) {
    if (!IsFormattableNumber(value)) RaiseNotFormattable(kNumberTooLargeMessage);
}

}  // namespace rzxml_private
