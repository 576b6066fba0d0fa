#include "frame/RzSafeParser.h"

#include <sys/stat.h>

#include <algorithm>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/framework/XMLErrorReporter.hpp>
#include <xercesc/framework/XMLNotationDecl.hpp>
#include <xercesc/internal/ReaderMgr.hpp>
#include <xercesc/internal/XMLReader.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/BinMemInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLURL.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/util/XercesVersion.hpp>
#include <xercesc/validators/DTD/DTDAttDef.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include "frame/RzEntityLength.h"
#include "frame/RzParseMemory.h"
#include "frame/RzXMLCh.h"

// This parser reaches into the engine below its public interface: it sizes
// entity readers from a private header, clears declarations the engine
// reuses, resets the reader manager after running out of memory and stops a
// parse by throwing the scanner's error-code type. Each of these is checked
// by a test named where it is used; another engine version must pass them
// before this check is widened.
static_assert(XERCES_VERSION_MAJOR == 3 && XERCES_VERSION_MINOR == 2,
              "RzSafeDOMParser relies on Xerces-C 3.2 internals (private headers, reused declarations, the "
              "scanner's error-code throw); re-check them with the safe-parse tests before using another version");

namespace rzxml_private {

namespace {

// What a callback throws to end a parse: the scanner catches an
// XMLErrs::Codes value as the end of a parse after a fatal error and cleans
// up after it, as it does after its own fatal errors. The value itself is not
// reported; the fatal error reported before it is.
// Breakage shows in Stops/ParserStopTest.ParserStaysUsable/Depth.
constexpr xercesc::XMLErrs::Codes kStopParse = xercesc::XMLErrs::ExpectedCommentOrCDATA;

std::u16string Copy(const XMLCh* s) { return s ? std::u16string(s) : std::u16string(); }

// The size in bytes of a memory buffer or local file source; 0 for other
// sources, which are not opened a second time.
std::size_t InputBytes(const xercesc::InputSource& source) {
    if (dynamic_cast<const xercesc::MemBufInputSource*>(&source)) {
        const std::unique_ptr<xercesc::BinInputStream> stream(source.makeStream());
        const auto* memory = dynamic_cast<const xercesc::BinMemInputStream*>(stream.get());
        return memory ? memory->getSize() : 0;
    }
    if (dynamic_cast<const xercesc::LocalFileInputSource*>(&source) && source.getSystemId()) {
        char* path = xercesc::XMLString::transcode(source.getSystemId());
        struct stat info;
        const bool regular = path && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
        xercesc::XMLString::release(&path);
        return regular ? static_cast<std::size_t>(info.st_size) : 0;
    }
    return 0;
}

// Namespace declarations among an element's attributes: "xmlns" and
// "xmlns:p".
std::size_t CountNamespaceDeclarations(const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, XMLSize_t count) {
    static constexpr XMLCh kXmlns[] = u"xmlns";
    constexpr std::size_t kXmlnsLength = 5;
    std::size_t declarations = 0;
    for (XMLSize_t i = 0; i < count; ++i) {
        const XMLCh* name = attributes.elementAt(i)->getQName();
        if (xercesc::XMLString::startsWith(name, kXmlns) && (name[kXmlnsLength] == 0 || name[kXmlnsLength] == u':')) {
            ++declarations;
        }
    }
    return declarations;
}

// Limit messages: ASCII text around the names they quote.
rzi::wstring Message(const std::string& text) { return Ascii(text.c_str()); }

rzi::wstring Quoting(const std::string& before, const std::u16string& name, const std::string& after) {
    return Message(before) + rzi::wstring(name.begin(), name.end()) + Message(after);
}

std::string Characters(std::size_t count) { return std::to_string(count) + " characters"; }

rzi::wstring EntityTooLongMessage(const std::u16string& name) {
    return Quoting("entity '", name, "' expands to more than " + Characters(ParseLimits::kMaxEntityExpandedUnits));
}

// While an attribute definition is scanned, only allocations this large are
// refused for their size: they are the engine's growing buffers, from whose
// refusal it unwinds cleanly. Entity readers are smaller; the engine loses
// the input stream of a reader whose allocation is refused.
constexpr std::size_t kRefusableBlockBytes = 256u << 10;
static_assert(sizeof(xercesc::XMLReader) < kRefusableBlockBytes, "entity readers must not be refused for size");

// The block of one entity reader, as the engine allocates it: its objects
// carry the memory manager in front.
// Breakage shows in Documents/ExpansionLimitTest.FailsAsAParseError/ReversedBombInAttributeDefault.
std::size_t ReaderBlockBytes() {
    return xercesc::XMLPlatformUtils::alignPointerForNewBlockAllocation(sizeof(xercesc::MemoryManager*)) +
           sizeof(xercesc::XMLReader);
}

// The engine scans a repeated (ignored) declaration into one reused object,
// and replaces a text of it by freeing the old text first: a refused
// allocation of the new one would leave the object pointing to freed
// memory. The texts are therefore cleared after every use.
// Breakage shows in Documents/ExpansionLimitTest.FailsAsAParseError/ReferencesInARepeatedDefinition.
void ClearReusedDeclaration(const xercesc::DTDAttDef& reused) {
    auto& declaration = const_cast<xercesc::DTDAttDef&>(reused);
    declaration.setValue(nullptr);
    declaration.setEnumeration(nullptr);
}

void ClearReusedDeclaration(const xercesc::DTDEntityDecl& reused) {
    const_cast<xercesc::DTDEntityDecl&>(reused).setValue(nullptr);
}

// Clears the parser's budget pointer when the budget's scope ends.
struct BudgetBinding {
    ParseMemoryBudget*& slot;
    ~BudgetBinding() { slot = nullptr; }
};

}  // namespace

std::size_t ParseLimits::ParseMemoryFor(std::size_t inputBytes) {
    return std::max(kMinParseMemoryBytes, SaturatedMultiply(inputBytes, kParseMemoryPerInputByte));
}

unsigned ParseLimits::ExpansionCountFor(std::size_t longestEntityText) {
    if (longestEntityText == 0) return kEntityExpansionLimit;
    return static_cast<unsigned>(
        std::clamp<std::size_t>(kMaxEntityExpandedUnits / longestEntityText, 1, kEntityExpansionLimit));
}

bool NamesNetworkResource(const XMLCh* systemId, const XMLCh* baseId) {
    xercesc::XMLURL url;
    if (systemId && xercesc::XMLURL::parse(systemId, url) && !url.isRelative()) {
        return url.getProtocol() != xercesc::XMLURL::File;
    }
    xercesc::XMLURL base;
    if (baseId && xercesc::XMLURL::parse(baseId, base) && !base.isRelative()) {
        return base.getProtocol() != xercesc::XMLURL::File;
    }
    return false;
}

// ---- RzSafeDOMParser -------------------------------------------------------------

RzSafeDOMParser::RzSafeDOMParser(bool fromMemory)
    : XercesDOMParser(nullptr, &ParseMemoryManager::Instance()),
      security_(std::make_unique<xercesc::SecurityManager>()) {
    security_->setEntityExpansionLimit(ParseLimits::kEntityExpansionLimit);
    setSecurityManager(security_.get());
    if (fromMemory) setDisableDefaultEntityResolution(true);
}

RzSafeDOMParser::~RzSafeDOMParser() {
    // The scanner outlives this part of the object; it must not keep a
    // pointer to the security manager that is destroyed first.
    // Breakage shows in the sanitizer run of SafeParseTest.AdoptedDocumentsOutliveTheirParser.
    getScanner()->setSecurityManager(nullptr);
}

void RzSafeDOMParser::ParseSafely(const xercesc::InputSource& source) {
    depth_ = 0;
    entityDepth_ = 0;
    entityUnits_ = 0;
    longestEntityText_ = 0;
    entityLengths_.Clear();
    entityDeclarations_ = 0;
    otherDeclarations_ = 0;
    attributeDefinitions_.clear();
    inAttList_ = false;
    // Also restarts the engine's expansion count.
    security_->setEntityExpansionLimit(ParseLimits::kEntityExpansionLimit);
    setSecurityManager(security_.get());

    const std::size_t limit = ParseLimits::ParseMemoryFor(InputBytes(source));
    bool outOfMemory = false;
    ParseMemoryBudget::Refusal refusal = ParseMemoryBudget::Refusal::kNone;
    {
        ParseMemoryBudget budget(limit);
        budget_ = &budget;
        const BudgetBinding binding{budget_};
        try {
            parse(source);
        } catch (const xercesc::OutOfMemoryException&) {
            outOfMemory = true;
        }
        // The engine may also have swallowed a refusal somewhere; what it
        // built then is not to be trusted either.
        refusal = budget.Refused();
        outOfMemory = outOfMemory || refusal != ParseMemoryBudget::Refusal::kNone;
    }
    // Reported with the budget ended, so that reporting cannot be refused.
    if (outOfMemory) ReportOutOfMemory(refusal, limit);
}

void RzSafeDOMParser::startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                                   const XMLCh* const elemPrefix,
                                   const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList, const XMLSize_t attrCount,
                                   const bool isEmpty, const bool isRoot) {
    if (depth_ >= ParseLimits::kMaxDepth) {
        ReportLimit(Message("element nesting is deeper than " + std::to_string(ParseLimits::kMaxDepth) + " levels"));
    }
    // Checked before the DOM takes the attributes one by one (the engine's
    // scan of a start tag is linear in its attributes).
    if (attrCount > ParseLimits::kMaxAttributesPerElement) {
        ReportLimit(Quoting("element '", Copy(elemDecl.getFullName()),
                            "' has more than " + std::to_string(ParseLimits::kMaxAttributesPerElement) +
                                " attributes"));
    }
    if (CountNamespaceDeclarations(attrList, attrCount) > ParseLimits::kMaxNamespaceDeclarationsPerElement) {
        ReportLimit(Quoting("element '", Copy(elemDecl.getFullName()),
                            "' has more than " + std::to_string(ParseLimits::kMaxNamespaceDeclarationsPerElement) +
                                " namespace declarations"));
    }
    XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
    // An empty element is started and ended by this one call.
    if (!isEmpty) ++depth_;
}

void RzSafeDOMParser::endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                                 const bool isRoot, const XMLCh* const elemPrefix) {
    XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
    if (depth_ > 0) --depth_;
}

void RzSafeDOMParser::docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdataSection) {
    if (entityDepth_ > 0) {
        entityUnits_ += length;
        if (entityUnits_ > ParseLimits::kMaxEntityExpandedUnits) {
            ReportLimit(
                Message("entity references expand to more than " + Characters(ParseLimits::kMaxEntityExpandedUnits)));
        }
    }
    XercesDOMParser::docCharacters(chars, length, cdataSection);
}

void RzSafeDOMParser::startEntityReference(const xercesc::XMLEntityDecl& entDecl) {
    XercesDOMParser::startEntityReference(entDecl);
    ++entityDepth_;
}

void RzSafeDOMParser::endEntityReference(const xercesc::XMLEntityDecl& entDecl) {
    XercesDOMParser::endEntityReference(entDecl);
    if (entityDepth_ > 0) --entityDepth_;
}

void RzSafeDOMParser::entityDecl(const xercesc::DTDEntityDecl& decl, const bool isPEDecl, const bool isIgnored) {
    // Counted before the DOM adds the entity to its map, whose cost grows
    // with its size; repeated (ignored) declarations count too.
    if (++entityDeclarations_ > ParseLimits::kMaxEntityDeclarations) {
        if (isIgnored) ClearReusedDeclaration(decl);
        ReportLimit(Message("the DTD declares more than " + std::to_string(ParseLimits::kMaxEntityDeclarations) +
                            " entities"));
    }
    if (!isIgnored && !decl.isExternal()) {
        if (isPEDecl) {
            // Parameter entity references are replaced while the literal is
            // scanned, so the stored value is the whole expansion.
            if (decl.getValueLen() > ParseLimits::kMaxEntityExpandedUnits) {
                ReportLimit(Quoting("parameter entity '", Copy(decl.getName()),
                                    "' is longer than " + Characters(ParseLimits::kMaxEntityExpandedUnits)));
            }
        } else {
            longestEntityText_ = std::max(longestEntityText_, decl.getValueLen());
            if (entityLengths_.Declare(decl.getName(), decl.getValue(), decl.getValueLen()) >
                ParseLimits::kMaxEntityExpandedUnits) {
                ReportLimit(EntityTooLongMessage(Copy(decl.getName())));
            }
        }
    }
    XercesDOMParser::entityDecl(decl, isPEDecl, isIgnored);
    if (isIgnored) ClearReusedDeclaration(decl);
}

void RzSafeDOMParser::startAttList(const xercesc::DTDElementDecl& elemDecl) {
    XercesDOMParser::startAttList(elemDecl);
    inAttList_ = true;
    attListElement_ = FromXMLCh(elemDecl.getFullName());
    CapAttributeDefinition();
}

void RzSafeDOMParser::attDef(const xercesc::DTDElementDecl& elemDecl, const xercesc::DTDAttDef& attDef,
                             const bool ignoring) {
    UncapAttributeDefinition();
    CountOtherDeclaration();
    if (++attributeDefinitions_[attListElement_] > ParseLimits::kMaxAttributeDefinitionsPerElement) {
        if (ignoring) ClearReusedDeclaration(attDef);
        ReportLimit(Message("element '") + attListElement_ +
                    Message("' has more than " + std::to_string(ParseLimits::kMaxAttributeDefinitionsPerElement) +
                            " attribute definitions"));
    }
    const XMLCh* value = attDef.getValue();
    if (value && xercesc::XMLString::stringLen(value) > ParseLimits::kMaxAttributeDefaultUnits) {
        ReportLimit(AttributeDefaultsTooLongMessage());
    }
    XercesDOMParser::attDef(elemDecl, attDef, ignoring);
    if (ignoring) ClearReusedDeclaration(attDef);
    CapAttributeDefinition();
}

void RzSafeDOMParser::elementDecl(const xercesc::DTDElementDecl& decl, const bool isIgnored) {
    CountOtherDeclaration();
    XercesDOMParser::elementDecl(decl, isIgnored);
}

void RzSafeDOMParser::notationDecl(const xercesc::XMLNotationDecl& notDecl, const bool isIgnored) {
    CountOtherDeclaration();
    XercesDOMParser::notationDecl(notDecl, isIgnored);
}

void RzSafeDOMParser::CountOtherDeclaration() {
    if (++otherDeclarations_ > ParseLimits::kMaxOtherDeclarations) {
        ReportLimit(Message("the DTD has more than " + std::to_string(ParseLimits::kMaxOtherDeclarations) +
                            " element, attribute and notation declarations"));
    }
}

void RzSafeDOMParser::endAttList(const xercesc::DTDElementDecl& elemDecl) {
    UncapAttributeDefinition();
    inAttList_ = false;
    XercesDOMParser::endAttList(elemDecl);
}

void RzSafeDOMParser::doctypeWhitespace(const XMLCh* const chars, const XMLSize_t length) {
    // The DOM parser copies DTD whitespace into the internal subset text,
    // which may grow by more than one definition may take.
    if (inAttList_) UncapAttributeDefinition();
    XercesDOMParser::doctypeWhitespace(chars, length);
    if (inAttList_) CapAttributeDefinition();
}

void RzSafeDOMParser::endIntSubset() {
    XercesDOMParser::endIntSubset();
    CheckResolvedEntities();
    BoundExpansionByEntitySize();
}

void RzSafeDOMParser::endExtSubset() {
    XercesDOMParser::endExtSubset();
    CheckResolvedEntities();
    BoundExpansionByEntitySize();
}

void RzSafeDOMParser::CheckResolvedEntities() {
    const std::size_t tooLong = entityLengths_.Resolve(ParseLimits::kMaxEntityExpandedUnits);
    if (tooLong != EntityLengths::npos) ReportLimit(EntityTooLongMessage(entityLengths_.Name(tooLong)));
}

void RzSafeDOMParser::BoundExpansionByEntitySize() {
    const unsigned bound = ParseLimits::ExpansionCountFor(longestEntityText_);
    if (bound >= security_->getEntityExpansionLimit()) return;
    security_->setEntityExpansionLimit(bound);
    // The parser refuses a new security manager during a parse; the scanner
    // takes it directly (and restarts its count: the document content, where
    // entities are referenced, has not begun).
    // Breakage shows in Documents/ExpansionLimitTest.FailsAsAParseError/LargeEntityInAttribute.
    getScanner()->setSecurityManager(security_.get());
}

void RzSafeDOMParser::CapAttributeDefinition() {
    if (budget_) {
        budget_->CapGrowth({ParseLimits::kAttributeDefinitionBytes, kRefusableBlockBytes, ReaderBlockBytes(),
                            ParseLimits::kMaxAttributeDefaultReferences});
    }
}

void RzSafeDOMParser::UncapAttributeDefinition() {
    if (budget_) budget_->Uncap();
}

rzi::wstring RzSafeDOMParser::AttributeDefaultsTooLongMessage() const {
    return Message("attribute default values of element '") + attListElement_ +
           Message("' are longer than " + Characters(ParseLimits::kMaxAttributeDefaultUnits));
}

void RzSafeDOMParser::ReportOutOfMemory(ParseMemoryBudget::Refusal refusal, std::size_t limit) {
    // After running out of memory the engine leaves its entity readers in
    // place and its parse marked as running. The position is taken from the
    // readers before they are cleared, so that the parser can be used again.
    // (Without readers the engine has ended the parse itself, and the
    // locator has no position to give.)
    // Breakage shows in Stops/ParserStopTest.ParserStaysUsable/AttributeDefaultLength.
    const xercesc::ReaderMgr* readers = getScanner()->getReaderMgr();
    const xercesc::Locator* where = getScanner()->getLocator();
    const bool positioned = readers->getCurrentReader() != nullptr;
    const std::u16string systemId = positioned ? Copy(where->getSystemId()) : std::u16string();
    const std::u16string publicId = positioned ? Copy(where->getPublicId()) : std::u16string();
    const XMLFileLoc line = positioned ? where->getLineNumber() : 0;
    const XMLFileLoc column = positioned ? where->getColumnNumber() : 0;
    const_cast<xercesc::ReaderMgr*>(readers)->reset();
    setParseInProgress(false);

    rzi::wstring message;
    switch (refusal) {
        case ParseMemoryBudget::Refusal::kCapBytes:
            message = AttributeDefaultsTooLongMessage();
            break;
        case ParseMemoryBudget::Refusal::kCapReleases:
            message = Message("attribute default values reference more than " +
                              std::to_string(ParseLimits::kMaxAttributeDefaultReferences) + " entities");
            break;
        case ParseMemoryBudget::Refusal::kLimit:
            message = Message("parsing needs more than " + std::to_string(limit) + " bytes of memory");
            break;
        case ParseMemoryBudget::Refusal::kNone:
            message = Message("not enough memory to parse the document");
            break;
    }
    ReportFatal(message, systemId.c_str(), publicId.c_str(), line, column);
}

void RzSafeDOMParser::ReportFatal(const rzi::wstring& message, const XMLCh* systemId, const XMLCh* publicId,
                                  XMLFileLoc line, XMLFileLoc column) {
    error(0, xercesc::XMLUni::fgXMLErrDomain, xercesc::XMLErrorReporter::ErrType_Fatal, ToXMLCh(message), systemId,
          publicId, line, column);
}

void RzSafeDOMParser::ReportLimit(const rzi::wstring& message) {
    const xercesc::Locator* where = getScanner()->getLocator();
    ReportFatal(message, where->getSystemId(), where->getPublicId(), where->getLineNumber(),
                where->getColumnNumber());
    throw kStopParse;
}

}  // namespace rzxml_private
