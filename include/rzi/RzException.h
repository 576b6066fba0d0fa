// Exception bases of the base class library: CRzExceptionw (UTF-16 texts)
// and CRzException (UTF-8 texts).
#ifndef RZI_RZEXCEPTION_H
#define RZI_RZEXCEPTION_H

#include <exception>
#include <string>

#include "rzi/RzXMLExport.h"

namespace rzi {

class RZXML2_API CRzExceptionw : public std::exception {
public:
    // A null text counts as the empty text.
    CRzExceptionw(const unsigned short* context = nullptr, unsigned long code = 0,
                  const unsigned short* message = nullptr);
    CRzExceptionw(const CRzExceptionw& other);
    CRzExceptionw& operator=(const CRzExceptionw& other);
    ~CRzExceptionw() override;

    const char* what() const noexcept override;
    virtual unsigned long GetErrorCode() const;
    virtual wstring GetErrorContext() const;
    virtual wstring GetErrorMessage() const;
    virtual void SetErrorCode(unsigned long code);
    virtual void SetErrorContext(const wstring& context);
    virtual void SetErrorMessage(const wstring& message);
    // Readable report: code, context and message.
    virtual wstring ReportErrorMessage() const;
    virtual void SetError(const wstring& context, unsigned long code, const wstring& message);

private:
    wstring context_;
    unsigned long code_;
    wstring message_;
    std::string whatText_;  // what() text: the construction message in UTF-8 (empty if it cannot be made)
};

class RZXML2_API CRzException : public std::exception {
public:
    CRzException(const char* context = nullptr, unsigned long code = 0, const char* message = nullptr);
    CRzException(const CRzException& other);
    CRzException& operator=(const CRzException& other);
    ~CRzException() override;

    const char* what() const noexcept override;
    virtual unsigned long GetErrorCode() const;
    virtual std::string GetErrorContext() const;
    virtual std::string GetErrorMessage() const;
    virtual void SetErrorCode(unsigned long code);
    virtual void SetErrorContext(const std::string& context);
    virtual void SetErrorMessage(const std::string& message);
    virtual std::string ReportErrorMessage() const;
    virtual void SetError(const std::string& context, unsigned long code, const std::string& message);

private:
    std::string context_;
    unsigned long code_;
    std::string message_;
    std::string constructionMessage_;  // what() text: the message given at construction
};

}  // namespace rzi

#endif
