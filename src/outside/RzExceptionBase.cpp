// The members of the exception bases that the base class library supplies:
// the readable report and the three-text SetError. The other members of
// these classes belong to the library frame.
#include "rzi/RzException.h"

#include "outside/RzOutsideText.h"

namespace rzi {

wstring CRzExceptionw::ReportErrorMessage() const { return rzxml_private::ReportOf(*this); }

void CRzExceptionw::SetError(const wstring& context, unsigned long code, const wstring& message) {
    rzxml_private::AssignError(*this, context, code, message);
}

std::string CRzException::ReportErrorMessage() const { return rzxml_private::ReportOf(*this); }

void CRzException::SetError(const std::string& context, unsigned long code, const std::string& message) {
    rzxml_private::AssignError(*this, context, code, message);
}

}  // namespace rzi
