// The XML text reader and the error handler that collects parser diagnostics.
#include <string>

#include <xercesc/framework/MemBufInputSource.hpp>

#include "frame/RzErrorGuard.h"
#include "frame/RzSafeParser.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLErrHandlerw.h"
#include "frame/RzXMLImplUtils2w.h"

namespace rzi {

using rzxml_private::Ascii;
using namespace rzxml_private::error_codes;

// ---- CRzXMLErrHandlerw -------------------------------------------------------

CRzXMLErrHandlerw::CRzXMLErrHandlerw() : sawErrors_(0), line_(0), column_(0) {
    // Record stores at most this many units, so a later assign fits the reserved capacity and need
    // not allocate inside a parser callback.
    message_.reserve(kMaxMessageUnits);
}

CRzXMLErrHandlerw::~CRzXMLErrHandlerw() = default;

// Warnings leave sawErrors_ at 0, so text that draws only warnings still parses successfully.
void CRzXMLErrHandlerw::warning(const xercesc::SAXParseException&) {}

void CRzXMLErrHandlerw::error(const xercesc::SAXParseException& e) { Record(e); }

void CRzXMLErrHandlerw::fatalError(const xercesc::SAXParseException& e) { Record(e); }

void CRzXMLErrHandlerw::resetErrors() {
    sawErrors_ = 0;
    line_ = 0;
    column_ = 0;
}

// Each call replaces the previous diagnostic, so after several errors the last one reported is
// what FormatParseError shows.
void CRzXMLErrHandlerw::Record(const xercesc::SAXParseException& e) {
    sawErrors_ = 1;
    line_ = static_cast<int>(e.getLineNumber());
    column_ = static_cast<int>(e.getColumnNumber());
    // Cleared before the null check, so an error without text yields empty brackets instead of the
    // previous error's message.
    message_.clear();
    const XMLCh* text = e.getMessage();
    if (!text) return;
    std::size_t length = 0;
    while (length < kMaxMessageUnits && text[length]) ++length;
    // A cut message does not end in half a surrogate pair.
    if (length == kMaxMessageUnits && text[length] && text[length - 1] >= 0xD800 && text[length - 1] < 0xDC00) {
        // Reached only if a unit follows the limit: a message of exactly kMaxMessageUnits units
        // has its terminator at text[length] and stays whole.
        --length;
    }
    message_.assign(rzxml_private::FromXMLChPtr(text), length);
}

wstring CRzXMLErrHandlerw::FormatParseError() const {
    wstring text = Ascii("Parse error: [");
    text += message_;
    text += Ascii("] at line: ");
    text += Ascii(std::to_string(line_).c_str());
    text += Ascii(", Column: ");
    text += Ascii(std::to_string(column_).c_str());
    return text;
}

// ---- BuildDOMNodeFromXMLString -----------------------------------------------

namespace {

constexpr char kReaderContext[] = "CRzXMLImplUtils2w::BuildDOMNodeFromXMLString()";
constexpr rzxml_private::ErrorPolicy kReaderPolicy = rzxml_private::ErrorPolicy::OtherAs(rzxml_private::kErrorParse, "Unknown Error")
                                                         .WithDomUndefinedText("Undefined Error")
                                                         .ConvertingXMLExceptions(rzxml_private::kErrorParse);

}  // namespace

void CRzXMLImplUtils2w::BuildDOMNodeFromXMLString(const wstring& text, xercesc::DOMNode** result) {
    // The caller's string outlives the parse, so it is read in place.
    const rzxml_private::Utf16MemorySource source(text, "CRzXMLImplUtils2w");
    // Declared before the parser, which keeps only a pointer to it, so the handler is destroyed
    // after the parser.
    CRzXMLErrHandlerw handler;
    rzxml_private::RzSafeDOMParser parser(true);
    rzxml_private::RunGuarded(kReaderContext, kReaderPolicy, [&] {
        parser.setErrorHandler(&handler);
        // Validates only when the document names a grammar; a violation then arrives through
        // error() and fails the call like malformed text.
        parser.setValidationScheme(xercesc::XercesDOMParser::Val_Auto);
        // Gives parsed elements and attributes local names; the writer takes a null local name to
        // mean a name made without a namespace.
        parser.setDoNamespaces(true);
        parser.ParseSafely(source);
    });
    // The handler records errors without throwing, so ParseSafely can return normally for
    // malformed text. This test must precede adoptDocument, and on failure *result stays
    // untouched.
    if (handler.SawErrors()) ThrowXMLException(Ascii(kReaderContext), kErrorParse, handler.FormatParseError());
    // The caller takes over the parser's document instead of a copy of it.
    if (result) *result = parser.adoptDocument();
}

}  // namespace rzi
