// Helpers shared by the frame tests.
#ifndef RZXML2_TESTS_FRAME_FRAME_TEST_SUPPORT_H
#define RZXML2_TESTS_FRAME_FRAME_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include <xercesc/dom/DOM.hpp>

#include "frame/RzXMLImplUtils2w.h"
#include "frame/rz_stringstream.h"
#include "rzi/RzXMLException2.h"
#include "support/test_support.h"

namespace frame_test {

using rzi::wstring;

using rztest::CaughtXMLError;
using rztest::W;

// Readable form of wide text for comparisons: ASCII as is, other units as \uXXXX.
inline std::string Show(const wstring& text) {
    std::string out;
    for (unsigned short unit : text) {
        if (unit >= 0x20 && unit < 0x7f) {
            out += static_cast<char>(unit);
        } else if (unit == '\n') {
            out += '\n';
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", unit);
            out += buffer;
        }
    }
    return out;
}

inline std::string Show(const XMLCh* text) { return text ? Show(wstring(reinterpret_cast<const unsigned short*>(text))) : std::string(); }

// Checks that f raises CRzXMLException2w with these values.
template <class F>
void ExpectXMLError(F&& f, unsigned long code, const std::string& context, const std::string& message) {
    EXPECT_TRUE(rztest::RaisesXML(std::forward<F>(f), code, context, message));
}

// A DOM document released at scope end.
struct DocumentReleaser {
    void operator()(xercesc::DOMDocument* doc) const {
        if (doc) doc->release();
    }
};
using OwnedDocument = std::unique_ptr<xercesc::DOMDocument, DocumentReleaser>;

inline OwnedDocument NewDocument() {
    return OwnedDocument(xercesc::DOMImplementation::getImplementation()->createDocument());
}

// Parses text with the library's reader.
inline OwnedDocument Parse(const wstring& text) {
    xercesc::DOMNode* node = nullptr;
    rzi::CRzXMLImplUtils2w::BuildDOMNodeFromXMLString(text, &node);
    return OwnedDocument(static_cast<xercesc::DOMDocument*>(node));
}

// Writes node with the library's writer into the library's string stream.
inline wstring Write(const xercesc::DOMNode* node, bool formatted, unsigned int level = 0) {
    rzxml_private::rz_wostringstream out;
    rzi::CRzXMLImplUtils2w::BuildXMLString(out, node, level, formatted);
    return out.str();
}

inline std::string Repeat(const std::string& piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

inline constexpr char kReaderContext[] = "CRzXMLImplUtils2w::BuildDOMNodeFromXMLString()";

// The parse error of text, checked for the reader's code and context.
inline std::string ParseError(const wstring& text) {
    const rzi::CRzXMLException2w e = CaughtXMLError([&] { Parse(text); });
    EXPECT_EQ(e.GetErrorCode(), rzxml_private::error_codes::kErrorParse);
    EXPECT_EQ(Show(e.GetErrorContext()), kReaderContext);
    return Show(e.GetErrorMessage());
}

// The parts of "Parse error: [m] at line: L, Column: C".
struct ParseErrorText {
    std::string message;
    int line = -1;
    int column = -1;
};

inline ParseErrorText Split(const std::string& text) {
    static const std::regex form(R"(^Parse error: \[([\s\S]*)\] at line: (\d+), Column: (\d+)$)");
    std::smatch m;
    ParseErrorText parts;
    if (!std::regex_match(text, m, form)) {
        ADD_FAILURE() << "not a parse-error text: " << text.substr(0, 200);
        return parts;
    }
    parts.message = m[1];
    parts.line = std::stoi(m[2]);
    parts.column = std::stoi(m[3]);
    return parts;
}

}  // namespace frame_test

#endif
