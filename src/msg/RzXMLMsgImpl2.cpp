// CRzXMLMsgImpl2: the envelope document, its block handles and every message
// operation.
//
// The four blocks (routing, identity, payload, fault) are found once per
// document replacement and reached through their handles afterwards; the
// header fields and custom header blocks are looked up by path on every
// call. Reads walk the parser tree directly; changes go through the DOM
// handles, so that their errors carry the DOM layer's contexts.
#include "msg/RzXMLMsgImpl2.h"

#include <utility>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>

#include "dom/RzTreeCopy.h"
#include "dom/RzXMLDomImpl.h"
#include "dom/RzXPath.h"
#include "frame/RzErrorCodes.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"
#include "msg/RzXMLMsgConstants.h"
#include "frame/RzCipherCall.h"

using xercesc::DOMDocument;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace rzxml_private {

rzi::CRzXMLDocument2w StoreDocument(const rzi::CRzXMLData2w& store) {
    // GetDocument builds a new document and leaves the store as it is.
    return const_cast<rzi::CRzXMLData2w&>(store).GetDocument();
}

}  // namespace rzxml_private

namespace rzi {

using rzxml_private::Ascii;
using rzxml_private::ElementValue;
using rzxml_private::EnvelopeNames;
using rzxml_private::HandleAccess;
using rzxml_private::kErrorInvalidNode;
using rzxml_private::kErrorNotInitialized;
using rzxml_private::kErrorParse;
using rzxml_private::kErrorUnknownException;
using rzxml_private::MessagePaths;
using rzxml_private::MsgConstants;
using rzxml_private::Raise;
using rzxml_private::StoreDocument;
using rzxml_private::ToXMLCh;

namespace {

// Context texts: exact, required texts that callers and tests check; odd
// spellings are intended and must stay as they are.
constexpr const char* kInitializeContext = "CRzMXLMsgImpl2::InitializeElementNodes";
constexpr const char* kNewDocumentContext = "CRzXMLMsgImpl2::CRzXMLMsgImpl2()";
constexpr const char* kAdoptContext = "CRzXMLMsgImpl2::SetMessageContents()";
constexpr const char* kSecondBlockMessage = "The envelope has more than one ";
constexpr const char* kGetBodyContext = "CRzXMLMsgImpl2::GetBody";
constexpr const char* kNoBodyMessage = "The CRzXMLMsg does not have a Body.";
constexpr const char* kNoRootMessage = "No root node found.";
constexpr const char* kCustomHeaderContext = "CRzXMLMsgImpl2::GetCustomHeader(CRzXMLData2w)";
constexpr const char* kSetCustomHeaderContext = "CRzXMLMsgImpl2::SetCustomHeader(CRzXMLData2w)";
constexpr const char* kNoHeaderRootMessage = "User specified msg header object has no root element.";
constexpr const char* kGetErrorContext = "CRzXMLMsgImpl2::GetError()";

// The widest "faultcode" text that is read as a code.
constexpr std::size_t kMaxFaultCodeUnits = 20;
constexpr double kMaxFaultCode = 4294967295.0;

const EnvelopeNames& Names() { return MsgConstants().names; }
const MessagePaths& Paths() { return MsgConstants().paths; }

DOMDocument* DomOf(const CRzXMLDocument2w& doc) { return HandleAccess::DocumentImpl(doc).GetDOMDocument(); }

bool NameIs(const DOMNode* node, const wstring& name) {
    return xercesc::XMLString::equals(node->getNodeName(), ToXMLCh(name));
}

// The first child element of parent with this qualified name, or null.
DOMNode* ChildElementNamed(const DOMNode* parent, const wstring& name) {
    for (DOMNode* child = CRzXMLImplUtils2w::GetFirstChildElement(parent); child;
         child = CRzXMLImplUtils2w::GetNextElementSibling(child)) {
        if (NameIs(child, name)) return child;
    }
    return nullptr;
}

bool IsBlankText(const DOMNode* node) {
    if (node->getNodeType() != DOMNode::TEXT_NODE) return false;
    for (const XMLCh* c = node->getNodeValue(); c && *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') return false;
    }
    return true;
}

bool Contains(const DOMNode* ancestor, const DOMNode* node) {
    for (; node; node = node->getParentNode()) {
        if (node == ancestor) return true;
    }
    return false;
}

DOMNode* FirstTextChild(const DOMNode* element) {
    for (DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::TEXT_NODE) return child;
    }
    return nullptr;
}

// Sets an element's text. The empty text leaves the element without its
// text node rather than with an empty one, so that the field is written as
// "<name/>" and reads back to the same tree.
void SetFieldText(CRzXMLElement2w& element, const wstring& text) {
    if (!text.empty()) {
        element.SetValue(text);
    } else if (DOMNode* value = FirstTextChild(HandleAccess::Node(element))) {
        element.RemoveChild(HandleAccess::MakeNode(value));
    }
}

// The node after node in document order, node's own subtree left out,
// within root; null at the end.
DOMNode* NextOutside(DOMNode* node, const DOMNode* root) {
    for (; node && node != root; node = node->getParentNode()) {
        if (DOMNode* next = node->getNextSibling()) return next;
    }
    return nullptr;
}

// Makes an adopted envelope independent of its document type: every entity
// reference is replaced by copies of the nodes it expands to, and the
// document type node goes. The writer refuses document type nodes, so an
// envelope adopted with one could not be written at all; once the type is
// gone, nothing could resolve the references any more.
void DetachFromDocumentType(DOMDocument* doc) {
    if (!doc->getDoctype()) return;  // references need declarations
    rzxml_private::NoteTreeChanged(doc);
    bool expanded = false;
    DOMNode* node = doc->getFirstChild();
    while (node) {
        if (node->getNodeType() != DOMNode::ENTITY_REFERENCE_NODE) {
            node = node->getFirstChild() ? node->getFirstChild() : NextOutside(node, doc);
            continue;
        }
        DOMNode* parent = node->getParentNode();
        DOMNode* first = nullptr;
        for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
            DOMNode* copy = parent->insertBefore(rzxml_private::CopyNode(doc, child, true), node);
            if (!first) first = copy;
        }
        DOMNode* after = NextOutside(node, doc);
        parent->removeChild(node);
        node = first ? first : after;  // the copies may hold references in turn
        expanded = true;
    }
    if (expanded) rzxml_private::NormalizeTree(doc);
    doc->removeChild(doc->getDoctype());
}

// An envelope holds at most one header and one body, as SOAP 1.1 has it.
// With a second one, its sender and its receivers could each take another
// block for the message's own, so such an envelope is refused as bad input.
void RequireOneHeaderAndOneBody(const DOMNode* envelope) {
    for (const wstring* name : {&Names().header, &Names().body}) {
        bool seen = false;
        for (const DOMNode* child = CRzXMLImplUtils2w::GetFirstChildElement(envelope); child;
             child = CRzXMLImplUtils2w::GetNextElementSibling(child)) {
            if (!NameIs(child, *name)) continue;
            if (seen) {
                CRzXMLImplUtils2w::ThrowXMLException(Ascii(kAdoptContext), kErrorParse,
                                                     Ascii(kSecondBlockMessage) + *name);
            }
            seen = true;
        }
    }
}

std::unique_ptr<CRzXMLElement2w> HandleFor(DOMNode* node) {
    return node ? std::make_unique<CRzXMLElement2w>(HandleAccess::MakeElement(node)) : nullptr;
}

// Runs one step of a reader that gives up its own output, not the read,
// when the step raises the library's exception.
template <class F>
void IgnoringLibraryErrors(F&& step) {
    try {
        std::forward<F>(step)();
    } catch (const CRzXMLException2w&) {
    }
}

// "faultcode" text as a code: a number of at most 20 characters from 0 to
// 4294967295, its fraction cut off; 0 otherwise.
unsigned long FaultCodeFromText(const wstring& text) {
    if (text.size() > kMaxFaultCodeUnits) return 0;
    double value = 0;
    if (!CRzXMLImplUtils2w::ParseDouble(kMaxFaultCodeUnits, 0, text, value)) return 0;
    if (!(value >= 0 && value <= kMaxFaultCode)) return 0;
    return static_cast<unsigned long>(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// The envelope rules

struct CRzXMLMsgImpl2::Steps {
    // A field inside the routing or the identity block.
    struct BlockField {
        BlockHandle CRzXMLMsgImpl2::*block;
        const wstring EnvelopeNames::*blockName;
        const wstring EnvelopeNames::*field;
    };
    static constexpr BlockField kSource{&CRzXMLMsgImpl2::deliveryElement_, &EnvelopeNames::delivery,
                                        &EnvelopeNames::source};
    static constexpr BlockField kReply{&CRzXMLMsgImpl2::deliveryElement_, &EnvelopeNames::delivery,
                                       &EnvelopeNames::reply};
    static constexpr BlockField kDestination{&CRzXMLMsgImpl2::deliveryElement_, &EnvelopeNames::delivery,
                                             &EnvelopeNames::destination};
    static constexpr BlockField kTransport{&CRzXMLMsgImpl2::deliveryElement_, &EnvelopeNames::delivery,
                                           &EnvelopeNames::transportType};
    static constexpr BlockField kMessageId{&CRzXMLMsgImpl2::messageElement_, &EnvelopeNames::identity,
                                           &EnvelopeNames::messageId};

    // The nodes path selects on the message document (firstOnly: the first
    // one), with the errors of SelectNodes; no handles are made, since the
    // block lookups run on every rescan and field access.
    static void Select(const CRzXMLMsgImpl2& m, const wstring& path, bool firstOnly, std::vector<DOMNode*>& out) {
        rzxml_private::RunGuarded(rzxml_private::kSelectContext, rzxml_private::kNodePolicy, [&] {
            rzxml_private::SelectNodesFromDOM(DomOf(*m.document_), path, firstOnly, out);
        });
    }

    static DOMNode* Lookup(const CRzXMLMsgImpl2& m, const wstring& path) {
        std::vector<DOMNode*> found;
        Select(m, path, true, found);
        return found.empty() ? nullptr : found.front();
    }

    static DOMElement* Envelope(const CRzXMLMsgImpl2& m) { return DomOf(*m.document_)->getDocumentElement(); }

    // Elements of the envelope namespace are made with the value that the
    // message's own envelope binds to "SOAP-ENV", so that the lookup paths,
    // whose prefix resolves at the envelope, find them; and the text written
    // for the message (which carries only the envelope's declaration) reads
    // back to the same tree.
    static CRzXMLElement2w CreateEnvelopeElement(const CRzXMLMsgImpl2& m, const wstring& name) {
        const DOMElement* envelope = Envelope(m);
        const XMLCh* bound = envelope ? envelope->getAttribute(ToXMLCh(Names().prefixDeclaration)) : nullptr;
        const wstring ns = bound && *bound ? rzxml_private::FromXMLCh(bound) : MsgConstants().envelopeNamespace;
        return m.document_->CreateElementNS(name, ns);
    }

    // The tree the envelope template parses to, with an empty body, built
    // without running the parser.
    static std::unique_ptr<CRzXMLDocument2w> NewEnvelopeDocument() {
        auto doc = std::make_unique<CRzXMLDocument2w>();
        rzxml_private::RunGuarded(kNewDocumentContext, rzxml_private::kNodePolicy, [&] {
            const rzxml_private::MessageConstants& c = MsgConstants();
            DOMDocument* dom = DomOf(*doc);
            DOMElement* envelope = dom->createElementNS(ToXMLCh(c.envelopeNamespace), ToXMLCh(c.names.envelope));
            envelope->setAttributeNS(ToXMLCh(c.names.xmlnsNamespace), ToXMLCh(c.names.prefixDeclaration),
                                     ToXMLCh(c.envelopeNamespace));
            dom->appendChild(envelope);
            envelope->appendChild(dom->createElementNS(ToXMLCh(c.envelopeNamespace), ToXMLCh(c.names.body)));
        });
        return doc;
    }

    // The message document for source: source itself (ownedSource, when the
    // caller hands it over, or a copy) when its root is "SOAP-ENV:Envelope",
    // otherwise a new envelope with a copy of source's root as payload.
    // Raises the node check's error when source has no root, and refuses an
    // envelope with a second header or body; nothing is installed yet, so
    // the message keeps its document.
    static std::unique_ptr<CRzXMLDocument2w> EnvelopeFor(const CRzXMLDocument2w& source,
                                                         std::unique_ptr<CRzXMLDocument2w> ownedSource) {
        const CRzXMLNode2w root = HandleAccess::MakeNode(DomOf(source)->getDocumentElement());
        if (root.GetName() == Names().envelope) {
            RequireOneHeaderAndOneBody(HandleAccess::Node(root));
            std::unique_ptr<CRzXMLDocument2w> doc =
                ownedSource ? std::move(ownedSource) : std::make_unique<CRzXMLDocument2w>(source);
            rzxml_private::RunGuarded(kAdoptContext, rzxml_private::kNodePolicy,
                                      [&] { DetachFromDocumentType(DomOf(*doc)); });
            return doc;
        }
        std::unique_ptr<CRzXMLDocument2w> doc = NewEnvelopeDocument();
        HandleAccess::MakeNode(DomOf(*doc)->getDocumentElement()->getLastChild()).AppendChild(root);
        return doc;
    }

    // Replaces the message document and rescans it.
    static void Install(CRzXMLMsgImpl2& m, std::unique_ptr<CRzXMLDocument2w> doc) {
        m.payloadElement_.reset();
        m.deliveryElement_.reset();
        m.messageElement_.reset();
        m.faultElement_.reset();
        m.document_ = std::move(doc);
        m.InitializeElementNodes();
    }

    static void InstallParsed(CRzXMLMsgImpl2& m, const wstring& text) {
        auto parsed = std::make_unique<CRzXMLDocument2w>();
        parsed->LoadXML(text);
        const CRzXMLDocument2w& source = *parsed;
        Install(m, EnvelopeFor(source, std::move(parsed)));
    }

    // The first child element of a body that is no fault, earliest in
    // document order over all bodies: the payload path's first match.
    static DOMNode* FindPayload(const CRzXMLMsgImpl2& m) {
        DOMNode* payload = nullptr;
        std::vector<DOMNode*> bodies;
        Select(m, Paths().body, false, bodies);
        for (const DOMNode* body : bodies) {
            DOMNode* child = CRzXMLImplUtils2w::GetFirstChildElement(body);
            while (child && NameIs(child, Names().fault)) child = CRzXMLImplUtils2w::GetNextElementSibling(child);
            if (child &&
                (!payload || (payload->compareDocumentPosition(child) & DOMNode::DOCUMENT_POSITION_PRECEDING))) {
                payload = child;
            }
        }
        return payload;
    }

    static CRzXMLElement2w EnsureHeader(const CRzXMLMsgImpl2& m) {
        if (DOMNode* header = Lookup(m, Paths().header)) return HandleAccess::MakeElement(header);
        CRzXMLElement2w created = CreateEnvelopeElement(m, Names().header);
        CRzXMLNode2w envelope = HandleAccess::MakeNode(Envelope(m));
        const CRzXMLNode2w first = envelope.GetFirstChild();
        return first != nullptr ? envelope.InsertBefore(created, first) : envelope.AppendChild(created);
    }

    static CRzXMLElement2w& EnsureBlock(CRzXMLMsgImpl2& m, BlockHandle CRzXMLMsgImpl2::*handle,
                                        const wstring& name) {
        BlockHandle& block = m.*handle;
        if (!block) {
            CRzXMLElement2w created = m.document_->CreateElement(name);
            block = std::make_unique<CRzXMLElement2w>(EnsureHeader(m).AddChildNode(created, true));
        }
        return *block;
    }

    // Writes text into the field existing or, without one, into a new field
    // named name, which joins the parent that parentOf() gives (and may
    // make) only once it holds the text: a refused text changes nothing.
    template <class Parent>
    static void WriteFieldText(CRzXMLMsgImpl2& m, DOMNode* existing, const wstring& name, const wstring& text,
                               Parent parentOf) {
        if (existing) {
            CRzXMLElement2w field = HandleAccess::MakeElement(existing);
            SetFieldText(field, text);
            return;
        }
        CRzXMLElement2w field = m.document_->CreateElement(name);
        SetFieldText(field, text);
        parentOf().AddChildNode(field, true);
    }

    static void WriteField(CRzXMLMsgImpl2& m, const BlockField& f, const wstring& text) {
        const BlockHandle& block = m.*f.block;
        const wstring& fieldName = Names().*f.field;
        DOMNode* existing = block ? ChildElementNamed(HandleAccess::Node(*block), fieldName) : nullptr;
        WriteFieldText(m, existing, fieldName, text,
                       [&]() -> CRzXMLElement2w { return EnsureBlock(m, f.block, Names().*f.blockName); });
    }

    // A missing block or field, or any error while reading, is the empty text.
    static wstring ReadField(const CRzXMLMsgImpl2& m, const BlockField& f) {
        wstring value;
        IgnoringLibraryErrors([&] {
            const BlockHandle& block = m.*f.block;
            if (!block) return;
            if (const DOMNode* field = ChildElementNamed(HandleAccess::Node(*block), Names().*f.field)) {
                value = ElementValue(field);
            }
        });
        return value;
    }

    static void WriteHeaderField(CRzXMLMsgImpl2& m, const wstring& path, const wstring& name, const wstring& text) {
        WriteFieldText(m, Lookup(m, path), name, text, [&] { return EnsureHeader(m); });
    }

    static wstring ReadHeaderField(const CRzXMLMsgImpl2& m, const wstring& path) {
        const DOMNode* field = Lookup(m, path);
        return field ? ElementValue(field) : wstring();
    }

    static wstring CustomHeaderPath(const wstring& name) {
        if (!name.empty() && name[0] == '/') return name;
        return Paths().header + Ascii("/") + name;
    }

    // Looks up header block `name` for GetCustomHeader (after the caller
    // cleared its output); raises 8 when there is none.
    static CRzXMLNode2w FindCustomHeader(const CRzXMLMsgImpl2& m, const wstring& name) {
        DOMNode* found = Lookup(m, CustomHeaderPath(name));
        if (!found) {
            CRzXMLImplUtils2w::ThrowXMLException(Ascii(kCustomHeaderContext), kErrorNotInitialized,
                                                 Ascii("Header not found: ") + name);
        }
        return HandleAccess::MakeNode(found);
    }

    static void RequireHeaderName(const wstring& name) {
        if (name.empty()) Raise(kCustomHeaderContext, kErrorInvalidNode, "Header name cannot be empty.");
    }

    // Removes the first header child of that qualified name, then appends a
    // copy of content to the header (made when missing). The name is
    // compared as it is, not as a path, so that blocks with a prefix of
    // their own (which the envelope does not declare) can be replaced too.
    // A block that replaces the routing or the identity block becomes that
    // block.
    static void ReplaceHeaderBlock(CRzXMLMsgImpl2& m, const wstring& name, const CRzXMLNode2w& content) {
        const DOMNode* header = Lookup(m, Paths().header);
        if (DOMNode* existing = header ? ChildElementNamed(header, name) : nullptr) {
            HandleAccess::MakeNode(existing->getParentNode()).RemoveChild(HandleAccess::MakeNode(existing));
        }
        EnsureHeader(m).AppendChild(content);
        if (name == Names().delivery) m.deliveryElement_ = HandleFor(Lookup(m, Paths().routing));
        if (name == Names().identity) m.messageElement_ = HandleFor(Lookup(m, Paths().identity));
    }
};

// ---------------------------------------------------------------------------
// Construction and the document

CRzXMLMsgImpl2::CRzXMLMsgImpl2() : document_(Steps::NewEnvelopeDocument()) {}

CRzXMLMsgImpl2::CRzXMLMsgImpl2(const wstring& text) : document_(Steps::NewEnvelopeDocument()) {
    Steps::InstallParsed(*this, text);
}

CRzXMLMsgImpl2::CRzXMLMsgImpl2(const CRzXMLMsgImpl2& other)
    : document_(std::make_unique<CRzXMLDocument2w>(*other.document_)) {
    InitializeElementNodes();
}

CRzXMLMsgImpl2& CRzXMLMsgImpl2::operator=(const CRzXMLMsgImpl2& other) {
    if (this != &other) Steps::Install(*this, std::make_unique<CRzXMLDocument2w>(*other.document_));
    return *this;
}

CRzXMLMsgImpl2::~CRzXMLMsgImpl2() = default;

void CRzXMLMsgImpl2::InitializeElementNodes() {
    if (!document_)
        Raise(kInitializeContext, kErrorUnknownException, "InitializeElementNodes() called on a empty xml document");
    payloadElement_.reset();
    deliveryElement_.reset();
    messageElement_.reset();
    faultElement_.reset();
    // A block whose lookup fails counts as absent.
    IgnoringLibraryErrors([&] {
        deliveryElement_ = HandleFor(Steps::Lookup(*this, Paths().routing));
        messageElement_ = HandleFor(Steps::Lookup(*this, Paths().identity));
        payloadElement_ = HandleFor(Steps::FindPayload(*this));
        faultElement_ = HandleFor(Steps::Lookup(*this, Paths().fault));
    });
}

void CRzXMLMsgImpl2::SetMessageContentsw(const wstring& text) { Steps::InstallParsed(*this, text); }

void CRzXMLMsgImpl2::SetMessageContents(const std::string& utf8Text) {
    SetMessageContentsw(gXMLImplUtils.TranscodeFromUTF8(utf8Text));
}

// The source is checked (its root name read) before the present document goes.
void CRzXMLMsgImpl2::SetMessageContents(const CRzXMLDocument2w& source) {
    Steps::Install(*this, Steps::EnvelopeFor(source, nullptr));
}

void CRzXMLMsgImpl2::SetMessageContents(const CRzXMLData2w& source) { SetMessageContents(StoreDocument(source)); }

void CRzXMLMsgImpl2::GetMessageContents(CRzXMLDocument2w& out) const { out = *document_; }

void CRzXMLMsgImpl2::GetMessageContents(CRzXMLData2w& out) const {
    out.CursorToRoot();
    out.RemoveData(wstring());
    out.SetDocument(*document_);
}

std::string CRzXMLMsgImpl2::GetMessageContents() const { return document_->GetUTF8Subset(); }
wstring CRzXMLMsgImpl2::GetMessageContentsw() const { return document_->GetSubset(); }
wstring CRzXMLMsgImpl2::GetFormattedMessageContentsw() const { return document_->GetFormattedSubset(); }

std::string CRzXMLMsgImpl2::GetFormattedMessageContents() const {
    return gXMLImplUtils.TransCodeToUTF8(GetFormattedMessageContentsw());
}

std::string CRzXMLMsgImpl2::GetEncryptedMessageContents(const wstring& key) const {
    const wstring text = GetMessageContentsw();
    return rzxml_private::WithCipher(key, [&](CRzAESW& cipher) { return cipher.EncryptString(text); });
}

// Nothing changes unless the cipher text decrypts and its text parses.
void CRzXMLMsgImpl2::SetEncryptedMessageContents(const std::string& cipherText, const wstring& key) {
    if (cipherText.empty()) return;
    const wstring text =
        rzxml_private::WithCipher(key, [&](CRzAESW& cipher) { return cipher.DecryptString(cipherText); });
    SetMessageContents(CRzXMLData2w(text));
}

// ---------------------------------------------------------------------------
// Presence tests and fields

bool CRzXMLMsgImpl2::HasHeader() const { return Steps::Lookup(*this, Paths().header) != nullptr; }
bool CRzXMLMsgImpl2::HasBody() const { return payloadElement_ != nullptr; }
bool CRzXMLMsgImpl2::HasError() const { return faultElement_ != nullptr; }

wstring CRzXMLMsgImpl2::GetSourceAddress() const { return Steps::ReadField(*this, Steps::kSource); }
wstring CRzXMLMsgImpl2::GetReplyAddress() const { return Steps::ReadField(*this, Steps::kReply); }
wstring CRzXMLMsgImpl2::GetDestinationAddress() const { return Steps::ReadField(*this, Steps::kDestination); }
wstring CRzXMLMsgImpl2::GetTransportType() const { return Steps::ReadField(*this, Steps::kTransport); }
wstring CRzXMLMsgImpl2::GetMessageId() const { return Steps::ReadField(*this, Steps::kMessageId); }
wstring CRzXMLMsgImpl2::GetMessageType() const { return Steps::ReadHeaderField(*this, Paths().messageType); }
wstring CRzXMLMsgImpl2::GetTransactionID() const { return Steps::ReadHeaderField(*this, Paths().transaction); }
wstring CRzXMLMsgImpl2::GetUserNameA() const { return Steps::ReadHeaderField(*this, Paths().user); }
wstring CRzXMLMsgImpl2::GetHostName() const { return Steps::ReadHeaderField(*this, Paths().host); }

void CRzXMLMsgImpl2::SetSourceAddress(const wstring& address) { Steps::WriteField(*this, Steps::kSource, address); }
void CRzXMLMsgImpl2::SetReplyAddress(const wstring& address) { Steps::WriteField(*this, Steps::kReply, address); }
void CRzXMLMsgImpl2::SetDestinationAddress(const wstring& address) {
    Steps::WriteField(*this, Steps::kDestination, address);
}
void CRzXMLMsgImpl2::SetTransportType(const wstring& transportType) {
    Steps::WriteField(*this, Steps::kTransport, transportType);
}
void CRzXMLMsgImpl2::SetMessageId(const wstring& messageId) { Steps::WriteField(*this, Steps::kMessageId, messageId); }
void CRzXMLMsgImpl2::SetMessageType(const wstring& messageType) {
    Steps::WriteHeaderField(*this, Paths().messageType, Names().messageType, messageType);
}
void CRzXMLMsgImpl2::SetTransactionID(const wstring& transactionId) {
    Steps::WriteHeaderField(*this, Paths().transaction, Names().transactionId, transactionId);
}

// ---------------------------------------------------------------------------
// Replies and the XML message type

void CRzXMLMsgImpl2::ConstructReplyMessage(CRzXMLMsgImpl2& reply) const {
    // Read first: reply may be this message.
    const wstring replyAddress = GetReplyAddress();
    const wstring destination = GetDestinationAddress();
    reply = *this;
    reply.SetDestinationAddress(replyAddress);
    reply.SetSourceAddress(destination);
    reply.SetReplyAddress(destination);
    reply.SetXMLMessageType(2);
}

void CRzXMLMsgImpl2::SetXMLMessageType(unsigned long type) {
    const wstring text = type >= 1 && type <= 3 ? MsgConstants().messageTypeTexts[type - 1] : wstring();
    CRzXMLElement2w& block = Steps::EnsureBlock(*this, &CRzXMLMsgImpl2::messageElement_, Names().identity);
    const bool hasAttribute =
        static_cast<DOMElement*>(HandleAccess::Node(block))->hasAttribute(ToXMLCh(Names().msgType));
    if (hasAttribute || !text.empty()) block.SetAttribute(Names().msgType, text);
}

unsigned long CRzXMLMsgImpl2::GetXMLMessageType() const {
    if (!messageElement_) return 0;
    const XMLCh* text =
        static_cast<const DOMElement*>(HandleAccess::Node(*messageElement_))->getAttribute(ToXMLCh(Names().msgType));
    for (unsigned long type = 1; type <= 3; ++type) {
        if (xercesc::XMLString::equals(text, ToXMLCh(MsgConstants().messageTypeTexts[type - 1]))) return type;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Body

CRzXMLNode2w CRzXMLMsgImpl2::GetBody() const {
    if (!payloadElement_) Raise(kGetBodyContext, kErrorNotInitialized, kNoBodyMessage);
    return *payloadElement_;
}

void CRzXMLMsgImpl2::GetBody(CRzXMLDocument2w& out) const {
    CRzXMLElement2w root = out.GetDocumentElement();
    if (root != nullptr) out.RemoveChild(root);
    out.AppendChild(GetBody());
}

void CRzXMLMsgImpl2::GetBody(CRzXMLData2w& out) const {
    if (out.CursorToRoot()) out.RemoveData(wstring());
    if (!payloadElement_) return;
    CRzXMLDocument2w body;
    GetBody(body);
    out.SetDocument(body);
}

wstring CRzXMLMsgImpl2::GetMessageName() const { return payloadElement_ ? payloadElement_->GetName() : wstring(); }

// A body that held the payload is replaced as a whole, a fault in it
// included; the new body is complete before the old one goes.
void CRzXMLMsgImpl2::SetBody(const CRzXMLDocument2w& source) {
    const CRzXMLNode2w root = HandleAccess::MakeNode(DomOf(source)->getDocumentElement());
    if (root == nullptr) Raise("CRzXMLMsgImpl2::SetBody(CRzXMLDocument2w)", kErrorNotInitialized, kNoRootMessage);
    if (payloadElement_) {
        const CRzXMLNode2w oldBody = payloadElement_->GetParent();
        CRzXMLNode2w envelope = oldBody.GetParent();
        CRzXMLElement2w newBody = Steps::CreateEnvelopeElement(*this, Names().body);
        const CRzXMLElement2w payload(newBody.AppendChild(root));
        envelope.RemoveChild(oldBody);
        payloadElement_.reset();
        if (faultElement_ && Contains(HandleAccess::Node(oldBody), HandleAccess::Node(*faultElement_))) {
            faultElement_.reset();
        }
        envelope.AppendChild(newBody);
        payloadElement_ = std::make_unique<CRzXMLElement2w>(payload);
        return;
    }
    if (DOMNode* body = Steps::Lookup(*this, Paths().body)) {
        payloadElement_ = std::make_unique<CRzXMLElement2w>(HandleAccess::MakeNode(body).AppendChild(root));
    }
}

void CRzXMLMsgImpl2::SetBody(const CRzXMLData2w& source) {
    if (!source.HasRoot()) Raise("CRzXMLMsgImpl2::SetBody(CRzXMLData2w)", kErrorNotInitialized, kNoRootMessage);
    SetBody(StoreDocument(source));
}

// ---------------------------------------------------------------------------
// Custom header blocks

void CRzXMLMsgImpl2::GetCustomHeader(const wstring& name, CRzXMLDocument2w& out) const {
    Steps::RequireHeaderName(name);
    CRzXMLElement2w root = out.GetDocumentElement();
    if (root != nullptr) out.RemoveChild(root);
    out.AppendChild(Steps::FindCustomHeader(*this, name));
}

void CRzXMLMsgImpl2::GetCustomHeader(const wstring& name, CRzXMLData2w& out) const {
    Steps::RequireHeaderName(name);
    out.RemoveData(wstring());
    out.AppendSubset(Steps::FindCustomHeader(*this, name).GetSubset(), wstring());
}

void CRzXMLMsgImpl2::SetCustomHeader(const CRzXMLDocument2w& block) {
    const CRzXMLNode2w root = HandleAccess::MakeNode(DomOf(block)->getDocumentElement());
    if (root == nullptr) Raise(kSetCustomHeaderContext, kErrorInvalidNode, kNoHeaderRootMessage);
    Steps::ReplaceHeaderBlock(*this, root.GetName(), root);
}

void CRzXMLMsgImpl2::SetCustomHeader(const CRzXMLData2w& block) {
    if (!block.HasRoot()) Raise(kSetCustomHeaderContext, kErrorInvalidNode, kNoHeaderRootMessage);
    const CRzXMLDocument2w content = StoreDocument(block);
    Steps::ReplaceHeaderBlock(*this, block.GetNodeAtCursor(),
                              HandleAccess::MakeNode(DomOf(content)->getDocumentElement()));
}

// ---------------------------------------------------------------------------
// Faults

void CRzXMLMsgImpl2::SetError(const wstring& context, const unsigned long& code, const wstring& message,
                              const wstring& detail) {
    // The fields are made with their texts before anything changes, so that
    // a text that is refused leaves the message as it was.
    wstring codeText;
    CRzXMLImplUtils2w::FormatDouble(kMaxFaultCodeUnits, 0, static_cast<double>(code), codeText);
    const bool markupDetail = !detail.empty() && detail[0] == '<';
    const wstring noText;
    const std::pair<const wstring*, const wstring*> fields[] = {{&Names().faultCode, &codeText},
                                                                {&Names().faultActor, &context},
                                                                {&Names().faultString, &message},
                                                                {&Names().detail, markupDetail ? &noText : &detail}};
    std::vector<CRzXMLElement2w> parts;
    for (const auto& field : fields) {
        parts.push_back(document_->CreateElement(*field.first));
        SetFieldText(parts.back(), *field.second);
    }

    ClearError();
    const CRzXMLElement2w created = Steps::CreateEnvelopeElement(*this, Names().fault);
    // Without a body the append raises the node check's error and the
    // message keeps no fault handle.
    CRzXMLElement2w fault(HandleAccess::MakeNode(Steps::Lookup(*this, Paths().body)).AppendChild(created));
    faultElement_ = std::make_unique<CRzXMLElement2w>(fault);
    for (CRzXMLElement2w& part : parts) fault.AddChildNode(part, true);
    if (markupDetail) parts.back().AppendSubset(detail);
}

void CRzXMLMsgImpl2::SetError(const CRzXMLException2w& e) {
    SetError(e.GetErrorContext(), e.GetErrorCode(), e.GetErrorMessage(), e.GetErrorDetail());
}

// Each part is read on its own: one that cannot be read stays empty (0).
void CRzXMLMsgImpl2::GetError(wstring& context, unsigned long& code, wstring& message, wstring& detail) const {
    if (!faultElement_) Raise(kGetErrorContext, kErrorNotInitialized, "No SOAP fault information found.");
    const DOMNode* fault = HandleAccess::Node(*faultElement_);
    code = 0;
    context.clear();
    message.clear();
    detail.clear();
    IgnoringLibraryErrors([&] {
        if (const DOMNode* field = ChildElementNamed(fault, Names().faultCode))
            code = FaultCodeFromText(ElementValue(field));
    });
    IgnoringLibraryErrors([&] {
        if (const DOMNode* field = ChildElementNamed(fault, Names().faultString)) message = ElementValue(field);
    });
    IgnoringLibraryErrors([&] {
        if (const DOMNode* field = ChildElementNamed(fault, Names().faultActor)) context = ElementValue(field);
    });
    IgnoringLibraryErrors([&] {
        const DOMNode* field = ChildElementNamed(fault, Names().detail);
        if (!field) return;
        if (!CRzXMLImplUtils2w::GetFirstChildElement(field)) {
            detail = ElementValue(field);
            return;
        }
        // The indentation of formatted text before the content is no part of it.
        DOMNode* first = field->getFirstChild();
        while (first && IsBlankText(first)) first = first->getNextSibling();
        detail = HandleAccess::MakeNode(first).GetSubset();
    });
}

void CRzXMLMsgImpl2::GetError(CRzXMLException2w& e) const {
    wstring context, message, detail;
    unsigned long code = 0;
    GetError(context, code, message, detail);
    e.SetErrorCode(code);
    e.SetErrorMessage(message);
    e.SetErrorContext(context);
    e.SetErrorDetail(detail);
}

// A fault element that is no longer in the tree is only forgotten.
void CRzXMLMsgImpl2::ClearError() {
    if (!faultElement_) return;
    DOMNode* fault = HandleAccess::Node(*faultElement_);
    if (DOMNode* parent = fault->getParentNode()) {
        HandleAccess::MakeNode(parent).RemoveChild(*faultElement_);
    }
    faultElement_.reset();
}

}  // namespace rzi
