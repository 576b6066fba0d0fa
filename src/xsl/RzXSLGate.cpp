/*
 * Controls what a transformation may load and how a stylesheet may be built, before the processor
 * works on it. A stylesheet is parsed under the library's limits, its tree is checked, and the
 * same bytes go on to the processor. XSLResourceGate does the same for resources requested during
 * a run, as their resolver. Begin has to set the settings first, since the checks read them. A
 * refusal is remembered in the gate and thrown as a processor exception, which code outside the
 * processor turns into the library's own exception with RaiseRefusal.
 */
#include "xsl/RzXSLGate.h"

#include <string>

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/PlatformSupport/URISupport.hpp>
#include <xalanc/PlatformSupport/XSLException.hpp>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTProcessorException.hpp>
#include <xalanc/XalanDOM/XalanDocument.hpp>
#include <xalanc/XalanDOM/XalanNode.hpp>
#include <xalanc/XalanDOM/XalanProcessingInstruction.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/URLInputSource.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLURL.hpp>

#include "frame/RzErrorCodes.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzSafeParser.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLErrHandlerw.h"
#include "frame/RzXMLImplUtils2w.h"
#include "xsl/RzXSLNesting.h"

namespace rzxml_private {

namespace xalan = xalanc;
using rzi::wstring;

namespace {

xercesc::MemoryManager& Memory() { return xalan::XalanMemMgrs::getDefaultXercesMemMgr(); }

// Elements are recognised by this namespace and their local name, so the prefix a stylesheet binds
// to it does not matter.
constexpr char16_t kXSLTNamespace[] = u"http://www.w3.org/1999/XSL/Transform";

wstring Quoted(const char* before, const XMLCh* name, const char* after) {
    return Ascii(before) + FromXMLCh(name) + Ascii(after);
}

wstring NetworkRefusal(const XMLCh* location) {
    return Quoted("network resource '", location, "' was refused; SetAllowNetwork(1) allows it");
}

// A null name or namespace equals nothing, so elements and attributes without a namespace need no
// test of their own.
bool Equal(const XMLCh* a, const char16_t* b) { return a && xercesc::XMLString::equals(a, b); }

// ---- the bytes of a resource ------------------------------------------------------

// Reads the whole resource; false when it cannot be opened or read.
bool ReadAll(const xercesc::InputSource& input, std::string& bytes) {
    // Failures to open and to read end alike in false. The bytes are appended to what the caller's
    // string holds, and after a failed read it may keep a part of the resource.
    try {
        const std::unique_ptr<xercesc::BinInputStream> stream(input.makeStream());
        if (!stream) return false;
        XMLByte buffer[16384];
        // A read of zero bytes marks the end of the resource.
        for (XMLSize_t n; (n = stream->readBytes(buffer, sizeof buffer)) > 0;) {
            bytes.append(reinterpret_cast<const char*>(buffer), n);
        }
        return true;
    } catch (const xercesc::XMLException&) {
        return false;
    }
}

// A memory input over a copy of bytes that it owns, under the system
// identifier of the resource it was read from.
xercesc::InputSource* OwnedBytesInput(const std::string& bytes, const XMLCh* systemId) {
    // An adopting MemBufInputSource frees its buffer with delete[], not
    // through the memory manager.
    xercesc::MemoryManager* const manager = xercesc::XMLPlatformUtils::fgMemoryManager;
    auto* copy = new XMLByte[bytes.size() ? bytes.size() : 1];
    bytes.copy(reinterpret_cast<char*>(copy), bytes.size());
    auto* input = new xercesc::MemBufInputSource(copy, bytes.size(), systemId, true, manager);
    return input;
}

// ---- stylesheet trees -------------------------------------------------------------

// Whether the elements below root nest deeper than cap. The walk is
// iterative, so that deep trees cannot exhaust the stack.
bool DeeperThan(const xercesc::DOMNode* root, unsigned cap) {
    // Counts the open elements above the current node, with root among them when it is an element.
    // With cap 2 and a document holding a, b and c inside one another, a is tested as 1 and b as
    // 2; c would be 3, so the answer is true.
    unsigned depth = 0;
    const xercesc::DOMNode* node = root->getFirstChild();
    if (root->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) depth = 1;
    while (node && node != root) {
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
            if (depth + 1 > cap) return true;
            if (node->getFirstChild()) {
                ++depth;
                node = node->getFirstChild();
                continue;
            }
        }
        // Climbs until a node has a next sibling, closing one level for each parent reached. Root
        // was not counted by the descent, so reaching it leaves the depth alone and ends the walk.
        while (node != root && !node->getNextSibling()) {
            node = node->getParentNode();
            if (node != root && depth > 0) --depth;
        }
        if (node != root) node = node->getNextSibling();
    }
    return false;
}

// The colon is left out, because RefusedCall has to see where a prefix ends. Characters above 0x7F
// all count as part of a name, which spares a table of the XML name classes.
bool NameChar(XMLCh c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'-' || c == u'.' || c > 0x7F;
}

// The first call in an XPath expression that the untrusted setting refuses:
// document(...) or a function with a prefix (an extension function: XPath
// and XSLT 1.0 have no prefixed functions of their own). Literals are
// skipped; empty when there is none.
wstring RefusedCall(const XMLCh* text, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        const XMLCh c = text[i];
        if (c == u'\'' || c == u'"') {
            // The search starts behind the opening quote, so its result is relative to that place:
            // for 'ab' at index 0 it finds 2, and the scan goes on at 4. An unclosed literal runs
            // to the end of the text.
            const std::size_t close = std::u16string_view(text + i + 1, length - i - 1).find(c);
            i = close == std::u16string_view::npos ? length : i + close + 2;
            continue;
        }
        // Digits, hyphens and dots may continue a name but not start one, so they are stepped over
        // singly here.
        if (!NameChar(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.') {
            ++i;
            continue;
        }
        // A name, with one prefix at most ("p:name"; "axis::" is no prefix).
        const std::size_t start = i;
        while (i < length && NameChar(text[i])) ++i;
        bool prefixed = false;
        // A second colon means an axis: in "child::a" the name ends at "child" and no prefix is
        // noted. In "p:f(1)" the scan takes "p:f" as a single prefixed name.
        if (i + 1 < length && text[i] == u':' && text[i + 1] != u':' && NameChar(text[i + 1])) {
            prefixed = true;
            ++i;
            while (i < length && NameChar(text[i])) ++i;
        }
        // A name right behind a dollar sign is a variable reference, not a call.
        const bool variable = start > 0 && text[start - 1] == u'$';
        // XPath allows white space between a function's name and its parenthesis, so "document
        // ('a')" must be found as well. A separate index is used, and the main scan resumes right
        // behind the name.
        std::size_t next = i;
        while (next < length && (text[next] == u' ' || text[next] == u'\t' || text[next] == u'\n' ||
                                 text[next] == u'\r')) {
            ++next;
        }
        if (variable || next >= length || text[next] != u'(') continue;
        const std::u16string_view name(text + start, i - start);
        if (prefixed || name == u"document") return FromXMLCh(text + start, i - start);
    }
    return wstring();
}

// As RefusedCall over the expressions in braces of an attribute value
// template ("{{" and "}}" are literal braces).
wstring RefusedCallInTemplate(const XMLCh* text, std::size_t length) {
    // In "a{{b{document('x')}" the doubled brace is passed over as text, and document('x') is then
    // handed to RefusedCall, which answers "document".
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != u'{') continue;
        if (i + 1 < length && text[i + 1] == u'{') {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        XMLCh quote = 0;
        // A closing brace inside a literal does not end the expression: in "{concat('}',
        // document('x'))}" the call behind the quoted brace is still examined. Without a closing
        // brace the expression reaches to the end of the value.
        while (end < length && (quote || text[end] != u'}')) {
            if (quote && text[end] == quote) {
                quote = 0;
            } else if (!quote && (text[end] == u'\'' || text[end] == u'"')) {
                quote = text[end];
            }
            ++end;
        }
        wstring found = RefusedCall(text + i + 1, end - i - 1);
        if (!found.empty()) return found;
        i = end;
    }
    return wstring();
}

// Attributes of XSLT instructions that hold expressions or patterns.
bool ExpressionAttribute(const XMLCh* name) {
    // These names count on XSLT elements when the attribute itself has no namespace;
    // CheckUntrustedElement tests both before it reads the value as one whole expression.
    static constexpr const char16_t* kNames[] = {u"select", u"test", u"match", u"use", u"count", u"from", u"value"};
    for (const char16_t* n : kNames) {
        if (Equal(name, n)) return true;
    }
    return false;
}

[[noreturn]] void RefuseUntrusted(const char* context, const wstring& what) {
    rzi::CRzXMLImplUtils2w::ThrowXMLException(
        Ascii(context), kErrorInvalidNode,
        Ascii("the stylesheet uses ") + what + Ascii(", which SetUntrustedStyleSheet(1) refuses"));
}

// What the untrusted setting refuses in one element: xsl:include and
// xsl:import, extension elements (declared by extension-element-prefixes)
// and the calls RefusedCall finds in its expressions.
void CheckUntrustedElement(const xercesc::DOMElement& element, const char* context) {
    const bool xslt = Equal(element.getNamespaceURI(), kXSLTNamespace);
    const XMLCh* const local = element.getLocalName();
    if (xslt && (Equal(local, u"include") || Equal(local, u"import"))) {
        RefuseUntrusted(context, Quoted("xsl:", local, ""));
    }
    const xercesc::DOMNamedNodeMap* const attributes = element.getAttributes();
    for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        const xercesc::DOMNode* const attribute = attributes->item(i);
        // DOM nodes made without namespace support have no local name, so the node name stands in
        // for it.
        const XMLCh* const name = attribute->getLocalName() ? attribute->getLocalName() : attribute->getNodeName();
        const XMLCh* const ns = attribute->getNamespaceURI();
        const bool xsltAttribute = Equal(ns, kXSLTNamespace);
        // The attribute is written without a prefix on an XSLT element, but in the XSLT namespace
        // on a literal result element; both forms declare extension elements.
        if (Equal(name, u"extension-element-prefixes") && ((xslt && !ns) || xsltAttribute)) {
            RefuseUntrusted(context, Ascii("extension elements"));
        }
        const XMLCh* const value = attribute->getNodeValue();
        const std::size_t length = xercesc::XMLString::stringLen(value);
        // Values that are not whole expressions are scanned as templates, where the text outside
        // braces is ignored. That covers literal result elements, whose attributes may hold
        // expressions in braces.
        const wstring call = xslt && !ns && ExpressionAttribute(name) ? RefusedCall(value, length)
                                                                      : RefusedCallInTemplate(value, length);
        if (!call.empty()) RefuseUntrusted(context, Ascii("the function ") + call + Ascii("()"));
    }
}

// The formats of xsl:number (see kMaxNumberFormatUnits).
void CheckNumberFormat(const xercesc::DOMElement& element, const char* context) {
    if (!Equal(element.getNamespaceURI(), kXSLTNamespace) || !Equal(element.getLocalName(), u"number")) return;
    // A missing format reads as empty text and passes. The length is counted in UTF-16 units, and
    // a format of exactly the limit is accepted.
    if (xercesc::XMLString::stringLen(element.getAttribute(u"format")) > kMaxNumberFormatUnits) {
        Raise(context, kErrorInvalidNode,
              ("the format of xsl:number is longer than " + std::to_string(kMaxNumberFormatUnits) + " characters")
                  .c_str());
    }
}

// Runs check on every element below root, root included, without recursion.
template <class Check>
void ForEachElement(const xercesc::DOMNode* root, Check&& check) {
    // Visits a parent before its children, in document order. A null root visits nothing.
    const xercesc::DOMNode* node = root;
    while (node) {
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
            check(*static_cast<const xercesc::DOMElement*>(node));
        }
        if (node->getFirstChild()) {
            node = node->getFirstChild();
            continue;
        }
        while (node && node != root && !node->getNextSibling()) node = node->getParentNode();
        // Coming back to root ends the walk, so the siblings of root are not visited when it is an
        // element inside a larger tree.
        node = node && node != root ? node->getNextSibling() : nullptr;
    }
}

// The value of the pseudo-attribute href in the data of an xml-stylesheet
// instruction; empty when there is none.
wstring HrefOf(const XMLCh* data) {
    const std::u16string_view text(data ? data : u"");
    // The word may also occur inside another value, so a find counts only when an equals sign and
    // a quote follow; otherwise the search goes on behind it. The data type="text/xsl" href =
    // "a.xsl" gives a.xsl.
    for (std::size_t at = text.find(u"href"); at != std::u16string_view::npos; at = text.find(u"href", at + 4)) {
        std::size_t i = at + 4;
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')) ++i;
        if (i >= text.size() || text[i] != u'=') continue;
        ++i;
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')) ++i;
        if (i >= text.size() || (text[i] != u'"' && text[i] != u'\'')) continue;
        const std::size_t close = text.find(text[i], i + 1);
        // A value whose quote is not closed gives no href at all rather than the rest of the data.
        if (close == std::u16string_view::npos) return wstring();
        return FromXMLCh(text.data() + i + 1, close - i - 1);
    }
    return wstring();
}

}  // namespace

// ---- locations --------------------------------------------------------------------

std::unique_ptr<xercesc::InputSource> InputForLocation(const wstring& location) {
    xercesc::XMLURL url;
    // A location that is no absolute URL, such as "style.xsl", is taken as a file name.
    if (xercesc::XMLURL::parse(ToXMLCh(location), url) && !url.isRelative()) {
        return std::make_unique<xercesc::URLInputSource>(url);
    }
    return std::make_unique<xercesc::LocalFileInputSource>(ToXMLCh(location));
}

wstring URLOfLocation(const wstring& location) {
    xalan::XalanDOMString url(Memory());
    try {
        xalan::URISupport::getURLStringFromString(ToXMLCh(location), url);
    } catch (const xercesc::XMLException&) {
        // A location that cannot be made into a URL is kept as written, so the caller has a name
        // to work with either way.
        return location;
    }
    return FromXMLCh(url.c_str());
}

// ---- the gate -----------------------------------------------------------------------

void XSLResourceGate::Begin(const XSLSettings& settings) {
    // Starts a run afresh: an old refusal must not be reported for a new run, and with executing_
    // false the resources loaded next are checked as stylesheets.
    settings_ = settings;
    executing_ = false;
    refusal_.clear();
}

void XSLResourceGate::Refuse(const wstring& message) {
    // The first refusal is kept, so later ones that follow from it do not hide the cause. The
    // exception carries the text out through the processor, while refusal_ holds it for
    // RaiseRefusal.
    if (refusal_.empty()) refusal_ = message;
    throw xalan::XSLTProcessorException(Memory(), xalan::XalanDOMString(ToXMLCh(message), Memory()));
}

// Meant for code outside the processor, after refusal_ has been set; context names the operation
// in the exception.
void XSLResourceGate::RaiseRefusal(const char* context) const {
    rzi::CRzXMLImplUtils2w::ThrowXMLException(Ascii(context), kErrorInvalidNode, refusal_);
}

xercesc::InputSource* XSLResourceGate::resolveEntity(const XMLCh* const, const XMLCh* const systemId) {
    if (!systemId) return nullptr;
    // Tested ahead of the network setting, because an untrusted stylesheet may not load local
    // files either.
    if (settings_.untrusted) {
        Refuse(Quoted("'", systemId, "' was refused: SetUntrustedStyleSheet(1) loads no document and no stylesheet"));
    }
    if (!settings_.allowNetwork && NamesNetworkResource(systemId, nullptr)) Refuse(NetworkRefusal(systemId));
    // Read once, parsed under the library's limits and then handed to the
    // processor as read. What cannot be read is left to the processor, which
    // fails on it as before (a missing document() is an empty node set).
    std::string bytes;
    if (!ReadLocation(FromXMLCh(systemId), bytes)) return nullptr;
    // Loads before execution are included or imported stylesheets and get the stylesheet checks
    // too. During execution they are source documents, as from document(), for which a parse
    // within the limits is enough.
    Admit(bytes, systemId, !executing_);
    return OwnedBytesInput(bytes, systemId);
}

xercesc::InputSource* XSLResourceGate::resolveEntity(xercesc::XMLResourceIdentifier* resource) {
    const XMLCh* const systemId = resource->getSystemId();
    // The processor keeps one of its two resolvers (the transformer installs
    // the other one last): documents and stylesheets it loads itself come
    // here too, as an identifier without a locator (the engine's own
    // references carry the reader's), with the absolute URL it made.
    const bool processorLoad = !resource->getLocator() &&
                               resource->getResourceIdentifierType() == xercesc::XMLResourceIdentifier::ExternalEntity;
    if (processorLoad) return resolveEntity(resource->getPublicId(), systemId);
    if (settings_.untrusted) {
        Refuse(Quoted("external entity or DTD '", systemId,
                      "' was refused: SetUntrustedStyleSheet(1) reads no external entity or DTD"));
    }
    // The base goes along because a relative identifier says nothing about the network by itself:
    // "a.dtd" below an http base is a network resource.
    if (!settings_.allowNetwork && NamesNetworkResource(systemId, resource->getBaseURI())) {
        Refuse(NetworkRefusal(systemId));
    }
    // Null leaves opening an admitted entity or DTD to the parser's default handling.
    return nullptr;
}

void XSLResourceGate::Admit(const std::string& bytes, const XMLCh* systemId, bool styleSheet) {
    rzi::CRzXMLErrHandlerw handler;
    RzSafeDOMParser parser(false);
    parser.setErrorHandler(&handler);
    // The gate also resolves what this document refers to, so an external entity or DTD inside it
    // meets the same settings.
    parser.setXMLEntityResolver(this);
    // The checks compare namespaces and local names, which the parser fills in only with namespace
    // processing on.
    parser.setDoNamespaces(true);
    // Without reference nodes the content of an entity stands directly in the tree. DeeperThan
    // steps into elements only and would pass over elements kept below such a node.
    parser.setCreateEntityReferenceNodes(false);
    const xercesc::MemBufInputSource input(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), systemId,
                                           false);
    parser.ParseSafely(input);
    if (handler.SawErrors()) Refuse(handler.FormatParseError());
    if (!styleSheet) return;
    const wstring deep = DeepExpressionInStyleSheet(parser.getDocument());
    if (!deep.empty()) Refuse(deep + Quoted(" in '", systemId, "'"));
    try {
        CheckStyleSheetTree(parser.getDocument(), settings_, "");
    } catch (const rzi::CRzXMLException2w& e) {
        // This code runs inside the processor's callbacks, so the library's exception is turned
        // into a refusal, which also records the text in refusal_.
        Refuse(Quoted("the stylesheet '", systemId, "': ") + e.GetErrorMessage());
    }
}

void XSLResourceGate::CheckLocation(const wstring& location, const char* context) {
    if (!settings_.allowNetwork && NamesNetworkResource(ToXMLCh(location), nullptr)) {
        // Set directly instead of through Refuse, because no processor is running here to carry
        // its exception.
        refusal_ = NetworkRefusal(ToXMLCh(location));
        RaiseRefusal(context);
    }
}

void XSLResourceGate::CheckStyleSheetsNamedBy(const xalan::XalanDocument& source, const wstring& baseURI,
                                              const char* context) {
    if (settings_.untrusted) {
        refusal_ = Ascii(
            "a stylesheet named by the source was refused: SetUntrustedStyleSheet(1) needs the stylesheet given");
        RaiseRefusal(context);
    }
    // Looks at the document's top-level nodes, where xml-stylesheet instructions stand; those
    // inside elements are not considered.
    for (const xalan::XalanNode* node = source.getFirstChild(); node; node = node->getNextSibling()) {
        if (node->getNodeType() != xalan::XalanNode::PROCESSING_INSTRUCTION_NODE ||
            !Equal(node->getNodeName().c_str(), u"xml-stylesheet")) {
            continue;
        }
        const wstring href = HrefOf(node->getNodeValue().c_str());
        // Comes before the skip below because an href such as "#s" names a stylesheet within the
        // source itself: nothing is loaded for it, yet its expressions need the check.
        const wstring deep = DeepExpressionInFragmentStyleSheet(source, href);
        if (!deep.empty()) {
            refusal_ = deep;
            RaiseRefusal(context);
        }
        if (href.empty() || href[0] == u'#') continue;
        xalan::XalanDOMString url(Memory());
        try {
            // A relative href is resolved against the source's location, so "a.xsl" is looked for
            // beside the source.
            xalan::URISupport::getURLStringFromString(ToXMLCh(href), ToXMLCh(baseURI), url);
        } catch (const xercesc::XMLException&) {
            continue;  // the processor fails on it without reading anything
        }
        try {
            // Called for its checks alone, and the input it returns is dropped; deleting null is
            // harmless. It counts as a stylesheet load as long as executing_ is false, the state
            // Begin leaves.
            delete resolveEntity(nullptr, url.c_str());
        } catch (const xalan::XSLException&) {
            RaiseRefusal(context);
        }
    }
}

// ---- stylesheets ----------------------------------------------------------------------

void CheckStyleSheetTree(const xercesc::DOMNode* root, const XSLSettings& settings, const char* context) {
    // The limits on depth, number formats and expressions hold whatever the settings are; the
    // untrusted setting adds the element check to them.
    if (DeeperThan(root, kMaxStyleSheetDepth)) {
        Raise(context, kErrorInvalidNode,
              ("the stylesheet nests elements deeper than " + std::to_string(kMaxStyleSheetDepth) + " levels")
                  .c_str());
    }
    ForEachElement(root, [&](const xercesc::DOMElement& element) {
        CheckNumberFormat(element, context);
        if (settings.untrusted) CheckUntrustedElement(element, context);
    });
    const wstring deep = DeepExpressionInStyleSheet(root);
    if (!deep.empty()) rzi::CRzXMLImplUtils2w::ThrowXMLException(Ascii(context), kErrorInvalidNode, deep);
}

void CheckParameterExpression(const wstring& name, const wstring& value, const XSLSettings& settings,
                              const char* context) {
    if (!settings.untrusted) return;
    // The value is scanned as an expression, not as plain text: document('a') is refused, while
    // 'document(1)' in quotes is a literal and passes.
    const wstring call = RefusedCall(ToXMLCh(value), value.size());
    if (!call.empty()) {
        rzi::CRzXMLImplUtils2w::ThrowXMLException(
            Ascii(context), kErrorInvalidNode,
            Ascii("the stylesheet parameter ") + name + Ascii(" uses the function ") + call +
                Ascii("(), which SetUntrustedStyleSheet(1) refuses"));
    }
}

std::unique_ptr<ParsedStyleSheet> ParsedStyleSheet::FromDOM(const xercesc::DOMNode* root, const XSLSettings& settings,
                                                            const char* context) {
    // Checked before the tree is built, so a refused stylesheet is not copied first.
    CheckStyleSheetTree(root, settings, context);
    std::unique_ptr<ParsedStyleSheet> sheet(new ParsedStyleSheet());
    sheet->tree_ = SourceTree::Build(root, SourceTree::Options{}, Memory());
    // The input refers to the document inside tree_ and does not own it, so both are kept in one
    // object and have to live equally long.
    sheet->input_ = std::make_unique<xalan::XSLTInputSource>(&sheet->tree_->Document(), Memory());
    return sheet;
}

// Makes no checks of its own; ParseStyleSheet calls it after the same bytes have passed them.
std::unique_ptr<ParsedStyleSheet> ParsedStyleSheet::FromBytes(std::string bytes, const wstring& baseURI) {
    std::unique_ptr<ParsedStyleSheet> sheet(new ParsedStyleSheet());
    sheet->bytes_ = std::move(bytes);
    sheet->stream_.str(sheet->bytes_);
    sheet->baseURI_ = baseURI;
    // The input keeps a pointer to stream_, so this object must stay alive and in place while the
    // processor reads from it.
    sheet->input_ = std::make_unique<xalan::XSLTInputSource>(&sheet->stream_, Memory());
    // The system identifier is the base for relative includes and imports; with an empty base URI
    // none is set.
    if (!baseURI.empty()) sheet->input_->setSystemId(ToXMLCh(sheet->baseURI_));
    return sheet;
}

ParsedStyleSheet::~ParsedStyleSheet() = default;

namespace {

// The library's parser, telling its own limit violations (reported with
// code 0, which the engine never uses) from the engine's parse errors.
class StyleSheetParser final : public RzSafeDOMParser {
public:
    explicit StyleSheetParser(bool fromText) : RzSafeDOMParser(fromText) {}
    bool LimitReported() const { return limitReported_; }

    void error(const unsigned int errCode, const XMLCh* const msgDomain,
               const xercesc::XMLErrorReporter::ErrTypes errType, const XMLCh* const errorText,
               const XMLCh* const systemId, const XMLCh* const publicId, const XMLFileLoc lineNum,
               const XMLFileLoc colNum) override {
        if (errCode == 0) limitReported_ = true;
        RzSafeDOMParser::error(errCode, msgDomain, errType, errorText, systemId, publicId, lineNum, colNum);
    }

private:
    bool limitReported_ = false;
};

// A parse error in the words the processor uses for one.
wstring ProcessorWording(const rzi::CRzXMLErrHandlerw& handler, const wstring& systemId) {
    xalan::XalanDOMString text(Memory());
    // Uses the processor's own formatter, with the position the handler recorded, so the text
    // matches what the processor would have reported for the same error.
    xalan::XSLException::defaultFormat(ToXMLCh(handler.GetMessage()), ToXMLCh(systemId), handler.GetLineNumber(),
                                       handler.GetColumnNumber(), u"SAXParseException", text);
    return FromXMLCh(text.c_str());
}

}  // namespace

bool ReadLocation(const wstring& location, std::string& bytes) {
    std::unique_ptr<xercesc::InputSource> input;
    try {
        input = InputForLocation(location);
    } catch (const xercesc::XMLException&) {
        // Building the input can already fail on the location itself; that counts as unreadable,
        // like a failed open.
        return false;
    }
    return ReadAll(*input, bytes);
}

std::unique_ptr<ParsedStyleSheet> ParseStyleSheet(std::string bytes, bool fromText, const wstring& baseURI,
                                                  XSLResourceGate& gate, const char* context, bool* plainParseError) {
    // Set before anything can throw, so the caller can rely on the value after an exception from
    // any of the steps below.
    if (plainParseError) *plainParseError = false;
    rzi::CRzXMLErrHandlerw handler;
    StyleSheetParser parser(fromText);
    parser.setErrorHandler(&handler);
    // External references of a stylesheet read from bytes go through the gate; for one given as
    // text no resolver is set here.
    if (!fromText) parser.setXMLEntityResolver(&gate);
    parser.setDoNamespaces(true);
    parser.setCreateEntityReferenceNodes(false);
    const xercesc::MemBufInputSource input(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                           ToXMLCh(baseURI), false);
    try {
        parser.ParseSafely(input);
    } catch (const xalan::XSLException&) {
        gate.RaiseRefusal(context);
    }
    if (handler.SawErrors()) {
        // True when the errors came from the engine alone. A violation of the library's limits
        // leaves it false, so the caller can tell the two apart.
        if (plainParseError) *plainParseError = !parser.LimitReported();
        rzi::CRzXMLImplUtils2w::ThrowXMLException(Ascii(context), kErrorInvalidNode,
                                                  ProcessorWording(handler, baseURI));
    }
    CheckStyleSheetTree(parser.getDocument(), gate.Settings(), context);
    // The tree parsed here served the checks and is dropped; the processor parses the bytes again.
    // They may be moved only now, because the parser's input read them in place.
    return ParsedStyleSheet::FromBytes(std::move(bytes), baseURI);
}

}  // namespace rzxml_private
