// Exception bases of the base class library: CRzExceptionw (UTF-16 texts)
// and CRzException (UTF-8 texts).
#ifndef RZI_RZEXCEPTION_H
#define RZI_RZEXCEPTION_H

#include <exception>
#include <string>

#include "rzi/RzXMLExport.h"

namespace rzi {

// An error with a numeric code, a context naming the operation that failed
// and a message, all UTF-16. Catch CRzXMLException2w, which derives from it,
// for the library's own errors.
class RZXML2_API CRzExceptionw : public std::exception {
public:
    // Each text is copied up to its terminating zero; a null text counts as
    // the empty text.
    CRzExceptionw(const unsigned short* context = nullptr, unsigned long code = 0,
                  const unsigned short* message = nullptr);
    // Copies code, context, message and the what() text.
    CRzExceptionw(const CRzExceptionw& other);
    // Copies code, context, message and the what() text.
    CRzExceptionw& operator=(const CRzExceptionw& other);
    ~CRzExceptionw() override;

    // The message given at construction, in UTF-8 (empty when it cannot be
    // converted); later SetErrorMessage calls do not change it.
    const char* what() const noexcept override;
    // The error code: one of the library's codes (listed at
    // CRzXMLException2w), a DOM code (1-17) or an engine's or the cipher's.
    virtual unsigned long GetErrorCode() const;
    // The operation that raised, e.g. "CRzXMLNodeImpl2w::GetName()".
    virtual wstring GetErrorContext() const;
    // The human-readable text, e.g. "Node was not initialized".
    virtual wstring GetErrorMessage() const;
    // Replaces the code.
    virtual void SetErrorCode(unsigned long code);
    // Replaces the context.
    virtual void SetErrorContext(const wstring& context);
    // Replaces the message (what() keeps the construction message).
    virtual void SetErrorMessage(const wstring& message);
    // Readable report such as
    // `Error 8 in CRzXMLNodeImpl2w::GetName(): Node was not initialized`; the
    // " in" part is left out for an empty context, the ": " part for an empty
    // message.
    virtual wstring ReportErrorMessage() const;
    // Replaces context, code and message.
    virtual void SetError(const wstring& context, unsigned long code, const wstring& message);

private:
    wstring context_;
    unsigned long code_;
    wstring message_;
    std::string whatText_;  // what() text: the construction message in UTF-8 (empty if it cannot be made)
};

// The narrow (UTF-8) twin of CRzExceptionw.
class RZXML2_API CRzException : public std::exception {
public:
    // Each text is copied up to its terminating zero; a null text counts as
    // the empty text.
    CRzException(const char* context = nullptr, unsigned long code = 0, const char* message = nullptr);
    // Copies code, context, message and the what() text.
    CRzException(const CRzException& other);
    // Copies code, context, message and the what() text.
    CRzException& operator=(const CRzException& other);
    ~CRzException() override;

    // The message given at construction; later SetErrorMessage calls do not
    // change it.
    const char* what() const noexcept override;
    // The error code, as CRzExceptionw::GetErrorCode.
    virtual unsigned long GetErrorCode() const;
    // The operation that raised, in UTF-8.
    virtual std::string GetErrorContext() const;
    // The human-readable text, in UTF-8.
    virtual std::string GetErrorMessage() const;
    // Replaces the code.
    virtual void SetErrorCode(unsigned long code);
    // Replaces the context.
    virtual void SetErrorContext(const std::string& context);
    // Replaces the message (what() keeps the construction message).
    virtual void SetErrorMessage(const std::string& message);
    // As CRzExceptionw::ReportErrorMessage, in UTF-8.
    virtual std::string ReportErrorMessage() const;
    // Replaces context, code and message.
    virtual void SetError(const std::string& context, unsigned long code, const std::string& message);

private:
    std::string context_;
    unsigned long code_;
    std::string message_;
    std::string constructionMessage_;  // what() text: the message given at construction
};

}  // namespace rzi

#endif
