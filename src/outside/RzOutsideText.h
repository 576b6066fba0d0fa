// Text helpers shared by the base class library layer and the cipher
// component: the error report of the exception classes and exact
// UTF-8/UTF-16 conversion.
#ifndef RZXML2_OUTSIDE_RZOUTSIDETEXT_H
#define RZXML2_OUTSIDE_RZOUTSIDETEXT_H

#include <string>

#include "frame/RzXMLCh.h"
#include "rzi/RzXMLExport.h"

namespace rzxml_private {

// "Error <code> in <context>: <message>"; the " in <context>" and
// ": <message>" parts are left out when that text is empty.
template <class Text>
Text ComposeErrorReport(unsigned long code, const Text& context, const Text& message) {
    Text report;
    report.reserve(context.size() + message.size() + 32);
    AppendAscii(report, "Error ");
    AppendAscii(report, std::to_string(code).c_str());
    if (!context.empty()) {
        AppendAscii(report, " in ");
        report += context;
    }
    if (!message.empty()) {
        AppendAscii(report, ": ");
        report += message;
    }
    return report;
}

// ReportErrorMessage() and the three-text SetError() of every exception
// class with the code/context/message accessors.
template <class Exception>
auto ReportOf(const Exception& e) {
    return ComposeErrorReport(e.GetErrorCode(), e.GetErrorContext(), e.GetErrorMessage());
}

template <class Exception, class Text>
void AssignError(Exception& e, const Text& context, unsigned long code, const Text& message) {
    e.SetErrorContext(context);
    e.SetErrorCode(code);
    e.SetErrorMessage(message);
}

// UTF-16 -> UTF-8 and back by the library's transcoding, keeping zero code
// units (which end the text of the plain conversions): a zero unit maps to
// a zero byte and back. Malformed UTF-8 raises as TranscodeFromUTF8 does,
// with the offset in the whole input.
std::string ToUTF8Exact(const rzi::wstring& text);
rzi::wstring FromUTF8Exact(const std::string& bytes);

}  // namespace rzxml_private

#endif
