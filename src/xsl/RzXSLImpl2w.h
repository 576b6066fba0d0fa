// CRzXSLImpl2w: the implementation behind CRzXSL2w. It owns one processor
// transformer (its parameters, its last error) and the registry of compiled
// stylesheets, which it shares with its copies.
#ifndef RZXML2_XSL_RZXSLIMPL2W_H
#define RZXML2_XSL_RZXSLIMPL2W_H

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include <xalanc/Include/PlatformDefinitions.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLNode2.h"
#include "xsl/RzXSLGate.h"

namespace XALAN_CPP_NAMESPACE {
class XalanTransformer;
class XalanCompiledStylesheet;
class XSLTInputSource;
class XSLTResultTarget;
class TraceListener;
}  // namespace XALAN_CPP_NAMESPACE

namespace rzxml_private {
class XSLSource;
class RunGuard;
class CountedOutput;
struct CompiledStyleSheet;
}  // namespace rzxml_private

namespace rzi {

class CRzXSLImpl2w {
public:
    CRzXSLImpl2w();
    CRzXSLImpl2w(const CRzXSLImpl2w& other);
    CRzXSLImpl2w& operator=(const CRzXSLImpl2w&) = delete;
    virtual ~CRzXSLImpl2w();

    void Transform(CRzXMLData2w& source, CRzXMLData2w& styleSheet, CRzXMLData2w& result);
    void Transform(CRzXMLDocument2w& source, CRzXMLDocument2w& styleSheet, CRzXMLDocument2w& result);
    void Transform(std::istream& source, std::istream& styleSheet, std::ostream& result);
    void Transform(std::istream& source, std::ostream& result);
    void Transform(const wstring& sourceId, const wstring& styleSheetId, const wstring& resultFile);
    void Transform(const wstring& sourceId, const wstring& resultFile);
    void Transform(const CRzXMLNode2w& source, const CRzXMLDocument2w& styleSheet, std::ostream& result);
    void Transform(const CRzXMLNode2w& source, std::ostream& result);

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

    void SetStyleSheetParam(const wstring& name, const wstring& value);

    // The settings of CRzXSL2w (see there).
    void SetAllowNetwork(long on) { settings_.allowNetwork = on != 0; }
    long GetAllowNetwork() const { return settings_.allowNetwork ? 1 : 0; }
    void SetUntrustedStyleSheet(long on) { settings_.untrusted = on != 0; }
    long GetUntrustedStyleSheet() const { return settings_.untrusted ? 1 : 0; }
    void SetTimeLimit(unsigned long milliseconds) { settings_.timeLimitMs = milliseconds; }
    unsigned long GetTimeLimit() const { return settings_.timeLimitMs; }

    // The processors' one-time start-up; every constructor runs it.
    static void InitializeXSL();

private:
    using Registry = std::vector<std::shared_ptr<const rzxml_private::CompiledStyleSheet>>;

    // The stylesheet of one transformation: given as input, compiled, or
    // (neither) named by the source's stylesheet processing instruction.
    struct StyleSheetChoice {
        const xalanc::XSLTInputSource* input = nullptr;
        const xalanc::XalanCompiledStylesheet* compiled = nullptr;
    };
    // Where the result goes: a byte stream or file target, or a DOM.
    struct ResultChoice {
        const xalanc::XSLTResultTarget* target = nullptr;
        xercesc::DOMNode* document = nullptr;  // the result document to build into
        rzxml_private::CountedOutput* counted = nullptr;  // the target's bytes, counted against the budget
    };

    void MakeTransformer();
    // Begins an operation under this transformer's settings and runs f with
    // the transformations' error translation.
    template <class F>
    void Guard(const char* context, F&& f);
    // A stylesheet read from a stream or at a system identifier, parsed and
    // checked by the library (see xsl/RzXSLGate.h).
    std::unique_ptr<rzxml_private::ParsedStyleSheet> StyleSheetFrom(std::istream& bytes, const char* context,
                                                                     bool* plainParseError = nullptr);
    std::unique_ptr<rzxml_private::ParsedStyleSheet> StyleSheetAt(const wstring& location, const char* context,
                                                                  bool* plainParseError = nullptr);
    // The registry entry of handle; raises code 4 with context when there is none.
    Registry::const_iterator Locate(unsigned long handle, const char* context) const;
    const xalanc::XalanCompiledStylesheet& Find(unsigned long handle, const char* context) const;
    // Registers the stylesheet that parse makes (parse raises the library's
    // refusals, which become code 4 with their reason).
    template <class Parse>
    void Register(Parse&& parse, unsigned long& handle, const char* context);
    void RegisterText(const wstring& text, unsigned long& handle);

    // The transformations' common core: runs the processor on source with
    // the stylesheet into the result, on a memory budget, and raises the
    // processor's failure with context.
    void Run(const rzxml_private::XSLSource& source, const StyleSheetChoice& sheet, const ResultChoice& result,
             const char* context);
    // Document to document: normalises the inputs, builds into result's
    // DOM and normalises it afterwards.
    void DocumentToDocument(CRzXMLDocument2w& source, CRzXMLDocument2w* styleSheet,
                            const xalanc::XalanCompiledStylesheet* compiled, CRzXMLDocument2w& result,
                            const char* context);
    void StoreToStore(CRzXMLData2w& source, CRzXMLDocument2w* styleSheet,
                      const xalanc::XalanCompiledStylesheet* compiled, CRzXMLData2w& result, const char* context);
    // Bytes to bytes: the source parsed from a stream (nothing it names is
    // opened) or from a system identifier (its own DTD and entities are read).
    void StreamToStream(std::istream& source, const StyleSheetChoice& sheet, std::ostream& result, const char* context);
    void FileToFile(const wstring& sourceId, const StyleSheetChoice& sheet, const wstring& resultFile,
                    const char* context);
    // A node to a byte stream.
    void NodeToStream(const CRzXMLNode2w& node, const StyleSheetChoice& sheet, std::ostream& result,
                      const char* context);

    rzxml_private::XSLSettings settings_;
    std::unique_ptr<rzxml_private::XSLResourceGate> gate_;  // before the transformers that use it
    std::unique_ptr<rzxml_private::RunGuard> runGuard_;     // before the transformer that uses it
    std::unique_ptr<xalanc::XalanTransformer> transformer_;
    Registry registry_;
    std::vector<std::pair<wstring, wstring>> params_;
    std::ostringstream warnings_;  // the processor's warnings and messages of the present run
};

}  // namespace rzi

#endif
