// What a transformation may read, and how the stylesheets it reads are
// parsed.
//
// The processor opens resources of its own: documents named by document(),
// stylesheets named by xsl:include, xsl:import and a source's
// xml-stylesheet instruction, and the DTDs and external entities of
// everything it parses. All of them pass through one XSLResourceGate,
// installed as the processor's entity resolvers:
//  - a network location (any URL but file:, or a relative name inside a
//    document read from the network) is refused unless the transformer's
//    SetAllowNetwork is on, as a document refuses one unless
//    SetAllowNetworkOnParse is on;
//  - with SetUntrustedStyleSheet on, every such resource is refused;
//  - a document or stylesheet the processor loads is first parsed by the
//    library's hardened parser, so that it is refused (with that parser's
//    message) where a document of the library would be, before the
//    processor reads it.
// A refusal is recorded and ends the transformation with the transformer's
// error, even where the processor would take a failed document() as an
// empty node set.
//
// Stylesheets the transformer is given (streams, system identifiers, text of
// documents and stores) are parsed by the library's hardened parser as well,
// and handed to the processor as a tree: text from the caller's memory never
// opens a file or URL, a file's own DTD and entities are read through the
// gate. Every stylesheet is held to a nesting bound of its own
// (kMaxStyleSheetDepth), and under the untrusted setting scanned for what
// that setting refuses.
#ifndef RZXML2_XSL_RZXSLGATE_H
#define RZXML2_XSL_RZXSLGATE_H

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

#include "dom/RzSourceTree.h"
#include "rzi/RzXMLExport.h"

namespace XALAN_CPP_NAMESPACE {
class XalanDocument;
class XSLTInputSource;
}

namespace rzxml_private {

// The settings of a transformer that its transformations run under.
struct XSLSettings {
    bool allowNetwork = false;  // SetAllowNetwork
    bool untrusted = false;     // SetUntrustedStyleSheet
    unsigned long timeLimitMs = 0;  // SetTimeLimit; 0: none
};

// Element nesting of a stylesheet. The processor compiles a stylesheet in
// time that grows with the square of its nesting (2,000 levels took 0.43 s,
// 8,000 levels 8.4 s); 1,000 levels compile in about 0.1 s. Stylesheets
// people and generators write nest some tens of levels.
inline constexpr unsigned kMaxStyleSheetDepth = 1000;

// The format of xsl:number, in characters. The processor formats a number
// in time growing with the square of the format's length (1 MB took
// 18.8 s); real formats have a few characters.
inline constexpr std::size_t kMaxNumberFormatUnits = 1024;

class XSLResourceGate final : public xercesc::EntityResolver, public xercesc::XMLEntityResolver {
public:
    // Starts a run under settings: forgets the refusal of the last one.
    void Begin(const XSLSettings& settings);
    const XSLSettings& Settings() const { return settings_; }
    // The processor has begun to execute the stylesheet: what it loads from
    // now on are documents (document()), not stylesheets.
    void Executing() { executing_ = true; }

    // Documents and stylesheets the processor loads itself (systemId is the
    // absolute URL it made). Refused ones raise the processor's exception
    // after the refusal is recorded; admitted ones return nullptr, and the
    // processor reads them as it would have.
    xercesc::InputSource* resolveEntity(const XMLCh* const publicId, const XMLCh* const systemId) override;
    // DTDs and external entities of every parse.
    xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override;

    // A location the library itself is about to open for the processor (a
    // source or stylesheet system identifier): raises the refusal with
    // context.
    void CheckLocation(const rzi::wstring& location, const char* context);
    // The stylesheets a source names in its xml-stylesheet instructions
    // (baseURI: the source's location), checked as the processor would
    // load them. With the untrusted setting such a stylesheet is refused.
    void CheckStyleSheetsNamedBy(const xalanc::XalanDocument& source, const rzi::wstring& baseURI,
                                 const char* context);

    // What was refused in this run; empty when nothing was.
    const rzi::wstring& Refusal() const { return refusal_; }
    [[noreturn]] void RaiseRefusal(const char* context) const;

private:
    // Records the refusal and throws the processor's exception with it.
    [[noreturn]] void Refuse(const rzi::wstring& message);
    // Parses the bytes of a document or stylesheet the processor is about to
    // load under the library's limits; a failure is refused with the
    // parser's message, a stylesheet nested too deeply as well.
    void Admit(const std::string& bytes, const XMLCh* systemId, bool styleSheet);

    XSLSettings settings_;
    bool executing_ = false;
    rzi::wstring refusal_;
};

// A stylesheet checked as described at the top, ready to be compiled: a
// tree, or the bytes the library's parser read (the processor parses them
// again itself, so that it sees the text as written: a tree made through the
// parser's DOM would give literal result attributes in the DOM's order).
class ParsedStyleSheet {
public:
    // The tree of a stylesheet DOM (a document, or an element as the
    // document element of a new document), after CheckStyleSheetTree.
    static std::unique_ptr<ParsedStyleSheet> FromDOM(const xercesc::DOMNode* root, const XSLSettings& settings,
                                                     const char* context);
    // Bytes whose parse passed CheckStyleSheetTree.
    static std::unique_ptr<ParsedStyleSheet> FromBytes(std::string bytes, const rzi::wstring& baseURI);
    ~ParsedStyleSheet();
    ParsedStyleSheet(const ParsedStyleSheet&) = delete;
    ParsedStyleSheet& operator=(const ParsedStyleSheet&) = delete;

    // The processor's input, with the stylesheet's location (if any) as the
    // base of relative includes, imports and document(). Bytes can be read
    // once.
    const xalanc::XSLTInputSource& Input() const { return *input_; }

private:
    ParsedStyleSheet() = default;
    std::unique_ptr<SourceTree> tree_;
    std::string bytes_;
    std::istringstream stream_;
    rzi::wstring baseURI_;
    std::unique_ptr<xalanc::XSLTInputSource> input_;
};

// The input of a location as the library's documents read it: a relative
// name or one that is no well-formed URL is a local file, anything else a
// URL.
std::unique_ptr<xercesc::InputSource> InputForLocation(const rzi::wstring& location);
// The absolute URL of a location, the base of the references inside.
rzi::wstring URLOfLocation(const rzi::wstring& location);

// Reads the whole resource at location; false when it cannot be opened or
// read.
bool ReadLocation(const rzi::wstring& location, std::string& bytes);

// Parses the bytes of a stylesheet with the library's parser. fromText: they
// came from the caller's memory (nothing they name outside is opened);
// otherwise from the file or URL baseURI, whose DTD and entities are read
// through gate. A parse error or a limit raises (context, 1010, the parser's
// message in the processor's words); plainParseError then says whether it
// was an error of the text itself rather than a limit or a refusal. The tree
// is then checked with CheckStyleSheetTree.
std::unique_ptr<ParsedStyleSheet> ParseStyleSheet(std::string bytes, bool fromText, const rzi::wstring& baseURI,
                                                  XSLResourceGate& gate, const char* context,
                                                  bool* plainParseError = nullptr);

// The checks of every stylesheet tree: the nesting bound, the length of
// xsl:number formats, and under the untrusted setting xsl:include, xsl:import, extension elements, document()
// and extension functions. Raises (context, 1010, what was found).
void CheckStyleSheetTree(const xercesc::DOMNode* root, const XSLSettings& settings, const char* context);

// Under the untrusted setting, a stylesheet parameter's expression is
// checked as the stylesheet's own expressions are.
void CheckParameterExpression(const rzi::wstring& name, const rzi::wstring& value, const XSLSettings& settings,
                              const char* context);

}  // namespace rzxml_private

#endif
