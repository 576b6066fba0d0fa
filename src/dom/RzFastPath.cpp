// Direct evaluation of simple location paths on the parser DOM.
//
// Nearly every lookup of the data store and the message envelope is a short
// location path of child steps ("/orders/order[5]/customer"). Compiling it
// with Xalan and wrapping the document for every call costs milliseconds on
// large documents; walking the Xerces tree directly costs nanoseconds. This
// evaluator accepts only the grammar below and answers exactly what the
// XPath processor answers for it; everything else is declined and goes to
// Xalan.
//
//   Path      := '/' | '/' Relative | '//' NameStep ('/' Relative)? | Relative
//   Relative  := Step ('/' Step)*            (an attribute step only last)
//   Step      := '.' | '..' | NameStep | '@' AttrTest
//   NameStep  := ('*' | QName) Predicate*
//   AttrTest  := '*' | QName
//   Predicate := '[' Position ']' | '[' '@' QName ']'
//              | '[' '@' QName '=' Literal ']' | '[' QName '=' Literal ']'
//   Position  := [1-9][0-9]{0,8}
//   QName     := NCName (':' NCName)?        (ASCII names only)
//
// No white space, no other tokens. Name tests follow the processor's node
// tester: an unprefixed test matches nodes in no namespace by local name (the
// node name for DOM level 1 nodes, which have none); a prefixed test matches
// namespace URI and local name, the prefix resolving through the namespace
// declarations of the document element; namespace declarations are never
// attributes. Predicates are applied per context node in document order, a
// position counting only the children that passed the name test and the
// predicates before it. Results come out in document order without
// duplicates; nothing is cached between calls.
//
// Document order leaves the order of the attributes of one element to the
// implementation; an attribute step that selects two or more attributes of
// one element is left to the processor, whose order is the reference.
#include "dom/RzFastPath.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace rzxml_private {
namespace {

using xercesc::DOMNode;
using Unit = unsigned short;

// Longer paths are valid but rare; they go to Xalan.
constexpr std::size_t kMaxSteps = 16;
constexpr std::size_t kMaxPredicates = 16;      // in the whole path
constexpr std::size_t kMaxStepPredicates = 8;   // on one step
constexpr std::size_t kMaxPositionDigits = 9;

// A piece of the expression text (the expression outlives the evaluation).
struct TextView {
    const Unit* data;
    std::size_t size;
};

bool Equals(const XMLCh* s, const TextView& v) {
    if (!s) return v.size == 0;
    for (std::size_t i = 0; i < v.size; ++i) {
        if (static_cast<Unit>(s[i]) != v.data[i]) return false;  // also stops at the terminator
    }
    return s[v.size] == 0;
}

bool Equals(const TextView& v, const char* ascii) {
    std::size_t i = 0;
    for (; i < v.size; ++i) {
        if (ascii[i] == 0 || v.data[i] != static_cast<unsigned char>(ascii[i])) return false;
    }
    return ascii[i] == 0;
}

bool StartsWith(const XMLCh* s, const char* ascii, const XMLCh*& rest) {
    for (; *ascii; ++s, ++ascii) {
        if (*s != static_cast<unsigned char>(*ascii)) return false;
    }
    rest = s;
    return true;
}

enum class TestKind : std::uint8_t { AnyName, Local, Qualified };

struct NameTest {
    TestKind kind;
    TextView prefix;
    TextView local;
    const XMLCh* uri;       // the resolved namespace of a qualified test
    const XMLCh* lastHit;   // a local-name buffer already known to match (names are pooled per document)
};

enum class PredicateKind : std::uint8_t { Position, AttrExists, AttrEquals, ChildEquals };

struct Predicate {
    PredicateKind kind;
    std::uint32_t position;
    NameTest test;
    TextView literal;
};

enum class StepKind : std::uint8_t { Self, Parent, Child, Attribute };

struct Step {
    StepKind kind;
    NameTest test;
    std::uint8_t firstPredicate;
    std::uint8_t predicateCount;
};

// Plain arrays, filled by the parser: no allocation per call.
struct CompiledPath {
    bool absolute;
    bool descendantFirst;  // '//' NameStep: the first step runs over every node of the document
    std::size_t stepCount;
    std::size_t predicateCount;
    std::array<Step, kMaxSteps> steps;
    std::array<Predicate, kMaxPredicates> predicates;
};

bool IsNameStart(Unit c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(Unit c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsDigit(Unit c) { return c >= '0' && c <= '9'; }

class PathParser {
public:
    explicit PathParser(const rzi::wstring& text) : pos_(text.data()), end_(text.data() + text.size()) {}

    bool Parse(CompiledPath& path) {
        path.absolute = false;
        path.descendantFirst = false;
        path.stepCount = 0;
        path.predicateCount = 0;
        if (AtEnd()) return false;
        if (Eat('/')) {
            path.absolute = true;
            if (Eat('/')) {
                path.descendantFirst = true;
                if (!ParseNameStep(path)) return false;
                if (AtEnd()) return true;
                if (!Eat('/')) return false;
            } else if (AtEnd()) {
                return true;  // "/" alone: the document node
            }
        }
        for (;;) {
            bool last = false;
            if (!ParseStep(path, last)) return false;
            if (AtEnd()) return true;
            if (last || !Eat('/')) return false;
        }
    }

private:
    bool AtEnd() const { return pos_ == end_; }
    Unit Peek(std::size_t ahead = 0) const {
        return static_cast<std::size_t>(end_ - pos_) > ahead ? pos_[ahead] : 0;
    }
    bool Eat(Unit c) {
        if (AtEnd() || *pos_ != c) return false;
        ++pos_;
        return true;
    }

    bool ParseStep(CompiledPath& path, bool& last) {
        if (Peek() == '.') {
            const bool parent = Peek(1) == '.';
            pos_ += parent ? 2 : 1;
            return AddStep(path, parent ? StepKind::Parent : StepKind::Self, NameTest{}, 0);
        }
        if (Eat('@')) {
            NameTest test{};
            if (!ParseNameTest(test, true)) return false;
            last = true;  // attributes have no children here: the path must end
            return AddStep(path, StepKind::Attribute, test, 0);
        }
        return ParseNameStep(path);
    }

    bool ParseNameStep(CompiledPath& path) {
        NameTest test{};
        if (!ParseNameTest(test, true)) return false;
        std::size_t count = 0;
        while (Eat('[')) {
            if (path.predicateCount == kMaxPredicates || count == kMaxStepPredicates) return false;
            if (!ParsePredicate(path.predicates[path.predicateCount])) return false;
            ++path.predicateCount;
            ++count;
        }
        return AddStep(path, StepKind::Child, test, count);
    }

    static bool AddStep(CompiledPath& path, StepKind kind, const NameTest& test, std::size_t predicateCount) {
        if (path.stepCount == kMaxSteps) return false;
        Step& step = path.steps[path.stepCount++];
        step.kind = kind;
        step.test = test;
        step.predicateCount = static_cast<std::uint8_t>(predicateCount);
        step.firstPredicate = static_cast<std::uint8_t>(path.predicateCount - predicateCount);
        return true;
    }

    // After '['.
    bool ParsePredicate(Predicate& predicate) {
        predicate = Predicate{};
        if (IsDigit(Peek())) {
            if (Peek() == '0') return false;  // 0 and leading zeros: unusual, left to the processor
            std::uint32_t value = 0;
            std::size_t digits = 0;
            while (IsDigit(Peek())) {
                if (++digits > kMaxPositionDigits) return false;
                value = value * 10 + (*pos_++ - '0');
            }
            predicate.kind = PredicateKind::Position;
            predicate.position = value;
        } else if (Eat('@')) {
            if (!ParseNameTest(predicate.test, false)) return false;
            if (Eat('=')) {
                if (!ParseLiteral(predicate.literal)) return false;
                predicate.kind = PredicateKind::AttrEquals;
            } else {
                predicate.kind = PredicateKind::AttrExists;
            }
        } else {
            if (!ParseNameTest(predicate.test, false)) return false;
            if (!Eat('=') || !ParseLiteral(predicate.literal)) return false;
            predicate.kind = PredicateKind::ChildEquals;
        }
        return Eat(']');
    }

    bool ParseNameTest(NameTest& test, bool allowAny) {
        test = NameTest{};
        if (Peek() == '*') {
            if (!allowAny) return false;
            ++pos_;
            test.kind = TestKind::AnyName;
            return true;
        }
        TextView first{};
        if (!ParseNCName(first)) return false;
        if (Eat(':')) {
            // "p:name"; "p:*", "axis::" and friends are not simple
            if (!ParseNCName(test.local)) return false;
            if (Equals(first, "xmlns")) return false;
            test.kind = TestKind::Qualified;
            test.prefix = first;
        } else {
            test.kind = TestKind::Local;
            test.local = first;
        }
        return true;
    }

    bool ParseNCName(TextView& name) {
        if (!IsNameStart(Peek())) return false;
        const Unit* start = pos_;
        while (!AtEnd() && IsNameChar(*pos_)) ++pos_;
        name = TextView{start, static_cast<std::size_t>(pos_ - start)};
        return true;
    }

    bool ParseLiteral(TextView& literal) {
        const Unit quote = Peek();
        if (quote != '\'' && quote != '"') return false;
        const Unit* start = ++pos_;
        while (!AtEnd() && *pos_ != quote) ++pos_;
        if (AtEnd()) return false;
        literal = TextView{start, static_cast<std::size_t>(pos_ - start)};
        ++pos_;
        return true;
    }

    const Unit* pos_;
    const Unit* end_;
};

// The document a context node belongs to, when the node is an element or a
// document attached to its document's tree; null for anything else.
const DOMNode* AttachedDocument(const DOMNode* context) {
    const auto type = context->getNodeType();
    if (type == DOMNode::DOCUMENT_NODE) return context;
    if (type != DOMNode::ELEMENT_NODE) return nullptr;
    for (const DOMNode* p = context->getParentNode(); p; p = p->getParentNode()) {
        const auto parentType = p->getNodeType();
        if (parentType == DOMNode::DOCUMENT_NODE) return p;
        if (parentType != DOMNode::ELEMENT_NODE) return nullptr;
    }
    return nullptr;
}

bool IsNamespaceDeclaration(const DOMNode* attr) {
    const XMLCh* name = attr->getNodeName();
    const XMLCh* rest = nullptr;
    return StartsWith(name, "xmlns", rest) && (*rest == 0 || *rest == ':');
}

// The processor's prefix resolution: the "xml" prefix is fixed, any other
// prefix is looked up among the xmlns:prefix attributes of the document
// element. Null when it does not resolve (the processor then reports the
// error) or resolves to no namespace.
const XMLCh* ResolvePrefix(const xercesc::DOMElement* documentElement, const TextView& prefix) {
    if (!documentElement) return nullptr;
    if (Equals(prefix, "xml")) return xercesc::XMLUni::fgXMLURIName;
    const xercesc::DOMNamedNodeMap* attributes = documentElement->getAttributes();
    const XMLSize_t count = attributes ? attributes->getLength() : 0;
    for (XMLSize_t i = 0; i < count; ++i) {
        const DOMNode* attr = attributes->item(i);
        const XMLCh* declared = nullptr;
        if (StartsWith(attr->getNodeName(), "xmlns:", declared) && Equals(declared, prefix)) {
            const XMLCh* uri = attr->getNodeValue();
            return uri && *uri ? uri : nullptr;
        }
    }
    return nullptr;
}

bool ResolveTest(NameTest& test, const xercesc::DOMElement* documentElement) {
    if (test.kind != TestKind::Qualified) return true;
    test.uri = ResolvePrefix(documentElement, test.prefix);
    return test.uri != nullptr;
}

bool ResolvePrefixes(CompiledPath& path, const DOMNode* document) {
    const auto* documentElement = static_cast<const xercesc::DOMDocument*>(document)->getDocumentElement();
    for (std::size_t i = 0; i < path.stepCount; ++i) {
        if (!ResolveTest(path.steps[i].test, documentElement)) return false;
    }
    for (std::size_t i = 0; i < path.predicateCount; ++i) {
        if (!ResolveTest(path.predicates[i].test, documentElement)) return false;
    }
    return true;
}

// The processor's local name: the DOM local name, or the node name for DOM
// level 1 nodes.
const XMLCh* LocalNameOf(const DOMNode* node) {
    const XMLCh* local = node->getLocalName();
    return local && *local ? local : node->getNodeName();
}

bool MatchNamespace(const NameTest& test, const DOMNode* node) {
    const XMLCh* uri = node->getNamespaceURI();
    if (test.kind == TestKind::Local) return !uri || !*uri;
    return uri && xercesc::XMLString::equals(uri, test.uri);
}

// Whether local (the node's local name as the processor reads it) passes
// the test's name part.
bool MatchLocal(NameTest& test, const XMLCh* local) {
    if (local == test.lastHit) return true;
    if (!Equals(local, test.local)) return false;
    test.lastHit = local;
    return true;
}

bool MatchName(NameTest& test, const DOMNode* node) {
    return test.kind == TestKind::AnyName || (MatchNamespace(test, node) && MatchLocal(test, LocalNameOf(node)));
}

enum class ChildKind : std::uint8_t { Other, EntityReference, Element };

// The kind of a child node and, for an element, whether it passes the test.
ChildKind MatchChild(NameTest& test, const DOMNode* child, bool& matched) {
    const auto type = child->getNodeType();
    matched = type == DOMNode::ELEMENT_NODE && MatchName(test, child);
    if (type == DOMNode::ELEMENT_NODE) return ChildKind::Element;
    return type == DOMNode::ENTITY_REFERENCE_NODE ? ChildKind::EntityReference : ChildKind::Other;
}

bool MatchAttribute(NameTest& test, const DOMNode* attr) {
    return !IsNamespaceDeclaration(attr) && MatchName(test, attr);
}

// Preorder successor of node inside the subtree of root.
const DOMNode* NextInSubtree(const DOMNode* node, const DOMNode* root) {
    if (const DOMNode* child = node->getFirstChild()) return child;
    for (; node && node != root; node = node->getParentNode()) {
        if (const DOMNode* sibling = node->getNextSibling()) return sibling;
    }
    return nullptr;
}

class Evaluator {
public:
    Evaluator(CompiledPath& path, bool firstOnly, std::vector<DOMNode*>& out)
        : path_(path), firstOnly_(firstOnly), out_(out), begin_(out.size()) {
        // After a leading '//' the context nodes nest; only self steps and a
        // final attribute step keep their results in document order.
        if (path.descendantFirst) {
            for (std::size_t i = 1; i < path.stepCount; ++i) {
                const StepKind kind = path.steps[i].kind;
                if (kind != StepKind::Self && kind != StepKind::Attribute) collect_ = true;
            }
        }
        lastVisited_.fill(nullptr);
    }

    // False when the evaluator met something it does not model.
    bool Run(const DOMNode* context, const DOMNode* document) {
        DOMNode* start = const_cast<DOMNode*>(path_.absolute ? document : context);
        if (path_.descendantFirst) {
            DescendantStep(start);
        } else {
            Continue(0, start);
        }
        if (!unsure_ && collect_) PutInDocumentOrder(document);
        return !unsure_;
    }

private:
    bool Stopped() const { return done_ || unsure_; }

    void Emit(DOMNode* node) {
        out_.push_back(node);
        if (firstOnly_ && !collect_) done_ = true;
    }

    void Continue(std::size_t index, DOMNode* node) {
        if (index == path_.stepCount) {
            Emit(node);
            return;
        }
        Step& step = path_.steps[index];
        switch (step.kind) {
        case StepKind::Self:
            Continue(index + 1, node);
            break;
        case StepKind::Parent: {
            // Parents of context nodes in document order come in document
            // order, equal ones next to each other.
            DOMNode* parent = node->getParentNode();
            if (parent && parent != lastVisited_[index]) {
                lastVisited_[index] = parent;
                Continue(index + 1, parent);
            }
            break;
        }
        case StepKind::Child:
            ChildStep(index, node);
            break;
        case StepKind::Attribute:
            AttributeStep(step, node);
            break;
        }
    }

    void ChildStep(std::size_t index, DOMNode* parent) {
        Step& step = path_.steps[index];
        std::array<std::uint32_t, kMaxStepPredicates> counters{};
        for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
            bool matched = false;
            if (MatchChild(step.test, child, matched) == ChildKind::EntityReference) {
                unsure_ = true;
                return;
            }
            if (!matched) continue;
            bool exhausted = false;
            if (PassesPredicates(step, child, counters.data(), exhausted)) {
                Continue(index + 1, child);
            }
            if (Stopped() || exhausted) return;
        }
    }

    // The first step of '//' NameStep: the step applied to every node of the
    // document, walked in document order with one set of position counters
    // per parent.
    void DescendantStep(DOMNode* document) {
        struct Frame {
            DOMNode* next;
            bool exhausted;  // a position predicate was met among these siblings
            std::array<std::uint32_t, kMaxStepPredicates> counters;
        };
        Step& step = path_.steps[0];
        std::vector<Frame> stack;
        stack.push_back(Frame{document->getFirstChild(), false, {}});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            DOMNode* node = frame.next;
            if (!node) {
                stack.pop_back();
                continue;
            }
            frame.next = node->getNextSibling();
            bool candidate = false;
            const ChildKind kind = MatchChild(step.test, node, candidate);
            if (kind == ChildKind::EntityReference) {
                unsure_ = true;
                return;
            }
            if (kind != ChildKind::Element) continue;
            if (candidate && !frame.exhausted) {
                bool exhausted = false;
                if (PassesPredicates(step, node, frame.counters.data(), exhausted)) Continue(1, node);
                if (Stopped()) return;
                frame.exhausted = exhausted;
            }
            if (DOMNode* child = node->getFirstChild()) stack.push_back(Frame{child, false, {}});
        }
    }

    void AttributeStep(Step& step, DOMNode* element) {
        const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
        const XMLSize_t count = attributes ? attributes->getLength() : 0;
        DOMNode* selected = nullptr;
        for (XMLSize_t i = 0; i < count; ++i) {
            DOMNode* attr = attributes->item(i);
            if (!MatchAttribute(step.test, attr)) continue;
            if (selected) {
                unsure_ = true;  // two attributes of one element: their order is the processor's
                return;
            }
            selected = attr;
        }
        if (selected) Emit(selected);
    }

    // Applies the step's predicates in order. counters[k] counts the
    // candidates that reached predicate k: a candidate's position there.
    // exhausted: a position predicate was met, so no later sibling can pass.
    bool PassesPredicates(const Step& step, DOMNode* element, std::uint32_t* counters, bool& exhausted) {
        for (std::size_t k = 0; k < step.predicateCount; ++k) {
            Predicate& predicate = path_.predicates[step.firstPredicate + k];
            const std::uint32_t position = ++counters[k];
            if (predicate.kind == PredicateKind::Position) {
                if (position != predicate.position) return false;
                exhausted = true;
            } else if (!Holds(predicate, element)) {
                return false;
            }
        }
        return true;
    }

    bool Holds(Predicate& predicate, DOMNode* element) {
        switch (predicate.kind) {
        case PredicateKind::AttrExists:
        case PredicateKind::AttrEquals: {
            const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
            const XMLSize_t count = attributes ? attributes->getLength() : 0;
            for (XMLSize_t i = 0; i < count; ++i) {
                const DOMNode* attr = attributes->item(i);
                if (!MatchAttribute(predicate.test, attr)) continue;
                if (predicate.kind == PredicateKind::AttrExists ||
                    Equals(static_cast<const xercesc::DOMAttr*>(attr)->getValue(), predicate.literal)) {
                    return true;
                }
            }
            return false;
        }
        case PredicateKind::ChildEquals:
            for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
                bool matched = false;
                if (MatchChild(predicate.test, child, matched) == ChildKind::EntityReference) unsure_ = true;
                if (matched && StringValueEquals(child, predicate.literal)) return true;
                if (unsure_) return false;
            }
            return false;
        case PredicateKind::Position:
            break;
        }
        return false;
    }

    // Whether the string value of element (its text and CDATA descendants in
    // document order) is literal, compared as it is read.
    bool StringValueEquals(const DOMNode* element, const TextView& literal) {
        std::size_t matched = 0;
        for (const DOMNode* node = NextInSubtree(element, element); node; node = NextInSubtree(node, element)) {
            const auto type = node->getNodeType();
            if (type == DOMNode::ENTITY_REFERENCE_NODE) {
                unsure_ = true;
                return false;
            }
            if (type != DOMNode::TEXT_NODE && type != DOMNode::CDATA_SECTION_NODE) continue;
            for (const XMLCh* c = node->getNodeValue(); c && *c; ++c, ++matched) {
                if (matched == literal.size || static_cast<Unit>(*c) != literal.data[matched]) return false;
            }
        }
        return matched == literal.size;
    }

    // Reorders the collected results (possibly repeated, in any order) into
    // document order without duplicates.
    void PutInDocumentOrder(const DOMNode* document) {
        if (out_.size() == begin_) return;
        const std::unordered_set<const DOMNode*> found(out_.begin() + static_cast<std::ptrdiff_t>(begin_), out_.end());
        out_.resize(begin_);
        const std::size_t wanted = firstOnly_ ? 1 : found.size();
        auto take = [&](const DOMNode* node) {
            if (found.count(node)) out_.push_back(const_cast<DOMNode*>(node));
            return out_.size() - begin_ == wanted;
        };
        for (const DOMNode* node = document; node; node = NextInSubtree(node, document)) {
            if (take(node)) return;
            const xercesc::DOMNamedNodeMap* attributes = node->getAttributes();
            const XMLSize_t count = attributes ? attributes->getLength() : 0;
            for (XMLSize_t i = 0; i < count; ++i) {
                if (take(attributes->item(i))) return;
            }
        }
    }

    CompiledPath& path_;
    const bool firstOnly_;
    std::vector<DOMNode*>& out_;
    const std::size_t begin_;
    bool collect_ = false;  // results need reordering after the walk
    bool done_ = false;
    bool unsure_ = false;
    std::array<DOMNode*, kMaxSteps> lastVisited_;  // per parent step: the last node it produced
};

}  // namespace

bool TrySelectFast(const DOMNode* context, const rzi::wstring& expression, bool firstOnly,
                   std::vector<DOMNode*>& out) {
    if (!context || expression.find(Unit(0)) != rzi::wstring::npos) return false;
    CompiledPath path;
    if (!PathParser(expression).Parse(path)) return false;
    const DOMNode* document = AttachedDocument(context);
    if (!document || !ResolvePrefixes(path, document)) return false;
    const std::size_t begin = out.size();
    if (!Evaluator(path, firstOnly, out).Run(context, document)) {
        out.resize(begin);
        return false;
    }
    return true;
}

}  // namespace rzxml_private
