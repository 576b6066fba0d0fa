// CRzXMLDocument2w, the document handle with value semantics, and
// CRzXMLDocumentImpl2w, which owns the DOM tree.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMCDATASection.hpp>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/URLInputSource.hpp>
#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLURL.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include "dom/RzTreeChange.h"
#include "dom/RzTreeCopy.h"
#include "dom/RzXMLDomImpl.h"
#include "frame/RzAtomicFile.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzSafeParser.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLErrHandlerw.h"
#include "frame/RzXMLImplUtils2w.h"
#include "frame/RzXMLWriteRules.h"
#include "frame/RzCipherCall.h"

using xercesc::DOMDocument;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace rzi {

using rzxml_private::Ascii;
using rzxml_private::AtomicWriteResult;
using rzxml_private::CopyDocument;
using rzxml_private::DecryptTextOrEmpty;
using rzxml_private::ErrorPolicy;
using rzxml_private::HandleAccess;
using rzxml_private::ImportIfForeign;
using rzxml_private::kNodePolicy;
using rzxml_private::kParsePolicy;
using rzxml_private::Raise;
using rzxml_private::RequireWritableText;
using rzxml_private::RunGuarded;
using rzxml_private::RzSafeDOMParser;
using rzxml_private::TextKind;
using rzxml_private::ToXMLCh;
using rzxml_private::WithCipher;
using namespace rzxml_private::error_codes;

namespace {

// Context texts: exact, required texts that callers and tests check; odd
// spellings are intended and must stay as they are.
constexpr const char* kCreateElementContext = "CRzXMLDocumentImpl2w::CreateElement(const STD(wstring) inElementName)";
constexpr const char* kCreateCommentContext = "CRzXMLDocumentImpl2w::CreateComment(const STD(wstring) inElementName)";
constexpr const char* kCreatePIContext = "CRzXMLDocumentImpl2w::CreatePI(const STD(wstring) inElementName)";
constexpr const char* kLoadContext = "CRzXMLDocumentImpl2w::Load(const STD(wstring) inLocation)";
constexpr const char* kLoadXMLContext = "CRzXMLDocumentImpl2w::LoadXML()";
constexpr const char* kValidateContext = "CRzXMLDocumentImpl2w::Validate()";
constexpr const char* kWriteContext = "CRzXMLDataImpl::WriteToFile";
constexpr const char* kWriteEncryptedContext = "CRzXMLDocument2w::WriteToEncryptedFile()";
constexpr const char* kDocumentContext = "CRzXMLDocumentImpl2w::CRzXMLDocumentImpl2w()";
// Both writers put this in front of the document's text. It names utf-8, so WriteToFile must
// transcode the text that follows it to UTF-8; a change to the encoding here has to go together
// with a change to that step.
constexpr const char* kDeclaration = "<?xml version='1.0' encoding='utf-8'?>";
// Handed over as the identifier of the memory source in LoadXML and Validate, where no file name
// exists.
constexpr const char kMemoryBufferId[] = "CRzXMLDocumentImpl2w";

// Load and Validate name parser exceptions with "Parse Error: " before the
// parser's message; LoadXML passes the message alone (kParsePolicy).
constexpr ErrorPolicy kLoadPolicy =
    ErrorPolicy::OtherAs(kErrorParse, "Unknown Error").ConvertingXMLExceptions(kErrorParse, "Parse Error: ");

// A DOM document is given back with release(), not with delete. unique_ptr calls its deleter just
// for a non-null pointer, so no check is needed here.
struct ReleaseDocument {
    void operator()(DOMDocument* doc) const { doc->release(); }
};
using OwnedDocument = std::unique_ptr<DOMDocument, ReleaseDocument>;

// Gives a document without a document element or any other child. The caller owns it: the
// constructors store it in node_, and the destructor releases it.
DOMDocument* NewCoreDocument() {
    static constexpr XMLCh kCore[] = u"Core";
    return xercesc::DOMImplementationRegistry::getDOMImplementation(kCore)->createDocument();
}

// The parse settings of one document object.
struct ParseOptions {
    // When set, Configure turns on namespace processing as well, whatever the next field says.
    bool validate;
    bool namespaces;
    // The two locations are references to the strings of the document object, so a ParseOptions
    // must not outlive the call that builds it.
    const wstring& schemaLocation;
    const wstring& noNamespaceSchemaLocation;
    // Read in Parse for files and URLs alone. LoadXML and Validate leave it at false, and the
    // resolver it controls is not installed for text from memory.
    bool network = false;  // a file's DTDs and entities may come from the network
};

// The setting that lets a loaded document name network resources, as the
// refusal message names it.
constexpr const char* kNetworkSetting = "SetAllowNetworkOnParse(1)";

// Installed while a file or URL is parsed without network access: a DTD,
// entity or schema that the document names on the network ends the parse
// with a fatal error before anything is fetched.
class LocalResourcesOnly : public xercesc::XMLEntityResolver {
public:
    // The handler is borrowed. Parse declares it before the resolver, so it is still alive when a
    // refusal has to be recorded.
    explicit LocalResourcesOnly(CRzXMLErrHandlerw& handler) : handler_(handler) {}

    // Thrown out of the parse after the refusal was recorded.
    struct Refused {};

    // Returning null leaves the resource to the parser's default resolution. A network resource is
    // first recorded as a fatal error in the shared handler and then stops the parse by an
    // exception, so the text that reaches the caller has the same form as that of other parse
    // errors.
    xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override {
        // The base URI is passed along because a relative system identifier is read against it:
        // "a.dtd" names a network resource when the document that mentions it came from the
        // network.
        if (!rzxml_private::NamesNetworkResource(resource->getSystemId(), resource->getBaseURI())) return nullptr;
        const wstring message = Ascii("network resource '") + rzxml_private::FromXMLCh(resource->getSystemId()) +
                                Ascii("' named by the document was refused; ") + Ascii(kNetworkSetting) +
                                Ascii(" allows it");
        // The parser may supply no locator; line and column are then reported as 0.
        const xercesc::Locator* at = resource->getLocator();
        handler_.fatalError(xercesc::SAXParseException(ToXMLCh(message), resource->getPublicId(),
                                                       resource->getSystemId(), at ? at->getLineNumber() : 0,
                                                       at ? at->getColumnNumber() : 0));
        // The type carries no data and is caught in Parse by its own handler. The fatalError call
        // above must come first, since Parse raises the error from what the handler has recorded
        // and not from this exception.
        throw Refused{};
    }

private:
    CRzXMLErrHandlerw& handler_;
};

// What the parse reports on a recorded error: the context, with one blank
// after it for Load and Validate.
struct ParseReport {
    const char* context;
    // LoadXML sets this to false and reports its context unchanged. The texts are compared by
    // callers, so the blank matters.
    bool blankAfterContext;
};

// The schema documents named by an external schema location: the second
// item of every namespace/location pair.
std::vector<wstring> SchemaDocuments(const wstring& pairs) {
    // The string is cut at XML white space, then the items at odd indexes are kept. "nsA a.xsd nsB
    // b.xsd" gives four items, and indexes 1 and 3 yield a.xsd and b.xsd. A namespace at the end
    // without a location is dropped: "nsA a.xsd nsB" has three items and yields a.xsd alone.
    std::vector<wstring> items;
    wstring item;
    for (unsigned short c : pairs) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A string that was moved from holds an unspecified value, so it is cleared before the
            // next item is collected. The test for empty keeps runs of blanks from making empty
            // items, which would shift the pairs.
            if (!item.empty()) items.push_back(std::move(item)), item.clear();
        } else {
            item.push_back(c);
        }
    }
    // The last item has no blank after it to end it.
    if (!item.empty()) items.push_back(std::move(item));
    std::vector<wstring> locations;
    for (std::size_t i = 1; i < items.size(); i += 2) locations.push_back(items[i]);
    return locations;
}

// Text of blanks alone gives an empty string: first runs up to last, and the length is 0. For "
// a.xsd " first stops at 1 and last at 6, so five units from index 1 are returned.
wstring Trimmed(const wstring& text) {
    const auto blank = [](unsigned short c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t first = 0, last = text.size();
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Text from memory may not make the parser open anything, so the schemas
// the caller named are loaded into the parser's grammar cache before the
// parse, with their imports and includes, and location hints inside the
// document are not followed.
void PreloadCallerSchemas(RzSafeDOMParser& parser, const ParseOptions& options) {
    // Called for text from memory whether or not validation is on. Both settings end up in one
    // list, the location without a namespace last; a setting that is empty or blank adds nothing.
    std::vector<wstring> locations = SchemaDocuments(options.schemaLocation);
    const wstring noNamespace = Trimmed(options.noNamespaceSchemaLocation);
    if (!noNamespace.empty()) locations.push_back(noNamespace);
    if (!locations.empty()) {
        // Opening resources is allowed just while the caller's schemas load, and is shut off again
        // before the document's own text is parsed. If loadGrammar throws in between, the parser
        // is a local of Parse and goes away with the exception, so the open state is not carried
        // into a later parse.
        parser.setDisableDefaultEntityResolution(false);
        for (const wstring& location : locations) {
            // The last argument puts the grammar into the parser's cache, where the parse finds it
            // through useCachedGrammarInParse below. Errors in a schema go to the error handler,
            // which Parse has installed before it calls Configure.
            parser.loadGrammar(ToXMLCh(location), xercesc::Grammar::SchemaGrammarType, true);
        }
        parser.setDisableDefaultEntityResolution(true);
        parser.useCachedGrammarInParse(true);
    }
    // Also reached when the caller named no schema, so that hints inside the text are not followed
    // in that case either.
    parser.setLoadSchema(false);
}

void Configure(RzSafeDOMParser& parser, const ParseOptions& options, bool fromMemory) {
    // The starting point without validation on request: the parser then validates by itself when
    // the document brings a grammar. The validate branch below replaces this with Val_Always.
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Auto);
    parser.setDoNamespaces(options.namespaces);
    if (options.validate) {
        // Schema processing needs namespaces, so this overrides a false options.namespaces set
        // just above.
        parser.setDoNamespaces(true);
        parser.setDoSchema(true);
        parser.setValidationSchemaFullChecking(true);
        parser.setValidationScheme(xercesc::XercesDOMParser::Val_Always);
        // Together with the next line this ends the parse at the first validity error: the error
        // is treated as fatal, and the first fatal error stops the parser.
        parser.setValidationConstraintFatal(true);
        parser.setExitOnFirstFatalError(true);
        // For a file or URL the parser fetches the schemas itself during the parse. Text from
        // memory gets them through PreloadCallerSchemas instead.
        if (!fromMemory) {
            if (!options.schemaLocation.empty()) parser.setExternalSchemaLocation(ToXMLCh(options.schemaLocation));
            if (!options.noNamespaceSchemaLocation.empty()) {
                parser.setExternalNoNamespaceSchemaLocation(ToXMLCh(options.noNamespaceSchemaLocation));
            }
        }
    }
    if (fromMemory) PreloadCallerSchemas(parser, options);
}

// Turns what the handler has recorded into the exception the caller sees. It must run where the
// handler is still alive, since the message is formatted from it here.
[[noreturn]] void RaiseParseError(const ParseReport& report, const CRzXMLErrHandlerw& handler) {
    std::string context = report.context;
    if (report.blankAfterContext) context += ' ';
    CRzXMLImplUtils2w::ThrowXMLException(Ascii(context.c_str()), kErrorParse, handler.FormatParseError());
}

// Parses source with the document's options and returns the parser's
// document, taken over from the parser. Runs inside the caller's guarded
// region; a recorded error raises the formatted parse-error text.
OwnedDocument Parse(const xercesc::InputSource& source, const ParseOptions& options, bool fromMemory,
                    const ParseReport& report) {
    // The parser and the resolver hold this handler by address, so it is declared first and
    // outlives both.
    CRzXMLErrHandlerw handler;
    RzSafeDOMParser parser(fromMemory);
    parser.setErrorHandler(&handler);
    LocalResourcesOnly localOnly(handler);
    // The parser does not take ownership of the resolver; it is a local that has to live until
    // ParseSafely has returned.
    if (!fromMemory && !options.network) parser.setXMLEntityResolver(&localOnly);
    Configure(parser, options, fromMemory);
    try {
        // Configure may already have recorded errors while loading the caller's schemas. The
        // document is then not parsed at all, and the schema error is the one reported.
        if (!handler.SawErrors()) parser.ParseSafely(source);
    } catch (const LocalResourcesOnly::Refused&) {
        // recorded in the handler: raised below as the parse error
    }
    // Checked before the document is adopted: on an error the partly built tree stays with the
    // parser and is freed together with it.
    if (handler.SawErrors()) RaiseParseError(report, handler);
    // Without adoption the parser would free the tree in its destructor. From here the smart
    // pointer holds it until ReplaceTree takes it, or drops it, as in Validate.
    OwnedDocument doc(parser.adoptDocument());
    if (!doc) Raise(report.context, kErrorUnknownException, "Parsed document node is NULL");
    return doc;
}

// The system opens a name up to its first NUL, which would be another file:
// a location holding U+0000 is refused as one that cannot be opened, with
// the parse error of a file that is missing.
[[noreturn]] void RaiseUnopenableLocation(const ParseReport& report) {
    CRzXMLErrHandlerw handler;
    handler.fatalError(xercesc::SAXParseException(
        u"unable to open primary document entity: the location holds a NUL character", nullptr, nullptr, 0, 0));
    RaiseParseError(report, handler);
}

// A relative location or one that is no well-formed URL is a local file;
// anything else is read as a URL.
std::unique_ptr<xercesc::InputSource> InputFor(const wstring& location) {
    // "data/a.xml" has no scheme, counts as relative and is opened as a local file. When the test
    // succeeds, the parsed url is reused, so the location is not parsed a second time.
    xercesc::XMLURL url;
    if (xercesc::XMLURL::parse(ToXMLCh(location), url) && !url.isRelative()) {
        return std::make_unique<xercesc::URLInputSource>(url);
    }
    return std::make_unique<xercesc::LocalFileInputSource>(ToXMLCh(location));
}

// White-space text below the document element goes, element by element;
// the walk is iterative so that deep trees cannot exhaust the stack. The
// removed nodes are not released: they stay owned by the document, so that
// handles to them never come to denote nodes made later in their memory.
void RemoveWhiteSpaceText(DOMElement* root) {
    // A root without children gives null here, and the loop does not run.
    DOMNode* node = root->getFirstChild();
    while (node) {
        DOMNode* next = nullptr;
        // Descends into elements alone. The content of an entity reference is therefore not
        // visited and keeps its white space.
        if (node->getNodeType() == DOMNode::ELEMENT_NODE && node->getFirstChild()) {
            next = node->getFirstChild();
        } else {
            // Climbs until an ancestor below root has a next sibling. In <r><a> </a><b/></r> the
            // blank inside a has none, so the climb goes to a and finds b. Reaching root leaves
            // next null and ends the walk. The next node must be found before the removal below,
            // which cuts the node's links to its parent and siblings.
            for (DOMNode* up = node; up != root && !next; up = up->getParentNode()) next = up->getNextSibling();
        }
        // CDATA sections have a node type of their own, so they stay even when they hold nothing
        // but blanks.
        if (node->getNodeType() == DOMNode::TEXT_NODE) {
            const XMLCh* value = node->getNodeValue();
            // An empty or missing value counts as white space, and its node is removed too.
            const XMLSize_t length = value ? xercesc::XMLString::stringLen(value) : 0;
            if (length == 0 || xercesc::XMLChar1_0::isAllSpaces(value, length)) {
                node->getParentNode()->removeChild(node);
            }
        }
        node = next;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// CRzXMLDocumentImpl2w

CRzXMLDocumentImpl2w::CRzXMLDocumentImpl2w()
    : CRzXMLNodeImpl2w(RunGuarded(kDocumentContext, kParsePolicy, [] { return NewCoreDocument(); })) {}

// Copies the tree and the parse settings, so both objects can then be changed, loaded and
// destroyed independently.
CRzXMLDocumentImpl2w::CRzXMLDocumentImpl2w(const CRzXMLDocumentImpl2w& other)
    : CRzXMLNodeImpl2w(RunGuarded(kDocumentContext, kParsePolicy, [&] { return CopyDocument(other.GetDOMDocument()); })),
      schemaLocation_(other.schemaLocation_),
      noNamespaceSchemaLocation_(other.noNamespaceSchemaLocation_),
      validateOnParse_(other.validateOnParse_),
      namespacesOnParse_(other.namespacesOnParse_),
      networkOnParse_(other.networkOnParse_) {}

// The caller keeps doc, which is copied and not taken over. Null gives an empty document. The
// parse settings of the new object are the defaults, as a bare DOM tree carries none.
CRzXMLDocumentImpl2w::CRzXMLDocumentImpl2w(const DOMDocument* doc)
    : CRzXMLNodeImpl2w(RunGuarded(kDocumentContext, kParsePolicy,
                                  [&] { return doc ? CopyDocument(doc) : NewCoreDocument(); })) {}

// Takes doc itself instead of a copy: the destructor will release it, so the caller must not. Null
// gives an empty document here as well.
CRzXMLDocumentImpl2w::CRzXMLDocumentImpl2w(DOMDocument* doc, Adopt)
    : CRzXMLNodeImpl2w(doc ? doc : NewCoreDocument()) {}

// The tree changes its owner without being copied, so pointers to its nodes stay valid.
CRzXMLDocumentImpl2w::CRzXMLDocumentImpl2w(CRzXMLDocumentImpl2w&& other) noexcept
    : CRzXMLNodeImpl2w(other.node_),
      schemaLocation_(std::move(other.schemaLocation_)),
      noNamespaceSchemaLocation_(std::move(other.noNamespaceSchemaLocation_)),
      validateOnParse_(other.validateOnParse_),
      namespacesOnParse_(other.namespacesOnParse_),
      networkOnParse_(other.networkOnParse_) {
    // Without this both destructors would release the same tree. The other object is left without
    // a tree, a state that the destructor and ReplaceTree both allow for.
    other.node_ = nullptr;
}

// Releasing the document frees the nodes it made, including those that were taken out of the tree
// and those never inserted.
CRzXMLDocumentImpl2w::~CRzXMLDocumentImpl2w() {
    if (node_) GetDOMDocument()->release();
}

// The caller owns the returned object.
CRzXMLNodeImpl2w* CRzXMLDocumentImpl2w::NewCopy() const { return new CRzXMLDocumentImpl2w(*this); }

// The cast is sound because the constructors and ReplaceTree store nothing but a document or null
// in node_.
DOMDocument* CRzXMLDocumentImpl2w::GetDOMDocument() const { return static_cast<DOMDocument*>(node_); }

// Takes ownership of doc. Passing the current tree does nothing, since going on would release the
// tree just stored. The new pointer is stored before the old tree is released, so node_ does not
// point to freed memory. Nodes of the old tree are gone afterwards.
void CRzXMLDocumentImpl2w::ReplaceTree(DOMDocument* doc) {
    if (doc == node_) return;
    DOMDocument* old = GetDOMDocument();
    node_ = doc;
    if (old) old->release();
}

// The element belongs to this document but has no parent until the caller inserts it. The name is
// checked first, so a refused name makes no node.
CRzXMLElement2w CRzXMLDocumentImpl2w::CreateElement(const wstring& name) {
    rzxml_private::RequireWritableName(name, kCreateElementContext);
    return RunGuarded(kCreateElementContext, kParsePolicy,
                      [&] { return HandleAccess::MakeElement(GetDOMDocument()->createElement(ToXMLCh(name))); });
}

CRzXMLElement2w CRzXMLDocumentImpl2w::CreateElementNS(const wstring& qualifiedName, const wstring& namespaceURI) {
    return RunGuarded(kCreateElementContext, kParsePolicy, [&] {
        // The order of the arguments changes here: the method takes the qualified name first, the
        // DOM call the namespace first. Both are strings, so a mix-up would compile.
        return HandleAccess::MakeElement(
            GetDOMDocument()->createElementNS(ToXMLCh(namespaceURI), ToXMLCh(qualifiedName)));
    });
}

// The text is checked for its kind of node before the node is made, because XML bars "--" inside a
// comment and writing it out would give malformed text.
CRzXMLComment2w CRzXMLDocumentImpl2w::CreateComment(const wstring& text) {
    RequireWritableText(text, TextKind::kComment, kCreateCommentContext);
    return RunGuarded(kCreateCommentContext, kParsePolicy, [&] {
        return HandleAccess::Wrap<CRzXMLComment2w>(CRzXMLCommentImpl2w(GetDOMDocument()->createComment(ToXMLCh(text))));
    });
}

// Errors are reported under the CreateElement context; CDATA has no context text of its own.
CRzXMLCDATA2w CRzXMLDocumentImpl2w::CreateCDATA(const wstring& text) {
    RequireWritableText(text, TextKind::kCharacterData, kCreateElementContext);
    return RunGuarded(kCreateElementContext, kParsePolicy, [&] {
        return HandleAccess::Wrap<CRzXMLCDATA2w>(
            CRzXMLCDATAImpl2w(GetDOMDocument()->createCDATASection(ToXMLCh(text))));
    });
}

CRzXMLPI2w CRzXMLDocumentImpl2w::CreatePI(const wstring& target, const wstring& data) {
    // This checks the data alone. A target that is no XML name is refused by the engine inside the
    // guarded region.
    RequireWritableText(data, TextKind::kProcessingInstructionData, kCreatePIContext);
    return RunGuarded(kCreatePIContext, kParsePolicy, [&] {
        return HandleAccess::Wrap<CRzXMLPI2w>(
            CRzXMLPIImpl2w(GetDOMDocument()->createProcessingInstruction(ToXMLCh(target), ToXMLCh(data))));
    });
}

// The parser's document is taken over as the new tree; on any error the
// previous tree stays.
void CRzXMLDocumentImpl2w::Load(const wstring& location) {
    // The settings are stored as numbers; any value other than 0 counts as on.
    const ParseOptions options{validateOnParse_ != 0, namespacesOnParse_ != 0, schemaLocation_,
                               noNamespaceSchemaLocation_, networkOnParse_ != 0};
    OwnedDocument doc = RunGuarded(kLoadContext, kLoadPolicy, [&] {
        // Raised inside the guarded region, so that this error follows the same policy as those of
        // the parse.
        if (location.find(static_cast<unsigned short>(0)) != wstring::npos) {
            RaiseUnopenableLocation(ParseReport{kLoadContext, true});
        }
        std::unique_ptr<xercesc::InputSource> source = InputFor(location);
        if (!source) Raise(kLoadContext, kErrorUnknownException, "Out of memory");
        return Parse(*source, options, false, ParseReport{kLoadContext, true});
    });
    // This release() is the smart pointer's: it gives up the pointer without freeing the document,
    // which ReplaceTree then owns. The line is reached just when the parse succeeded.
    ReplaceTree(doc.release());
}

// Parses in memory mode: the caller's schemas are loaded beforehand and hints in the text are
// ignored. The encrypted loaders end here as well, so these rules hold for them too. The current
// tree is replaced after a successful parse.
void CRzXMLDocumentImpl2w::LoadXML(const wstring& text) {
    const ParseOptions options{validateOnParse_ != 0, namespacesOnParse_ != 0, schemaLocation_,
                               noNamespaceSchemaLocation_};
    OwnedDocument doc = RunGuarded(kLoadXMLContext, kParsePolicy, [&] {
        const rzxml_private::Utf16MemorySource source(text, kMemoryBufferId);
        return Parse(source, options, true, ParseReport{kLoadXMLContext, false});
    });
    ReplaceTree(doc.release());
}

// The document's compact text is parsed again by a validating parser; the
// tree itself is never touched.
void CRzXMLDocumentImpl2w::Validate() const {
    // Produced before the guarded region below, so an error while writing the tree is not reported
    // as an error of validation. Positions in a validation message refer to this text and not to
    // the file the document was loaded from.
    const wstring text = GetSubset();
    // Validation and namespaces are on whatever the object's own settings say; the two schema
    // locations do come from the object.
    const ParseOptions options{true, true, schemaLocation_, noNamespaceSchemaLocation_};
    RunGuarded(kValidateContext, kLoadPolicy, [&] {
        const rzxml_private::Utf16MemorySource source(text, kMemoryBufferId);
        // The returned document is a temporary and is released at once. What counts is whether
        // Parse raises.
        Parse(source, options, true, ParseReport{kValidateContext, true});
    });
}

// The text is made once the file system was found usable, and the file is
// replaced in one step. Text and binary mode write the same bytes on this
// platform: line feeds are not translated.
void CRzXMLDocumentImpl2w::WriteToFile(const std::string& fileName, long overwrite, bool /*binary*/) const {
    // The callback that makes the text is run by WriteFileAtomically, so an exception from
    // GetSubset passes through that function.
    const AtomicWriteResult result = RunGuarded(kWriteContext, kNodePolicy, [&] {
        return rzxml_private::WriteFileAtomically(fileName, overwrite != 0, [this] {
            return kDeclaration + gXMLImplUtils.TransCodeToUTF8(GetSubset());
        });
    });
    // With overwrite at 0 an existing file is an error of its own. Every other result that is not
    // kDone is reported as a failure to open the file.
    if (result == AtomicWriteResult::kExists) Raise(kWriteContext, kErrorFileExists, "File already exists");
    if (result != AtomicWriteResult::kDone) Raise(kWriteContext, kErrorFileOpen, "Failed to open file");
}

void CRzXMLDocumentImpl2w::Normalize() {
    RunGuarded("CRzXMLDocumentImpl2w::Normalize()", kNodePolicy, [&] {
        DOMDocument* doc = GetDOMDocument();
        // Announced before the first change to the tree, as in SetDocumentElement.
        rzxml_private::NoteTreeChanged(doc);
        // Merging has to come before the removal of white space. With the adjacent text nodes "a",
        // " " and "b" it gives "a b", which stays; removing first would drop the middle node and
        // leave "ab".
        rzxml_private::NormalizeTree(doc);
        if (DOMElement* root = doc->getDocumentElement()) RemoveWhiteSpaceText(root);
    });
}

CRzXMLElement2w CRzXMLDocumentImpl2w::GetDocumentElement() {
    return RunGuarded("CRzXMLDocumentImpl2w::GetDocumentElement()", kNodePolicy,
                      [&] { return HandleAccess::MakeElement(GetDOMDocument()->getDocumentElement()); });
}

// An empty handle removes the document element, and passing the current one changes nothing.
// Otherwise the element is brought into this document if needed, checked, and put in place.
void CRzXMLDocumentImpl2w::SetDocumentElement(const CRzXMLElement2w& element) {
    constexpr const char* kContext = "CRzXMLDocumentImpl2w::SetDocumentElement()";
    RunGuarded(kContext, kNodePolicy, [&] {
        DOMDocument* doc = GetDOMDocument();
        rzxml_private::NoteTreeChanged(doc);
        DOMElement* root = doc->getDocumentElement();
        DOMNode* replacement = HandleAccess::Node(element);
        if (!replacement) {
            if (root) doc->removeChild(root);
            return;
        }
        if (replacement == root) return;
        // Must come before the insertion, because the DOM refuses a node that belongs to another
        // document. From here on replacement may be a different node from the one the caller's
        // handle denotes.
        replacement = ImportIfForeign(doc, replacement);
        // Checked while the old document element is still in place, so that a refusal leaves the
        // tree as it was.
        rzxml_private::RequireBoundPrefixes(doc, replacement, kContext);
        if (root) {
            // A document may hold one element child, so a second one cannot be appended beside the
            // old. Replacing also keeps the position among comments and processing instructions
            // around the document element.
            doc->replaceChild(replacement, root);
        } else {
            doc->appendChild(replacement);
        }
    });
}

void CRzXMLDocumentImpl2w::WriteToEncryptedFile(const std::string& fileName, long overwrite, const wstring& key) {
    // The text is complete before the cipher is set up, so an error while making it leaves the
    // target file untouched.
    const wstring text = Ascii(kDeclaration) + GetSubset();
    // A NUL byte stays a zero unit, which the cipher component refuses: the
    // system would write to the name cut at it.
    const wstring wideName = gXMLImplUtils.TranscodeFromUTF8KeepingZeros(fileName);
    WithCipher(
        key, [&](CRzAESW& cipher) { cipher.EncryptBufferToFile(text, wideName, overwrite != 0); },
        kWriteEncryptedContext);
}

void CRzXMLDocumentImpl2w::LoadEncrypted(const wstring& fileName, const wstring& key) {
    // Although the source is a file, the decrypted text is parsed under the rules of LoadXML and
    // not those of Load: the network setting has no effect on it. A failed decryption happens
    // before the parse and leaves the current tree in place.
    LoadXML(WithCipher(key, [&](CRzAESW& cipher) { return cipher.DecryptFileToBuffer(fileName); }));
}

void CRzXMLDocumentImpl2w::LoadXMLEncrypted(const std::string& cipherText, const wstring& key) {
    LoadXML(DecryptTextOrEmpty(cipherText, key));
}

std::string CRzXMLDocumentImpl2w::GetEncryptedSubset(const wstring& key) {
    const wstring text = GetSubset();
    // An empty document gives an empty string without the cipher being used, so the key is not
    // looked at in that case.
    if (text.empty()) return std::string();
    return WithCipher(key, [&](CRzAESW& cipher) { return cipher.EncryptString(text); });
}

void CRzXMLDocumentImpl2w::AppendEncryptedSubset(const std::string& cipherText, const wstring& key) {
    AppendSubset(DecryptTextOrEmpty(cipherText, key));
}

// Adds no XML declaration of its own, unlike WriteToFile.
std::string CRzXMLDocumentImpl2w::GetUTF8Subset() { return gXMLImplUtils.TransCodeToUTF8(GetSubset()); }

void CRzXMLDocumentImpl2w::AppendUTF8Subset(const std::string& utf8Text) {
    AppendSubset(gXMLImplUtils.TranscodeFromUTF8(utf8Text));
}

// ---------------------------------------------------------------------------
// CRzXMLDocument2w

// The import rule of AppendChild makes the deep copy of a foreign node.
CRzXMLDocumentImpl2w* CRzXMLDocumentImpl2w::NewFrom(DOMNode* node) {
    // A document node cannot become the child of another document, so it is copied as a whole. Any
    // other node is added to a new, empty document, where an element becomes the document element.
    if (node && node->getNodeType() == DOMNode::DOCUMENT_NODE) {
        return new CRzXMLDocumentImpl2w(static_cast<const DOMDocument*>(node));
    }
    // Held by a smart pointer so that the new object is freed if AppendChild raises. The raw
    // pointer returned at the end belongs to the caller.
    auto impl = std::make_unique<CRzXMLDocumentImpl2w>();
    impl->AppendChild(node);
    return impl.release();
}

CRzXMLDocument2w::CRzXMLDocument2w() : CRzXMLNode2w(new CRzXMLDocumentImpl2w(), AdoptImpl{}) {}

// Copies the whole tree, so a later change through one handle does not show in the other. The cost
// grows with the size of the document.
CRzXMLDocument2w::CRzXMLDocument2w(const CRzXMLDocument2w& other)
    : CRzXMLNode2w(new CRzXMLDocumentImpl2w(other.DocImpl()), AdoptImpl{}) {}

CRzXMLDocument2w::CRzXMLDocument2w(const CRzXMLNode2w& node)
    : CRzXMLNode2w(CRzXMLDocumentImpl2w::NewFrom(HandleAccess::Node(node)), AdoptImpl{}) {}

CRzXMLDocument2w::CRzXMLDocument2w(const CRzXMLDocumentImpl2w& impl)
    : CRzXMLNode2w(new CRzXMLDocumentImpl2w(impl), AdoptImpl{}) {}

// Takes over ownedImpl without copying. It must not be null, because DocImpl dereferences it
// unchecked.
CRzXMLDocument2w::CRzXMLDocument2w(CRzXMLDocumentImpl2w* ownedImpl, AdoptImpl) : CRzXMLNode2w(ownedImpl, AdoptImpl{}) {}

// Starts with an empty document and swaps, so other ends up with that empty document and can still
// be used, rather than being left without an implementation.
CRzXMLDocument2w::CRzXMLDocument2w(CRzXMLDocument2w&& other) noexcept : CRzXMLDocument2w() { SwapImpl(other); }
CRzXMLDocument2w& CRzXMLDocument2w::operator=(CRzXMLDocument2w&& other) noexcept { return MoveAssign(*this, other, CRzXMLDocument2w()); }

CRzXMLDocument2w& CRzXMLDocument2w::operator=(const CRzXMLDocument2w& other) {
    // The copy is made before ReplaceImpl is called, so a copy that fails leaves this handle
    // unchanged. The parse settings are copied along with the tree.
    if (this != &other) ReplaceImpl(new CRzXMLDocumentImpl2w(other.DocImpl()));
    return *this;
}

CRzXMLDocument2w::~CRzXMLDocument2w() = default;

// The constructors install a document implementation, which is what makes the cast valid. The
// result is not const even for a const handle, so const on the handle does not protect the tree.
CRzXMLDocumentImpl2w& CRzXMLDocument2w::DocImpl() const { return static_cast<CRzXMLDocumentImpl2w&>(*impl_); }

CRzXMLElement2w CRzXMLDocument2w::CreateElement(const wstring& name) { return DocImpl().CreateElement(name); }
CRzXMLComment2w CRzXMLDocument2w::CreateComment(const wstring& text) { return DocImpl().CreateComment(text); }
CRzXMLCDATA2w CRzXMLDocument2w::CreateCDATA(const wstring& text) { return DocImpl().CreateCDATA(text); }
CRzXMLPI2w CRzXMLDocument2w::CreatePI(const wstring& target, const wstring& data) {
    return DocImpl().CreatePI(target, data);
}
void CRzXMLDocument2w::Load(const wstring& location) { DocImpl().Load(location); }
void CRzXMLDocument2w::LoadXML(const wstring& text) { DocImpl().LoadXML(text); }
// Affects later calls of Load, LoadXML and Validate; a tree that is already loaded is not checked
// against it.
void CRzXMLDocument2w::SetExternalSchemaLocation(const wstring& location) {
    DocImpl().SetExternalSchemaLocation(location);
}
void CRzXMLDocument2w::SetExternalNoNamespaceSchemaLocation(const wstring& location) {
    DocImpl().SetExternalNoNamespaceSchemaLocation(location);
}
void CRzXMLDocument2w::Validate() const { DocImpl().Validate(); }
void CRzXMLDocument2w::WriteToFile(const std::string& fileName, long overwrite) const {
    DocImpl().WriteToFile(fileName, overwrite, false);
}
void CRzXMLDocument2w::Normalize() { DocImpl().Normalize(); }
void CRzXMLDocument2w::SetDoValidationOnParse(long on) { DocImpl().SetDoValidationOnParse(on); }
long CRzXMLDocument2w::GetDoValidationOnParse() const { return DocImpl().GetDoValidationOnParse(); }
// Has no effect while validation on parse is on, which switches namespaces on regardless.
void CRzXMLDocument2w::SetDoNamespaceOnParse(long on) { DocImpl().SetDoNamespaceOnParse(on); }
long CRzXMLDocument2w::GetDoNamespaceOnParse() const { return DocImpl().GetDoNamespaceOnParse(); }
// Applies to Load alone: LoadXML and Validate do not read this setting.
void CRzXMLDocument2w::SetAllowNetworkOnParse(long on) { DocImpl().SetAllowNetworkOnParse(on); }
long CRzXMLDocument2w::GetAllowNetworkOnParse() const { return DocImpl().GetAllowNetworkOnParse(); }
CRzXMLElement2w CRzXMLDocument2w::GetDocumentElement() { return DocImpl().GetDocumentElement(); }
void CRzXMLDocument2w::SetDocumentElement(const CRzXMLElement2w& element) { DocImpl().SetDocumentElement(element); }
CRzXMLElement2w CRzXMLDocument2w::CreateElementNS(const wstring& qualifiedName, const wstring& namespaceURI) {
    return DocImpl().CreateElementNS(qualifiedName, namespaceURI);
}
void CRzXMLDocument2w::WriteToEncryptedFile(const std::string& fileName, long overwrite, const wstring& key) {
    DocImpl().WriteToEncryptedFile(fileName, overwrite, key);
}
void CRzXMLDocument2w::LoadXMLEncrypted(const std::string& cipherText, const wstring& key) {
    DocImpl().LoadXMLEncrypted(cipherText, key);
}
void CRzXMLDocument2w::LoadEncrypted(const wstring& fileName, const wstring& key) {
    DocImpl().LoadEncrypted(fileName, key);
}
std::string CRzXMLDocument2w::GetEncryptedSubset(const wstring& key) { return DocImpl().GetEncryptedSubset(key); }
void CRzXMLDocument2w::AppendEncryptedSubset(const std::string& cipherText, const wstring& key) {
    DocImpl().AppendEncryptedSubset(cipherText, key);
}
std::string CRzXMLDocument2w::GetUTF8Subset() { return DocImpl().GetUTF8Subset(); }
void CRzXMLDocument2w::AppendUTF8Subset(const std::string& utf8Text) { DocImpl().AppendUTF8Subset(utf8Text); }
// Differs from WriteToFile in the flag alone, which the implementation does not use, so both give
// the same bytes.
void CRzXMLDocument2w::WriteToFileBinary(const std::string& fileName, long overwrite) const {
    DocImpl().WriteToFile(fileName, overwrite, true);
}

}  // namespace rzi
