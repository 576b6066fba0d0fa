// Message envelope benchmarks, each paired in the same run with hand-written
// Xerces code doing the same work on the same message (items per second are
// messages per second; the ratio of a pair is the library's overhead):
//  - build the worked example message and serialise it;
//  - parse such a message and read the routing fields (source, destination,
//    reply address, transport type), the transaction id, the message id,
//    the XML message type and the payload name;
//  - build a reply with a fault (detail given as XML text) and serialise it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "bench_support.h"
#include "rzi/RzXMLMsg2.h"

namespace {

using rzi::CRzXMLDocument2w;
using rzi::CRzXMLMsg2w;
using rzi::wstring;
using rzbench::Wide;
using xercesc::DOMDocument;
using xercesc::DOMElement;
using xercesc::DOMNode;

// Serves both as the namespace of the envelope's elements and as the value of the xmlns
// declaration, which have to be the same string for the prefix to be bound correctly.
constexpr char16_t kNs[] = u"http://schemas.xmlsoap.org/soap/envelope";

// ---------------------------------------------------------------------------
// Library side

void FillWorkedExample(CRzXMLMsg2w& m, const CRzXMLDocument2w& payload) {
    // RawXerces::BuildWorkedExample() writes the same values by hand. Change the two together, or
    // the pair no longer does the same work. Type 1 here corresponds to the MsgType "CMD" there.
    m.SetSourceAddress(Wide("NODE-A"));
    m.SetDestinationAddress(Wide("NODE-B"));
    m.SetReplyAddress(Wide("NODE-A-REPLY"));
    m.SetTransportType(Wide("TCP"));
    m.SetMessageId(Wide("1001"));
    m.SetXMLMessageType(1);
    m.SetMessageType(Wide("GetStatus"));
    m.SetTransactionID(Wide("TX-7"));
    m.SetBody(payload);
}

const CRzXMLDocument2w& Payload() {
    // Parsed on the first call and kept, so that building a message does not include parsing its
    // payload over and over.
    static const CRzXMLDocument2w payload = [] {
        CRzXMLDocument2w doc;
        doc.LoadXML(Wide("<GetStatus><Unit>7</Unit></GetStatus>"));
        return doc;
    }();
    return payload;
}

const wstring& WorkedExampleText() {
    // Written by the library and read by the parsing and reply benchmarks of both sides. The
    // hand-written code therefore depends on the element names and prefixes the library puts into
    // this text.
    static const wstring text = [] {
        CRzXMLMsg2w m;
        FillWorkedExample(m, Payload());
        return m.GetMessageContentsw();
    }();
    return text;
}

void BM_BuildAndSerialise_Library(benchmark::State& state) {
    std::size_t units = 0;
    for (auto _ : state) {
        CRzXMLMsg2w m;
        // The message is new in each iteration, so its construction and destruction are timed with
        // the filling. The first call of Payload() also parses the payload.
        FillWorkedExample(m, Payload());
        const wstring text = m.GetMessageContentsw();
        units = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
    // The length of the text in 16-bit units. The raw benchmark reports the same counter, so a
    // difference between the two shows how far their outputs differ in size.
    state.counters["units"] = static_cast<double>(units);
}

void BM_ParseAndRead_Library(benchmark::State& state) {
    const wstring& text = WorkedExampleText();
    for (auto _ : state) {
        // Construction from the text is inside the loop because parsing is half of what is
        // measured; the getters below are the other half.
        const CRzXMLMsg2w m(text);
        wstring fields[] = {m.GetSourceAddress(), m.GetDestinationAddress(), m.GetReplyAddress(),
                            m.GetTransportType(), m.GetTransactionID(), m.GetMessageId(), m.GetMessageName()};
        unsigned long type = m.GetXMLMessageType();
        benchmark::DoNotOptimize(fields);
        benchmark::DoNotOptimize(type);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ReplyWithFault_Library(benchmark::State& state) {
    // The request and the argument strings are made once. The loop times only the reply: deriving
    // it from the request, adding the fault and serialising it.
    const CRzXMLMsg2w request(WorkedExampleText());
    const wstring context = Wide("Unit7.Read"), message = Wide("Failed to open file"), detail = Wide("<Info>x</Info>");
    for (auto _ : state) {
        CRzXMLMsg2w reply;
        // Comes before SetError so that the fault goes into a message that already has the
        // request's addresses turned round.
        request.ConstructReplyMessage(reply);
        reply.SetError(context, 1016, message, detail);
        const wstring text = reply.GetMessageContentsw();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// ---------------------------------------------------------------------------
// Hand-written Xerces side

struct Release {
    // One deleter for both the documents and the serializer, since Xerces objects of either kind
    // are freed through their own release().
    template <class T>
    void operator()(T* p) const { p->release(); }
};

// Appends a new element without a namespace and returns it, so calls can be nested: adding
// "GetStatus" to the body and then "Unit" with "7" to the result gives
// <GetStatus><Unit>7</Unit></GetStatus>. Without text the element stays empty. The nodes are
// created by the parent's own document, since a DOM tree does not accept nodes of another one.
DOMElement* AddElement(DOMElement* parent, const char16_t* name, const char16_t* text = nullptr) {
    DOMDocument* doc = parent->getOwnerDocument();
    DOMElement* e = doc->createElement(name);
    if (text) e->appendChild(doc->createTextNode(text));
    parent->appendChild(e);
    return e;
}

// Looks at direct children only and returns the first match, or null. The name is compared as
// written, prefix included, so "SOAP-ENV:Header" is not found under another prefix for the same
// namespace. The parent must not be null.
DOMElement* ChildNamed(const DOMNode* parent, const char16_t* name) {
    for (DOMNode* c = parent->getFirstChild(); c; c = c->getNextSibling()) {
        if (c->getNodeType() == DOMNode::ELEMENT_NODE && xercesc::XMLString::equals(c->getNodeName(), name)) {
            return static_cast<DOMElement*>(c);
        }
    }
    return nullptr;
}

// Accepts null, so the result of ChildNamed can be passed straight in; a missing element and one
// without text both give an empty string. Only the first text node is read, and its characters are
// copied, so the result outlives later changes to the tree.
wstring TextOf(const DOMNode* element) {
    if (!element) return wstring();
    for (DOMNode* c = element->getFirstChild(); c; c = c->getNextSibling()) {
        if (c->getNodeType() == DOMNode::TEXT_NODE) return reinterpret_cast<const unsigned short*>(c->getNodeValue());
    }
    return wstring();
}

// Overwrites the first text node and leaves other children alone; an element without text gets a
// new node.
void SetText(DOMElement* element, const XMLCh* text) {
    for (DOMNode* c = element->getFirstChild(); c; c = c->getNextSibling()) {
        if (c->getNodeType() == DOMNode::TEXT_NODE) {
            c->setNodeValue(text);
            return;
        }
    }
    element->appendChild(element->getOwnerDocument()->createTextNode(text));
}

// Holds what the hand-written side needs for building and writing. The benchmarks create it before
// their loop, so obtaining the implementation and the serializer is not timed.
class RawXerces {
public:
    RawXerces()
        : impl_(xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS")),
          serializer_(impl_->createLSSerializer()) {
        // Without this a serialised document would begin with an XML declaration, which would
        // lengthen the text and the units counter.
        serializer_->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMXMLDeclaration, false);
    }

    DOMDocument* NewEnvelope() const {
        DOMDocument* doc = impl_->createDocument(kNs, u"SOAP-ENV:Envelope", nullptr);
        // createDocument puts the root into the namespace but adds no attribute for it.
        // Declarations are attributes in the reserved xmlns namespace, hence the NS variant with
        // that URI.
        doc->getDocumentElement()->setAttributeNS(xercesc::XMLUni::fgXMLNSURIName, u"xmlns:SOAP-ENV", kNs);
        return doc;
    }

    // The caller owns the result and has to release it. Envelope, Header and Body are in the
    // envelope namespace; the elements made by AddElement are in none.
    DOMDocument* BuildWorkedExample() const {
        DOMDocument* doc = NewEnvelope();
        DOMElement* envelope = doc->getDocumentElement();
        DOMElement* header = doc->createElementNS(kNs, u"SOAP-ENV:Header");
        envelope->appendChild(header);
        DOMElement* delivery = AddElement(header, u"Delivery");
        AddElement(delivery, u"Src", u"NODE-A");
        AddElement(delivery, u"Dest", u"NODE-B");
        AddElement(delivery, u"Reply", u"NODE-A-REPLY");
        AddElement(delivery, u"TransportType", u"TCP");
        DOMElement* identity = AddElement(header, u"RzXMLMsg");
        identity->setAttribute(u"MsgType", u"CMD");
        AddElement(identity, u"MessageID", u"1001");
        AddElement(header, u"MessageType", u"GetStatus");
        AddElement(header, u"TransactionID", u"TX-7");
        DOMElement* body = doc->createElementNS(kNs, u"SOAP-ENV:Body");
        envelope->appendChild(body);
        AddElement(AddElement(body, u"GetStatus"), u"Unit", u"7");
        return doc;
    }

    // The caller releases the document.
    static DOMDocument* Parse(const wstring& text) {
        // The length is in bytes, two for each UTF-16 unit, so 500 units are 1000 bytes. The final
        // false leaves the buffer with text, which must live until parse() returns.
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size() * 2, "raw",
                                          false);
        // Names the encoding of the units in memory, so the parser does not have to work it out
        // from the first bytes.
        source.setEncoding(u"UTF-16");
        xercesc::XercesDOMParser parser;
        parser.setDoNamespaces(true);
        parser.parse(source);
        // Detaches the document from the parser, which is destroyed on return and would take the
        // tree with it.
        return parser.adoptDocument();
    }

    wstring Serialise(const DOMNode* node) const {
        // The returned buffer belongs to the caller. It is copied into the library's string type
        // before being released.
        XMLCh* text = serializer_->writeToString(node);
        wstring out(reinterpret_cast<const unsigned short*>(text));
        xercesc::XMLString::release(&text);
        return out;
    }

private:
    // Declared before serializer_ because members are initialised in this order and the serializer
    // is created from impl_.
    xercesc::DOMImplementation* impl_;
    std::unique_ptr<xercesc::DOMLSSerializer, Release> serializer_;
};

void BM_BuildAndSerialise_RawXerces(benchmark::State& state) {
    const RawXerces raw;
    std::size_t units = 0;
    for (auto _ : state) {
        // Owned inside the loop, so freeing the tree is timed here just as the message's
        // destructor is on the library side.
        std::unique_ptr<DOMDocument, Release> doc(raw.BuildWorkedExample());
        const wstring text = raw.Serialise(doc.get());
        units = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["units"] = static_cast<double>(units);
}

void BM_ParseAndRead_RawXerces(benchmark::State& state) {
    const wstring& text = WorkedExampleText();
    for (auto _ : state) {
        std::unique_ptr<DOMDocument, Release> doc(RawXerces::Parse(text));
        const DOMElement* envelope = doc->getDocumentElement();
        const DOMElement* header = ChildNamed(envelope, u"SOAP-ENV:Header");
        const DOMElement* delivery = ChildNamed(header, u"Delivery");
        const DOMElement* identity = ChildNamed(header, u"RzXMLMsg");
        const DOMElement* body = ChildNamed(envelope, u"SOAP-ENV:Body");
        // Finds the payload: the first element in the body that is not a fault. Text and comments
        // are passed over, and a body holding SOAP-ENV:Fault and then GetStatus yields GetStatus.
        const DOMNode* payload = body->getFirstChild();
        while (payload && (payload->getNodeType() != DOMNode::ELEMENT_NODE ||
                           xercesc::XMLString::equals(payload->getNodeName(), u"SOAP-ENV:Fault"))) {
            payload = payload->getNextSibling();
        }
        wstring fields[] = {TextOf(ChildNamed(delivery, u"Src")),
                            TextOf(ChildNamed(delivery, u"Dest")),
                            TextOf(ChildNamed(delivery, u"Reply")),
                            TextOf(ChildNamed(delivery, u"TransportType")),
                            TextOf(ChildNamed(header, u"TransactionID")),
                            TextOf(ChildNamed(identity, u"MessageID")),
                            reinterpret_cast<const unsigned short*>(payload->getNodeName())};
        // A missing attribute reads as an empty string, so it ends in 0 like an unknown value.
        const XMLCh* msgType = identity->getAttribute(u"MsgType");
        unsigned long type = xercesc::XMLString::equals(msgType, u"CMD")     ? 1
                             : xercesc::XMLString::equals(msgType, u"REPLY") ? 2
                             : xercesc::XMLString::equals(msgType, u"EVENT") ? 3
                                                                             : 0;
        benchmark::DoNotOptimize(fields);
        benchmark::DoNotOptimize(type);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ReplyWithFault_RawXerces(benchmark::State& state) {
    const RawXerces raw;
    std::unique_ptr<DOMDocument, Release> request(RawXerces::Parse(WorkedExampleText()));
    const wstring detail = Wide("<Info>x</Info>");
    for (auto _ : state) {
        // A deep copy of the whole document, so the edits below leave the request unchanged for
        // the next iteration.
        std::unique_ptr<DOMDocument, Release> reply(static_cast<DOMDocument*>(request->cloneNode(true)));
        DOMElement* envelope = reply->getDocumentElement();
        DOMElement* header = ChildNamed(envelope, u"SOAP-ENV:Header");
        DOMElement* delivery = ChildNamed(header, u"Delivery");
        // Both addresses are copied before any is overwritten, because the old destination is
        // needed after Dest has changed. From Src NODE-A, Dest NODE-B and Reply NODE-A-REPLY the
        // reply gets Dest NODE-A-REPLY, and NODE-B as both Src and Reply.
        const wstring replyTo = TextOf(ChildNamed(delivery, u"Reply"));
        const wstring destination = TextOf(ChildNamed(delivery, u"Dest"));
        SetText(ChildNamed(delivery, u"Dest"), reinterpret_cast<const XMLCh*>(replyTo.c_str()));
        SetText(ChildNamed(delivery, u"Src"), reinterpret_cast<const XMLCh*>(destination.c_str()));
        SetText(ChildNamed(delivery, u"Reply"), reinterpret_cast<const XMLCh*>(destination.c_str()));
        ChildNamed(header, u"RzXMLMsg")->setAttribute(u"MsgType", u"REPLY");
        DOMElement* fault = reply->createElementNS(kNs, u"SOAP-ENV:Fault");
        // The clone still has the request's payload in its body, so the fault is added after it.
        ChildNamed(envelope, u"SOAP-ENV:Body")->appendChild(fault);
        AddElement(fault, u"faultcode", u"1016");
        AddElement(fault, u"faultactor", u"Unit7.Read");
        AddElement(fault, u"faultstring", u"Failed to open file");
        DOMElement* detailElement = AddElement(fault, u"detail");
        // The detail arrives as text and is parsed into a document of its own. Its root cannot be
        // appended directly, as a node belongs to the document that made it; importNode creates a
        // deep copy owned by the reply.
        std::unique_ptr<DOMDocument, Release> parsedDetail(RawXerces::Parse(detail));
        detailElement->appendChild(reply->importNode(parsedDetail->getDocumentElement(), true));
        const wstring text = raw.Serialise(reply.get());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// Registered in pairs so that the library's figure and the raw one stand next to each other in the
// output.
BENCHMARK(BM_BuildAndSerialise_Library);
BENCHMARK(BM_BuildAndSerialise_RawXerces);
BENCHMARK(BM_ParseAndRead_Library);
BENCHMARK(BM_ParseAndRead_RawXerces);
BENCHMARK(BM_ReplyWithFault_Library);
BENCHMARK(BM_ReplyWithFault_RawXerces);

}  // namespace

// The stock main is enough, as no goals are evaluated for these benchmarks; the ratios are read
// from the printed pairs.
BENCHMARK_MAIN();
