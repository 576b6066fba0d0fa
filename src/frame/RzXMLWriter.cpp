// The library's one XML text writer.
//
// The tree is walked with an explicit stack, not by recursion, because trees
// built through the DOM can be far deeper than the machine stack allows.
// Output is collected in a local block of code units and handed to the
// stream in whole blocks; text goes into the block in runs between the
// characters that need escaping.
//
// Everything written reads back as what was written: characters that the
// reader would turn into something else are written as character
// references, a CDATA section holding its own end marker is split, a prefix
// without a declaration in scope gets one, and what XML 1.0 cannot carry at
// all (characters outside its set, comments with "--", processing
// instruction data with "?>", names that are no qualified names, prefixes
// without a declaration) is refused with an error instead of being written.
// Those rules live in RzXMLWriteRules.h, where the operations that bring
// text and names into a tree find them too.
//
// The formatted form indents two blanks per level down to level
// kDeepestIndentedLevel; markup deeper than that continues the line of its
// ancestor at that level, as in the compact form. So the formatted text is
// the compact text plus at most one line feed and 2 * kDeepestIndentedLevel
// blanks per markup item of the first levels, whatever the depth: indenting
// every level made a 10,000 levels deep message of 60 KB take 1 GB.
#include <algorithm>
#include <string>
#include <cstring>
#include <vector>

#include <xercesc/dom/DOMCharacterData.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

#include "frame/RzErrorCodes.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzXMLImplUtils2w.h"
#include "frame/RzXMLWriteRules.h"

namespace rzi {

namespace {

using xercesc::DOMNode;
using rzxml_private::CharacterUnits;
using rzxml_private::DeclaredPrefix;
using rzxml_private::FindUnwritable;
using rzxml_private::kErrorUnwritableText;

constexpr const char* kWriterContext = "CRzXMLDataImpl::BuildXMLString()";

// The deepest level whose markup starts on a line of its own (indented by
// 128 blanks).
constexpr unsigned int kDeepestIndentedLevel = 64;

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

    // The text with ", &, < and > replaced by their entity references, a
    // carriage return by a character reference (the reader would make it a
    // line feed) and, in attribute values, tab and line feed as well (the
    // reader would make them blanks). A character XML 1.0 cannot carry is
    // refused.
    void PutEscaped(const XMLCh* text, std::size_t count, bool attribute) {
        const XMLCh* run = text;
        const XMLCh* const end = text + count;
        for (const XMLCh* p = text; p < end; ++p) {
            const XMLCh c = *p;
            if (c > u'>' && c < 0xD800) continue;
            const char16_t* replacement;
            std::size_t length;
            switch (c) {
                case u'"': replacement = u"&quot;"; length = 6; break;
                case u'&': replacement = u"&amp;"; length = 5; break;
                case u'<': replacement = u"&lt;"; length = 4; break;
                case u'>': replacement = u"&gt;"; length = 4; break;
                case u'\r': replacement = u"&#13;"; length = 5; break;
                case u'\t':
                    if (!attribute) continue;
                    replacement = u"&#9;";
                    length = 4;
                    break;
                case u'\n':
                    if (!attribute) continue;
                    replacement = u"&#10;";
                    length = 5;
                    break;
                default: {
                    const int units = CharacterUnits(p, end);
                    if (units == 0) RaiseUnwritableCharacter(c);
                    p += units - 1;
                    continue;
                }
            }
            Put(run, static_cast<std::size_t>(p - run));
            Put(replacement, length);
            run = p + 1;
        }
        Put(run, static_cast<std::size_t>(end - run));
    }

    void PutEscaped(const XMLCh* text, bool attribute) {
        if (text) PutEscaped(text, xercesc::XMLString::stringLen(text), attribute);
    }

    // Text written as it is (CDATA, comments, processing instructions), once
    // it holds only characters XML 1.0 can carry.
    void PutChecked(const XMLCh* text, std::size_t count) {
        const XMLCh* bad = FindUnwritable(text, text + count);
        if (bad != text + count) RaiseUnwritableCharacter(*bad);
        Put(text, count);
    }

    // The text so far stays in the stream (the callers discard it).
    [[noreturn]] void Raise(unsigned long code, const char* message) {
        Flush();
        rzxml_private::Raise(kWriterContext, code, message);
    }

    [[noreturn]] void RaiseUnwritableCharacter(XMLCh c) {
        Raise(kErrorUnwritableText, rzxml_private::UnwritableCharacterMessage(c).c_str());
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

// The data of a text, CDATA section or comment (it may hold zero units).
struct Data {
    const XMLCh* text;
    std::size_t length;
};

Data DataOf(const DOMNode* node) {
    const auto* data = static_cast<const xercesc::DOMCharacterData*>(node);
    const XMLCh* text = data->getData();
    return text ? Data{text, data->getLength()} : Data{u"", 0};
}

// A node whose children are being written. The type of the last child
// written decides how an element closes; keeping it here spares the engine's
// getLastChild, which is slow (a dynamic cast per call). scopeMark is the
// size of the namespace scope before the node's declarations.
struct OpenNode {
    const DOMNode* node;
    const DOMNode* nextChild;
    short lastChildType;
    std::size_t scopeMark;
};

// An attribute's value. Most attributes hold one text child, whose data is
// used in place; the engine's getValue would test the child with dynamic
// casts first.
void PutAttributeValue(TextSink& sink, const DOMNode* attribute) {
    const DOMNode* first = attribute->getFirstChild();
    if (first && first->getNodeType() == DOMNode::TEXT_NODE && !first->getNextSibling()) {
        const Data data = DataOf(first);
        sink.PutEscaped(data.text, data.length, true);
    } else {
        sink.PutEscaped(attribute->getNodeValue(), true);
    }
}

bool IsXmlPrefix(const XMLCh* prefix) {
    return prefix && prefix[0] == u'x' && prefix[1] == u'm' && prefix[2] == u'l' && prefix[3] == 0;
}

// A namespace binding in scope; null and empty texts are alike (no prefix:
// the default namespace; no URI: no namespace).
struct Binding {
    const XMLCh* prefix;
    const XMLCh* uri;
    bool added;  // a declaration the writer adds, not an attribute of the tree
};

class Writer {
public:
    Writer(std::basic_ostream<unsigned short>& out, unsigned int& level, bool formatted)
        : sink_(out), level_(level), formatted_(formatted) {}

    void Write(const DOMNode* root) {
        BindAncestorDeclarations(root);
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
    // Line feed and indentation before markup in the formatted form, down to
    // the deepest indented level.
    void LineStart() {
        if (!formatted_ || level_ > kDeepestIndentedLevel) return;
        sink_.Put(u'\n');
        sink_.PutBlanks(2 * static_cast<std::size_t>(level_));
    }

    void Descend(const DOMNode* node, std::size_t scopeMark) {
        open_.push_back(OpenNode{node, node->getFirstChild(), 0, scopeMark});
    }

    // Writes what comes before the node's children (or the whole node) and
    // schedules the children.
    void Open(const DOMNode* node) {
        switch (node->getNodeType()) {
            case DOMNode::ELEMENT_NODE: OpenElement(node); break;
            case DOMNode::TEXT_NODE: {
                const Data data = DataOf(node);
                sink_.PutEscaped(data.text, data.length, false);
                break;
            }
            case DOMNode::CDATA_SECTION_NODE: PutCData(DataOf(node)); break;
            case DOMNode::ENTITY_REFERENCE_NODE:
            case DOMNode::DOCUMENT_NODE: Descend(node, scope_.size()); break;
            case DOMNode::PROCESSING_INSTRUCTION_NODE: PutProcessingInstruction(node); break;
            case DOMNode::COMMENT_NODE: PutComment(DataOf(node)); break;
            case DOMNode::NOTATION_NODE:
                LineStart();
                sink_.PutLiteral(u"<!");
                sink_.Put(node->getNodeValue());
                sink_.Put(u'>');
                break;
            default:
                // The level stays where the error occurred.
                sink_.Raise(rzxml_private::kErrorInvalidNode, "Invalid DOM Node Type");
        }
    }

    // A section holding "]]>" is split after its "]]", so that the content
    // reads back unchanged: x]]>y is written <![CDATA[x]]]]><![CDATA[>y]]>.
    void PutCData(const Data& data) {
        LineStart();
        sink_.PutLiteral(u"<![CDATA[");
        const XMLCh* run = data.text;
        const XMLCh* const end = data.text + data.length;
        for (const XMLCh* p = data.text; end - p >= 3; ++p) {
            if (p[0] == u']' && p[1] == u']' && p[2] == u'>') {
                sink_.PutChecked(run, static_cast<std::size_t>(p + 2 - run));
                sink_.PutLiteral(u"]]><![CDATA[");
                run = p + 2;
            }
        }
        sink_.PutChecked(run, static_cast<std::size_t>(end - run));
        sink_.PutLiteral(u"]]>");
    }

    void PutComment(const Data& data) {
        if (const char* problem = rzxml_private::CommentProblem(data.text, data.length)) {
            sink_.Raise(kErrorUnwritableText, problem);
        }
        LineStart();
        sink_.PutLiteral(u"<!--");
        sink_.PutChecked(data.text, data.length);
        sink_.PutLiteral(u"-->");
    }

    void PutProcessingInstruction(const DOMNode* node) {
        const XMLCh* data = node->getNodeValue();
        const std::size_t length = data ? xercesc::XMLString::stringLen(data) : 0;
        if (const char* problem = rzxml_private::ProcessingInstructionProblem(data, length)) {
            sink_.Raise(kErrorUnwritableText, problem);
        }
        LineStart();
        sink_.PutLiteral(u"<?");
        sink_.Put(node->getNodeName());
        sink_.Put(u' ');
        if (data) sink_.PutChecked(data, length);
        sink_.PutLiteral(u"?>");
    }

    // An element or attribute name. The DOM accepts any XML name, colons
    // anywhere included (":e", "a:b:c"); names that are no qualified names
    // are refused rather than written into text that does not read back.
    void PutName(const XMLCh* name) {
        if (const char* problem = rzxml_private::NameProblem(name)) sink_.Raise(kErrorUnwritableText, problem);
        sink_.Put(name);
    }

    void OpenElement(const DOMNode* element) {
        const std::size_t scopeMark = scope_.size();
        LineStart();
        sink_.Put(u'<');
        PutName(element->getNodeName());
        const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
        const XMLSize_t count = attributes ? attributes->getLength() : 0;
        bool prefixedAttributes = false;
        for (XMLSize_t i = 0; i < count; ++i) {
            const DOMNode* attribute = attributes->item(i);
            const XMLCh* name = attribute->getNodeName();
            sink_.Put(u' ');
            PutName(name);
            sink_.PutLiteral(u"=\"");
            PutAttributeValue(sink_, attribute);
            sink_.Put(u'"');
            if (const XMLCh* prefix = DeclaredPrefix(name)) {
                scope_.push_back(Binding{prefix, attribute->getNodeValue(), false});
            } else if (attribute->getPrefix()) {
                prefixedAttributes = true;
            }
        }
        // Elements and attributes made with a namespace through the DOM
        // carry no declaration of it: the declarations missing from the
        // scope are added here, where the prefix first comes into use.
        if (element->getLocalName()) RequireBinding(element->getPrefix(), element->getNamespaceURI(), scopeMark);
        for (XMLSize_t i = 0; prefixedAttributes && i < count; ++i) {
            const DOMNode* attribute = attributes->item(i);
            const XMLCh* prefix = attribute->getPrefix();
            if (prefix && attribute->getLocalName() && !DeclaredPrefix(attribute->getNodeName())) {
                RequireBinding(prefix, attribute->getNamespaceURI(), scopeMark);
            }
        }
        CheckPrefixBound(element);
        for (XMLSize_t i = 0; i < count; ++i) CheckPrefixBound(attributes->item(i));
        for (std::size_t i = scopeMark; i < scope_.size(); ++i) {
            if (scope_[i].added) PutDeclaration(scope_[i]);
        }
        if (!element->getFirstChild()) {
            sink_.PutLiteral(u"/>");
            scope_.resize(scopeMark);
            return;
        }
        sink_.Put(u'>');
        ++level_;
        Descend(element, scopeMark);
    }

    // A prefixed name without a namespace (made by the DOM's calls without
    // one, or parsed without namespaces) reads back only where a declaration
    // binds its prefix; there is no namespace to declare for it.
    void CheckPrefixBound(const DOMNode* node) {
        if (node->getLocalName()) return;  // namespaced: RequireBinding declares it
        const XMLCh* name = node->getNodeName();
        const std::size_t length = rzxml_private::PrefixToDeclare(name);
        if (length == 0) return;
        const std::u16string prefix(name, length);
        if (Lookup(prefix.c_str())) return;
        sink_.Raise(kErrorUnwritableText, rzxml_private::kUnboundPrefixMessage);
    }

    const Binding* Lookup(const XMLCh* prefix) const {
        for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
            if (xercesc::XMLString::equals(it->prefix, prefix)) return &*it;
        }
        return nullptr;
    }

    // Binds prefix to uri unless the scope already does. A prefix bound to
    // another namespace on the same element is left as the tree has it.
    void RequireBinding(const XMLCh* prefix, const XMLCh* uri, std::size_t scopeMark) {
        if (IsXmlPrefix(prefix)) return;
        const Binding* bound = Lookup(prefix);
        if (xercesc::XMLString::equals(bound ? bound->uri : nullptr, uri)) return;
        if (bound && bound >= scope_.data() + scopeMark) return;
        scope_.push_back(Binding{prefix, uri, true});
    }

    void PutDeclaration(const Binding& binding) {
        sink_.PutLiteral(u" xmlns");
        if (binding.prefix && *binding.prefix) {
            sink_.Put(u':');
            sink_.Put(binding.prefix);
        }
        sink_.PutLiteral(u"=\"");
        sink_.PutEscaped(binding.uri ? binding.uri : u"", true);
        sink_.Put(u'"');
    }

    // A subtree is written in the scope of its ancestors' declarations, so
    // that the text of a parsed node is written as before.
    void BindAncestorDeclarations(const DOMNode* root) {
        std::vector<const DOMNode*> ancestors;
        if (root->getNodeType() != DOMNode::ATTRIBUTE_NODE) {
            for (const DOMNode* up = root->getParentNode(); up; up = up->getParentNode()) {
                if (up->getNodeType() == DOMNode::ELEMENT_NODE) ancestors.push_back(up);
            }
        }
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
            const xercesc::DOMNamedNodeMap* attributes = (*it)->getAttributes();
            for (XMLSize_t i = 0, count = attributes ? attributes->getLength() : 0; i < count; ++i) {
                const DOMNode* attribute = attributes->item(i);
                if (const XMLCh* prefix = DeclaredPrefix(attribute->getNodeName())) {
                    scope_.push_back(Binding{prefix, attribute->getNodeValue(), false});
                }
            }
        }
    }

    // Writes what follows the children of a node.
    void Close(const OpenNode& done) {
        if (done.node->getNodeType() != DOMNode::ELEMENT_NODE) return;
        scope_.resize(done.scopeMark);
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
    std::vector<Binding> scope_;  // namespace bindings in scope, innermost last
};

}  // namespace

void CRzXMLImplUtils2w::BuildXMLString(std::basic_ostream<unsigned short>& out, const xercesc::DOMNode* node,
                                       unsigned int& level, bool formatted) {
    if (!node) return;
    Writer(out, level, formatted).Write(node);
}

}  // namespace rzi
