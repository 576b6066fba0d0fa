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
// Expressions are nested no deeper than 256 levels (as in SelectNodes): an
// attribute of a stylesheet (or of one it includes, imports or names)
// nested deeper is refused before the processor compiles it, with 1010 "The
// XPath expression is nested deeper than 256 levels (attribute ... of
// element ...)" in a transformation and 4 "Error compiling style sheet: "
// followed by that text when registering; so is such a text handed to
// xalan:evaluate or dyn:evaluate while the transformation runs.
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

// An XSLT 1.0 transformer with its own stylesheet registry and parameters
// (see the top of this file). The first eight Transform forms take a
// stylesheet each time (or the one the source names); RegisterCompiledStyleSheet
// compiles one once for the forms that take its handle. Errors are
// CRzXMLException2w: processor failures 1010 with the processor's message,
// registry errors 4. One thread at a time.
class RZXML2_API CRzXSL2w {
public:
    // A transformer with no stylesheets registered and no parameters.
    CRzXSL2w();
    // A transformer starting with other's registered stylesheets (the same handles
    // work in both) and its parameters.
    CRzXSL2w(const CRzXSL2w& other);
    // Makes this transformer such a copy of other; the handles it held before are
    // no longer valid here.
    CRzXSL2w& operator=(const CRzXSL2w& other);
    // Releases every stylesheet registered here (a copy keeps those it shares).
    virtual ~CRzXSL2w();

    // result's document becomes the output of styleSheet's document applied to
    // source's; result's cursor goes to the new root, and result is untouched on
    // failure. Adjacent text nodes of source and styleSheet are merged in place.
    // A processor failure raises 1010 with the processor's message (context
    // "CRzXSLImpl2w::Transform()"); a store without root raises 1010.
    void Transform(CRzXMLData2w& source, CRzXMLData2w& styleSheet, CRzXMLData2w& result);
    // Appends the output to result, which should have no root element (a second
    // one raises a "DOM Error: " code). Source and styleSheet get their adjacent
    // text nodes merged in place; errors as the store form.
    void Transform(CRzXMLDocument2w& source, CRzXMLDocument2w& styleSheet, CRzXMLDocument2w& result);
    // Reads the XML and the stylesheet as bytes (safe parse) and writes the
    // output bytes to result; on failure, 1010, and result may hold partial
    // output.
    void Transform(std::istream& source, std::istream& styleSheet, std::ostream& result);
    // As above with the stylesheet the source names in its xml-stylesheet
    // processing instruction (trusted sources only, see above); a source without
    // one raises 1010.
    void Transform(std::istream& source, std::ostream& result);
    // The document at sourceId (a file name or URL) and the stylesheet at
    // styleSheetId; the output is written to the file resultFile.
    void Transform(const wstring& sourceId, const wstring& styleSheetId, const wstring& resultFile);
    // As above with the stylesheet the source names (trusted sources only).
    void Transform(const wstring& sourceId, const wstring& resultFile);
    // Transforms a copy of source (a whole document for a document node, else a
    // document whose root is the node), leaving the node's tree untouched, and
    // writes the output bytes to result. An empty node copies to a document
    // without root, which raises 1010.
    void Transform(const CRzXMLNode2w& source, const CRzXMLDocument2w& styleSheet, std::ostream& result);
    // As above with the stylesheet the copy names in its xml-stylesheet
    // processing instruction (context "CRzXSLImpl2w::Transform(CRzXMLNode2w)").
    void Transform(const CRzXMLNode2w& source, std::ostream& result);

    // Compiles the store's stylesheet and sets handle (never 0) for the Transform
    // forms below. Text that is no stylesheet raises 4 "Error compiling style
    // sheet" (context "CRzXSLImpl2w::RegisterCompiledStyleSheet()"), handle and
    // registry unchanged.
    void RegisterCompiledStyleSheet(const CRzXMLData2w& styleSheet, unsigned long& handle);
    // Compiles the document's stylesheet; as the store form.
    void RegisterCompiledStyleSheet(const CRzXMLDocument2w& styleSheet, unsigned long& handle);
    // Compiles the stylesheet bytes read from the stream; as the store form
    // (context "CRzXSLImpl::RegisterCompiledStyleSheet()").
    void RegisterCompiledStyleSheet(const std::istream& styleSheet, unsigned long& handle);
    // Compiles the stylesheet at a file name or URL; as the store form (context
    // "CRzXSLImpl::RegisterCompiledStyleSheet"). Registering the same stylesheet
    // twice gives two handles.
    void RegisterCompiledStyleSheet(const wstring& styleSheetId, unsigned long& handle);
    // Releases the stylesheet; the handle is invalid here from then on. An unknown
    // handle (0, already unregistered, another transformer's) raises 4 "Can not
    // find the style sheet for the input handle" (context
    // "CRzXSLImpl::UnRegisterCompiledStyleSheet()").
    void UnregisterCompiledStyleSheet(unsigned long handle);
    // The file form with a registered stylesheet. An unknown handle raises 4
    // "Can not find the style sheet for the input handle" before any output;
    // processor failures raise 1010 (context "CRzXSLImpl2w::TransformHelper()").
    void Transform(const wstring& sourceId, const wstring& resultFile, unsigned long handle);
    // The store form with a registered stylesheet; an unknown handle raises 4.
    void Transform(const CRzXMLData2w& source, CRzXMLData2w& result, unsigned long handle);
    // The document form with a registered stylesheet; an unknown handle raises 4.
    void Transform(CRzXMLDocument2w& source, CRzXMLDocument2w& result, unsigned long handle);
    // The stream form with a registered stylesheet; as the file form.
    void Transform(const std::istream& source, std::ostream& result, unsigned long handle);
    // The node form with a registered stylesheet; an unknown handle raises 4.
    void Transform(const CRzXMLNode2w& source, std::ostream& result, unsigned long handle);

    // A top-level parameter for every later transformation. The value is an
    // XPath expression: a string value carries its own quotes ('abc'); a bare
    // abc selects elements. Parameters cannot be removed; copies keep them. A
    // value nested deeper than 256 levels raises 1010 "The XPath expression is
    // nested deeper than 256 levels" (context
    // "CRzXSLImpl2w::SetStyleSheetParam()") and is not set.
    void SetStyleSheetParam(const wstring& name, const wstring& value);

    // Network access of transformations (0, the default: off). Off, sources,
    // stylesheets, documents loaded by document(), stylesheets named by
    // xsl:include, xsl:import and a source's xml-stylesheet instruction, and
    // the DTDs and external entities of all of them are read from local files
    // only: a network location (any URL but file:, or a relative name inside
    // a document read from the network) is refused before anything is
    // fetched, with 1010 "network resource '...' was refused;
    // SetAllowNetwork(1) allows it" (a stylesheet being registered: 4 "Error
    // compiling style sheet: " and that text). Copies keep the setting.
    void SetAllowNetwork(long on);
    // The value last given to SetAllowNetwork as 0 or 1 (0 for a new transformer).
    long GetAllowNetwork() const;

    // Untrusted stylesheets (0, the default: off). On, a transformation or
    // registration refuses, with 1010 (4 when registering) naming what it
    // found: document(), xsl:include and xsl:import, extension functions
    // (any prefixed function: xalan:evaluate, exsl:node-set, dyn:evaluate...)
    // and extension elements (extension-element-prefixes), in the stylesheet
    // and in the parameters' expressions; every external entity and DTD of
    // the run; and a stylesheet named by the source (the two-argument and
    // node-only forms). To run a stylesheet or a source that is not trusted:
    // SetUntrustedStyleSheet(1), a form that is given the stylesheet (stream,
    // document, store, node with a stylesheet document, or a registered one),
    // the source as a stream, document, store or node (a stream's source
    // names nothing outside itself), and a time limit. Copies keep the
    // setting.
    void SetUntrustedStyleSheet(long on);
    // The value last given to SetUntrustedStyleSheet as 0 or 1 (0 for a new transformer).
    long GetUntrustedStyleSheet() const;

    // The time one transformation may take, in milliseconds (0, the default:
    // none). A transformation still running at the limit stops with 1010 "the
    // transformation ran longer than its time limit of N ms (SetTimeLimit)"
    // the next time the processor starts an instruction; a result document
    // or store is then left as it was, a result file keeps its old content.
    // Copies keep the setting.
    void SetTimeLimit(unsigned long milliseconds);
    // The value last given to SetTimeLimit (0 for a new transformer).
    unsigned long GetTimeLimit() const;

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
// files are UTF-8. It behaves as CRzXSL2w otherwise, raising
// CRzXMLException2.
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

    // The settings of CRzXSL2w, with the same defaults and texts.
    void SetAllowNetwork(long on);
    long GetAllowNetwork() const;
    void SetUntrustedStyleSheet(long on);
    long GetUntrustedStyleSheet() const;
    void SetTimeLimit(unsigned long milliseconds);
    unsigned long GetTimeLimit() const;

private:
    std::unique_ptr<CRzXSLImpl2w> impl_;
};

}  // namespace rzi

#endif
