// CRzCryptoExceptionw, the exception class of the cipher component. It has
// the shape and the semantics of CRzExceptionw and shares its report and
// SetError code.
#include "rzi/RzCrypto.h"

#include "frame/RzXMLImplUtils2w.h"
#include "outside/RzOutsideText.h"

namespace rzi {

CRzCryptoExceptionw::CRzCryptoExceptionw(const unsigned short* context, unsigned long code,
                                         const unsigned short* message)
    : context_(context ? wstring(context) : wstring()),
      code_(code),
      message_(message ? wstring(message) : wstring()),
      whatText_(gXMLImplUtils.TransCodeToUTF8OrEmpty(message_)) {}

CRzCryptoExceptionw::CRzCryptoExceptionw(const CRzCryptoExceptionw& other) = default;
CRzCryptoExceptionw& CRzCryptoExceptionw::operator=(const CRzCryptoExceptionw& other) = default;
CRzCryptoExceptionw::~CRzCryptoExceptionw() = default;

// The construction message in UTF-8, made once by the constructor, so that
// what() changes nothing and may run on several threads at once.
const char* CRzCryptoExceptionw::what() const noexcept { return whatText_.c_str(); }

unsigned long CRzCryptoExceptionw::GetErrorCode() const { return code_; }
wstring CRzCryptoExceptionw::GetErrorContext() const { return context_; }
wstring CRzCryptoExceptionw::GetErrorMessage() const { return message_; }
void CRzCryptoExceptionw::SetErrorCode(unsigned long code) { code_ = code; }
void CRzCryptoExceptionw::SetErrorContext(const wstring& context) { context_ = context; }
void CRzCryptoExceptionw::SetErrorMessage(const wstring& message) { message_ = message; }

wstring CRzCryptoExceptionw::ReportErrorMessage() const { return rzxml_private::ReportOf(*this); }

void CRzCryptoExceptionw::SetError(const wstring& context, unsigned long code, const wstring& message) {
    rzxml_private::AssignError(*this, context, code, message);
}

}  // namespace rzi
