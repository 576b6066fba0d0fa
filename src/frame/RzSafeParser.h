// The DOM parser every library parse runs through, with the limits that make
// untrusted text safe to parse:
//  - text from memory never makes the parser open a file or URL: external
//    entities and external DTD subsets named in it fail with a fatal error;
//  - entity expansion is bounded in count (the engine's SecurityManager) and
//    in the total amount of text that entity references expand to (counted
//    in content; in attribute values through a count lowered by the size of
//    the longest entity);
//  - every internal entity is measured when it is declared (one that
//    references entities declared later, again when the DTD subset ends):
//    the text it expands to, references included, stays within the
//    expansion bound, which stops nested entities wherever they are used;
//  - element nesting, the attributes and namespace declarations of an
//    element and the declarations of a DTD are capped (ParseLimits), checked
//    as elements start and as declarations are made;
//  - the parse runs on a memory budget (ParseMemoryBudget), which bounds
//    what the engine expands without telling: attribute default values in
//    the DTD are held to a length, their scan to a growth cap and the entity
//    references they expand to the expansion count; default values copied
//    into elements count against the whole budget.
// A limit violation is reported through the installed error handler as a
// fatal error with line and column, like any other parse error.
#ifndef RZXML2_FRAME_RZSAFEPARSER_H
#define RZXML2_FRAME_RZSAFEPARSER_H

#include <memory>
#include <string>
#include <map>
#include <utility>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "frame/RzEntityLength.h"
#include "frame/RzParseMemory.h"
#include "rzi/RzXMLExport.h"

namespace rzxml_private {

// Every limit of a library parse, with the real documents it still admits.
// Each violation is a fatal parse error whose message names the limit. The
// times are those of bench/bench_parse_limits.cpp (optimised build, one
// core) for the worst input at the limit, through the library's reader; the
// raw engine takes as long for the same text (it has no limit of its own).
struct ParseLimits {
    // Nesting levels. Real documents stay below a few hundred levels.
    static constexpr unsigned kMaxDepth = 10000;
    // Attributes of one element, namespace declarations and defaulted
    // attributes included. The engine's DOM adds each attribute with a
    // search through those already added, so an element costs the square of
    // its attribute count: 5,000 take 0.13 s (40,000 took 30 s and are now
    // refused in 0.05 s). The widest elements of real documents (SVG, XBRL,
    // spreadsheet exports) have some hundreds.
    static constexpr std::size_t kMaxAttributesPerElement = 5000;
    // Namespace declarations of one element. The engine resolves each prefix
    // through the declarations in scope: 1,000 declarations with 4,000
    // attributes using them take 0.15 s. Roots of XBRL instances, WSDL and
    // OOXML parts declare up to a hundred or so.
    static constexpr std::size_t kMaxNamespaceDeclarationsPerElement = 1000;
    // Entity declarations (general and parameter) of one document, its
    // external DTD included. The DOM's entity map costs the square of its
    // size (200,000 took 30 s and are now refused in 0.03 s); 10,000 take
    // 0.03 s. The largest real sets, the W3C character entities of XHTML
    // and MathML, declare about 2,200.
    static constexpr std::size_t kMaxEntityDeclarations = 10000;
    // Element type, attribute and notation declarations of one document:
    // 50,000 take 0.2 s. DocBook 4.5 and TEI's largest DTDs stay below
    // 20,000 together.
    static constexpr std::size_t kMaxOtherDeclarations = 50000;
    // Attribute definitions of one element type: defaults are copied into
    // every element, so this is the attribute limit of an element.
    static constexpr std::size_t kMaxAttributeDefinitionsPerElement = kMaxAttributesPerElement;
    // Code units that entity references expand to in one document: the bound
    // that stops amplification wherever entities are used. Nested entities
    // (the "billion laughs") are refused where they are declared (0.07 ms);
    // one entity of 50,000 characters referenced 100,000 times is refused in
    // 0.02 s in content and 0.07 s in an attribute value.
    static constexpr std::size_t kMaxEntityExpandedUnits = 8u << 20;
    // Entity references expanded in one document: a backstop behind the
    // expanded-size bound, so that references to short entities are refused
    // only far beyond real use (a glossary or a DocBook book with a
    // character entity every few words). The engine's DOM spends about 7 us
    // on each reference: 20,000 references in 20 KB load in 0.14 s, 50,000
    // in 0.33 s. Lowered for a document by its longest internal entity, so
    // that references in attribute values, which produce no text callbacks,
    // stay within kMaxEntityExpandedUnits as well (ExpansionCountFor).
    static constexpr unsigned kEntityExpansionLimit = 50000;
    // Entity references that all attribute default values of a document may
    // expand (counted inside the engine while the DTD is scanned).
    static constexpr unsigned kMaxAttributeDefaultReferences = 10000;
    // A default value is copied into every element that omits the attribute,
    // so it is held far below the expansion bound; no real DTD comes near.
    static constexpr std::size_t kMaxAttributeDefaultUnits = 1u << 20;   // code units of one default value
    // Memory one attribute definition may take while it is scanned: its
    // default value (the scan buffer while it doubles and the declaration's
    // copy: at most 4 units per unit) and the readers of nested entity
    // references and parameter entities (about 160 KB each). The entity
    // references all default values of a document expand are held to
    // kMaxAttributeDefaultReferences.
    static constexpr std::size_t kAttributeDefinitionBytes = 4 * 2 * kMaxAttributeDefaultUnits + (16u << 20);
    // The memory budget of a parse. The engine's DOM takes about 60 bytes
    // per byte of UTF-8 input dense with small elements (with or without
    // attributes), 49 for elements with text, half as much per byte of
    // UTF-16 text; 128 leaves twice that, and no parse is held below 1 GiB.
    // Defaults copied into many elements can need more; beyond this they are
    // treated like any other expansion that outgrows its input.
    static constexpr std::size_t kMinParseMemoryBytes = std::size_t{1} << 30;
    static constexpr std::size_t kParseMemoryPerInputByte = 128;
    static std::size_t ParseMemoryFor(std::size_t inputBytes);
    // The expansion count of a document whose longest internal entity text
    // has this many code units: at most kEntityExpansionLimit, and no more
    // than kMaxEntityExpandedUnits of that text in all.
    static unsigned ExpansionCountFor(std::size_t longestEntityText);
};

// An input source over UTF-16 text held in memory: the code units in the
// machine's byte order, read in place (the text must outlive the parse), with
// the encoding forced to "UTF-16" so that a declaration inside the text does
// not override it.
class Utf16MemorySource : public xercesc::MemBufInputSource {
public:
    Utf16MemorySource(const rzi::wstring& text, const char* bufferId)
        : MemBufInputSource(reinterpret_cast<const XMLByte*>(text.data()), text.size() * sizeof(unsigned short),
                            bufferId, false) {
        setCopyBufToStream(false);
        setEncoding(u"UTF-16");
    }
};

// True when systemId, taken relative to baseId, names anything but a local
// file: a URL of another protocol than file, or a relative name inside a
// document that was itself read from the network. Parses that may not use
// the network refuse what this names.
bool NamesNetworkResource(const XMLCh* systemId, const XMLCh* baseId);

class RzSafeDOMParser : public xercesc::XercesDOMParser {
public:
    // fromMemory: the text came from the caller's memory, so nothing outside
    // it may be resolved. Otherwise the default resolution applies (a file
    // the caller named may reference its DTD and entities).
    explicit RzSafeDOMParser(bool fromMemory);
    ~RzSafeDOMParser() override;

    // Parses source; limit violations go to the error handler as fatal
    // errors. A memory buffer or local file source is sized for the memory
    // budget; other sources get the minimum budget.
    void ParseSafely(const xercesc::InputSource& source);

    // Parser callbacks that enforce the limits.
    void startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
    void endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const elemPrefix) override;
    void docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdataSection) override;
    void startEntityReference(const xercesc::XMLEntityDecl& entDecl) override;
    void endEntityReference(const xercesc::XMLEntityDecl& entDecl) override;
    void entityDecl(const xercesc::DTDEntityDecl& entityDecl, const bool isPEDecl, const bool isIgnored) override;
    void startAttList(const xercesc::DTDElementDecl& elemDecl) override;
    void attDef(const xercesc::DTDElementDecl& elemDecl, const xercesc::DTDAttDef& attDef,
                const bool ignoring) override;
    void elementDecl(const xercesc::DTDElementDecl& decl, const bool isIgnored) override;
    void notationDecl(const xercesc::XMLNotationDecl& notDecl, const bool isIgnored) override;
    void endAttList(const xercesc::DTDElementDecl& elemDecl) override;
    void doctypeWhitespace(const XMLCh* const chars, const XMLSize_t length) override;
    void endIntSubset() override;
    void endExtSubset() override;

private:
    // Lowers the expansion count so that the count times the longest
    // internal entity text stays within kMaxEntityExpandedUnits. Entity
    // references inside attribute values produce no text callbacks, so this
    // is what bounds their expansion.
    void BoundExpansionByEntitySize();
    // Reports an entity measured longer than the expansion bound.
    void CheckResolvedEntities();
    // Caps memory growth while one attribute definition is scanned (its
    // default value is expanded inside the engine).
    void CapAttributeDefinition();
    void UncapAttributeDefinition();
    // Reports a parse that the memory budget (or the system) stopped, and
    // clears what the engine leaves behind after running out of memory.
    void ReportOutOfMemory(ParseMemoryBudget::Refusal refusal, std::size_t limit);
    // Delivers a fatal error at the given position to the installed handler
    // (or throws it when there is none), as the engine does with its own.
    void ReportFatal(const rzi::wstring& message, const XMLCh* systemId, const XMLCh* publicId, XMLFileLoc line,
                     XMLFileLoc column);
    // Reports a limit violation as a fatal error at the current position and
    // ends the parse the way the engine ends it after a fatal error.
    [[noreturn]] void ReportLimit(const rzi::wstring& message);
    rzi::wstring AttributeDefaultsTooLongMessage() const;
    // Counts one element type, attribute or notation declaration.
    void CountOtherDeclaration();

    std::unique_ptr<xercesc::SecurityManager> security_;
    unsigned depth_ = 0;
    unsigned entityDepth_ = 0;
    std::size_t entityUnits_ = 0;
    std::size_t longestEntityText_ = 0;
    EntityLengths entityLengths_;
    std::size_t entityDeclarations_ = 0;
    std::size_t otherDeclarations_ = 0;
    std::map<rzi::wstring, std::size_t> attributeDefinitions_;  // per element type
    ParseMemoryBudget* budget_ = nullptr;  // set during ParseSafely
    bool inAttList_ = false;
    rzi::wstring attListElement_;
};

}  // namespace rzxml_private

#endif
