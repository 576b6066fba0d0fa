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
//   Path      := '/' | '/' Relative | '//' NameStep Rest | Relative
//   Relative  := Step Rest
//   Rest      := ('/' Step | '//' NameStep)*  (an attribute or text() step only last)
//   Step      := '.' | '..' | NameStep | '@' AttrTest | 'text()'
//   NameStep  := ('*' | QName) Predicate*
//   AttrTest  := '*' | QName
//   Predicate := '[' Position ']' | '[' 'last()' ']' (first predicate of a
//                child step) | '[' Or ']'
//   Position  := [1-9][0-9]{0,8}
//   Or        := And ('or' And)*
//   And       := Unary ('and' Unary)*
//   Unary     := 'not(' Or ')' | Operand | Operand CmpOp Literal
//              | ('contains' | 'starts-with') '(' Operand ',' String ')'
//              | 'position()' CmpOp Number
//   Operand   := QName | '@' (QName | '*') | '.' | 'text()'
//   CmpOp     := '=' | '!=' | '<' | '<=' | '>' | '>='
//   Literal   := String | Number             (Number: up to 15 digits, an
//                                             optional fraction)
//   QName     := NCName (':' NCName)?        (ASCII names only)
//
// White space only between the tokens of a predicate, no other tokens.
// Comparisons follow XPath 1.0 for a node set against a literal: true when
// one node of the operand's set compares true; '=' and '!=' with a string
// compare strings, everything else compares numbers, converted with the
// processor's own conversion (DoubleSupport::toDouble). contains() and
// starts-with() take the string value of the operand's first node. Name tests follow the processor's node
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
// implementation; the processor's is the order of the DOM's attribute map.
#include "dom/RzFastPath.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/PlatformSupport/DoubleSupport.hpp>

#include "dom/RzAttributeValue.h"
#include "dom/RzChildIndex.h"
#include "dom/RzXPath.h"

namespace rzxml_private {
namespace {

using xercesc::DOMNode;
using Unit = unsigned short;

// Longer paths are valid but rare; they go to Xalan.
constexpr std::size_t kMaxSteps = 16;
constexpr std::size_t kMaxPredicates = 16;      // in the whole path
constexpr std::size_t kMaxStepPredicates = 8;   // on one step
constexpr std::size_t kMaxPositionDigits = 9;
constexpr std::size_t kMaxExpressionNodes = 32;  // in the whole path
constexpr std::size_t kMaxExpressionDepth = 8;
constexpr std::size_t kMaxNumberDigits = 15;     // integer part of a number literal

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

enum class PredicateKind : std::uint8_t { Position, Last, Expression };

struct Predicate {
    PredicateKind kind;
    std::uint32_t position;
    std::uint8_t expression;  // the root of an Expression predicate
};

// The node set a comparison or function reads.
enum class OperandKind : std::uint8_t { Child, Attribute, Self, Text };
enum class CompareOp : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };
enum class ExprKind : std::uint8_t { Or, And, Not, Exists, Compare, Contains, StartsWith, Position };

struct Expr {
    ExprKind kind;
    CompareOp op;
    OperandKind operand;
    bool numeric;          // the literal is a number
    std::uint8_t left;     // Or, And, Not: operands
    std::uint8_t right;
    NameTest test;         // Child, Attribute
    TextView literal;      // the string literal (Compare with a string, Contains, StartsWith)
    double number;         // the number literal
};

enum class StepKind : std::uint8_t { Self, Parent, Child, Descendant, Attribute, Text };

struct Step {
    StepKind kind;
    NameTest test;
    std::uint8_t firstPredicate;
    std::uint8_t predicateCount;
};

// Plain arrays, filled by the parser: no allocation per call.
struct CompiledPath {
    bool absolute;
    bool descendantFirst;  // '//' NameStep first: the step runs over every node of the document
    std::size_t stepCount;
    std::size_t predicateCount;
    std::array<Step, kMaxSteps> steps;
    std::array<Predicate, kMaxPredicates> predicates;
    std::size_t exprCount;
    std::array<Expr, kMaxExpressionNodes> exprs;
    bool numbers;  // number conversions are needed
};

bool IsNameStart(Unit c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(Unit c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsDigit(Unit c) { return c >= '0' && c <= '9'; }
bool IsSpace(Unit c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Names that are operators or node types in some positions: left to the processor.
bool IsReservedName(const TextView& name) {
    for (const char* word : {"and", "or", "mod", "div", "text", "node", "comment", "processing-instruction"}) {
        if (Equals(name, word)) return true;
    }
    return false;
}

// The processor's conversion of a string to a number (XPath's number()).
double ToXPathNumber(const XMLCh* text) {
    EnsureXPathEngine();  // the conversion's NaN is set up by the processor's start-up
    return xalanc::DoubleSupport::toDouble(text, xalanc::XalanMemMgrs::getDefaultXercesMemMgr());
}

bool Compare(CompareOp op, double a, double b) {
    using xalanc::DoubleSupport;
    switch (op) {
    case CompareOp::Eq: return DoubleSupport::equal(a, b);
    case CompareOp::Ne: return DoubleSupport::notEqual(a, b);
    case CompareOp::Lt: return DoubleSupport::lessThan(a, b);
    case CompareOp::Le: return DoubleSupport::lessThanOrEqual(a, b);
    case CompareOp::Gt: return DoubleSupport::greaterThan(a, b);
    case CompareOp::Ge: return DoubleSupport::greaterThanOrEqual(a, b);
    }
    return false;
}

class PathParser {
public:
    explicit PathParser(const rzi::wstring& text) : pos_(text.data()), end_(text.data() + text.size()) {}

    bool Parse(CompiledPath& path) {
        path.absolute = false;
        path.descendantFirst = false;
        path.stepCount = 0;
        path.predicateCount = 0;
        path.exprCount = 0;
        path.numbers = false;
        if (AtEnd()) return false;
        bool descendant = false;
        if (Eat('/')) {
            path.absolute = true;
            if (AtEnd()) return true;  // "/" alone: the document node
            descendant = Eat('/');
            path.descendantFirst = descendant;
        }
        for (;;) {
            bool last = false;
            if (descendant ? !ParseNameStep(path, StepKind::Descendant) : !ParseStep(path, last)) return false;
            if (AtEnd()) return true;
            if (last || !Eat('/')) return false;
            descendant = Eat('/');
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
        if (AtWord("text") && Peek(4) == '(' && Peek(5) == ')') {
            pos_ += 6;
            last = true;  // text nodes have no children: the path must end
            return AddStep(path, StepKind::Text, NameTest{}, 0);
        }
        return ParseNameStep(path, StepKind::Child);
    }

    // A child step or a '//' step (descendants by parent): [last()] may be
    // the first predicate of a child step only.
    bool ParseNameStep(CompiledPath& path, StepKind kind) {
        const bool lastAllowed = kind == StepKind::Child;
        NameTest test{};
        if (!ParseNameTest(test, true)) return false;
        std::size_t count = 0;
        while (Eat('[')) {
            if (path.predicateCount == kMaxPredicates || count == kMaxStepPredicates) return false;
            usesPosition_ = false;
            if (!ParsePredicate(path, path.predicates[path.predicateCount], lastAllowed && count == 0)) return false;
            // The processor counts position() in a later predicate differently
            // from a number predicate there: such steps are left to it.
            if (usesPosition_ && count > 0) return false;
            ++path.predicateCount;
            ++count;
        }
        return AddStep(path, kind, test, count);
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
    bool ParsePredicate(CompiledPath& path, Predicate& predicate, bool lastAllowed) {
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
            return Eat(']');
        }
        if (EatWord("last")) {
            SkipSpace();
            if (!lastAllowed || !Eat('(') || !SkipSpaceThen(')') || !SkipSpaceThen(']')) return false;
            predicate.kind = PredicateKind::Last;
            return true;
        }
        std::uint8_t root = 0;
        if (!ParseOr(path, root, 0) || !SkipSpaceThen(']')) return false;
        predicate.kind = PredicateKind::Expression;
        predicate.expression = root;
        return true;
    }

    void SkipSpace() {
        while (!AtEnd() && IsSpace(*pos_)) ++pos_;
    }
    bool SkipSpaceThen(Unit c) {
        SkipSpace();
        return Eat(c);
    }
    // The word as a whole name (not the start of a longer name).
    bool AtWord(const char* word) const {
        std::size_t i = 0;
        for (; word[i]; ++i) {
            if (Peek(i) != static_cast<unsigned char>(word[i])) return false;
        }
        return !IsNameChar(Peek(i)) && Peek(i) != ':';
    }
    bool EatWord(const char* word) {
        if (!AtWord(word)) return false;
        while (*word++) ++pos_;
        return true;
    }

    bool NewExpr(CompiledPath& path, const Expr& expr, std::uint8_t& index) {
        if (path.exprCount == kMaxExpressionNodes) return false;
        index = static_cast<std::uint8_t>(path.exprCount);
        path.exprs[path.exprCount++] = expr;
        return true;
    }

    // Or and And: operands joined by the operator, left to right; 'and'
    // binds closer.
    bool ParseOr(CompiledPath& path, std::uint8_t& index, std::size_t depth) {
        return ParseJoined(path, index, depth, "or", ExprKind::Or);
    }

    bool ParseJoined(CompiledPath& path, std::uint8_t& index, std::size_t depth, const char* word, ExprKind kind) {
        const bool isOr = kind == ExprKind::Or;
        if (isOr ? !ParseJoined(path, index, depth, "and", ExprKind::And) : !ParseUnary(path, index, depth)) return false;
        for (;;) {
            SkipSpace();
            if (!EatWord(word)) return true;
            std::uint8_t right = 0;
            if (isOr ? !ParseJoined(path, right, depth, "and", ExprKind::And) : !ParseUnary(path, right, depth)) {
                return false;
            }
            Expr expr{};
            expr.kind = kind;
            expr.left = index;
            expr.right = right;
            if (!NewExpr(path, expr, index)) return false;
        }
    }

    // The name of a function call: the word, white space, '('.
    bool EatFunction(const char* name) {
        const Unit* start = pos_;
        if (EatWord(name) && SkipSpaceThen('(')) return true;
        pos_ = start;
        return false;
    }

    bool ParseUnary(CompiledPath& path, std::uint8_t& index, std::size_t depth) {
        if (depth == kMaxExpressionDepth) return false;
        SkipSpace();
        Expr expr{};
        if (EatFunction("not")) {
            std::uint8_t inner = 0;
            if (!ParseOr(path, inner, depth + 1) || !SkipSpaceThen(')')) return false;
            expr.kind = ExprKind::Not;
            expr.left = inner;
            return NewExpr(path, expr, index);
        }
        const bool contains = EatFunction("contains");
        if (contains || EatFunction("starts-with")) {
            expr.kind = contains ? ExprKind::Contains : ExprKind::StartsWith;
            SkipSpace();
            if (!ParseOperand(expr) || !SkipSpaceThen(',')) return false;
            // The first node of an attribute wildcard is the processor's choice.
            if (expr.operand == OperandKind::Attribute && expr.test.kind == TestKind::AnyName) return false;
            SkipSpace();
            if (!ParseLiteral(expr.literal) || !SkipSpaceThen(')')) return false;
            return NewExpr(path, expr, index);
        }
        if (EatFunction("position")) {
            usesPosition_ = true;
            if (!SkipSpaceThen(')')) return false;
            SkipSpace();
            if (!ParseCompareOp(expr.op)) return false;
            SkipSpace();
            if (!ParseNumber(expr.number)) return false;
            expr.kind = ExprKind::Position;
            return NewExpr(path, expr, index);
        }
        if (!ParseOperand(expr)) return false;
        SkipSpace();
        if (!ParseCompareOp(expr.op)) {
            expr.kind = ExprKind::Exists;
            return NewExpr(path, expr, index);
        }
        SkipSpace();
        expr.kind = ExprKind::Compare;
        if (ParseLiteral(expr.literal)) {
            // Order comparisons convert the string to a number as well.
            expr.numeric = expr.op != CompareOp::Eq && expr.op != CompareOp::Ne;
            if (expr.numeric) expr.number = ToNumber(expr.literal);
        } else if (ParseNumber(expr.number)) {
            expr.numeric = true;
        } else {
            return false;
        }
        path.numbers = path.numbers || expr.numeric;
        return NewExpr(path, expr, index);
    }

    bool ParseOperand(Expr& expr) {
        if (Peek() == '.' && Peek(1) != '.' && !IsDigit(Peek(1))) {
            ++pos_;
            expr.operand = OperandKind::Self;
            return true;
        }
        if (Eat('@')) {
            expr.operand = OperandKind::Attribute;
            return ParseNameTest(expr.test, true);
        }
        if (EatFunction("text")) {
            expr.operand = OperandKind::Text;
            return SkipSpaceThen(')');
        }
        expr.operand = OperandKind::Child;
        if (!ParseNameTest(expr.test, true) || IsReservedName(expr.test.local)) return false;
        // A function call or an axis: not understood here.
        const Unit* after = pos_;
        SkipSpace();
        const bool plain = Peek() != '(' && Peek() != ':';
        pos_ = after;
        return plain;
    }

    bool ParseCompareOp(CompareOp& op) {
        switch (Peek()) {
        case '=':
            ++pos_;
            op = CompareOp::Eq;
            return true;
        case '!':
            if (Peek(1) != '=') return false;
            pos_ += 2;
            op = CompareOp::Ne;
            return true;
        case '<':
        case '>': {
            const bool less = *pos_++ == '<';
            const bool orEqual = Eat('=');
            op = less ? (orEqual ? CompareOp::Le : CompareOp::Lt) : (orEqual ? CompareOp::Ge : CompareOp::Gt);
            return true;
        }
        default:
            return false;
        }
    }

    // Digits ('.' Digits?)? | '.' Digits, converted as the processor converts it.
    bool ParseNumber(double& number) {
        const Unit* start = pos_;
        std::size_t digits = 0;
        while (IsDigit(Peek())) {
            ++pos_;
            ++digits;
        }
        std::size_t fraction = 0;
        if (Eat('.')) {
            while (IsDigit(Peek())) {
                ++pos_;
                ++fraction;
            }
        }
        if ((digits == 0 && fraction == 0) || digits > kMaxNumberDigits || fraction > kMaxNumberDigits) return false;
        if (IsNameChar(Peek())) return false;  // "1a", "1.2.3"
        number = ToNumber(TextView{start, static_cast<std::size_t>(pos_ - start)});
        return true;
    }

    static double ToNumber(const TextView& text) {
        const std::basic_string<XMLCh> terminated(text.data, text.data + text.size);
        return ToXPathNumber(terminated.c_str());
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
    bool usesPosition_ = false;  // the predicate being parsed calls position()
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
            const XMLCh* uri = AttributeValue(attr);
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
    for (std::size_t i = 0; i < path.exprCount; ++i) {
        if (!ResolveTest(path.exprs[i].test, documentElement)) return false;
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
        // After a leading '//' the context nodes may nest; only self steps
        // and a final attribute step keep their results in document order
        // whatever the nesting. Child steps keep it while no context node
        // lies inside another; parent steps can leave the context's subtree.
        // A '//' step further on runs from context nodes that may nest or
        // repeat: its results are always put in order.
        if (path.descendantFirst) {
            for (std::size_t i = 1; i < path.stepCount; ++i) {
                const StepKind kind = path.steps[i].kind;
                if (kind != StepKind::Self && kind != StepKind::Attribute) collect_ = true;
                if (kind == StepKind::Parent || kind == StepKind::Descendant) leavesSubtree_ = true;
            }
        }
        for (std::size_t i = 1; i < path.stepCount; ++i) {
            if (path.steps[i].kind == StepKind::Descendant) collect_ = leavesSubtree_ = true;
        }
        lastVisited_.fill(nullptr);
    }

    // False when the evaluator met something it does not model.
    bool Run(const DOMNode* context, const DOMNode* document) {
        Continue(0, const_cast<DOMNode*>(path_.absolute ? document : context));
        if (!unsure_ && collect_ && (nested_ || leavesSubtree_ || firstOnly_)) PutInDocumentOrder(document);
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
        case StepKind::Descendant:
            DescendantStep(index, node);
            break;
        case StepKind::Attribute:
            AttributeStep(step, node);
            break;
        case StepKind::Text:
            TextStep(node);
            break;
        }
    }

    void ChildStep(std::size_t index, DOMNode* parent) {
        Step& step = path_.steps[index];
        std::array<std::uint32_t, kMaxStepPredicates> counters{};
        if (step.predicateCount > 0 && path_.predicates[step.firstPredicate].kind == PredicateKind::Last) {
            // [last()] keeps the last candidate only: found from the end.
            DOMNode* last = nullptr;
            for (DOMNode* child = parent->getLastChild(); child && !last; child = child->getPreviousSibling()) {
                bool matched = false;
                if (MatchChild(step.test, child, matched) == ChildKind::EntityReference) {
                    unsure_ = true;
                    return;
                }
                if (matched) last = child;
            }
            // Siblings before it cannot change which node is last, entity
            // references among them included.
            if (!last) return;
            bool exhausted = false;
            counters[0] = 1;
            if (PassesPredicates(step, last, counters.data(), exhausted, 1)) Continue(index + 1, last);
            return;
        }
        // One child: false once the step is done.
        const auto visit = [&](DOMNode* child) {
            bool matched = false;
            if (MatchChild(step.test, child, matched) == ChildKind::EntityReference) {
                unsure_ = true;
                return false;
            }
            if (!matched) return true;
            bool exhausted = false;
            if (PassesPredicates(step, child, counters.data(), exhausted, 0)) {
                Continue(index + 1, child);
            }
            return !(Stopped() || exhausted);
        };
        // A step like order[@id='v'] over a long list of children reads its
        // candidates from the list's index once the list has one.
        const IndexableStep indexable = IndexableStepOf(step);
        if (indexable.eligible) {
            std::vector<DOMNode*> candidates;
            switch (IndexedChildren(parent, indexable.element, indexable.attribute, indexable.value, candidates)) {
            case IndexAnswer::kUnsure:
                unsure_ = true;
                return;
            case IndexAnswer::kFound:
                for (DOMNode* child : candidates) {
                    if (!visit(child)) return;
                }
                return;
            case IndexAnswer::kNotIndexed:
                break;
            }
        }
        std::size_t scanned = 0;
        for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
            ++scanned;
            if (!visit(child)) break;
        }
        if (indexable.eligible && !unsure_) NoteChildrenScanned(parent, indexable.element, indexable.attribute, scanned);
    }

    // What a child step needs to be served by an index: a plain name and one
    // predicate comparing a plain attribute name with a string literal.
    struct IndexableStep {
        bool eligible = false;
        std::u16string_view element, attribute, value;
    };
    IndexableStep IndexableStepOf(const Step& step) const {
        if (step.predicateCount != 1 || step.test.kind != TestKind::Local) return {};
        const Predicate& predicate = path_.predicates[step.firstPredicate];
        if (predicate.kind != PredicateKind::Expression) return {};
        const Expr& e = path_.exprs[predicate.expression];
        if (e.kind != ExprKind::Compare || e.op != CompareOp::Eq || e.operand != OperandKind::Attribute || e.numeric ||
            e.test.kind != TestKind::Local) {
            return {};
        }
        return {true, View(step.test.local), View(e.test.local), View(e.literal)};
    }
    static std::u16string_view View(const TextView& v) {
        return std::u16string_view(reinterpret_cast<const char16_t*>(v.data), v.size);
    }

    // A '//' NameStep: the step applied to every descendant of root, walked
    // in document order with one set of position counters per parent.
    void DescendantStep(std::size_t index, DOMNode* root) {
        struct Frame {
            DOMNode* next;
            bool exhausted;    // a position predicate was met among these siblings
            bool insideMatch;  // an ancestor passed the step
            std::array<std::uint32_t, kMaxStepPredicates> counters;
        };
        Step& step = path_.steps[index];
        std::vector<Frame> stack;
        stack.push_back(Frame{root->getFirstChild(), false, false, {}});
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
            bool passed = false;
            if (candidate && !frame.exhausted) {
                bool exhausted = false;
                passed = PassesPredicates(step, node, frame.counters.data(), exhausted, 0);
                if (passed) {
                    nested_ = nested_ || frame.insideMatch;
                    Continue(index + 1, node);
                }
                if (Stopped()) return;
                frame.exhausted = exhausted;
            }
            const bool insideMatch = frame.insideMatch || passed;
            if (DOMNode* child = node->getFirstChild()) stack.push_back(Frame{child, false, insideMatch, {}});
        }
    }

    // The processor's order of one element's attributes is the order of
    // the DOM's attribute map.
    void AttributeStep(Step& step, DOMNode* element) {
        const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
        const XMLSize_t count = attributes ? attributes->getLength() : 0;
        for (XMLSize_t i = 0; i < count && !Stopped(); ++i) {
            DOMNode* attr = attributes->item(i);
            if (MatchAttribute(step.test, attr)) Emit(attr);
        }
    }

    // Whether the text() children of element are the DOM's text node
    // children: not when two text or CDATA nodes are adjacent (one text node
    // in XPath) or an entity reference hides text; the evaluation is then
    // left to the processor.
    bool TextChildrenAreSure(const DOMNode* element) {
        bool previousText = false;
        for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
            const auto type = child->getNodeType();
            const bool text = type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE;
            if ((text && previousText) || type == DOMNode::ENTITY_REFERENCE_NODE) {
                unsure_ = true;
                return false;
            }
            previousText = text;
        }
        return true;
    }

    // text(): the text node children; the processor's text() test over the
    // parser DOM passes no CDATA sections.
    void TextStep(DOMNode* element) {
        if (!TextChildrenAreSure(element)) return;
        for (DOMNode* child = element->getFirstChild(); child && !Stopped(); child = child->getNextSibling()) {
            if (child->getNodeType() == DOMNode::TEXT_NODE) Emit(child);
        }
    }

    // Applies the step's predicates in order, from predicate first on.
    // counters[k] counts the candidates that reached predicate k: a
    // candidate's position there. exhausted: a position predicate was met,
    // so no later sibling can pass.
    bool PassesPredicates(const Step& step, DOMNode* element, std::uint32_t* counters, bool& exhausted,
                          std::size_t first) {
        for (std::size_t k = first; k < step.predicateCount; ++k) {
            const Predicate& predicate = path_.predicates[step.firstPredicate + k];
            const std::uint32_t position = ++counters[k];
            if (predicate.kind == PredicateKind::Position) {
                if (position != predicate.position) return false;
                exhausted = true;
            } else if (predicate.kind == PredicateKind::Last) {
                unsure_ = true;  // only the first predicate of a child step, handled there
                return false;
            } else if (!Holds(predicate.expression, element, position) || unsure_) {
                return false;
            }
        }
        return true;
    }

    bool Holds(std::uint8_t index, DOMNode* element, std::uint32_t position) {
        Expr& expr = path_.exprs[index];
        switch (expr.kind) {
        case ExprKind::Or:
            return Holds(expr.left, element, position) || Holds(expr.right, element, position);
        case ExprKind::And:
            return Holds(expr.left, element, position) && Holds(expr.right, element, position);
        case ExprKind::Not:
            return !Holds(expr.left, element, position);
        case ExprKind::Position:
            return Compare(expr.op, static_cast<double>(position), expr.number);
        case ExprKind::Exists:
            // Only whether the set has a node: no string value is taken (an
            // element's is its whole subtree, which made [child] on deep
            // trees grow with the square of the depth).
            return AnyOperandNode(expr, element, [](const DOMNode*) { return true; });
        case ExprKind::Compare:
            if (expr.numeric) {
                return AnyOperandValue(expr, element,
                                       [&](const XMLCh* value) { return Compare(expr.op, ToXPathNumber(value), expr.number); });
            }
            return AnyOperandValue(expr, element, [&](const XMLCh* value) {
                return Equals(value, expr.literal) == (expr.op == CompareOp::Eq);
            });
        case ExprKind::Contains:
        case ExprKind::StartsWith: {
            // The string value of the first node of the set; "" for none.
            const XMLCh* value = nullptr;
            AnyOperandValue(expr, element, [&](const XMLCh* v) {
                value = v;
                return true;
            });
            const std::basic_string_view<XMLCh> text = value ? std::basic_string_view<XMLCh>(value) : std::basic_string_view<XMLCh>();
            const std::basic_string_view<XMLCh> wanted(reinterpret_cast<const XMLCh*>(expr.literal.data), expr.literal.size);
            return expr.kind == ExprKind::Contains ? text.find(wanted) != text.npos : text.substr(0, wanted.size()) == wanted;
        }
        }
        return false;
    }

    // Calls visit with each node of the operand's node set (in document
    // order, attributes in the element's order) until it returns true;
    // whether one did.
    template <class Visit>
    bool AnyOperandNode(Expr& expr, DOMNode* element, Visit&& visit) {
        switch (expr.operand) {
        case OperandKind::Self:
            return visit(element);
        case OperandKind::Attribute: {
            const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
            const XMLSize_t count = attributes ? attributes->getLength() : 0;
            for (XMLSize_t i = 0; i < count; ++i) {
                const DOMNode* attr = attributes->item(i);
                if (MatchAttribute(expr.test, attr) && visit(attr)) return true;
            }
            return false;
        }
        case OperandKind::Child:
            for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
                bool matched = false;
                if (MatchChild(expr.test, child, matched) == ChildKind::EntityReference) unsure_ = true;
                if (unsure_) return false;
                if (matched && visit(child)) return true;
                if (unsure_) return false;
            }
            return false;
        case OperandKind::Text: {
            if (!TextChildrenAreSure(element)) return false;
            for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
                if (child->getNodeType() == DOMNode::TEXT_NODE && visit(child)) return true;
            }
            return false;
        }
        }
        return false;
    }

    // Calls test with the string value of each node of the operand's node
    // set, as AnyOperandNode visits them.
    template <class Test>
    bool AnyOperandValue(Expr& expr, DOMNode* element, Test&& test) {
        return AnyOperandNode(expr, element, [&](const DOMNode* node) {
            switch (node->getNodeType()) {
            case DOMNode::ATTRIBUTE_NODE: return test(AttributeValue(node));
            case DOMNode::TEXT_NODE: return test(node->getNodeValue());
            default: return StringValue(node, test);
            }
        });
    }

    // Calls test with the string value of element (its text and CDATA
    // descendants in document order): the text itself when it is one node,
    // else joined in a buffer kept for the evaluation.
    template <class Test>
    bool StringValue(const DOMNode* element, Test&& test) {
        static const XMLCh kEmpty[] = {0};
        // The common cases first: no child, or one text child.
        const DOMNode* first = element->getFirstChild();
        if (!first) return test(kEmpty);
        const auto firstType = first->getNodeType();
        if ((firstType == DOMNode::TEXT_NODE || firstType == DOMNode::CDATA_SECTION_NODE) && !first->getNextSibling()) {
            return test(first->getNodeValue());
        }
        const DOMNode* only = nullptr;
        std::size_t pieces = 0;
        for (const DOMNode* node = NextInSubtree(element, element); node; node = NextInSubtree(node, element)) {
            const auto type = node->getNodeType();
            if (type == DOMNode::ENTITY_REFERENCE_NODE) {
                unsure_ = true;
                return false;
            }
            if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE) {
                only = node;
                ++pieces;
            }
        }
        if (pieces == 0) return test(kEmpty);
        if (pieces == 1) return test(only->getNodeValue());
        joined_.clear();
        for (const DOMNode* node = NextInSubtree(element, element); node; node = NextInSubtree(node, element)) {
            const auto type = node->getNodeType();
            if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE) joined_ += node->getNodeValue();
        }
        return test(joined_.c_str());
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
    bool collect_ = false;        // results may need reordering after the walk
    bool nested_ = false;         // a context node of the '//' step lay inside another
    bool leavesSubtree_ = false;  // a parent step follows the '//' step
    bool done_ = false;
    bool unsure_ = false;
    std::array<DOMNode*, kMaxSteps> lastVisited_;  // per parent step: the last node it produced
    std::basic_string<XMLCh> joined_;               // a string value of several text nodes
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
