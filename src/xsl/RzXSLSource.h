// Source documents for the XSLT processor, in its own tree model: built
// from a parser DOM (SourceTree) or parsed from bytes with the library's
// safe-parse rules, and wrapped as the processor's parsed source.
#ifndef RZXML2_XSL_RZXSLSOURCE_H
#define RZXML2_XSL_RZXSLSOURCE_H

#include <cstddef>
#include <memory>

#include <xalanc/XalanDOM/XalanDOMString.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeDOMSupport.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeParserLiaison.hpp>
#include <xalanc/XalanTransformer/XalanSourceTreeWrapperParsedSource.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

#include "dom/RzSourceTree.h"
#include "rzi/RzXMLExport.h"

namespace rzxml_private {

class XSLSource {
public:
    // The tree of root (a document, or an element as the document element
    // of a new document).
    static std::unique_ptr<XSLSource> FromDOM(const xercesc::DOMNode* root);

    // Parses input. fromText: the bytes came from the caller's stream, so
    // nothing they name outside themselves is opened (external entities and
    // DTDs fail the parse); otherwise a file's own DTD and entities are read
    // as the library's parser reads them. Entity expansion and element depth
    // are bounded as in the library's parser and the parser runs on a memory
    // budget. A parse error raises CRzXMLException2w(context, 1010, the
    // processor's form of the parse message); uri becomes the document's
    // base for relative references. The DTDs and entities a file names are
    // read through resolver (when given), which may refuse them.
    static std::unique_ptr<XSLSource> Parse(const xercesc::InputSource& input, bool fromText,
                                            const xalanc::XalanDOMString& uri,
                                            xercesc::XMLEntityResolver* resolver, const char* context);

    ~XSLSource();
    XSLSource(const XSLSource&) = delete;
    XSLSource& operator=(const XSLSource&) = delete;

    const xalanc::XalanParsedSource& Parsed() const { return *parsed_; }
    xalanc::XalanSourceTreeDocument& Document() const { return *document_; }
    // Characters of text and attribute values: sizes the transformation's
    // memory budget.
    std::size_t TextUnits() const { return textUnits_; }
    // The document's location (empty for trees and streams).
    rzi::wstring BaseURI() const;

private:
    XSLSource(std::unique_ptr<SourceTree> tree, xalanc::XalanSourceTreeDocument* parsedDocument,
              const xalanc::XalanDOMString& uri, std::size_t textUnits);

    std::unique_ptr<SourceTree> tree_;                     // a tree built from a DOM, or
    xalanc::XalanSourceTreeDocument* ownedDocument_;       // a parsed one (owned)
    xalanc::XalanSourceTreeDocument* document_;
    xalanc::XalanSourceTreeDOMSupport domSupport_;
    xalanc::XalanSourceTreeParserLiaison liaison_;         // documents the stylesheet loads
    std::unique_ptr<xalanc::XalanSourceTreeWrapperParsedSource> parsed_;
    std::size_t textUnits_;
};

}  // namespace rzxml_private

#endif
