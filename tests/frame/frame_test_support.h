// Helpers shared by the frame tests.
#ifndef RZXML2_TESTS_FRAME_FRAME_TEST_SUPPORT_H
#define RZXML2_TESTS_FRAME_FRAME_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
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

}  // namespace frame_test

#endif
