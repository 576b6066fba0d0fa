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
//  - element nesting is capped, checked as elements start;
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
#include <unordered_map>
#include <utility>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "frame/RzParseMemory.h"
#include "rzi/RzXMLExport.h"

namespace rzxml_private {

struct ParseLimits {
    static constexpr unsigned kMaxDepth = 10000;                         // nesting levels
    static constexpr unsigned kEntityExpansionLimit = 10000;             // SecurityManager count
    static constexpr std::size_t kMaxEntityExpandedUnits = 8u << 20;     // code units from entity references
    // A default value is copied into every element that omits the attribute,
    // so it is held far below the expansion bound; no real DTD comes near.
    static constexpr std::size_t kMaxAttributeDefaultUnits = 1u << 20;   // code units of one default value
    // Memory one attribute definition may take while it is scanned: its
    // default value (the scan buffer while it doubles and the declaration's
    // copy: at most 4 units per unit) and the readers of nested entity
    // references and parameter entities (about 160 KB each). The entity
    // references all default values of a document expand are held to
    // kEntityExpansionLimit, as in content.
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
};

// The expanded lengths of the internal general entities of one parse.
// A reference to an entity that is not declared (yet) counts 0 until
// Resolve() measures again with every declaration known; a reference to an
// entity that is being expanded counts 0 (the engine refuses to expand it).
// Lengths saturate instead of overflowing.
class EntityLengths {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Records an internal entity and returns its expanded length.
    std::size_t Declare(const XMLCh* name, const XMLCh* value, std::size_t valueLength);
    // Measures every entity again if references were made before their
    // entity was declared; returns the index of the first entity (in
    // declaration order) longer than limit, or npos.
    std::size_t Resolve(std::size_t limit);
    const std::u16string& Name(std::size_t index) const { return entities_[index].name; }
    void Clear();

private:
    void Measure();

    struct Entity {
        std::u16string name;
        std::size_t ownUnits = 0;                                     // text outside entity references
        std::vector<std::pair<std::u16string, std::size_t>> references;  // entity, number of references
        std::size_t expanded = 0;
    };
    std::vector<Entity> entities_;
    std::unordered_map<std::u16string, std::size_t> index_;
    bool unresolved_ = false;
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

    std::unique_ptr<xercesc::SecurityManager> security_;
    unsigned depth_ = 0;
    unsigned entityDepth_ = 0;
    std::size_t entityUnits_ = 0;
    std::size_t longestEntityText_ = 0;
    EntityLengths entityLengths_;
    ParseMemoryBudget* budget_ = nullptr;  // set during ParseSafely
    bool inAttList_ = false;
    rzi::wstring attListElement_;
};

}  // namespace rzxml_private

#endif
