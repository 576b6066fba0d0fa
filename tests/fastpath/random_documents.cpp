/*
 * Builds random XML documents, random paths and expressions to run over them, and readable text
 * for the nodes they select. Documents come either from TextWriter, whose text goes through
 * ParseDocument, or from ApiBuilder, which makes or extends a DOM tree directly. Path generators
 * draw from the same name and value tables or, for guided paths, read a real element's names,
 * attributes and position. The caller's Rng is the state that the generators share, and each draw
 * advances it. Adding, removing or reordering a draw therefore changes everything generated after
 * it from the same seed.
 */
#include "fastpath/fastpath_test_support.h"

#include <algorithm>
#include <iterator>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace fastpath_test {

using namespace xercesc;

namespace {

// Names and values shared by documents and paths, so that paths often hit.
const char* const kLocalNames[] = {"a", "a", "a", "b", "b", "b", "c", "c", "order", "customer", "x-y", "d.e",
                                   "div", "text", "child", "node", "or", "mod", "a..", "ancestor",
                                   "processing-instruction"};
// All of these are in kLocalNames too, so element tests drawn from that table can name the
// elements whose string values get compared.
const char* const kValueNames[] = {"a", "b", "c", "customer"};
// Unprefixed names that need no declaration. TextWriter::Attributes adds p:id and q:k when their
// prefixes are in scope.
const char* const kAttrNames[] = {"id", "k", "x-y"};
// These go unescaped into CDATA sections, comments, processing instructions and XPath literals. A
// new value must therefore not contain "]]>", "--", "?>" or either quote character, nor end in
// "-". Characters such as & are fine, because Escape handles them where text or attribute values
// need it.
const char* const kValues[] = {"v", "1", "2", "a b", "", "v1", "x&y", " 2 ", "1.5", "-1", "Smith"};

// TextWriter binds p to the first URI at the document element and to the second further down, so
// one prefix can mean two namespaces within a document.
const char* const kPrefixUri = "urn:p";
const char* const kPrefixUri2 = "urn:p2";
const char* const kQUri = "urn:q";
const char* const kDefaultUri = "urn:d";

// Covers element text and double-quoted attribute values: "x&y" becomes "x&amp;y". Each input
// character is looked at once, so the & of a replacement is not escaped again. A > is left alone.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// ---- XML text documents ----------------------------------------------------

struct Scope {
    // Which prefixes are bound at this point, not to which URI. Element takes its Scope by value,
    // so a declaration reaches the element's descendants but not its siblings.
    bool p = false;
    bool q = false;
    bool defaultNs = false;
};

// The general entities of documents with entity references: text, an
// element with an attribute, mixed content, nested references (down to an
// element inside an element), nothing, a comment with a processing
// instruction. Their elements are unprefixed, so that they parse wherever
// they are referenced.
const char* const kEntityDeclarations =
    "<!ENTITY t1 'v'><!ENTITY t2 '1'><!ENTITY t3 'a b'><!ENTITY el '<a id=\"1\">v</a>'>"
    "<!ENTITY mx 'v<b k=\"v\">1</b>2'><!ENTITY nr '&t1;<c>&t2;</c>&t3;'><!ENTITY dp '<d>&mx;&t1;</d>'>"
    "<!ENTITY em ''><!ENTITY cp '<!--x--><?pi y?>'>";
// Each name here must be declared in kEntityDeclarations, since a reference to an undeclared
// entity makes these documents ill-formed.
const char* const kContentEntities[] = {"t1", "t2", "t3", "el", "mx", "nr", "dp", "em", "cp"};
// XML forbids < in an attribute value even when it arrives through an entity. That keeps out el,
// mx, cp and also nr and dp, whose replacement texts hold elements or comments directly.
const char* const kTextEntities[] = {"t1", "t2", "t3", "em"};  // also in attribute values

// Writes the text in one pass: Element emits a start tag, calls Child for its contents, and Child
// may call Element again. All of them append to the same string, so the order of calls is the
// order of the text.
class TextWriter {
public:
    // entities: the document declares kEntityDeclarations and refers to
    // them; it then has no CDATA sections.
    TextWriter(Rng& rng, bool entities) : rng_(rng), entities_(entities) {}

    // The DOCTYPE must come before the root element. It names r whatever the root is called, which
    // breaks a validity constraint but not well-formedness, so the text parses as long as
    // validation is off.
    std::string Document() {
        std::string out;
        if (entities_) out += std::string("<!DOCTYPE r [") + kEntityDeclarations + "]>";
        if (Chance(rng_, 20)) out += "<?pi before?>";
        if (Chance(rng_, 20)) out += "<!--before-->";
        Element(0, Scope{}, out, true);
        if (Chance(rng_, 15)) out += "<!--after-->";
        return out;
    }

private:
    // Declarations are chosen first because they set the flags in scope that ElementName and
    // Attributes consult. A start tag may thus use a prefix that it declares itself.
    void Element(int depth, Scope scope, std::string& out, bool root) {
        std::string attrs;
        if (root) {
            if (Chance(rng_, 75)) Declare(attrs, "xmlns:p", kPrefixUri, scope.p);
            if (Chance(rng_, 30)) Declare(attrs, "xmlns:q", kQUri, scope.q);
            if (Chance(rng_, 20)) Declare(attrs, "xmlns", kDefaultUri, scope.defaultNs);
        } else {
            if (Chance(rng_, 10)) Declare(attrs, "xmlns:q", kQUri, scope.q);
            if (Chance(rng_, 8)) Declare(attrs, "xmlns:p", kPrefixUri2, scope.p);
            if (Chance(rng_, 8)) Declare(attrs, "xmlns", kDefaultUri, scope.defaultNs);
            else if (scope.defaultNs && Chance(rng_, 10)) {
                // An empty value takes the default namespace away again for this element and its
                // descendants. Being the else branch of the declaration above, it cannot put a
                // second xmlns attribute on the same tag, which would be ill-formed.
                attrs += " xmlns=\"\"";
                scope.defaultNs = false;
            }
        }
        const std::string name = ElementName(scope, OneOf(rng_, kLocalNames));
        Attributes(scope, attrs);
        out += "<" + name + attrs;
        // The root has depth 0. From depth 4 on there is at most one child, and Child starts no
        // further Element there, so the recursion ends.
        const unsigned children = depth >= 4 ? Pick(rng_, 2) : Pick(rng_, 5);
        // Half of the childless elements are written as <a/>, the others as <a></a>.
        if (children == 0 && Chance(rng_, 50)) {
            out += "/>";
            return;
        }
        out += ">";
        for (unsigned i = 0; i < children; ++i) Child(depth, scope, out);
        out += "</" + name + ">";
    }

    void Child(int depth, const Scope& scope, std::string& out) {
        const unsigned r = Pick(rng_, 100);
        // At depth 4 the draws below 45 fall through to the next branch, so a ValueElement comes
        // up in 60 of 100 cases instead of 15.
        if (r < 45 && depth < 4) {
            Element(depth + 1, scope, out, false);
        } else if (r < 60) {
            ValueElement(scope, out);
        } else if (r < 80) {
            out += Escape(OneOf(rng_, kValues));
            // Puts a reference right after text. "v" followed by &t2; has the string value "v1",
            // which is itself an entry of kValues, although the tree may hold it in separate
            // nodes.
            if (entities_ && Chance(rng_, 30)) out += Reference(kTextEntities);
        } else if (r < 87) {
            // CDATA content is literal, so the value goes in without Escape: "x&y" stays as it is.
            out += entities_ ? Reference(kContentEntities) : "<![CDATA[" + std::string(OneOf(rng_, kValues)) + "]]>";
        } else if (r < 94) {
            out += "<!--" + std::string(OneOf(rng_, kValues)) + "-->";
        } else {
            out += "<?pi " + std::string(OneOf(rng_, kValues)) + "?>";
        }
    }

    // An element whose string value is worth comparing: text, possibly split
    // over nested elements, CDATA sections and comments.
    void ValueElement(const Scope& scope, std::string& out) {
        // The name comes from the short kValueNames table, which makes a path test on the same
        // name more likely to meet this element.
        const std::string name = ElementName(scope, OneOf(rng_, kValueNames));
        std::string attrs;
        Attributes(scope, attrs);
        out += "<" + name + attrs + ">";
        const unsigned shape = Pick(rng_, 10);
        if (shape < 5) {
            out += Escape(OneOf(rng_, kValues));
            if (entities_ && Chance(rng_, 50)) out += Reference(kTextEntities);
        } else if (shape < 8) {
            // "v<i>1</i>" has the string value "v1" spread over two elements. With the entity mx
            // in front of <i>1</i> it becomes "v121".
            out += entities_ && Chance(rng_, 50) ? Reference(kContentEntities) + "<i>1</i>" : "v<i>1</i>";
        } else {
            // Both forms also amount to "v1", because comments and processing instructions add
            // nothing to an element's string value.
            out += entities_ ? "v<!--x-->&t2;<?pi x?>" : "v<!--x--><![CDATA[1]]><?pi x?>";
        }
        out += "</" + name + ">";
    }

    // flag is a member of the calling Element's own Scope copy. The URI is written unescaped, so
    // it must not contain &, < or a double quote.
    void Declare(std::string& attrs, const char* name, const char* uri, bool& flag) {
        attrs += std::string(" ") + name + "=\"" + uri + "\"";
        flag = true;
    }

    // Uses a prefix only when it is bound, since an unbound one is an error under namespace
    // processing. With p and q both in scope, each gets half of the 25 percent; with one of them,
    // it gets all.
    std::string ElementName(const Scope& scope, const std::string& local) {
        if ((scope.p || scope.q) && Chance(rng_, 25)) {
            const bool useP = scope.p && (!scope.q || Chance(rng_, 50));
            return std::string(useP ? "p:" : "q:") + local;
        }
        return local;
    }

    // Shuffling the distinct names and taking the first few gives a random choice without repeats,
    // as a repeated attribute would make the tag ill-formed. At most three are taken. xml:lang
    // needs no condition because the xml prefix is bound by definition.
    void Attributes(const Scope& scope, std::string& attrs) {
        std::vector<std::string> names(std::begin(kAttrNames), std::end(kAttrNames));
        if (scope.p) names.push_back("p:id");
        if (scope.q) names.push_back("q:k");
        names.push_back("xml:lang");
        std::shuffle(names.begin(), names.end(), rng_);
        const unsigned count = Pick(rng_, 4);
        for (unsigned i = 0; i < count && i < names.size(); ++i) {
            std::string value = Escape(OneOf(rng_, kValues));
            if (entities_ && Chance(rng_, 30)) value += Reference(kTextEntities);
            attrs += " " + names[i] + "=\"" + value + "\"";
        }
    }

    template <std::size_t N>
    std::string Reference(const char* const (&names)[N]) {
        return "&" + std::string(OneOf(rng_, names)) + ";";
    }

    Rng& rng_;
    const bool entities_;
};

// ---- DOM API documents -----------------------------------------------------

class ApiBuilder {
public:
    // doc is borrowed, and the nodes made through it belong to it. Build expects a document
    // without a document element; Grow expects one that already has its elements.
    ApiBuilder(Rng& rng, DOMDocument* doc) : rng_(rng), doc_(doc) {}

    // The optional comment is appended before the root so that it precedes it in document order.
    // The whole subtree is built before the root is attached.
    void Build() {
        if (Chance(rng_, 20)) doc_->appendChild(doc_->createComment(X("before").c_str()));
        DOMElement* root = MakeElement(0);
        // MakeElement may already have set xmlns:p to kPrefixUri2 on the root. setAttribute finds
        // it by name and replaces its value, so no second declaration arises.
        if (Chance(rng_, 60)) root->setAttribute(X("xmlns:p").c_str(), X(kPrefixUri).c_str());
        if (Chance(rng_, 20)) root->setAttributeNS(XMLUni::fgXMLNSURIName, X("xmlns:q").c_str(), X(kQUri).c_str());
        doc_->appendChild(root);
    }

    // Adds DOM level 1 nodes to a parsed document, as the data store does
    // when it creates paths.
    void Grow() {
        // The elements are collected before anything is added, so additions are not themselves
        // picked as parents. The targets must be writable: DOM makes the contents of entity
        // reference nodes read-only, which is why this suits text without references.
        std::vector<DOMNode*> elements;
        for (DOMNode* n : AllNodes(doc_)) {
            if (n->getNodeType() == DOMNode::ELEMENT_NODE) elements.push_back(n);
        }
        if (elements.empty()) return;
        const unsigned additions = 1 + Pick(rng_, 4);
        for (unsigned i = 0; i < additions; ++i) {
            auto* parent = static_cast<DOMElement*>(elements[Pick(rng_, static_cast<unsigned>(elements.size()))]);
            if (Chance(rng_, 30)) {
                // If the parent already has an attribute of that name, this changes its value
                // instead of adding a node.
                parent->setAttribute(X(OneOf(rng_, kAttrNames)).c_str(), X(OneOf(rng_, kValues)).c_str());
                continue;
            }
            DOMElement* child = doc_->createElement(X(OneOf(rng_, kValueNames)).c_str());
            child->appendChild(doc_->createTextNode(X(OneOf(rng_, kValues)).c_str()));
            parent->appendChild(child);
        }
    }

private:
    // Turns each byte into one UTF-16 unit, which is right for ASCII only. In X(s).c_str() the
    // string is a temporary that lives until the end of the statement, so the pointer may be
    // passed to a call but not kept.
    static std::u16string X(const std::string& s) { return std::u16string(s.begin(), s.end()); }

    // Mixes nodes by how they carry a namespace: 35 percent come from createElement, 35 from
    // createElementNS without a namespace, and the rest have one of three URIs. The URI sits in
    // the node itself, so it is there even when no ancestor declares it.
    DOMElement* MakeElement(int depth) {
        const std::string local = OneOf(rng_, kLocalNames);
        DOMElement* e = nullptr;
        const unsigned r = Pick(rng_, 100);
        if (r < 35) {
            // createElement does not interpret the colon. "p:a" made here has no namespace URI and
            // a null local name, unlike the "p:a" that createElementNS makes below.
            e = doc_->createElement(X(Chance(rng_, 15) ? "p:" + local : local).c_str());
        } else if (r < 70) {
            e = doc_->createElementNS(nullptr, X(local).c_str());
        } else if (r < 80) {
            e = doc_->createElementNS(X(kDefaultUri).c_str(), X(local).c_str());
        } else if (r < 92) {
            e = doc_->createElementNS(X(kPrefixUri).c_str(), X("p:" + local).c_str());
        } else {
            e = doc_->createElementNS(X(kQUri).c_str(), X("q:" + local).c_str());
        }
        const unsigned attrs = Pick(rng_, 4);
        for (unsigned i = 0; i < attrs; ++i) Attribute(e);
        const unsigned children = depth >= 3 ? Pick(rng_, 2) : Pick(rng_, 5);
        for (unsigned i = 0; i < children; ++i) {
            const unsigned kind = Pick(rng_, 100);
            // At depth 3 this branch is closed and its share goes to text nodes, which then take
            // 75 of 100 draws.
            if (kind < 45 && depth < 3) {
                e->appendChild(MakeElement(depth + 1));
            } else if (kind < 75) {
                e->appendChild(doc_->createTextNode(X(OneOf(rng_, kValues)).c_str()));  // may sit next to another text
            } else if (kind < 85) {
                e->appendChild(doc_->createCDATASection(X(OneOf(rng_, kValues)).c_str()));
            } else if (kind < 93) {
                e->appendChild(doc_->createComment(X("c").c_str()));
            } else {
                e->appendChild(doc_->createProcessingInstruction(X("pi").c_str(), X("d").c_str()));
            }
        }
        return e;
    }

    // The value is drawn before the case is known, even though the three declaration cases do not
    // use it. Setting a declaration does not alter the URI of an existing node, so an element p:a
    // in urn:p may carry xmlns:p="urn:p2".
    void Attribute(DOMElement* e) {
        const std::u16string value = X(OneOf(rng_, kValues));
        switch (Pick(rng_, 7)) {
        case 0: e->setAttribute(X(OneOf(rng_, kAttrNames)).c_str(), value.c_str()); break;
        case 1: e->setAttributeNS(nullptr, X(OneOf(rng_, kAttrNames)).c_str(), value.c_str()); break;
        case 2: e->setAttributeNS(X(kPrefixUri).c_str(), X("p:id").c_str(), value.c_str()); break;
        case 3: e->setAttribute(X("xmlns:p").c_str(), X(kPrefixUri2).c_str()); break;
        case 4: e->setAttributeNS(XMLUni::fgXMLNSURIName, X("xmlns:q").c_str(), X(kQUri).c_str()); break;
        case 5: e->setAttribute(X("xmlns").c_str(), X(kDefaultUri).c_str()); break;
        default: e->setAttributeNS(XMLUni::fgXMLURIName, X("xml:lang").c_str(), value.c_str()); break;
        }
    }

    Rng& rng_;
    DOMDocument* doc_;
};

// ---- paths -----------------------------------------------------------------

const char* const kPathPrefixes[] = {"p", "p", "q", "xml", "z"};
// zz occurs in no generated document, so it gives tests that find nothing. The repeated id makes
// that name twice as likely as the others.
const char* const kPathAttrNames[] = {"id", "id", "k", "x-y", "p:id", "q:k", "xml:lang", "xmlns", "zz"};

// With allowStar, 10 in 100 draws give "*" and 15 a prefixed name. Without it the first 10 fall
// through, so prefixed names take 25.
std::string PathElementTest(Rng& rng, bool allowStar) {
    const unsigned r = Pick(rng, 100);
    if (allowStar && r < 10) return "*";
    if (r < 25) return std::string(OneOf(rng, kPathPrefixes)) + ":" + OneOf(rng, kLocalNames);
    if (r < 28) return "zz";
    return OneOf(rng, kLocalNames);
}

// XPath 1.0 literals have no escapes, so either quote works only because kValues contains neither.
std::string PathLiteral(Rng& rng) {
    const char quote = Chance(rng, 85) ? '\'' : '"';
    return quote + std::string(OneOf(rng, kValues)) + quote;
}

// Optional white space between the tokens of a predicate.
std::string Space(Rng& rng) { return Chance(rng, 20) ? (Chance(rng, 80) ? " " : "\t") : ""; }

// Yields an attribute test in 35 of 100 draws, "." in 15, text() in 10 and a child element test in
// the other 40.
std::string PathOperand(Rng& rng) {
    const unsigned r = Pick(rng, 100);
    if (r < 35) return "@" + std::string(Chance(rng, 10) ? "*" : OneOf(rng, kPathAttrNames));
    if (r < 50) return ".";
    if (r < 60) return "text()";
    return PathElementTest(rng, Chance(rng, 20));
}

// The numbers cover the spellings of XPath, such as "2.", ".5" and a leading zero. With < or > a
// string literal is converted to a number too, so ' 2 ' compares as 2, while 'v' becomes NaN and
// makes the comparison false.
std::string PathComparison(Rng& rng) {
    const char* const ops[] = {"=", "=", "!=", "<", "<=", ">", ">="};
    const char* const numbers[] = {"1", "2", "0.5", "1.5", "2.", ".5", "100", "-1", "01"};
    const std::string literal = Chance(rng, 55) ? PathLiteral(rng) : OneOf(rng, numbers);
    return Space(rng) + OneOf(rng, ops) + Space(rng) + literal;
}

// A boolean predicate expression of the evaluator's grammar.
std::string PathCondition(Rng& rng, unsigned depth) {
    // depth bounds the recursion: not() and and/or are offered at depths 0 and 1 only. At depth 2
    // their draws fall through to the contains and starts-with branch, which then takes 32 of 100.
    const unsigned r = Pick(rng, 100);
    if (depth < 2 && r < 10) return "not(" + Space(rng) + PathCondition(rng, depth + 1) + Space(rng) + ")";
    if (depth < 2 && r < 22) {
        // No parentheses are added, so nested conditions group by precedence: "a or b" joined to
        // "c" by and reads as a or (b and c).
        return PathCondition(rng, depth + 1) + " " + (Chance(rng, 50) ? "and" : "or") + " " +
               PathCondition(rng, depth + 1);
    }
    if (r < 32) {
        return std::string(Chance(rng, 50) ? "contains" : "starts-with") + "(" + Space(rng) + PathOperand(rng) + "," +
               Space(rng) + PathLiteral(rng) + ")";
    }
    if (r < 40) {
        const char* const ops[] = {"=", "!=", "<", "<=", ">", ">="};
        // The number runs from 0 to 3. Positions start at 1, so 0 gives the edge cases:
        // position()=0 holds for no node and position()>0 for every one.
        return "position()" + Space(rng) + OneOf(rng, ops) + Space(rng) + std::to_string(Pick(rng, 4));
    }
    // An operand on its own is an existence test when it is a node set: [b] keeps the nodes that
    // have a child b.
    if (r < 55) return PathOperand(rng);
    return PathOperand(rng) + PathComparison(rng);
}

// One draw goes down the list, and a branch that is not allowed passes it on to the condition at
// the end.
std::string PathPredicate(Rng& rng, bool first) {
    const unsigned r = Pick(rng, 100);
    // The upper bound is itself drawn: 70 percent of the positions are 1 or 2, the others 1 to 4.
    if (r < 25) return "[" + std::to_string(1 + Pick(rng, Chance(rng, 70) ? 2 : 4)) + "]";
    if (r < 35) return "[@" + std::string(OneOf(rng, kPathAttrNames)) + "=" + PathLiteral(rng) + "]";
    if (r < 42) return "[@" + std::string(OneOf(rng, kPathAttrNames)) + "]";
    if (r < 50) return "[" + PathElementTest(rng, false) + "=" + PathLiteral(rng) + "]";
    // For later predicates this applies in a fifth of the cases; the rest become general
    // conditions.
    if (r < 56 && (first || Chance(rng, 20))) return "[last()]";
    return "[" + Space(rng) + PathCondition(rng, 0) + Space(rng) + "]";
}

std::string PathNameStep(Rng& rng) {
    std::string step = PathElementTest(rng, true);
    const unsigned r = Pick(rng, 100);
    // Gives no predicate in 50 percent of the steps, one in 32, two in 13 and three in 5.
    const unsigned predicates = r < 50 ? 0 : r < 82 ? 1 : r < 95 ? 2 : 3;
    for (unsigned i = 0; i < predicates; ++i) step += PathPredicate(rng, i == 0);
    return step;
}

std::string PathAttributeStep(Rng& rng) {
    const unsigned r = Pick(rng, 100);
    if (r < 20) return "@*";
    // Names a namespace declaration, which XPath's data model does not count as an attribute
    // although DOM stores it as one.
    if (r < 23) return "@xmlns:p";
    return "@" + std::string(OneOf(rng, kPathAttrNames));
}

// Each entry is glued to the end of a path unchanged, so its effect depends on how the path ends:
// "/" after "/" makes "//", while after "a" it leaves a trailing slash. [4294967297] is one more
// than 2 to the power of 32, so a position cut to 32 bits would be mistaken for [1].
const char* const kAppendedEdits[] = {
    "/", "//a", "[0]", "[05]", "[1.0]", "[ 1]", "[1 ]", "[4294967297]", "[99999999999]", "[-1]", "[last()]",
    "[position()=1]", "[@id!='v']", "[a]", "[*='v']", "[@*='v']", "[.='v']", "[text()='v']", "[1][",
    "[@id='v]", "[@id=v]", "[\"v\"]", "[@id = 'v']", "[@id='v' ]", "[@id='a]b']", "[b='/']", "/text()",
    "/node()", "/comment()", "/child::a", "/self::node()", "/@id/b", "/..[1]", "/.[1]", "|/a", " or a",
    " and a", " div 2", "/p:*", "/*:a", "/-a", "/a-", "/a.", "/a..", "/1a", "/$v", "/\xc3\xa9", "/a:", "/:a",
    "/@", "/@@id", "/...", "/.a", "/a[1]/", "/@*/..", "/@id[1]", "/ a", "/a ", "/A", "/xmlns:a", "/and",
    "/or", "/mod", "/processing-instruction", "/ancestor", "/a/descendant::b", "/following-sibling::*",
    "/..//a", "/a//b", "[1]", "[2]", "[@id='v'][1]", "[b='v1']", "[p:id='v']", "/@xml:lang", "/@q:k"};

// A null pointer gives an empty string. Each UTF-16 unit from 128 up becomes "?", so the result is
// exact for ASCII only and different texts may look the same.
std::string Narrow(const XMLCh* text) {
    std::string out;
    for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

// The prefix ("p" or "q") that the document element binds to uri, if any.
std::string PrefixFor(const DOMDocument* doc, const XMLCh* uri) {
    // Looks at the document element only, so a URI bound further down yields an empty string. The
    // lookup goes by qualified name and so finds declarations set with either level of DOM call.
    const DOMElement* root = doc->getDocumentElement();
    if (!root || !uri || !*uri) return "";
    for (const char* prefix : {"p", "q"}) {
        // Widens exactly one character, so prefixes in this list must be one letter long.
        const std::u16string attr = u"xmlns:" + std::u16string(prefix, prefix + 1);
        const DOMAttr* decl = root->getAttributeNode(attr.c_str());
        if (decl && XMLString::equals(decl->getValue(), uri)) return prefix;
    }
    return "";
}

// Level 1 nodes have a null local name. For them the whole node name is used, including any "p:"
// in it.
std::string LocalOf(const DOMNode* node) {
    return Narrow(node->getLocalName() ? node->getLocalName() : node->getNodeName());
}

// A name test that matches node, mostly; now and then one that does not.
std::string GuidedNameTest(Rng& rng, const DOMDocument* doc, const DOMNode* node) {
    if (Chance(rng, 8)) return "*";
    const XMLCh* uri = node->getNamespaceURI();
    if (!uri || !*uri) return LocalOf(node);
    const std::string prefix = PrefixFor(doc, uri);
    if (!prefix.empty() && Chance(rng, 90)) return prefix + ":" + LocalOf(node);
    // There is no prefix to write here. In XPath 1.0 an unprefixed name means no namespace, so "a"
    // does not match an a in urn:d, while "*" does; hence the larger share for "*".
    return Chance(rng, 60) ? "*" : LocalOf(node);
}

// Joins text and CDATA below node in document order, descending into elements. For
// v<!--x--><![CDATA[1]]> the result is "v1", since other child types add nothing.
std::string StringValue(const DOMNode* node) {
    std::string out;
    for (const DOMNode* c = node->getFirstChild(); c; c = c->getNextSibling()) {
        const auto type = c->getNodeType();
        if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE) out += Narrow(c->getNodeValue());
        else if (type == DOMNode::ELEMENT_NODE) out += StringValue(c);
    }
    return out;
}

std::vector<const DOMNode*> ChildElements(const DOMNode* node) {
    std::vector<const DOMNode*> out;
    for (const DOMNode* c = node->getFirstChild(); c; c = c->getNextSibling()) {
        if (c->getNodeType() == DOMNode::ELEMENT_NODE) out.push_back(c);
    }
    return out;
}

// A value containing an apostrophe forces double quotes. One that contains both kinds cannot be
// written as an XPath 1.0 literal at all.
std::string Quote(Rng& rng, const std::string& value) {
    const char quote = value.find('\'') != std::string::npos || Chance(rng, 15) ? '"' : '\'';
    return quote + value + quote;
}

std::string GuidedAttributeName(Rng& rng, const DOMDocument* doc, const DOMNode* attr) {
    const XMLCh* uri = attr->getNamespaceURI();
    if (!uri || !*uri || !attr->getLocalName()) return Narrow(attr->getNodeName());
    // The xml prefix is bound without a declaration, so looking for one at the document element
    // would miss it.
    if (XMLString::equals(uri, XMLUni::fgXMLURIName)) return "xml:" + LocalOf(attr);
    const std::string prefix = PrefixFor(doc, uri);
    if (!prefix.empty()) return prefix + ":" + LocalOf(attr);
    return Chance(rng, 50) ? LocalOf(attr) : Narrow(attr->getNodeName());
}

// The position of node among its same-named siblings.
unsigned SameNamePosition(const DOMNode* node) {
    // Counts by qualified name among element siblings. For the siblings a, b, a the last one gets
    // 2, which fits a[2]; under the test "*" the same element would be at position 3.
    unsigned position = 1;
    for (const DOMNode* s = node->getPreviousSibling(); s; s = s->getPreviousSibling()) {
        position += s->getNodeType() == DOMNode::ELEMENT_NODE && XMLString::equals(s->getNodeName(), node->getNodeName());
    }
    return position;
}

// The attributes of node, namespace declarations mostly left out.
std::vector<const DOMNode*> GuidedAttributes(Rng& rng, const DOMNode* node) {
    std::vector<const DOMNode*> out;
    const DOMNamedNodeMap* attrs = node->getAttributes();
    // getAttributes is null for nodes other than elements, and the loop then yields an empty list.
    for (XMLSize_t i = 0; attrs && i < attrs->getLength(); ++i) {
        const std::string name = Narrow(attrs->item(i)->getNodeName());
        const bool declaration = name == "xmlns" || name.compare(0, 6, "xmlns:") == 0;
        if (!declaration || Chance(rng, 5)) out.push_back(attrs->item(i));
    }
    return out;
}

// first: the step's first predicate, where a same-name position is exact.
std::string GuidedPredicate(Rng& rng, const DOMDocument* doc, const DOMNode* node, bool first) {
    const std::vector<const DOMNode*> attrs = GuidedAttributes(rng, node);
    const std::vector<const DOMNode*> children = ChildElements(node);
    // One draw selects the form. When the node has no attributes or children, the draw passes on
    // to later branches, down to the positional predicate that needs neither.
    const unsigned r = Pick(rng, 100);
    if (first && r < 30) return "[" + std::to_string(SameNamePosition(node)) + "]";
    if (r < 65 && !attrs.empty()) {
        const DOMNode* attr = attrs[Pick(rng, static_cast<unsigned>(attrs.size()))];
        const std::string name = GuidedAttributeName(rng, doc, attr);
        if (Chance(rng, 30)) return "[@" + name + "]";
        // Mostly the real value, so that the predicate holds; 15 percent come from the table and
        // often fail to match.
        const std::string value = Chance(rng, 85) ? Narrow(attr->getNodeValue()) : OneOf(rng, kValues);
        return "[@" + name + "=" + Quote(rng, value) + "]";
    }
    if (r < 85 && !children.empty()) {
        const DOMNode* child = children[Pick(rng, static_cast<unsigned>(children.size()))];
        const std::string value = Chance(rng, 85) ? StringValue(child) : OneOf(rng, kValues);
        // A child value with both kinds of quote cannot be written as a literal and falls through
        // to the forms below.
        if (value.find('\'') == std::string::npos || value.find('"') == std::string::npos) {
            return "[" + GuidedNameTest(rng, doc, child) + "=" + Quote(rng, value) + "]";
        }
    }
    const std::string own = StringValue(node);
    if (r < 97 && !children.empty()) {
        const DOMNode* child = children[Pick(rng, static_cast<unsigned>(children.size()))];
        const std::string name = GuidedNameTest(rng, doc, child);
        const std::string value = StringValue(child);
        const bool quotable = value.find('\'') == std::string::npos || value.find('"') == std::string::npos;
        // The start may equal the length, which substr accepts and which gives an empty part: for
        // "v1" it is 0, 1 or 2, and for an empty value 0.
        const std::string part = value.substr(Pick(rng, static_cast<unsigned>(value.size() + 1)));
        // Case 2 compares with a number and needs no literal, so it is the one used when the value
        // cannot be quoted.
        switch (quotable ? Pick(rng, 5) : 2) {
        case 0: return "[contains(" + name + ", " + Quote(rng, part.substr(0, Pick(rng, 4))) + ")]";
        // != holds if some node of the set differs, so not(b != 'v') is also true when there is no
        // b. The added "and b" demands at least one.
        case 1: return "[not(" + name + " != " + Quote(rng, value) + ") and " + name + "]";
        case 2: {
            const char* const ops[] = {"=", "!=", "<", "<=", ">", ">="};
            return "[" + name + " " + OneOf(rng, ops) + " " + std::to_string(Pick(rng, 3)) + "]";
        }
        case 3: return "[" + name + " = " + Quote(rng, value) + " or @id]";
        // Case 4 leaves the switch and goes on to the forms about the node itself.
        default: break;
        }
    }
    if (own.find('\'') == std::string::npos && Chance(rng, 50)) {
        // Takes up to three leading characters of the node's own text. With none, the test is
        // starts-with(., ''), which is true for every node.
        return "[starts-with(., " + Quote(rng, own.substr(0, Pick(rng, 4))) + ")]";
    }
    if (first && Chance(rng, 40)) return "[last()]";
    // The exact position serves only for the first predicate. A later one counts among the nodes
    // that are left: in a[@id='1'][2] the 2 numbers just those a elements whose id is 1.
    return "[" + std::to_string(first && Chance(rng, 70) ? SameNamePosition(node) : 1 + Pick(rng, 2)) + "]";
}

// Adds no predicate in 45 percent of the steps, one in 40 and two in 15, all derived from the same
// node so that they tend to hold together.
std::string GuidedStep(Rng& rng, const DOMDocument* doc, const DOMNode* node) {
    std::string step = GuidedNameTest(rng, doc, node);
    const unsigned r = Pick(rng, 100);
    const unsigned predicates = r < 45 ? 0 : r < 85 ? 1 : 2;
    for (unsigned i = 0; i < predicates; ++i) step += GuidedPredicate(rng, doc, node, i == 0);
    return step;
}

// The pieces of general expressions.
const char* const kGeneralNames[] = {"a", "b", "c", "order", "customer", "p:a", "p:b", "q:c", "*", "x-y", "zz"};
// The thirteen axes of XPath 1.0. GeneralStep pairs them freely with names and node tests, so many
// combinations select nothing.
const char* const kGeneralAxes[] = {"child",     "descendant", "descendant-or-self", "parent",  "ancestor",
                                    "ancestor-or-self", "following-sibling", "preceding-sibling", "following",
                                    "preceding", "self",       "attribute",          "namespace"};
const char* const kGeneralNodeTests[] = {"node()", "text()", "comment()", "processing-instruction()", "*"};
const char* const kGeneralPredicates[] = {"[1]",           "[last()]",        "[2]",          "[@id]",
                                          "[count(*) > 1]", "[not(*)]",        "[text()]",     "[. = 'v']",
                                          "[@k = 'v']",    "[local-name() = 'a']", "[namespace-uri() = 'urn:p']",
                                          "[string-length(.) > 2]", "[position() mod 2 = 0]", "[lang('a')]",
                                          "[starts-with(name(), 'p:')]", "[number(@id) > 1]", "[*][1]",
                                          "[. = 'v1']", "[text() = 'v']", "[contains(., 'a b')]",
                                          "[count(node()) > 1]", "[count(text()) = 1]"};

std::string GeneralStep(Rng& rng) {
    std::string step;
    const unsigned r = Pick(rng, 100);
    if (r < 35) {
        step = OneOf(rng, kGeneralNames);
    } else if (r < 75) {
        const std::string axis = OneOf(rng, kGeneralAxes);
        step = axis + "::" + (Chance(rng, 50) ? OneOf(rng, kGeneralNames) : OneOf(rng, kGeneralNodeTests));
    } else if (r < 85) {
        step = OneOf(rng, kGeneralNodeTests);
    } else if (r < 92) {
        step = "@" + std::string(Chance(rng, 50) ? "*" : "id");
    } else {
        step = Chance(rng, 50) ? ".." : ".";
    }
    // The predicate may also land on "." or "..", for which the XPath 1.0 grammar allows none.
    if (Chance(rng, 40)) step += OneOf(rng, kGeneralPredicates);
    return step;
}

}  // namespace

std::string RandomGeneralExpression(Rng& rng) {
    // Starts at the root in 30 percent of the cases, with "//" in 35 and relative to the context
    // in 35.
    std::string path = Chance(rng, 30) ? "/" : Chance(rng, 50) ? "//" : "";
    const unsigned steps = 1 + Pick(rng, 3);
    for (unsigned i = 0; i < steps; ++i) path += (i ? (Chance(rng, 20) ? "//" : "/") : "") + GeneralStep(rng);
    switch (Pick(rng, 8)) {
    // The recursion has a chance of 1 in 8 at each level, so it ends after 8/7 calls on average.
    // The right side can be count() or string(), which is no node set and thus not a valid operand
    // of a union.
    case 0: return path + " | " + RandomGeneralExpression(rng);
    case 1: return "(" + path + ")" + OneOf(rng, kGeneralPredicates);
    case 2: return "id('" + std::string(Chance(rng, 50) ? "v" : "1") + "')";
    case 3: return Chance(rng, 50) ? "count(" + path + ")" : "string(" + path + ")";
    default: return path;
    }
}

std::string GuidedPath(Rng& rng, const DOMNode* context, DOMDocument* doc) {
    const auto contextType = context->getNodeType();
    // From an attribute, text or other such node a relative path would have no child elements to
    // aim at, so the path is made absolute.
    const bool canBeRelative = contextType == DOMNode::ELEMENT_NODE || contextType == DOMNode::DOCUMENT_NODE;
    const unsigned mode = Pick(rng, 100);
    const bool descendant = mode < 20;
    const bool absolute = descendant || mode < 55 || !canBeRelative;
    const DOMNode* start = absolute ? doc : context;

    std::vector<const DOMNode*> targets;
    for (const DOMNode* n : AllNodes(doc)) {
        if (n->getNodeType() != DOMNode::ELEMENT_NODE) continue;
        // Starts at the parent, so the target lies strictly below start. That also guarantees that
        // the walk up from target further down reaches start.
        for (const DOMNode* a = n->getParentNode(); a; a = a->getParentNode()) {
            if (a == start) {
                targets.push_back(n);
                break;
            }
        }
    }
    // Happens for a context element without elements below it.
    if (targets.empty()) return RandomSimplePath(rng);
    const DOMNode* target = targets[Pick(rng, static_cast<unsigned>(targets.size()))];

    std::string path;
    if (descendant) {
        path = "//" + GuidedStep(rng, doc, target);
        // The second step describes target again but is looked up among target's children, so it
        // often finds nothing.
        if (Chance(rng, 25)) path += Chance(rng, 50) ? "/.." : "/" + GuidedStep(rng, doc, target);
    } else {
        std::vector<const DOMNode*> chain;
        // Walks upwards and inserts at the front, which leaves the chain in the order of the
        // steps: outermost element first, target last.
        for (const DOMNode* n = target; n != start; n = n->getParentNode()) chain.insert(chain.begin(), n);
        path = absolute ? "/" : "";
        for (std::size_t i = 0; i < chain.size(); ++i) {
            if (i > 0) path += "/";
            path += GuidedStep(rng, doc, chain[i]);
            // Goes up and comes down again by a fresh step for the same element, so the path
            // revisits it or siblings that also meet the step.
            if (Chance(rng, 10)) path += "/../" + GuidedStep(rng, doc, chain[i]);
            else if (Chance(rng, 5)) path += "/.";
        }
    }
    const std::vector<const DOMNode*> attrs = GuidedAttributes(rng, target);
    if (Chance(rng, 25) && !attrs.empty()) {
        path += Chance(rng, 25)
                    ? "/@*"
                    : "/@" + GuidedAttributeName(rng, doc, attrs[Pick(rng, static_cast<unsigned>(attrs.size()))]);
    } else if (Chance(rng, 8)) {
        path += "/..";
    }
    return path;
}

// Xerces documents are freed by release(), which also frees their nodes. It must run before Xerces
// is terminated, so a DocumentPtr must not outlive that.
void DocumentDeleter::operator()(DOMDocument* doc) const {
    if (doc) doc->release();
}

std::string RandomDocumentText(Rng& rng) { return TextWriter(rng, false).Document(); }

std::string RandomEntityDocumentText(Rng& rng) { return TextWriter(rng, true).Document(); }

DocumentPtr ParseDocument(const std::string& text, bool namespaces, bool entityReferenceNodes) {
    XercesDOMParser parser;
    parser.setDoNamespaces(namespaces);
    parser.setCreateEntityReferenceNodes(entityReferenceNodes);
    HandlerBase errors;
    parser.setErrorHandler(&errors);
    // The source reads the bytes of text in place, so text has to stay alive until parse returns.
    // The last argument is only the system id.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "random");
    try {
        // HandlerBase throws on fatal errors, which ends up in the catch. It ignores ordinary
        // errors, and those are caught by the error count below.
        parser.parse(source);
    } catch (...) {
        return nullptr;
    }
    if (parser.getErrorCount() != 0) return nullptr;
    // Without adoption the parser would still own the document and destroy it when this function
    // returns.
    return DocumentPtr(parser.adoptDocument());
}

DocumentPtr MakeRandomDocument(Rng& rng, DocumentKind kind) {
    if (kind == DocumentKind::Built) {
        // createDocument without arguments gives a document with no document element; Build adds
        // it.
        DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(u"Core");
        DocumentPtr doc(impl->createDocument());
        ApiBuilder(rng, doc.get()).Build();
        return doc;
    }
    DocumentPtr doc = ParseDocument(RandomDocumentText(rng), kind != DocumentKind::ParsedNoNs);
    // A failed parse leaves doc null, and it is then returned as it is.
    if (doc && kind == DocumentKind::ParsedAndGrown) ApiBuilder(rng, doc.get()).Grow();
    return doc;
}

std::string RandomSimplePath(Rng& rng) {
    // Out of 100 draws, 2 give "/" alone, 30 an absolute path, 18 one that starts with "//" and 50
    // a relative one.
    const unsigned start = Pick(rng, 100);
    if (start < 2) return "/";
    std::string path;
    bool needStep = true;
    if (start < 32) {
        path = "/";
    } else if (start < 50) {
        path = "//" + PathNameStep(rng);
        needStep = Chance(rng, 50);
        // The loop writes no separator before its first step, so it has to be put here.
        if (needStep) path += "/";
    }
    if (needStep) {
        const unsigned steps = 1 + Pick(rng, 4);
        for (unsigned i = 0; i < steps; ++i) {
            const unsigned r = Pick(rng, 100);
            if (i > 0 && r < 12) {
                path += "//" + PathNameStep(rng);
                continue;
            }
            if (i > 0) path += "/";
            // For the first step ".." has a share of 20 in 100. Later steps have used the draws
            // below 12 for "//", which leaves it 8.
            path += r < 20 ? ".." : r < 26 ? "." : PathNameStep(rng);
        }
    }
    if (Chance(rng, 20)) {
        path += (path.empty() || path.back() == '/' ? "" : "/") + PathAttributeStep(rng);
    } else if (Chance(rng, 6)) {
        path += (path.empty() || path.back() == '/' ? "" : "/") + std::string("text()");
    }
    return path;
}

std::string RandomEdgePath(Rng& rng) {
    std::string path = RandomSimplePath(rng);
    switch (Pick(rng, 6)) {
    case 0:
        // Any place will do, including the very end or the middle of a name, so "order" may become
        // "or der".
        path.insert(Pick(rng, static_cast<unsigned>(path.size() + 1)), " ");
        break;
    case 1: {
        // The search skips the first character, so "/a/b" becomes "/a//b" but "//a" becomes
        // "///a". Paths without a further slash are wrapped in count() instead.
        const std::size_t slash = path.find('/', 1);
        if (slash != std::string::npos) path.insert(slash, "/");
        else path = "count(" + path + ")";
        break;
    }
    case 2:
        // Before an absolute path, "./" changes the meaning: "/a" turns into ".//a".
        path = Chance(rng, 50) ? "(" + path + ")" : "./" + path;
        break;
    // Takes cases 3 to 5, so half of the edits are appended ones.
    default:
        path += OneOf(rng, kAppendedEdits);
        break;
    }
    return path;
}

// Walks the tree with its own stack instead of recursion and starts with the document node itself.
// The pointers belong to the document and hold while it and the nodes exist.
std::vector<DOMNode*> AllNodes(DOMDocument* doc) {
    std::vector<DOMNode*> nodes;
    std::vector<DOMNode*> stack{doc};
    while (!stack.empty()) {
        DOMNode* n = stack.back();
        stack.pop_back();
        nodes.push_back(n);
        if (const DOMNamedNodeMap* attrs = n->getAttributes()) {
            for (XMLSize_t i = 0; i < attrs->getLength(); ++i) nodes.push_back(attrs->item(i));
        }
        std::vector<DOMNode*> children;
        for (DOMNode* c = n->getFirstChild(); c; c = c->getNextSibling()) children.push_back(c);
        // Children are pushed last to first, so the first child is popped next and its whole
        // subtree comes before its siblings.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return nodes;
}

std::string Narrow(const rzi::wstring& text) {
    std::string out;
    for (unsigned short c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

rzi::wstring Wide(const std::string& utf8) { return rzi::MakeWStringFromUTF8(utf8); }

std::string DescribeNode(const DOMNode* node) {
    if (!node) return "(null)";
    std::string path;
    // Builds the path from the node upwards, putting each part in front. The index counts siblings
    // of every type, so in <a>v<b/></a> the b is "/a[1]/b[2]"; it is not an XPath position.
    for (const DOMNode* n = node; n && n->getNodeType() != DOMNode::DOCUMENT_NODE;) {
        std::string part;
        if (n->getNodeType() == DOMNode::ATTRIBUTE_NODE) {
            part = "@" + Narrow(n->getNodeName());
            // An attribute has no parent in DOM, so the walk continues at its owner element.
            n = static_cast<const DOMAttr*>(n)->getOwnerElement();
        } else {
            unsigned index = 1;
            for (const DOMNode* s = n->getPreviousSibling(); s; s = s->getPreviousSibling()) ++index;
            part = Narrow(n->getNodeName()) + "[" + std::to_string(index) + "]";
            if (n->getNodeType() == DOMNode::ELEMENT_NODE) {
                // Marks elements from level 1 calls, which have no local name, so that they can be
                // told apart from level 2 elements of the same name.
                if (!n->getLocalName()) part += "{L1}";
                else if (n->getNamespaceURI()) part += "{" + Narrow(n->getNamespaceURI()) + "}";
            }
            n = n->getParentNode();
        }
        path = "/" + part + path;
    }
    return path.empty() ? "/" : path;
}

std::string DescribeNodes(const std::vector<DOMNode*>& nodes) {
    std::string out = "[";
    for (std::size_t i = 0; i < nodes.size(); ++i) out += (i ? ", " : "") + DescribeNode(nodes[i]);
    return out + "]";
}

// Meant for reading, not for parsing again: nothing is escaped and processing instructions lose
// their data. Each text node ends with "|", so adjacent nodes "v" and "1" show as "v|1|" and a
// single one as "v1|".
std::string SerializeForMessage(const DOMNode* node) {
    std::string out;
    switch (node->getNodeType()) {
    case DOMNode::DOCUMENT_NODE:
        for (const DOMNode* c = node->getFirstChild(); c; c = c->getNextSibling()) out += SerializeForMessage(c);
        break;
    case DOMNode::ELEMENT_NODE: {
        out += "<" + Narrow(node->getNodeName());
        const DOMNamedNodeMap* attrs = node->getAttributes();
        for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
            out += " " + Narrow(attrs->item(i)->getNodeName()) + "=\"" + Narrow(attrs->item(i)->getNodeValue()) + "\"";
        }
        out += ">";
        for (const DOMNode* c = node->getFirstChild(); c; c = c->getNextSibling()) out += SerializeForMessage(c);
        out += "</" + Narrow(node->getNodeName()) + ">";
        break;
    }
    case DOMNode::TEXT_NODE: out += Narrow(node->getNodeValue()) + "|"; break;
    case DOMNode::CDATA_SECTION_NODE: out += "<![CDATA[" + Narrow(node->getNodeValue()) + "]]>"; break;
    case DOMNode::COMMENT_NODE: out += "<!--" + Narrow(node->getNodeValue()) + "-->"; break;
    case DOMNode::PROCESSING_INSTRUCTION_NODE: out += "<?" + Narrow(node->getNodeName()) + "?>"; break;
    default: out += "{node}"; break;
    }
    return out;
}

}  // namespace fastpath_test
