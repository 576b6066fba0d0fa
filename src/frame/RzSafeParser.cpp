#include "frame/RzSafeParser.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <map>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/framework/XMLErrorReporter.hpp>
#include <xercesc/internal/ReaderMgr.hpp>
#include <xercesc/internal/XMLReader.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/BinMemInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/DTD/DTDAttDef.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include "frame/RzParseMemory.h"
#include "frame/RzXMLCh.h"

namespace rzxml_private {

namespace {

constexpr std::size_t kSaturated = std::numeric_limits<std::size_t>::max();

std::size_t SaturatedAdd(std::size_t a, std::size_t b) { return a > kSaturated - b ? kSaturated : a + b; }

std::size_t SaturatedMultiply(std::size_t a, std::size_t count) {
    return count != 0 && a > kSaturated / count ? kSaturated : a * count;
}

// Ends an entity reference name inside a replacement text; anything else
// before the ';' makes the '&' plain text (the engine rejects it where the
// entity is used).
bool EndsReferenceName(XMLCh c) {
    switch (c) {
        case u' ': case u'\t': case u'\r': case u'\n': case u'&': case u'<': case u'>': case u'%':
        case u'"': case u'\'': case u'#':
            return true;
        default:
            return false;
    }
}

bool IsPredefinedEntity(const std::u16string& name) {
    return name == u"lt" || name == u"gt" || name == u"amp" || name == u"apos" || name == u"quot";
}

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
std::size_t ReaderBlockBytes() {
    return xercesc::XMLPlatformUtils::alignPointerForNewBlockAllocation(sizeof(xercesc::MemoryManager*)) +
           sizeof(xercesc::XMLReader);
}

// The engine scans a repeated (ignored) declaration into one reused object,
// and replaces a text of it by freeing the old text first: a refused
// allocation of the new one would leave the object pointing to freed
// memory. The texts are therefore cleared after every use.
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

// ---- EntityLengths ---------------------------------------------------------------

std::size_t EntityLengths::Declare(const XMLCh* name, const XMLCh* value, std::size_t valueLength) {
    Entity entity;
    entity.name = Copy(name);
    std::map<std::u16string, std::size_t> counts;
    for (std::size_t i = 0; i < valueLength;) {
        if (value[i] != u'&') {
            ++entity.ownUnits;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < valueLength && value[end] != u';' && !EndsReferenceName(value[end])) ++end;
        if (end < valueLength && value[end] == u';' && end > i + 1) {
            std::u16string referenced(value + i + 1, end - i - 1);
            if (IsPredefinedEntity(referenced)) {
                ++entity.ownUnits;
            } else {
                ++counts[std::move(referenced)];
            }
            i = end + 1;
        } else if (i + 1 < valueLength && value[i + 1] == u'#') {
            // A character reference gives at most a surrogate pair.
            std::size_t close = i + 2;
            while (close < valueLength && value[close] != u';') ++close;
            entity.ownUnits += 2;
            i = close + 1;
        } else {
            ++entity.ownUnits;
            ++i;
        }
    }
    entity.expanded = entity.ownUnits;
    for (auto& [referenced, count] : counts) {
        const auto known = index_.find(referenced);
        if (known == index_.end()) {
            unresolved_ = true;
        } else {
            entity.expanded =
                SaturatedAdd(entity.expanded, SaturatedMultiply(entities_[known->second].expanded, count));
        }
        entity.references.emplace_back(referenced, count);
    }
    const std::size_t expanded = entity.expanded;
    index_.emplace(entity.name, entities_.size());
    entities_.push_back(std::move(entity));
    return expanded;
}

std::size_t EntityLengths::Resolve(std::size_t limit) {
    if (unresolved_) Measure();
    for (std::size_t i = 0; i < entities_.size(); ++i) {
        if (entities_[i].expanded > limit) return i;
    }
    return npos;
}

void EntityLengths::Measure() {
    unresolved_ = false;
    const std::size_t count = entities_.size();
    // References by index; references to undeclared entities are dropped.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> edges(count);
    for (std::size_t i = 0; i < count; ++i) {
        for (const auto& [referenced, times] : entities_[i].references) {
            const auto known = index_.find(referenced);
            if (known != index_.end()) edges[i].emplace_back(known->second, times);
        }
    }
    // Depth-first, without recursion: an entity's length is complete when
    // all entities it references are.
    enum class Mark : unsigned char { kNew, kOpen, kDone };
    std::vector<Mark> marks(count, Mark::kNew);
    std::vector<std::pair<std::size_t, std::size_t>> stack;  // entity, next reference
    const auto open = [&](std::size_t i) {
        marks[i] = Mark::kOpen;
        entities_[i].expanded = entities_[i].ownUnits;
        stack.emplace_back(i, 0);
    };
    for (std::size_t root = 0; root < count; ++root) {
        if (marks[root] != Mark::kNew) continue;
        open(root);
        while (!stack.empty()) {
            auto& [current, next] = stack.back();
            if (next < edges[current].size()) {
                const auto [referenced, times] = edges[current][next++];
                if (marks[referenced] == Mark::kNew) {
                    open(referenced);
                } else if (marks[referenced] == Mark::kDone) {
                    entities_[current].expanded = SaturatedAdd(
                        entities_[current].expanded, SaturatedMultiply(entities_[referenced].expanded, times));
                }
                // An open entity is being expanded: the engine refuses the
                // recursive reference, so it adds nothing.
                continue;
            }
            const std::size_t done = current;
            marks[done] = Mark::kDone;
            stack.pop_back();
            if (!stack.empty()) {
                const auto& [parent, parentNext] = stack.back();
                const std::size_t times = edges[parent][parentNext - 1].second;
                entities_[parent].expanded =
                    SaturatedAdd(entities_[parent].expanded, SaturatedMultiply(entities_[done].expanded, times));
            }
        }
    }
}

void EntityLengths::Clear() {
    entities_.clear();
    index_.clear();
    unresolved_ = false;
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
    getScanner()->setSecurityManager(nullptr);
}

void RzSafeDOMParser::ParseSafely(const xercesc::InputSource& source) {
    depth_ = 0;
    entityDepth_ = 0;
    entityUnits_ = 0;
    longestEntityText_ = 0;
    entityLengths_.Clear();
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
    const XMLCh* value = attDef.getValue();
    if (value && xercesc::XMLString::stringLen(value) > ParseLimits::kMaxAttributeDefaultUnits) {
        ReportLimit(AttributeDefaultsTooLongMessage());
    }
    XercesDOMParser::attDef(elemDecl, attDef, ignoring);
    if (ignoring) ClearReusedDeclaration(attDef);
    CapAttributeDefinition();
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
    if (longestEntityText_ == 0) return;
    const std::size_t bound = std::clamp<std::size_t>(ParseLimits::kMaxEntityExpandedUnits / longestEntityText_, 1,
                                                      ParseLimits::kEntityExpansionLimit);
    if (bound >= security_->getEntityExpansionLimit()) return;
    security_->setEntityExpansionLimit(bound);
    // The parser refuses a new security manager during a parse; the scanner
    // takes it directly (and restarts its count: the document content, where
    // entities are referenced, has not begun).
    getScanner()->setSecurityManager(security_.get());
}

void RzSafeDOMParser::CapAttributeDefinition() {
    if (budget_) {
        budget_->CapGrowth({ParseLimits::kAttributeDefinitionBytes, kRefusableBlockBytes, ReaderBlockBytes(),
                            ParseLimits::kEntityExpansionLimit});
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
                              std::to_string(ParseLimits::kEntityExpansionLimit) + " entities");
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
    // The engine ends a parse after a fatal error by throwing an error code,
    // which its scanner catches and cleans up after.
    throw xercesc::XMLErrs::ExpectedCommentOrCDATA;
}

}  // namespace rzxml_private
