// The library's one XML text writer.
//
// The tree is walked with an explicit stack, not by recursion, because trees
// built through the DOM can be far deeper than the machine stack allows.
// Output is collected in a local block of code units and handed to the
// stream in whole blocks; text goes into the block in runs between the
// characters that need escaping.
#include <algorithm>
#include <cstring>
#include <vector>

#include <xercesc/dom/DOMCharacterData.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

#include "frame/RzErrorGuard.h"
#include "frame/RzXMLImplUtils2w.h"

namespace rzi {

namespace {

using xercesc::DOMNode;

// Buffers the writer's output and hands it to the stream in blocks.
class TextSink {
public:
    explicit TextSink(std::basic_ostream<unsigned short>& out) : out_(out) {}
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    void Put(unsigned short unit) {
        if (used_ == kBlockUnits) Flush();
        block_[used_++] = unit;
    }

    void Put(const XMLCh* text, std::size_t count) {
        if (count > kBlockUnits - used_) {
            Flush();
            if (count >= kBlockUnits) {
                out_.write(reinterpret_cast<const unsigned short*>(text), static_cast<std::streamsize>(count));
                return;
            }
        }
        std::memcpy(block_ + used_, text, count * sizeof(XMLCh));
        used_ += count;
    }

    // A zero-terminated engine text; null writes nothing.
    void Put(const XMLCh* text) {
        if (text) Put(text, xercesc::XMLString::stringLen(text));
    }

    template <std::size_t N>
    void PutLiteral(const char16_t (&text)[N]) {
        Put(text, N - 1);
    }

    void PutBlanks(std::size_t count) {
        while (count > 0) {
            if (used_ == kBlockUnits) Flush();
            const std::size_t n = std::min(count, kBlockUnits - used_);
            std::fill_n(block_ + used_, n, static_cast<unsigned short>(u' '));
            used_ += n;
            count -= n;
        }
    }

    // The text with ", &, < and > replaced by their entity references.
    void PutEscaped(const XMLCh* text, std::size_t count) {
        const XMLCh* run = text;
        const XMLCh* const end = text + count;
        for (const XMLCh* p = text; p < end; ++p) {
            if (*p > u'>') continue;
            const char16_t* replacement;
            std::size_t length;
            switch (*p) {
                case u'"': replacement = u"&quot;"; length = 6; break;
                case u'&': replacement = u"&amp;"; length = 5; break;
                case u'<': replacement = u"&lt;"; length = 4; break;
                case u'>': replacement = u"&gt;"; length = 4; break;
                default: continue;
            }
            Put(run, static_cast<std::size_t>(p - run));
            Put(replacement, length);
            run = p + 1;
        }
        Put(run, static_cast<std::size_t>(end - run));
    }

    void PutEscaped(const XMLCh* text) {
        if (text) PutEscaped(text, xercesc::XMLString::stringLen(text));
    }

    void Flush() {
        if (used_) out_.write(block_, static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    static constexpr std::size_t kBlockUnits = 4096;

    std::basic_ostream<unsigned short>& out_;
    unsigned short block_[kBlockUnits];
    std::size_t used_ = 0;
};

// Text, CDATA and comment data with its length (it may hold zero units).
void PutData(TextSink& sink, const DOMNode* node, bool escaped) {
    const auto* data = static_cast<const xercesc::DOMCharacterData*>(node);
    const XMLCh* text = data->getData();
    if (!text) return;
    if (escaped) {
        sink.PutEscaped(text, data->getLength());
    } else {
        sink.Put(text, data->getLength());
    }
}

// A node whose children are being written. The type of the last child
// written decides how an element closes; keeping it here spares the engine's
// getLastChild, which is slow (a dynamic cast per call).
struct OpenNode {
    const DOMNode* node;
    const DOMNode* nextChild;
    short lastChildType;
};

// An attribute's value. Most attributes hold one text child, whose data is
// used in place; the engine's getValue would test the child with dynamic
// casts first.
void PutAttributeValue(TextSink& sink, const DOMNode* attribute) {
    const DOMNode* first = attribute->getFirstChild();
    if (first && first->getNodeType() == DOMNode::TEXT_NODE && !first->getNextSibling()) {
        PutData(sink, first, true);
    } else {
        sink.PutEscaped(attribute->getNodeValue());
    }
}

class Writer {
public:
    Writer(std::basic_ostream<unsigned short>& out, unsigned int& level, bool formatted)
        : sink_(out), level_(level), formatted_(formatted) {}

    void Write(const DOMNode* root) {
        Open(root);
        while (!open_.empty()) {
            OpenNode& top = open_.back();
            if (const DOMNode* child = top.nextChild) {
                top.nextChild = child->getNextSibling();
                top.lastChildType = child->getNodeType();
                Open(child);  // may grow open_: top is not used after this
            } else {
                const OpenNode done = top;
                open_.pop_back();
                Close(done);
            }
        }
        sink_.Flush();
    }

private:
    // Line feed and indentation before markup in the formatted form.
    void LineStart() {
        if (!formatted_) return;
        sink_.Put(u'\n');
        sink_.PutBlanks(2 * static_cast<std::size_t>(level_));
    }

    void Descend(const DOMNode* node) { open_.push_back(OpenNode{node, node->getFirstChild(), 0}); }

    // Writes what comes before the node's children (or the whole node) and
    // schedules the children.
    void Open(const DOMNode* node) {
        switch (node->getNodeType()) {
            case DOMNode::ELEMENT_NODE: OpenElement(node); break;
            case DOMNode::TEXT_NODE: PutData(sink_, node, true); break;
            case DOMNode::CDATA_SECTION_NODE:
                LineStart();
                sink_.PutLiteral(u"<![CDATA[");
                PutData(sink_, node, false);
                sink_.PutLiteral(u"]]>");
                break;
            case DOMNode::ENTITY_REFERENCE_NODE:
            case DOMNode::DOCUMENT_NODE: Descend(node); break;
            case DOMNode::PROCESSING_INSTRUCTION_NODE:
                LineStart();
                sink_.PutLiteral(u"<?");
                sink_.Put(node->getNodeName());
                sink_.Put(u' ');
                sink_.Put(node->getNodeValue());
                sink_.PutLiteral(u"?>");
                break;
            case DOMNode::COMMENT_NODE:
                LineStart();
                sink_.PutLiteral(u"<!--");
                PutData(sink_, node, false);
                sink_.PutLiteral(u"-->");
                break;
            case DOMNode::NOTATION_NODE:
                LineStart();
                sink_.PutLiteral(u"<!");
                sink_.Put(node->getNodeValue());
                sink_.Put(u'>');
                break;
            default:
                // The text so far stays in the stream; the level stays where
                // the error occurred.
                sink_.Flush();
                rzxml_private::Raise("CRzXMLDataImpl::BuildXMLString()", rzxml_private::kErrorInvalidNode, "Invalid DOM Node Type");
        }
    }

    void OpenElement(const DOMNode* element) {
        LineStart();
        sink_.Put(u'<');
        sink_.Put(element->getNodeName());
        if (const xercesc::DOMNamedNodeMap* attributes = element->getAttributes()) {
            const XMLSize_t count = attributes->getLength();
            for (XMLSize_t i = 0; i < count; ++i) {
                const DOMNode* attribute = attributes->item(i);
                sink_.Put(u' ');
                sink_.Put(attribute->getNodeName());
                sink_.PutLiteral(u"=\"");
                PutAttributeValue(sink_, attribute);
                sink_.Put(u'"');
            }
        }
        if (!element->getFirstChild()) {
            sink_.PutLiteral(u"/>");
            return;
        }
        sink_.Put(u'>');
        ++level_;
        Descend(element);
    }

    // Writes what follows the children of a node.
    void Close(const OpenNode& done) {
        if (done.node->getNodeType() != DOMNode::ELEMENT_NODE) return;
        --level_;
        if (formatted_ && done.lastChildType != DOMNode::TEXT_NODE) LineStart();
        sink_.PutLiteral(u"</");
        sink_.Put(done.node->getNodeName());
        sink_.Put(u'>');
    }

    TextSink sink_;
    unsigned int& level_;
    const bool formatted_;
    std::vector<OpenNode> open_;
};

}  // namespace

void CRzXMLImplUtils2w::BuildXMLString(std::basic_ostream<unsigned short>& out, const xercesc::DOMNode* node,
                                       unsigned int& level, bool formatted) {
    if (!node) return;
    Writer(out, level, formatted).Write(node);
}

}  // namespace rzi
