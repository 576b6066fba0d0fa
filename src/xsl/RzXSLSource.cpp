/*
 * Produces the source documents a transformation reads, either by building the processor's tree
 * from a parser DOM or by parsing bytes straight into one. When parsing, the reader sends its
 * events to a handler that enforces the depth and entity limits, counts text, and passes each
 * event on to the processor's tree builder. Parse errors and a spent memory budget both leave as
 * the library's own exception, and a half-built tree is destroyed on the way out. Either route
 * ends in the same constructor, which wraps the finished tree as a parsed source and keeps it
 * alive for as long as the wrapper.
 */
#include "xsl/RzXSLSource.h"

#include <string>

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/PlatformSupport/XSLException.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeContentHandler.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeDocument.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "frame/RzErrorCodes.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzParseMemory.h"
#include "frame/RzSafeParser.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"

namespace rzxml_private {

namespace xalan = xalanc;

namespace {

// Parsed documents are created and destroyed through this one manager; DocumentDeleter relies on
// that.
xercesc::MemoryManager& TreeMemory() { return xalan::XalanMemMgrs::getDefaultXercesMemMgr(); }

// The processor's content handler with the library's parse limits: element
// depth and the text that entity references expand to. A limit violation
// ends the parse with a parse error at the current position.
class LimitedContentHandler final : public xalan::XalanSourceTreeContentHandler {
public:
    LimitedContentHandler(xalan::XalanSourceTreeDocument* document)
        : XalanSourceTreeContentHandler(TreeMemory(), document) {}

    std::size_t TextUnits() const { return textUnits_; }

    // Keeps the reader's locator so that Fail can report the position the parse has reached.
    void setDocumentLocator(const xercesc::Locator* const locator) override {
        locator_ = locator;
        XalanSourceTreeContentHandler::setDocumentLocator(locator);
    }
    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const xercesc::Attributes& attrs) override {
        // Tested before counting, so an element at exactly kMaxDepth levels passes and the next
        // one down fails. Fail throws, so the tree builder never receives the refused element.
        if (depth_ >= ParseLimits::kMaxDepth) {
            Fail("element nesting is deeper than " + std::to_string(ParseLimits::kMaxDepth) + " levels");
        }
        ++depth_;
        // Attribute values add to the text size but not to the entity total. Namespace
        // declarations are counted too, because Parse turns on the namespace-prefixes feature,
        // which reports them as attributes.
        for (XMLSize_t i = 0; i < attrs.getLength(); ++i) textUnits_ += xercesc::XMLString::stringLen(attrs.getValue(i));
        XalanSourceTreeContentHandler::startElement(uri, localname, qname, attrs);
    }
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override {
        // The guard keeps the unsigned counter from wrapping below zero.
        if (depth_ > 0) --depth_;
        XalanSourceTreeContentHandler::endElement(uri, localname, qname);
    }
    void characters(const XMLCh* const chars, const XMLSize_t length) override {
        textUnits_ += length;
        if (entityDepth_ > 0) {
            // The total runs over the whole document and is not reset between references: an
            // entity of 10 characters referenced three times adds 30. Reaching the limit exactly
            // still passes.
            entityUnits_ += length;
            if (entityUnits_ > ParseLimits::kMaxEntityExpandedUnits) {
                Fail("entity references expand to more than " +
                     std::to_string(ParseLimits::kMaxEntityExpandedUnits) + " characters");
            }
        }
        XalanSourceTreeContentHandler::characters(chars, length);
    }
    void startEntity(const XMLCh* const name) override {
        // A counter and not a flag, because entities nest: when an inner one ends, text of the
        // outer one must still be counted.
        ++entityDepth_;
        XalanSourceTreeContentHandler::startEntity(name);
    }
    void endEntity(const XMLCh* const name) override {
        if (entityDepth_ > 0) --entityDepth_;
        XalanSourceTreeContentHandler::endEntity(name);
    }

private:
    [[noreturn]] void Fail(const std::string& message) {
        const rzi::wstring text = Ascii(message.c_str());
        if (locator_) throw xercesc::SAXParseException(ToXMLCh(text), *locator_);
        throw xercesc::SAXParseException(ToXMLCh(text), nullptr, nullptr, 0, 0);
    }

    const xercesc::Locator* locator_ = nullptr;
    unsigned depth_ = 0;
    unsigned entityDepth_ = 0;
    std::size_t entityUnits_ = 0;
    std::size_t textUnits_ = 0;
};

// Errors end the parse, as they do in the library's parser (a stream's
// reference to an external entity or DTD is reported as an error when it
// cannot be resolved); warnings pass.
class FailingErrorHandler final : public xercesc::ErrorHandler {
public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& e) override { throw e; }
    void fatalError(const xercesc::SAXParseException& e) override { throw e; }
    void resetErrors() override {}
};

// A parse error in the words the processor uses for it.
[[noreturn]] void RaiseParseError(const char* context, const xercesc::SAXParseException& e) {
    xalan::XalanDOMString text(TreeMemory());
    const XMLCh* const systemId = e.getSystemId();
    // A source without a system id is formatted with an empty one, not a null pointer.
    xalan::XSLException::defaultFormat(e.getMessage(), systemId ? systemId : u"", e.getLineNumber(),
                                       e.getColumnNumber(), u"SAXParseException", text);
    rzi::CRzXMLImplUtils2w::ThrowXMLException(Ascii(context), kErrorInvalidNode, FromXMLCh(text.c_str()));
}

struct DocumentDeleter {
    // The counterpart of XalanSourceTreeDocument::create; plain delete would bypass the memory
    // manager the document came from.
    void operator()(xalan::XalanSourceTreeDocument* d) const { xalan::XalanDestroy(TreeMemory(), *d); }
};

}  // namespace

// Callers pass either tree or parsedDocument and null for the other. The initializers depend on
// the members' declaration order: tree_ is filled first, and document_ then tests the member
// tree_, because the parameter tree has already been moved from.
XSLSource::XSLSource(std::unique_ptr<SourceTree> tree, xalan::XalanSourceTreeDocument* parsedDocument,
                     const xalan::XalanDOMString& uri, std::size_t textUnits)
    : tree_(std::move(tree)),
      ownedDocument_(parsedDocument),
      document_(tree_ ? &tree_->Document() : parsedDocument),
      domSupport_(),
      liaison_(domSupport_, TreeMemory()),
      textUnits_(textUnits) {
    // The liaison is constructed from the support, so the support can only be given its liaison
    // once both exist. This must be done before the wrapper below is handed the two.
    domSupport_.setParserLiaison(&liaison_);
    parsed_ = std::make_unique<xalan::XalanSourceTreeWrapperParsedSource>(document_, liaison_, domSupport_, uri,
                                                                          TreeMemory());
}

XSLSource::~XSLSource() {
    // The wrapper refers to the document, so it goes before the document does. ownedDocument_ is
    // null for a source built from a DOM; there tree_ frees the document.
    parsed_.reset();
    if (ownedDocument_) DocumentDeleter()(ownedDocument_);
}

std::unique_ptr<XSLSource> XSLSource::FromDOM(const xercesc::DOMNode* root) {
    std::unique_ptr<SourceTree> tree = SourceTree::Build(root, SourceTree::Options{}, TreeMemory());
    // Read before the call below, whose arguments move tree away and may be evaluated in any
    // order.
    const std::size_t units = tree->TextUnits();
    return std::unique_ptr<XSLSource>(
        new XSLSource(std::move(tree), nullptr, xalan::XalanDOMString(TreeMemory()), units));
}

rzi::wstring XSLSource::BaseURI() const { return FromXMLCh(parsed_->getURI().c_str()); }

std::unique_ptr<XSLSource> XSLSource::Parse(const xercesc::InputSource& input, bool fromText,
                                            const xalan::XalanDOMString& uri, xercesc::XMLEntityResolver* resolver,
                                            const char* context) {
    // Owns the tree until release() at the end, so every exception in between destroys whatever
    // was built so far.
    std::unique_ptr<xalan::XalanSourceTreeDocument, DocumentDeleter> document(
        xalan::XalanSourceTreeDocument::create(TreeMemory(), false));
    LimitedContentHandler handler(document.get());
    FailingErrorHandler errors;
    xercesc::SecurityManager security;
    // Bounds how many entity expansions take place; the handler separately bounds how much text
    // they yield.
    security.setEntityExpansionLimit(ParseLimits::kEntityExpansionLimit);
    const std::size_t limit = ParseLimits::ParseMemoryFor(0);
    bool outOfMemory = false;
    {
        std::unique_ptr<xercesc::SAX2XMLReader> reader(
            xercesc::XMLReaderFactory::createXMLReader(&ParseMemoryManager::Instance()));
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, true);
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
        // For text from a stream this stops the parser from opening what the document names by
        // itself. The resolver below is likewise left out in that case.
        reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, fromText);
        reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
        reader->setContentHandler(&handler);
        // Entity boundaries arrive only through the lexical handler. Without this registration
        // entityDepth_ would stay 0 and the expansion limit would never apply.
        reader->setLexicalHandler(&handler);
        reader->setDTDHandler(&handler);
        reader->setErrorHandler(&errors);
        // The factory makes the engine's one reader class, the one that takes
        // an XMLEntityResolver.
        if (resolver && !fromText) static_cast<xercesc::SAX2XMLReaderImpl&>(*reader).setXMLEntityResolver(resolver);
        // Declared after the reader, so it covers the parse but not the reader's creation, and it
        // ends before the reader is destroyed.
        ParseMemoryBudget budget(limit);
        try {
            reader->parse(input);
        } catch (const xercesc::SAXParseException& e) {
            RaiseParseError(context, e);
        } catch (const xercesc::OutOfMemoryException&) {
            // Only noted here and raised after the block, once the reader and the budget are gone.
            outOfMemory = true;
        }
        // A refused allocation counts even when no out-of-memory exception reached this point. It
        // has to be read here, while the budget still exists.
        outOfMemory = outOfMemory || budget.Refused() != ParseMemoryBudget::Refusal::kNone;
    }
    if (outOfMemory) {
        Raise(context, kErrorInvalidNode,
              ("parsing the source needs more than " + std::to_string(limit) + " bytes of memory").c_str());
    }
    const std::size_t units = handler.TextUnits();
    // From here the new XSLSource owns the document, and its destructor frees it.
    return std::unique_ptr<XSLSource>(new XSLSource(nullptr, document.release(), uri, units));
}

}  // namespace rzxml_private
