// Collects parser diagnostics; after a parse it holds the last error.
#ifndef RZXML2_FRAME_RZXMLERRHANDLERW_H
#define RZXML2_FRAME_RZXMLERRHANDLERW_H

#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include "rzi/RzXMLExport.h"

namespace rzi {

class CRzXMLErrHandlerw : public xercesc::ErrorHandler {
public:
    static constexpr std::size_t kMaxMessageUnits = 2048;

    CRzXMLErrHandlerw();
    ~CRzXMLErrHandlerw() override;

    void warning(const xercesc::SAXParseException& e) override;     // ignored
    void error(const xercesc::SAXParseException& e) override;       // recorded
    void fatalError(const xercesc::SAXParseException& e) override;  // recorded
    void resetErrors() override;                                    // keeps the message text

    int SawErrors() const { return sawErrors_; }
    int GetLineNumber() const { return line_; }
    int GetColumnNumber() const { return column_; }
    // The last recorded message, cut to kMaxMessageUnits.
    const wstring& GetMessage() const { return message_; }

    // "Parse error: [message] at line: L, Column: C" for the last error.
    wstring FormatParseError() const;

private:
    void Record(const xercesc::SAXParseException& e);

    int sawErrors_;
    int line_;
    int column_;
    wstring message_;
};

}  // namespace rzi

#endif
