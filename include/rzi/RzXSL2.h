// CRzXSL2w: XSLT transformations of documents, data stores, nodes, byte
// streams and files, with a registry of compiled stylesheets.
//
// Compiled stylesheets are registered under a handle (never 0) that is only
// passed back to the transformer that issued it, or to a copy of it made
// while the stylesheet was registered: a copy shares the stylesheets, which
// stay alive while any transformer holding their handle can use them.
//
// The two-argument transformations (and the node form without a stylesheet)
// take the stylesheet that the source names in its xml-stylesheet
// processing instruction. Such a stylesheet is a program that runs with the
// caller's rights (it may read files through xsl:include, xsl:import and
// document()), so these forms must not be used on sources that are not
// trusted. Source documents parsed from streams and files follow the
// library's safe-parse rules (no external entities or DTDs from stream
// text, bounded entity expansion and element depth), and every
// transformation runs on a memory budget, so that a stylesheet recursing
// without end fails with an error instead of exhausting the machine.
#ifndef RZI_RZXSL2_H
#define RZI_RZXSL2_H

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLExport.h"
#include "rzi/RzXMLNode2.h"

namespace rzi {

class CRzXSLImpl2w;

class RZXML2_API CRzXSL2w {
public:
    CRzXSL2w();
    CRzXSL2w(const CRzXSL2w& other);
    CRzXSL2w& operator=(const CRzXSL2w& other);
    virtual ~CRzXSL2w();

    // A stylesheet given each time.
    void Transform(CRzXMLData2w& source, CRzXMLData2w& styleSheet, CRzXMLData2w& result);
    void Transform(CRzXMLDocument2w& source, CRzXMLDocument2w& styleSheet, CRzXMLDocument2w& result);
    void Transform(std::istream& source, std::istream& styleSheet, std::ostream& result);
    void Transform(std::istream& source, std::ostream& result);
    void Transform(const wstring& sourceId, const wstring& styleSheetId, const wstring& resultFile);
    void Transform(const wstring& sourceId, const wstring& resultFile);
    void Transform(const CRzXMLNode2w& source, const CRzXMLDocument2w& styleSheet, std::ostream& result);
    void Transform(const CRzXMLNode2w& source, std::ostream& result);

    // The registry and transformations with a registered stylesheet.
    void RegisterCompiledStyleSheet(const CRzXMLData2w& styleSheet, unsigned long& handle);
    void RegisterCompiledStyleSheet(const CRzXMLDocument2w& styleSheet, unsigned long& handle);
    void RegisterCompiledStyleSheet(const std::istream& styleSheet, unsigned long& handle);
    void RegisterCompiledStyleSheet(const wstring& styleSheetId, unsigned long& handle);
    void UnregisterCompiledStyleSheet(unsigned long handle);
    void Transform(const wstring& sourceId, const wstring& resultFile, unsigned long handle);
    void Transform(const CRzXMLData2w& source, CRzXMLData2w& result, unsigned long handle);
    void Transform(CRzXMLDocument2w& source, CRzXMLDocument2w& result, unsigned long handle);
    void Transform(const std::istream& source, std::ostream& result, unsigned long handle);
    void Transform(const CRzXMLNode2w& source, std::ostream& result, unsigned long handle);

    // A top-level parameter for every later transformation. The value is an
    // XPath expression: a string value carries its own quotes ('abc').
    void SetStyleSheetParam(const wstring& name, const wstring& value);

private:
    std::unique_ptr<CRzXSLImpl2w> impl_;
};

}  // namespace rzi

namespace rzi {

class CRzXMLData2;
class CRzXMLDocument2;
class CRzXMLNode2;

// CRzXSL2: the narrow (UTF-8) transformer. It owns a transformer
// implementation directly (a sibling of CRzXSL2w) and takes the narrow
// documents, stores and nodes; names of sources, stylesheets and result
// files are UTF-8.
class RZXML2_API CRzXSL2 {
public:
    CRzXSL2();
    CRzXSL2(const CRzXSL2& other);
    // As the wide transformer: this transformer becomes a copy of other.
    CRzXSL2& operator=(const CRzXSL2& other);
    virtual ~CRzXSL2();

    void Transform(CRzXMLData2& source, CRzXMLData2& styleSheet, CRzXMLData2& result);
    void Transform(CRzXMLDocument2& source, CRzXMLDocument2& styleSheet, CRzXMLDocument2& result);
    void Transform(std::istream& source, std::istream& styleSheet, std::ostream& result);
    void Transform(std::istream& source, std::ostream& result);
    void Transform(const std::string& sourceId, const std::string& styleSheetId, const std::string& resultFile);
    void Transform(const std::string& sourceId, const std::string& resultFile);
    // The stylesheet document is copied first, so it is not normalised.
    void Transform(const CRzXMLNode2& source, const CRzXMLDocument2& styleSheet, std::ostream& result);
    void Transform(const CRzXMLNode2& source, std::ostream& result);

    void RegisterCompiledStyleSheet(const CRzXMLData2& styleSheet, unsigned long& handle);
    void RegisterCompiledStyleSheet(const CRzXMLDocument2& styleSheet, unsigned long& handle);
    void RegisterCompiledStyleSheet(const std::istream& styleSheet, unsigned long& handle);
    void RegisterCompiledStyleSheet(const std::string& styleSheetId, unsigned long& handle);
    void UnregisterCompiledStyleSheet(unsigned long handle);
    void Transform(const std::string& sourceId, const std::string& resultFile, unsigned long handle);
    void Transform(const CRzXMLData2& source, CRzXMLData2& result, unsigned long handle);
    void Transform(CRzXMLDocument2& source, CRzXMLDocument2& result, unsigned long handle);
    void Transform(const std::istream& source, std::ostream& result, unsigned long handle);
    void Transform(const CRzXMLNode2& source, std::ostream& result, unsigned long handle);

    void SetStyleSheetParam(const std::string& name, const std::string& value);

private:
    std::unique_ptr<CRzXSLImpl2w> impl_;
};

}  // namespace rzi

#endif
