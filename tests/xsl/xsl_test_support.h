// Shared stylesheets and helpers of the transformer tests.
#ifndef RZXML2_TESTS_XSL_XSL_TEST_SUPPORT_H
#define RZXML2_TESTS_XSL_XSL_TEST_SUPPORT_H

#include <sstream>
#include <string>

#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTResultTarget.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>

#include "rzi/RzXML2.h"
#include "support/test_support.h"

namespace xsltest {

using rzi::wstring;

inline std::string Sheet(const std::string& body, const std::string& extraNamespaces = "") {
    return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'" + extraNamespaces +
           ">" + body + "</xsl:stylesheet>";
}

// Writes its parameter p (or "none") into <p>...</p>.
inline const std::string kParamSheet =
    Sheet("<xsl:param name='p' select=\"'none'\"/><xsl:template match='/'><p><xsl:value-of select='$p'/></p>"
          "</xsl:template>");

// Counts the source's b elements and copies the source.
inline const std::string kCountSheet =
    Sheet("<xsl:template match='/'><out n='{count(//b)}'><xsl:copy-of select='/*'/></out></xsl:template>");

// Text output.
inline const std::string kTextSheet =
    Sheet("<xsl:output method='text'/><xsl:template match='/'>n=<xsl:value-of select='count(//b)'/></xsl:template>");

inline rzi::CRzXMLDocument2w Document(const std::string& text) {
    rzi::CRzXMLDocument2w doc;
    doc.LoadXML(rzi::MakeWStringFromUTF8(text));
    return doc;
}

inline std::string Text(const rzi::CRzXMLNode2w& node) { return rztest::N(node.GetSubset()); }

// The stream form with a given stylesheet: the output text.
inline std::string StreamTransform(rzi::CRzXSL2w& xsl, const std::string& source, const std::string& sheet) {
    std::istringstream in(source), sheetIn(sheet);
    std::ostringstream out;
    xsl.Transform(in, sheetIn, out);
    return out.str();
}

// The processor by itself, stream to stream: the reference every route of
// the library is held to. Returns the status; the output in out, the
// processor's error text in error.
inline int RawXalan(const std::string& source, const std::string& sheet, std::string& out, std::string* error = nullptr,
                    const char* paramName = nullptr, const char* paramValue = nullptr) {
    rzi::CRzXSL2w startsTheProcessor;
    xalanc::XalanTransformer transformer;
    std::ostringstream warnings;
    transformer.setWarningStream(&warnings);
    if (paramName) transformer.setStylesheetParam(paramName, paramValue);
    std::istringstream sourceBytes(source), sheetBytes(sheet);
    std::ostringstream result;
    const int status = transformer.transform(xalanc::XSLTInputSource(sourceBytes), xalanc::XSLTInputSource(sheetBytes),
                                             xalanc::XSLTResultTarget(result));
    out = result.str();
    if (error) *error = status == 0 ? std::string() : transformer.getLastError();
    return status;
}

}  // namespace xsltest

#endif
