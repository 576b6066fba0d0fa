// How deeply an XPath expression nests, as the processor's parser sees it.
//
// Xalan-C compiles an expression by recursive descent: every '(' (groups,
// function calls, not(...)) and every '[' (predicates) nests one call chain
// of about a dozen frames, and every binary operator (or, and, =, !=, <, <=,
// >, >=, +, -, *, div, mod) nests one more frame for the rest of its chain.
// Evaluation recurses through the compiled tree the same way. Left
// unbounded, a text of some tens of kilobytes overflows the stack, so every
// route that hands expression text to the processor measures it here first
// and refuses one nested deeper than the bound.
//
// The measure is a linear scan over the processor's own tokens (string
// literals in '...' and "..." are skipped; '-' inside a name is part of the
// name). A bracket level counts as one level; a pending operator of a chain
// counts a quarter level, since its frame is much smaller: a chain of 1,024
// "or" operands passes, as do 256 nested brackets. Operators of a looser
// kind end the pending chains of the tighter kinds before them (in
// "a*b + c*d" at most one '*' is pending), a ',' ends those of its argument,
// a closing bracket those inside it. Unary minus counts as an operator
// although the processor does not recurse on it: a chain of minus signs is
// no valid expression anyway.
//
// The bound: 256 levels are far beyond expressions people and generators
// write (a few levels, rarely some tens), and far below the crash. The
// deepest frames per level are those of nested predicates, about 0.8 KB per
// level: 256 levels take about 200 KB of stack, so every kind of nesting at
// the bound runs on a thread of 512 KB, in a sanitizer build too
// (tests/dom/xpath_select_test.cpp). Without the bound, 313 nested
// predicates crashed a thread of 256 KB, 630 one of 512 KB and 10,272 one
// of 8 MB; chains of 58,000 '+' or '=' operators crashed it as well.
#ifndef RZXML2_DOM_RZXPATHNESTING_H
#define RZXML2_DOM_RZXPATHNESTING_H

#include <cstddef>

#include <xercesc/util/XercesDefs.hpp>

#include "rzi/RzXMLExport.h"

namespace rzxml_private {

// The deepest nesting admitted, in levels (see above).
inline constexpr std::size_t kMaxXPathNestingLevels = 256;
// A pending operator counts 1 / kOperatorsPerLevel of a level.
inline constexpr std::size_t kOperatorsPerLevel = 4;

// "The XPath expression is nested deeper than 256 levels": the message of
// every refusal (a stylesheet's names the attribute before it).
extern const char* const kXPathTooDeepMessage;

// Whether text, compiled as an expression, nests deeper than the bound.
bool XPathTooDeep(const XMLCh* text, std::size_t length);
bool XPathTooDeep(const rzi::wstring& expression);

// Whether an expression in braces of text, read as an attribute value
// template ("{{" and "}}" are literal braces), nests deeper than the bound.
bool TemplateTooDeep(const XMLCh* text, std::size_t length);

// Whether an attribute value of a stylesheet nests deeper than the bound,
// read either as an expression or as an attribute value template (the scan
// does not need to know which attributes the processor compiles how).
bool AttributeValueTooDeep(const XMLCh* value, std::size_t length);

// Raises CRzXMLException2w(context, code, kXPathTooDeepMessage) when
// expression nests deeper than the bound.
void RefuseDeepXPath(const rzi::wstring& expression, const char* context, unsigned long code);

}  // namespace rzxml_private

#endif
