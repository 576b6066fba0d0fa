#include "dom/RzXPathNesting.h"

#include <array>
#include <cstdint>
#include <string>

#include "frame/RzErrorGuard.h"
#include "frame/RzXMLCh.h"

namespace rzxml_private {

const char* const kXPathTooDeepMessage = "The XPath expression is nested deeper than 256 levels";

namespace {

static_assert(kMaxXPathNestingLevels == 256, "kXPathTooDeepMessage names the bound");

// The measure counts units: a bracket level is kOperatorsPerLevel units, a
// pending operator one.
constexpr std::size_t kMaxUnits = kMaxXPathNestingLevels * kOperatorsPerLevel;

// Operator kinds from the loosest to the tightest binding. An operator ends
// the pending chains of every tighter kind before it: the parser has
// returned from them.
enum OperatorKind : unsigned { kOr, kAnd, kEquality, kRelational, kAdditive, kMultiplicative, kUnary, kKinds };

// Reads text as the processor's tokenizer does and keeps the nesting the
// parser would be in at each token. It stops as soon as the nesting passes
// the bound, so that no more than the bound's brackets are ever open.
class NestingScan {
public:
    NestingScan() { levels_[0] = Level{}; }

    // Scans text[at, end) as one expression; with stopAtBrace, it ends at
    // the first '}' outside string literals (the end of an expression in an
    // attribute value template). Returns the position after the expression.
    std::size_t Scan(const XMLCh* text, std::size_t at, std::size_t end, bool stopAtBrace) {
        for (; at < end && !tooDeep_; ++at) {
            const XMLCh c = text[at];
            if (inWord_) {
                const bool endsExpression = stopAtBrace && c == u'}';
                const bool axis = c == u':' && at + 1 < end && text[at + 1] == u':';
                if (IsWordUnit(c) && !endsExpression && !axis) continue;
                EndWord(text, at);
            }
            switch (c) {
            case u'\'':
            case u'"': {
                std::size_t close = at + 1;
                while (close < end && text[close] != c) ++close;
                // An unterminated literal fails the tokenizer before the
                // parser runs: nothing after it nests.
                if (close == end) return end;
                at = close;
                operand_ = true;
                break;
            }
            case u' ':
            case u'\t':
            case u'\r':
            case u'\n':
                break;
            case u'(':
            case u'[':
                Open();
                break;
            case u')':
            case u']':
                Close();
                break;
            case u',':
                EndChains(0);
                operand_ = false;
                break;
            case u'*':
                // After an operand a multiplication, otherwise a name test.
                if (operand_) {
                    Operator(kMultiplicative);
                } else {
                    operand_ = true;
                }
                break;
            case u'-':
                Operator(operand_ ? kAdditive : kUnary);
                break;
            case u'+':
                Operator(kAdditive);
                break;
            case u'=':
                Operator(kEquality);
                break;
            case u'!':
            case u'<':
            case u'>':
                // "!=", "<=" and ">=" are one operator.
                Operator(c == u'!' ? kEquality : kRelational);
                if (at + 1 < end && text[at + 1] == u'=') ++at;
                break;
            case u':':
                // "::" after an axis name (a single ':' belongs to a name).
                if (at + 1 < end && text[at + 1] == u':') {
                    ++at;
                    operand_ = false;
                } else {
                    StartWord(at);
                }
                break;
            case u'}':
                if (stopAtBrace) return at + 1;
                StartWord(at);
                break;
            case u'@':
            case u'/':
            case u'|':
            case u'$':
            case u'\\':
            case u'^':
                operand_ = false;
                break;
            default:
                if (c >= u'0' && c <= u'9') {
                    at = SkipNumber(text, at, end);
                    operand_ = true;
                } else {
                    StartWord(at);
                }
                break;
            }
        }
        if (inWord_) EndWord(text, at);
        return at;
    }

    bool TooDeep() const { return tooDeep_; }

private:
    // The pending operators of each kind at one bracket level. Left
    // uninitialised until the level opens: the scan runs on every selection.
    struct Level {
        std::array<std::uint16_t, kKinds> pending;
    };

    // Units that end a name token, as the tokenizer splits them.
    static bool IsWordUnit(XMLCh c) {
        switch (c) {
        case u'\'': case u'"': case u' ': case u'\t': case u'\r': case u'\n': case u'(': case u'[': case u')':
        case u']': case u',': case u'*': case u'+': case u'=': case u'!': case u'<': case u'>': case u'@':
        case u'/': case u'|': case u'$': case u'\\': case u'^':
            return false;
        default:
            return true;  // '-', ':', '.' and digits continue a name
        }
    }

    // A number: digits with at most one '.'; returns its last position.
    static std::size_t SkipNumber(const XMLCh* text, std::size_t at, std::size_t end) {
        bool point = false;
        while (at + 1 < end) {
            const XMLCh next = text[at + 1];
            if (next == u'.' && !point) {
                point = true;
            } else if (next < u'0' || next > u'9') {
                break;
            }
            ++at;
        }
        return at;
    }

    void StartWord(std::size_t at) {
        inWord_ = true;
        wordStart_ = at;
    }

    // A name ends: after an operand, "or", "and", "div" and "mod" are
    // operators; a name ending in ':' is a prefix (a '*' after it is a
    // name test).
    void EndWord(const XMLCh* text, std::size_t end) {
        inWord_ = false;
        const std::size_t length = end - wordStart_;
        const XMLCh* word = text + wordStart_;
        const auto is = [&](const char16_t* name, std::size_t n) {
            return length == n && std::char_traits<char16_t>::compare(word, name, n) == 0;
        };
        if (operand_) {
            if (is(u"or", 2)) return Operator(kOr);
            if (is(u"and", 3)) return Operator(kAnd);
            if (is(u"div", 3) || is(u"mod", 3)) return Operator(kMultiplicative);
        }
        operand_ = word[length - 1] != u':';
    }

    void Operator(OperatorKind kind) {
        EndChains(kind + 1);
        ++levels_[open_].pending[kind];
        Add(1);
        operand_ = false;
    }

    // Ends the pending chains of the current level from kind `from` on.
    void EndChains(unsigned from) {
        Level& level = levels_[open_];
        for (unsigned k = from; k < kKinds; ++k) {
            units_ -= level.pending[k];
            level.pending[k] = 0;
        }
    }

    void Open() {
        operand_ = false;
        // Past the bound the scan stops (Add), so open_ stays in range.
        levels_[++open_] = Level{};
        Add(kOperatorsPerLevel);
    }

    // A closing bracket without an opening one is a syntax error the parser
    // reports; it nests nothing.
    void Close() {
        operand_ = true;
        if (open_ == 0) return;
        EndChains(0);
        --open_;
        units_ -= kOperatorsPerLevel;
    }

    void Add(std::size_t units) {
        units_ += units;
        if (units_ > kMaxUnits) tooDeep_ = true;
    }

    std::array<Level, kMaxXPathNestingLevels + 2> levels_;  // [0]: outside any bracket
    std::size_t open_ = 0;
    std::size_t units_ = 0;
    bool tooDeep_ = false;
    bool operand_ = false;  // the last token ends an operand
    bool inWord_ = false;
    std::size_t wordStart_ = 0;
};

}  // namespace

bool XPathTooDeep(const XMLCh* text, std::size_t length) {
    NestingScan scan;
    scan.Scan(text, 0, length, false);
    return scan.TooDeep();
}

bool XPathTooDeep(const rzi::wstring& expression) { return XPathTooDeep(ToXMLCh(expression), expression.size()); }

bool TemplateTooDeep(const XMLCh* text, std::size_t length) {
    for (std::size_t at = 0; at < length;) {
        const XMLCh c = text[at];
        if ((c == u'{' || c == u'}') && at + 1 < length && text[at + 1] == c) {
            at += 2;  // a literal brace
        } else if (c == u'{') {
            NestingScan scan;
            at = scan.Scan(text, at + 1, length, true);
            if (scan.TooDeep()) return true;
        } else {
            ++at;
        }
    }
    return false;
}

bool AttributeValueTooDeep(const XMLCh* value, std::size_t length) {
    return XPathTooDeep(value, length) || TemplateTooDeep(value, length);
}

void RefuseDeepXPath(const rzi::wstring& expression, const char* context, unsigned long code) {
    if (XPathTooDeep(expression)) Raise(context, code, kXPathTooDeepMessage);
}

}  // namespace rzxml_private
