// The exception family's own members: construction, copying, accessors,
// what(), the four-text SetError and the stream output. ReportErrorMessage
// and the three-text SetError of the bases come from the base class library.
//
// The wide and the narrow classes differ only in their text type, so the
// shapes they share are written once as templates over it.
#include "rzi/RzXMLException2.h"

#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"

namespace rzi {

namespace {

// Copy of a zero-terminated text; a null pointer is the empty text.
template <class CharT>
std::basic_string<CharT> TextOf(const CharT* text) {
    return text ? std::basic_string<CharT>(text) : std::basic_string<CharT>();
}

// Appends context to the context held; replaces code, message and detail.
template <class Exception, class S>
void AppendError(Exception& e, const S& context, unsigned long code, const S& message, const S& detail) {
    e.SetErrorContext(e.GetErrorContext() + context);
    e.SetErrorCode(code);
    e.SetErrorMessage(message);
    e.SetErrorDetail(detail);
}

// Writes the report, then "Error Detail: " and the detail when there is one.
// Unformatted writes only: a stream of unsigned short has no ctype facet.
template <class CharT, class Exception>
std::basic_ostream<CharT>& WriteException(std::basic_ostream<CharT>& out, const Exception& e) {
    using S = std::basic_string<CharT>;
    const S report = e.ReportErrorMessage();
    out.write(report.data(), static_cast<std::streamsize>(report.size()));
    const S detail = e.GetErrorDetail();
    if (!detail.empty()) {
        S label;
        rzxml_private::AppendAscii(label, "Error Detail: ");
        out.write(label.data(), static_cast<std::streamsize>(label.size()));
        out.write(detail.data(), static_cast<std::streamsize>(detail.size()));
    }
    return out;
}

}  // namespace

// ---- CRzExceptionw -----------------------------------------------------------

CRzExceptionw::CRzExceptionw(const unsigned short* context, unsigned long code, const unsigned short* message)
    : context_(TextOf(context)),
      code_(code),
      message_(TextOf(message)),
      whatText_(gXMLImplUtils.TransCodeToUTF8OrEmpty(message_)) {}
CRzExceptionw::CRzExceptionw(const CRzExceptionw& other) = default;
CRzExceptionw& CRzExceptionw::operator=(const CRzExceptionw& other) = default;
CRzExceptionw::~CRzExceptionw() = default;

// The construction message in UTF-8, made once by the constructor, so that
// what() changes nothing and may run on several threads at once.
const char* CRzExceptionw::what() const noexcept { return whatText_.c_str(); }

unsigned long CRzExceptionw::GetErrorCode() const { return code_; }
wstring CRzExceptionw::GetErrorContext() const { return context_; }
wstring CRzExceptionw::GetErrorMessage() const { return message_; }
void CRzExceptionw::SetErrorCode(unsigned long code) { code_ = code; }
void CRzExceptionw::SetErrorContext(const wstring& context) { context_ = context; }
void CRzExceptionw::SetErrorMessage(const wstring& message) { message_ = message; }

// ---- CRzException ------------------------------------------------------------

CRzException::CRzException(const char* context, unsigned long code, const char* message)
    : context_(TextOf(context)), code_(code), message_(TextOf(message)), constructionMessage_(message_) {}
CRzException::CRzException(const CRzException& other) = default;
CRzException& CRzException::operator=(const CRzException& other) = default;
CRzException::~CRzException() = default;

const char* CRzException::what() const noexcept { return constructionMessage_.c_str(); }

unsigned long CRzException::GetErrorCode() const { return code_; }
std::string CRzException::GetErrorContext() const { return context_; }
std::string CRzException::GetErrorMessage() const { return message_; }
void CRzException::SetErrorCode(unsigned long code) { code_ = code; }
void CRzException::SetErrorContext(const std::string& context) { context_ = context; }
void CRzException::SetErrorMessage(const std::string& message) { message_ = message; }

// ---- CRzXMLException2w -------------------------------------------------------

CRzXMLException2w::CRzXMLException2w(const unsigned short* context, unsigned long code,
                                     const unsigned short* message, const unsigned short* detail)
    : CRzExceptionw(context, code, message), detail_(TextOf(detail)) {}
CRzXMLException2w::CRzXMLException2w(const CRzXMLException2w& other) = default;
CRzXMLException2w& CRzXMLException2w::operator=(const CRzXMLException2w& other) = default;
CRzXMLException2w::~CRzXMLException2w() = default;

void CRzXMLException2w::SetErrorDetail(const wstring& detail) { detail_ = detail; }
wstring CRzXMLException2w::GetErrorDetail() const { return detail_; }

void CRzXMLException2w::SetError(const wstring& context, unsigned long code, const wstring& message,
                                 const wstring& detail) {
    AppendError(*this, context, code, message, detail);
}

// ---- CRzXMLException2 --------------------------------------------------------

CRzXMLException2::CRzXMLException2(const char* context, unsigned long code, const char* message,
                                   const char* detail)
    : CRzException(context, code, message), detail_(TextOf(detail)) {}
CRzXMLException2::CRzXMLException2(const CRzXMLException2& other) = default;
CRzXMLException2& CRzXMLException2::operator=(const CRzXMLException2& other) = default;
CRzXMLException2::~CRzXMLException2() = default;

void CRzXMLException2::SetErrorDetail(const std::string& detail) { detail_ = detail; }
std::string CRzXMLException2::GetErrorDetail() const { return detail_; }

void CRzXMLException2::SetError(const std::string& context, unsigned long code, const std::string& message,
                                const std::string& detail) {
    AppendError(*this, context, code, message, detail);
}

// ---- stream output -----------------------------------------------------------

std::basic_ostream<unsigned short>& operator<<(std::basic_ostream<unsigned short>& out, const CRzXMLException2w& e) {
    return WriteException(out, e);
}

std::ostream& operator<<(std::ostream& out, const CRzXMLException2& e) { return WriteException(out, e); }

}  // namespace rzi
