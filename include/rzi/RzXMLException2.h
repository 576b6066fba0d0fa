// The library's exceptions: CRzXMLException2w (wide edition) and
// CRzXMLException2 (narrow edition).
#ifndef RZI_RZXMLEXCEPTION2_H
#define RZI_RZXMLEXCEPTION2_H

#include <ostream>
#include <string>

#include "rzi/RzException.h"

namespace rzi {

class RZXML2_API CRzXMLException2w : public CRzExceptionw {
public:
    CRzXMLException2w(const unsigned short* context = nullptr, unsigned long code = 0,
                      const unsigned short* message = nullptr, const unsigned short* detail = nullptr);
    CRzXMLException2w(const CRzXMLException2w& other);
    CRzXMLException2w& operator=(const CRzXMLException2w& other);
    ~CRzXMLException2w() override;

    virtual void SetErrorDetail(const wstring& detail);
    virtual wstring GetErrorDetail() const;
    // Appends context to the context held; replaces code, message and detail.
    virtual void SetError(const wstring& context, unsigned long code, const wstring& message,
                          const wstring& detail);
    using CRzExceptionw::SetError;

private:
    wstring detail_;
};

class RZXML2_API CRzXMLException2 : public CRzException {
public:
    CRzXMLException2(const char* context = nullptr, unsigned long code = 0, const char* message = nullptr,
                     const char* detail = nullptr);
    CRzXMLException2(const CRzXMLException2& other);
    CRzXMLException2& operator=(const CRzXMLException2& other);
    ~CRzXMLException2() override;

    virtual void SetErrorDetail(const std::string& detail);
    virtual std::string GetErrorDetail() const;
    virtual void SetError(const std::string& context, unsigned long code, const std::string& message,
                          const std::string& detail);
    using CRzException::SetError;

private:
    std::string detail_;
};

// Writes ReportErrorMessage(), then "Error Detail: " and the detail when there is one.
RZXML2_API std::basic_ostream<unsigned short>& operator<<(std::basic_ostream<unsigned short>& out,
                                                         const CRzXMLException2w& e);
RZXML2_API std::ostream& operator<<(std::ostream& out, const CRzXMLException2& e);

}  // namespace rzi

#endif
