#include "frame/RzSafeParser.h"

#include <algorithm>

#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/framework/XMLErrorReporter.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include "frame/RzXMLCh.h"

namespace rzxml_private {

RzSafeDOMParser::RzSafeDOMParser(bool fromMemory) : security_(std::make_unique<xercesc::SecurityManager>()) {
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
    // Also restarts the engine's expansion count.
    security_->setEntityExpansionLimit(ParseLimits::kEntityExpansionLimit);
    setSecurityManager(security_.get());
    parse(source);
}

void RzSafeDOMParser::startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                                   const XMLCh* const elemPrefix,
                                   const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList, const XMLSize_t attrCount,
                                   const bool isEmpty, const bool isRoot) {
    if (depth_ >= ParseLimits::kMaxDepth) {
        ReportLimit("element nesting is deeper than " + std::to_string(ParseLimits::kMaxDepth) + " levels");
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
            ReportLimit("entity references expand to more than " +
                        std::to_string(ParseLimits::kMaxEntityExpandedUnits) + " characters");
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
    XercesDOMParser::entityDecl(decl, isPEDecl, isIgnored);
    if (!isPEDecl && !decl.isExternal()) longestEntityText_ = std::max(longestEntityText_, decl.getValueLen());
}

void RzSafeDOMParser::endIntSubset() {
    XercesDOMParser::endIntSubset();
    BoundExpansionByEntitySize();
}

void RzSafeDOMParser::endExtSubset() {
    XercesDOMParser::endExtSubset();
    BoundExpansionByEntitySize();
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

void RzSafeDOMParser::ReportLimit(const std::string& text) {
    const rzi::wstring message = Ascii(text.c_str());
    const xercesc::Locator* where = getScanner()->getLocator();
    // Delivers the fatal error to the installed handler (or throws it when
    // there is none), as the engine does with its own errors.
    error(0, xercesc::XMLUni::fgXMLErrDomain, xercesc::XMLErrorReporter::ErrType_Fatal, ToXMLCh(message),
          where->getSystemId(), where->getPublicId(), where->getLineNumber(), where->getColumnNumber());
    // The engine ends a parse after a fatal error by throwing an error code,
    // which its scanner catches and cleans up after.
    throw xercesc::XMLErrs::ExpectedCommentOrCDATA;
}

}  // namespace rzxml_private
