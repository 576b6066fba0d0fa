#include "frame/RzXMLWriteRules.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLString.hpp>

#include "frame/RzErrorCodes.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzXMLCh.h"

namespace rzxml_private {

using xercesc::DOMNode;

const char* const kUnboundPrefixMessage = "A prefixed name needs a declaration of its prefix to be written";

std::string UnwritableCharacterMessage(XMLCh c) {
    char message[64];
    std::snprintf(message, sizeof message, "Character U+%04X cannot be written in XML 1.0", static_cast<unsigned>(c));
    return message;
}

const char* CommentProblem(const XMLCh* text, std::size_t length) {
    const XMLCh* const end = text + length;
    for (const XMLCh* p = text; p < end; ++p) {
        if (*p == u'-' && (p + 1 == end || p[1] == u'-')) return "Comment text cannot contain \"--\" or end in \"-\"";
    }
    return nullptr;
}

const char* ProcessingInstructionProblem(const XMLCh* data, std::size_t length) {
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (data[i] == u'?' && data[i + 1] == u'>') return "Processing instruction data cannot contain \"?>\"";
    }
    return nullptr;
}

// The DOM accepts any XML name, colons anywhere included; the reader, like
// every namespace aware one, reads only qualified names.
const char* NameProblem(const XMLCh* name) {
    if (xercesc::XMLString::indexOf(name, u':') < 0) return nullptr;
    if (xercesc::XMLChar1_0::isValidQName(name, xercesc::XMLString::stringLen(name))) return nullptr;
    return "A name with a colon must be a prefix and a local name to be written";
}

const XMLCh* DeclaredPrefix(const XMLCh* name) {
    static constexpr XMLCh kXmlns[] = u"xmlns";
    for (int i = 0; i < 5; ++i) {
        if (name[i] != kXmlns[i]) return nullptr;
    }
    if (name[5] == 0) return name + 5;
    return name[5] == u':' ? name + 6 : nullptr;
}

std::size_t PrefixToDeclare(const XMLCh* name) {
    const int colon = xercesc::XMLString::indexOf(name, u':');
    if (colon <= 0) return 0;
    const std::u16string_view prefix(name, static_cast<std::size_t>(colon));
    return prefix == u"xml" || prefix == u"xmlns" ? 0 : prefix.size();
}

// ---------------------------------------------------------------------------
// Checks

void RequireWritableText(const rzi::wstring& text, TextKind kind, const char* context) {
    const XMLCh* const begin = ToXMLCh(text);
    const XMLCh* const end = begin + text.size();
    const char* problem = kind == TextKind::kComment                     ? CommentProblem(begin, text.size())
                          : kind == TextKind::kProcessingInstructionData ? ProcessingInstructionProblem(begin, text.size())
                                                                         : nullptr;
    if (problem) Raise(context, kErrorUnwritableText, problem);
    const XMLCh* bad = FindUnwritable(begin, end);
    if (bad != end) Raise(context, kErrorUnwritableText, UnwritableCharacterMessage(*bad).c_str());
}

void RequireWritableValue(const DOMNode* node, const rzi::wstring& value, const char* context) {
    switch (node->getNodeType()) {
        case DOMNode::ELEMENT_NODE:
        case DOMNode::ATTRIBUTE_NODE:
        case DOMNode::TEXT_NODE:
        case DOMNode::CDATA_SECTION_NODE: RequireWritableText(value, TextKind::kCharacterData, context); break;
        case DOMNode::COMMENT_NODE: RequireWritableText(value, TextKind::kComment, context); break;
        case DOMNode::PROCESSING_INSTRUCTION_NODE:
            RequireWritableText(value, TextKind::kProcessingInstructionData, context);
            break;
        default: break;  // the DOM keeps no value for the other kinds
    }
}

void RequireWritableName(const rzi::wstring& name, const char* context) {
    const XMLCh* text = ToXMLCh(name);
    if (!xercesc::XMLChar1_0::isValidName(text, xercesc::XMLString::stringLen(text))) return;
    if (const char* problem = NameProblem(text)) Raise(context, kErrorUnwritableText, problem);
}

namespace {

// A prefix bound in scope, and the element that binds it.
struct BoundPrefix {
    const XMLCh* text;
    std::size_t length;
    const DOMNode* owner;
};

bool Binds(const std::vector<BoundPrefix>& scope, const XMLCh* prefix, std::size_t length) {
    return std::any_of(scope.rbegin(), scope.rend(), [&](const BoundPrefix& bound) {
        return bound.length == length && std::equal(prefix, prefix + length, bound.text);
    });
}

void Bind(const XMLCh* prefix, const DOMNode* owner, std::vector<BoundPrefix>& scope) {
    if (prefix && *prefix) scope.push_back(BoundPrefix{prefix, xercesc::XMLString::stringLen(prefix), owner});
}

// The prefixes element binds when it is written: those its declarations
// declare, and those of its names made with a namespace, which the writer
// declares where they first come into use.
void BindPrefixesOf(const DOMNode* element, std::vector<BoundPrefix>& scope) {
    if (element->getLocalName()) Bind(element->getPrefix(), element, scope);
    const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0, count = attributes ? attributes->getLength() : 0; i < count; ++i) {
        const DOMNode* attribute = attributes->item(i);
        if (const XMLCh* declared = DeclaredPrefix(attribute->getNodeName())) {
            Bind(declared, element, scope);
        } else if (attribute->getLocalName()) {
            Bind(attribute->getPrefix(), element, scope);
        }
    }
}

// The prefixes bound at a place of a tree (by the place and its ancestors),
// read when first asked for.
class PlaceScope {
public:
    explicit PlaceScope(const DOMNode* place) : place_(place) {}

    // Whether prefix may stand at the place: it is bound there, or the place
    // is in no document's tree, where nothing is judged yet.
    bool Allows(const XMLCh* prefix, std::size_t length) {
        if (!read_) Read();
        return !inTree_ || Binds(bindings_, prefix, length);
    }

private:
    void Read() {
        read_ = true;
        const DOMNode* top = nullptr;
        for (const DOMNode* node = place_; node; node = node->getParentNode()) {
            if (node->getNodeType() == DOMNode::ELEMENT_NODE) BindPrefixesOf(node, bindings_);
            top = node;
        }
        inTree_ = top && top->getNodeType() == DOMNode::DOCUMENT_NODE;
    }

    const DOMNode* place_;
    bool read_ = false;
    bool inTree_ = false;
    std::vector<BoundPrefix> bindings_;
};

// Raises for the name of node (an element, or an attribute of one) when it
// was made without a namespace and has a prefix that neither the bindings
// inside the subtree nor the place bind.
void CheckPrefixBound(const DOMNode* node, const std::vector<BoundPrefix>& scope, PlaceScope& place,
                      const char* context) {
    if (node->getLocalName()) return;
    const XMLCh* name = node->getNodeName();
    const std::size_t length = PrefixToDeclare(name);
    if (length == 0 || Binds(scope, name, length) || place.Allows(name, length)) return;
    Raise(context, kErrorUnwritableText, kUnboundPrefixMessage);
}

// One step at a time through a subtree in document order, without
// recursion (subtrees can be far deeper than the machine stack allows).
class SubtreeWalk {
public:
    explicit SubtreeWalk(const DOMNode* subtree) : subtree_(subtree), node_(subtree) {}

    const DOMNode* Node() const { return node_; }
    bool Done() const { return node_ == nullptr; }

    // Moves on; left(n) is called for every node whose subtree is done.
    template <class Left>
    void Advance(Left&& left) {
        if (const DOMNode* child = node_->getFirstChild();
            child && node_->getNodeType() != DOMNode::ATTRIBUTE_NODE) {
            node_ = child;
            return;
        }
        for (;;) {
            left(node_);
            if (node_ == subtree_) {
                node_ = nullptr;
                return;
            }
            if (const DOMNode* next = node_->getNextSibling()) {
                node_ = next;
                return;
            }
            node_ = node_->getParentNode();
        }
    }

private:
    const DOMNode* subtree_;
    const DOMNode* node_;
};

bool NeedsDeclaration(const DOMNode* node) {
    return !node->getLocalName() && PrefixToDeclare(node->getNodeName()) != 0;
}

// Whether element or one of its attributes is named with a prefix that only
// a declaration can bind.
bool HoldsNameToDeclare(const DOMNode* element) {
    if (NeedsDeclaration(element)) return true;
    const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0, count = attributes ? attributes->getLength() : 0; i < count; ++i) {
        if (NeedsDeclaration(attributes->item(i))) return true;
    }
    return false;
}

// Whether the check of subtree at parent has anything to judge: subtree
// holds a name to declare and parent is inside a document's tree. The two
// questions are asked one step at a time each, so that the answer costs
// what the shorter no costs: a new element joining a deep tree, or a deep
// tree built from the innermost element outwards, stays cheap to append.
bool NeedsJudging(const DOMNode* parent, const DOMNode* subtree) {
    SubtreeWalk down(subtree);
    bool holdsName = false;
    const DOMNode* up = parent;
    bool inTree = false;
    for (;;) {
        if (!holdsName) {
            if (down.Done()) return false;
            const DOMNode* node = down.Node();
            holdsName = node->getNodeType() == DOMNode::ELEMENT_NODE && HoldsNameToDeclare(node);
            down.Advance([](const DOMNode*) {});
        }
        if (!inTree) {
            if (!up) return false;
            const DOMNode* above = up->getParentNode();
            if (!above && up->getNodeType() != DOMNode::DOCUMENT_NODE) return false;
            inTree = !above;
            up = above;
        }
        if (holdsName && inTree) return true;
    }
}

}  // namespace

void RequireBoundPrefix(const DOMNode* element, const rzi::wstring& attributeName, const char* context) {
    const XMLCh* name = ToXMLCh(attributeName);
    const std::size_t length = PrefixToDeclare(name);
    if (length == 0) return;
    PlaceScope place(element);
    if (!place.Allows(name, length)) Raise(context, kErrorUnwritableText, kUnboundPrefixMessage);
}

// The bindings of the open elements of the subtree are kept in scope,
// innermost last, while the subtree is walked.
void RequireBoundPrefixes(const DOMNode* parent, const DOMNode* subtree, const char* context) {
    if (!subtree || !NeedsJudging(parent, subtree)) return;
    PlaceScope place(parent);
    std::vector<BoundPrefix> scope;
    for (SubtreeWalk walk(subtree); !walk.Done();) {
        const DOMNode* node = walk.Node();
        if (node->getNodeType() == DOMNode::ELEMENT_NODE) {
            BindPrefixesOf(node, scope);
            CheckPrefixBound(node, scope, place, context);
            const xercesc::DOMNamedNodeMap* attributes = node->getAttributes();
            for (XMLSize_t i = 0, count = attributes ? attributes->getLength() : 0; i < count; ++i) {
                CheckPrefixBound(attributes->item(i), scope, place, context);
            }
        }
        walk.Advance([&](const DOMNode* left) {
            while (!scope.empty() && scope.back().owner == left) scope.pop_back();
        });
    }
}

}  // namespace rzxml_private
