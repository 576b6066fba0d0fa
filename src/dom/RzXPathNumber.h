// Safe number-to-text conversion for Xalan.
//
// Xalan turns a number into text (a number literal while it compiles an
// expression, string(), concat(), string-length() and the other string
// conversions of a computed number, a transformation's number output) with
// sprintf("%.10f") into a 101-byte buffer: a number of 1E89 or more (1E88 or
// more below zero) overflows it and the process aborts. The library replaces
// Xalan's two conversion functions (NumberToDOMString and
// DOMStringHelper::NumberToCharacters for doubles, see RzEngineOverride.h):
// numbers Xalan can format are handed to its own code unchanged; others
// raise Xalan's XPath exception (XalanXPathException) with
// kNumberTooLargeMessage, which the selection reports as 1010 and a
// transformation as its failure. Every caller of Xalan in the process is
// covered, whatever the route.
#ifndef RZXML2_DOM_RZXPATHNUMBER_H
#define RZXML2_DOM_RZXPATHNUMBER_H

#include <vector>

#include "dom/RzEngineOverride.h"

namespace rzxml_private {

inline constexpr const char* kNumberTooLargeMessage =
    "The number is too large to be converted to a string (the limit is 1E88 below zero, 1E89 above).";

// Adds the replacements of NumberToDOMString and NumberToCharacters.
void AddNumberReplacements(std::vector<EngineReplacement>& table);

// How many conversions this thread has run through the replacements.
unsigned long NumberGuardCalls();

// Whether Xalan can turn value into text: NaN, the infinities and the finite
// numbers greater than -1E88 and less than 1E89.
bool IsFormattableNumber(double value);

// Raises Xalan's XPath exception with kNumberTooLargeMessage unless
// IsFormattableNumber(value). For code that formats numbers for Xalan (a
// transformation's own number output) before handing them on.
void CheckFormattableNumber(double value);

}  // namespace rzxml_private

#endif
