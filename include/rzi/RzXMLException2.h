// The library's exceptions: CRzXMLException2w (wide edition) and
// CRzXMLException2 (narrow edition).
#ifndef RZI_RZXMLEXCEPTION2_H
#define RZI_RZXMLEXCEPTION2_H

#include <ostream>
#include <string>

#include "rzi/RzException.h"

namespace rzi {

// The exception of the wide XML classes: code, context, message and a
// detail text (empty in every error the library raises itself). Codes:
// 0 transcoding or start-up failure; 1 iterator position out of range;
// 3 store position missing; 4 node of another document, stylesheet
// registry; 8 empty handle ("Node was not initialized") or a message block
// missing; 78 malformed UTF-8 input ("Malformed UTF-8 at byte N"); 1000
// catch-all of node and store operations; 1002 malformed
// binary value; 1006 store assigned from one without root; 1007 store
// cursor missing; 1009 parse and validation errors; 1010 writer, XPath,
// transformation and message header errors; 1011 value conversion; 1013
// store path errors; 1014 root exists; 1015 file exists; 1016 file cannot be
// opened. DOM errors keep their DOM code (1-17) with a message "DOM Error: "
// and the parser's text; cipher errors keep the cipher's code.
class RZXML2_API CRzXMLException2w : public CRzExceptionw {
public:
    // Each text is copied up to its terminating zero; null counts as empty.
    CRzXMLException2w(const unsigned short* context = nullptr, unsigned long code = 0,
                      const unsigned short* message = nullptr, const unsigned short* detail = nullptr);
    // Copies every part, the detail included.
    CRzXMLException2w(const CRzXMLException2w& other);
    // Copies every part, the detail included.
    CRzXMLException2w& operator=(const CRzXMLException2w& other);
    ~CRzXMLException2w() override;

    // Replaces the detail.
    virtual void SetErrorDetail(const wstring& detail);
    // The detail text; empty unless a caller set one (CRzXMLMsg2w::GetError
    // fills it from a message's fault).
    virtual wstring GetErrorDetail() const;
    // Appends context to the context held; replaces code, message and detail.
    virtual void SetError(const wstring& context, unsigned long code, const wstring& message,
                          const wstring& detail);
    using CRzExceptionw::SetError;

private:
    wstring detail_;
};

// The narrow (UTF-8) twin of CRzXMLException2w, raised by every narrow
// operation with the wide error's code, context and message in UTF-8 (the
// detail is not carried over).
class RZXML2_API CRzXMLException2 : public CRzException {
public:
    CRzXMLException2(const char* context = nullptr, unsigned long code = 0, const char* message = nullptr,
                     const char* detail = nullptr);
    CRzXMLException2(const CRzXMLException2& other);
    CRzXMLException2& operator=(const CRzXMLException2& other);
    ~CRzXMLException2() override;

    virtual void SetErrorDetail(const std::string& detail);
    virtual std::string GetErrorDetail() const;
    // Appends context to the context held; replaces code, message and detail.
    virtual void SetError(const std::string& context, unsigned long code, const std::string& message,
                          const std::string& detail);
    using CRzException::SetError;

private:
    std::string detail_;
};

// Writes ReportErrorMessage(), then "Error Detail: " and the detail when there is one.
RZXML2_API std::basic_ostream<unsigned short>& operator<<(std::basic_ostream<unsigned short>& out,
                                                         const CRzXMLException2w& e);
// The same for the narrow exception.
RZXML2_API std::ostream& operator<<(std::ostream& out, const CRzXMLException2& e);

}  // namespace rzi

#endif
