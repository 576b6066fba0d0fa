// The DOM parser every library parse runs through, with the limits that make
// untrusted text safe to parse:
//  - text from memory never makes the parser open a file or URL: external
//    entities and external DTD subsets named in it fail with a fatal error;
//  - entity expansion is bounded in count (the engine's SecurityManager) and
//    in the total amount of text that entity references expand to (counted
//    in content; in attribute values through a count lowered by the size of
//    the longest entity);
//  - element nesting is capped, checked as elements start.
// A limit violation is reported through the installed error handler as a
// fatal error with line and column, like any other parse error.
#ifndef RZXML2_FRAME_RZSAFEPARSER_H
#define RZXML2_FRAME_RZSAFEPARSER_H

#include <memory>
#include <string>

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "rzi/RzXMLExport.h"

namespace rzxml_private {

struct ParseLimits {
    static constexpr unsigned kMaxDepth = 10000;                         // nesting levels
    static constexpr unsigned kEntityExpansionLimit = 10000;             // SecurityManager count
    static constexpr std::size_t kMaxEntityExpandedUnits = 8u << 20;     // code units from entity references
};

class RzSafeDOMParser : public xercesc::XercesDOMParser {
public:
    // fromMemory: the text came from the caller's memory, so nothing outside
    // it may be resolved. Otherwise the default resolution applies (a file
    // the caller named may reference its DTD and entities).
    explicit RzSafeDOMParser(bool fromMemory);
    ~RzSafeDOMParser() override;

    // Parses source; limit violations go to the error handler as fatal errors.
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
    void endIntSubset() override;
    void endExtSubset() override;

private:
    // Lowers the expansion count so that the count times the longest
    // internal entity text stays within kMaxEntityExpandedUnits. Entity
    // references inside attribute values produce no text callbacks, so this
    // is what bounds their expansion.
    void BoundExpansionByEntitySize();
    // Reports a limit violation as a fatal error at the current position and
    // ends the parse the way the engine ends it after a fatal error.
    [[noreturn]] void ReportLimit(const std::string& text);

    std::unique_ptr<xercesc::SecurityManager> security_;
    unsigned depth_ = 0;
    unsigned entityDepth_ = 0;
    std::size_t entityUnits_ = 0;
    std::size_t longestEntityText_ = 0;
};

}  // namespace rzxml_private

#endif
