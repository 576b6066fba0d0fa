// Text and names that the writer cannot write are refused by the operation
// that brings them into a tree, with that operation's context; everything
// the writer can write is taken as before.
#include <functional>

#include "dom/dom_test_support.h"
#include "frame/RzErrorCodes.h"

namespace {

using domtest::N;
using domtest::RaisesXML;
using domtest::W;
using rzi::CRzXMLAttr2w;
using rzi::CRzXMLDocument2w;
using rzi::CRzXMLElement2w;
using rzi::CRzXMLNode2w;
using rzi::wstring;
using rzxml_private::kErrorUnwritableText;

// Expected message texts, compared word for word with what the operations raise. The first covers
// names that do not split into one prefix and one local name, such as a:b:c, :e and e:. A
// well-formed name like q:x passes that rule and meets the next one, about its declaration.
constexpr const char* kColonName = "A name with a colon must be a prefix and a local name to be written";
constexpr const char* kUnboundPrefix = "A prefixed name needs a declaration of its prefix to be written";
constexpr const char* kCommentText = "Comment text cannot contain \"--\" or end in \"-\"";
constexpr const char* kPIData = "Processing instruction data cannot contain \"?>\"";
// Context strings tell which operation refused the input. The rows expect this one from
// CreateCDATA as well as from CreateElement.
constexpr const char* kCreateElement = "CRzXMLDocumentImpl2w::CreateElement(const STD(wstring) inElementName)";
// Expected from insert() and also from AddChildNode when it is given a name. AddChildNode given a
// finished element reports a context of its own.
constexpr const char* kInsert = "element_iteratorImpl2w::insert()";

// Builds the expected message from the hex digits as the writer prints them, four upper-case
// digits: Character("000B") gives "Character U+000B cannot be written in XML 1.0". A lone
// surrogate is named by its own code unit, as in D800.
std::string Character(const char* hex) { return std::string("Character U+") + hex + " cannot be written in XML 1.0"; }

// Builds a string from bare UTF-16 code units. C++ does not allow a surrogate such as D800 as a
// universal character name in a literal, and a list with its own length keeps a zero unit as part
// of the value.
wstring Units(std::initializer_list<unsigned short> units) { return wstring(units); }

// The rows depend on this document: p is declared at the root while q is declared nowhere, there
// is one comment and one instruction to select, and the CDATA section is the last child, where
// GetLastChild() finds it.
class WritableInputTest : public domtest::DomTest {
protected:
    void SetUp() override { Load(u"<r a='1' xmlns:p='urn:p'><t>v</t><!--c--><?pi d?><![CDATA[x]]></r>"); }
    std::string Written() const { return rztest::TextOrError([&] { return Text(); }); }
    // Takes an XPath expression, such as /r/t, and wraps the selected node as an element, so that
    // SetValue and SetAttribute are the element's own versions.
    CRzXMLElement2w Child(const char16_t* name) { return CRzXMLElement2w(Select(name)); }
    // Keeps the selected node as a plain node handle. SetValue through it is expected to report
    // the CRzXMLNodeImpl2w context, where the element handle reports CRzXMLElementImpl2w.
    CRzXMLNode2w Node(const char16_t* path) { return Select(path); }
};

TEST_F(WritableInputTest, WhatTheWriterRefusesIsRefusedWhereItComesIn) {
    // The closures capture the fixture by reference and run later in the loop, so they see the
    // document loaded for their row. The message is a std::string because Character() returns a
    // temporary, to which a stored pointer would dangle.
    const struct {
        const char* name;
        std::function<void()> bringIn;
        const char* context;
        std::string message;
    } cases[] = {
        // Character data, comments and instruction data.
        {"element value with a control", [&] { Root().SetValue(W(u"a\u0001b")); }, "CRzXMLElementImpl2w::SetValue()",
         Character("0001")},
        {"element value holding U+0000", [&] { Root().SetValue(W(u"a") + Units({0}) + W(u"b")); },
         "CRzXMLElementImpl2w::SetValue()", Character("0000")},
        {"element value ending in a high surrogate", [&] { Child(u"/r/t").SetValue(W(u"v") + Units({0xD800})); },
         "CRzXMLElementImpl2w::SetValue()", Character("D800")},
        {"text node value with U+FFFE", [&] { Node(u"/r/t/text()").SetValue(W(u"\ufffe")); },
         "CRzXMLNodeImpl2w::SetValue()", Character("FFFE")},
        {"element value through the node handle",
         [&] {
             // The same root element as in the first rows, now converted to a node handle. The
             // check must hold on this path too, and the expected context changes with the
             // handle's type.
             const CRzXMLElement2w root = Root();
             CRzXMLNode2w(root).SetValue(W(u"\u0008"));
         },
         "CRzXMLNodeImpl2w::SetValue()", Character("0008")},
        {"attribute node value", [&] { Node(u"/r/@a").SetValue(W(u"\u000b")); }, "CRzXMLNodeImpl2w::SetValue()",
         Character("000B")},
        {"CDATA value", [&] { Root().GetLastChild().SetValue(W(u"\u001f")); }, "CRzXMLNodeImpl2w::SetValue()",
         Character("001F")},
        {"comment value with --", [&] { Node(u"/r/comment()").SetValue(W(u"a--b")); }, "CRzXMLNodeImpl2w::SetValue()",
         kCommentText},
        {"comment value ending in -", [&] { Node(u"/r/comment()").SetValue(W(u"a-")); }, "CRzXMLNodeImpl2w::SetValue()",
         kCommentText},
        {"instruction data with ?>", [&] { Node(u"/r/processing-instruction()").SetValue(W(u"x?>")); },
         "CRzXMLNodeImpl2w::SetValue()", kPIData},
        {"attribute value", [&] { Root().SetAttribute(W(u"v"), W(u"\u0001")); }, "CRzXMLElementImpl2w::SetAttribute()",
         Character("0001")},
        {"attribute value holding U+0000", [&] { Root().SetAttribute(W(u"a"), Units({'x', 0, 'y'})); },
         "CRzXMLElementImpl2w::SetAttribute()", Character("0000")},
        {"comment made", [&] { doc.CreateComment(W(u"a--b")); },
         "CRzXMLDocumentImpl2w::CreateComment(const STD(wstring) inElementName)", kCommentText},
        {"CDATA made", [&] { doc.CreateCDATA(W(u"\u0001")); }, kCreateElement, Character("0001")},
        {"instruction made", [&] { doc.CreatePI(W(u"pi"), W(u"a?>")); },
         "CRzXMLDocumentImpl2w::CreatePI(const STD(wstring) inElementName)", kPIData},
        {"instruction data holding a lone low surrogate", [&] { doc.CreatePI(W(u"pi"), Units({0xDC00})); },
         "CRzXMLDocumentImpl2w::CreatePI(const STD(wstring) inElementName)", Character("DC00")},
        // Names that are no qualified names.
        {"element made with two colons", [&] { doc.CreateElement(W(u"a:b:c")); }, kCreateElement, kColonName},
        {"child added with a colon first", [&] { Root().AddChildNode(W(u":e")); }, kInsert, kColonName},
        {"child inserted ending in a colon", [&] { Root().insert(Root().end(), W(u"e:")); }, kInsert, kColonName},
        {"attribute named with two colons", [&] { Root().SetAttribute(W(u"a:b:c"), W(u"1")); },
         "CRzXMLElementImpl2w::SetAttribute()", kColonName},
        // Prefixes no declaration binds, where they join the tree.
        {"child added with an unbound prefix", [&] { Root().AddChildNode(W(u"q:x")); }, kInsert, kUnboundPrefix},
        {"child inserted with an unbound prefix", [&] { Root().insert(Root().begin(), W(u"q:x")); }, kInsert,
         kUnboundPrefix},
        {"attribute with an unbound prefix", [&] { Child(u"/r/t").SetAttribute(W(u"q:k"), W(u"1")); },
         "CRzXMLElementImpl2w::SetAttribute()", kUnboundPrefix},
        {"element appended", [&] { Root().AppendChild(doc.CreateElement(W(u"q:y"))); }, "CRzXMLNodeImpl2w::AppendChild()",
         kUnboundPrefix},
        {"element inserted before", [&] { Root().InsertBefore(doc.CreateElement(W(u"q:y")), Root().GetFirstChild()); },
         "CRzXMLNodeImpl2w::InsertBefore()", kUnboundPrefix},
        {"element replacing a child", [&] { Root().ReplaceChild(doc.CreateElement(W(u"q:y")), Root().GetFirstChild()); },
         "CRzXMLNodeImpl2w::ReplaceChild()", kUnboundPrefix},
        {"element added as a child", [&] { Root().AddChildNode(doc.CreateElement(W(u"q:y")), true); },
         "CRzXMLElementImpl2w::AddChildNode()", kUnboundPrefix},
        {"element inserted at a position", [&] { Root().insert(Root().end(), doc.CreateElement(W(u"q:y")), true); },
         kInsert, kUnboundPrefix},
        {"element of another document",
         [&] {
             // Making q:y is allowed even though nothing binds q, since a declaration may still
             // follow. The refusal has to come from AppendChild, when the element crosses into
             // this document.
             CRzXMLDocument2w other;
             Root().AppendChild(other.CreateElement(W(u"q:y")));
         },
         "CRzXMLNodeImpl2w::AppendChild()", kUnboundPrefix},
        {"attribute with an unbound prefix deep in an appended subtree",
         [&] {
             // Builds s/u/w apart from the document. AddChildNode returns the new element, so the
             // chained calls go one level down each time and inner is w.
             CRzXMLElement2w top = doc.CreateElement(W(u"s"));
             CRzXMLElement2w inner = top.AddChildNode(W(u"u")).AddChildNode(W(u"w"));
             // Taken here because w is not yet in the document, while the same attribute set on
             // /r/t in an earlier row is refused at once. AppendChild must therefore look through
             // the whole subtree, attributes included, and not just at its top element.
             inner.SetAttribute(W(u"q:k"), W(u"1"));
             Root().AppendChild(top);
         },
         "CRzXMLNodeImpl2w::AppendChild()", kUnboundPrefix},
        {"prefix bound only inside a sibling subtree",
         [&] {
             // A declaration covers its own element and what lies below it. Here b declares q, but
             // q:y is b's sibling, so a check that merely collected the declarations found
             // anywhere in the subtree would wrongly accept it.
             CRzXMLElement2w top = doc.CreateElement(W(u"s"));
             top.AddChildNode(W(u"b")).SetAttribute(W(u"xmlns:q"), W(u"urn:q"));
             top.AddChildNode(W(u"q:y"));
             Root().AppendChild(top);
         },
         "CRzXMLNodeImpl2w::AppendChild()", kUnboundPrefix},
    };
    // Taken once from the freshly loaded document, before any row has run, as the common reference
    // for the comparisons below.
    const std::string before = Text();
    for (const auto& c : cases) {
        SetUp();  // each case on the document as loaded
        EXPECT_TRUE(RaisesXML(c.bringIn, kErrorUnwritableText, c.context, c.message)) << c.name;
        // A refusal must leave no partial change behind. After the ReplaceChild row, for instance,
        // the old first child must still be in place, and after a refused insert no new element
        // may remain.
        EXPECT_EQ(Written(), before) << c.name;
    }
}

// Works without the fixture because it needs an empty document: a document can hold one document
// element, and the loaded one already has r.
TEST(WritableInput, ADocumentElementWithAnUnboundPrefixIsRefused) {
    CRzXMLDocument2w doc;
    EXPECT_TRUE(RaisesXML([&] { doc.SetDocumentElement(doc.CreateElement(W(u"q:y"))); }, kErrorUnwritableText,
                          "CRzXMLDocumentImpl2w::SetDocumentElement()", kUnboundPrefix));
    // The same element by the general route. The expected context differs, so both entry points
    // need the check.
    EXPECT_TRUE(RaisesXML([&] { doc.AppendChild(doc.CreateElement(W(u"q:y"))); }, kErrorUnwritableText,
                          "CRzXMLNodeImpl2w::AppendChild()", kUnboundPrefix));
    // Empty output shows that neither attempt left its element in the document.
    EXPECT_EQ(rztest::TextOrError([&] { return N(doc.GetSubset()); }), "");
}

// Close to what is refused, and written as before: the tree reads back.
TEST_F(WritableInputTest, WhatTheWriterWritesIsTaken) {
    // Unlike the table of refusals, these rows run one after another on the same document, so
    // their order matters. The CDATA row comes first, while the section is still the root's last
    // child, and later rows select nodes that earlier ones must have left in place.
    const struct {
        const char* name;
        std::function<void()> bringIn;
    } cases[] = {
        {"CDATA holding its end marker", [&] { Root().GetLastChild().SetValue(W(u"x]]>y")); }},
        {"text with tab, line feed and carriage return",
         [&] { Root().SetValue(W(u"a\tb\nc\rd <&>\"' \U0001F600\ufffd\ue000")); }},
        {"comment with single hyphens", [&] { Node(u"/r/comment()").SetValue(W(u"a-b - c")); }},
        {"instruction data with ? and >", [&] { Node(u"/r/processing-instruction()").SetValue(W(u"a?b>c?")); }},
        {"prefix declared at the root", [&] { Root().AddChildNode(W(u"p:x")).SetAttribute(W(u"p:k"), W(u"1")); }},
        {"prefix xml", [&] { Root().SetAttribute(W(u"xml:lang"), W(u"en")); }},
        {"declaration on the element itself",
         [&] {
             // The element uses q before anything declares it, then gets the declaration and a q:k
             // attribute. By the time it is appended, its own xmlns:q binds both names.
             CRzXMLElement2w e = doc.CreateElement(W(u"q:y"));
             e.SetAttribute(W(u"xmlns:q"), W(u"urn:q"));
             e.SetAttribute(W(u"q:k"), W(u"1"));
             Root().AppendChild(e);
         }},
        {"element made alone, appended where its prefix is declared",
         [&] { Root().AppendChild(doc.CreateElement(W(u"p:y"))); }},
        {"prefix of an ancestor made with a namespace",
         [&] {
             // The prefix is bound here through the element's namespace, with no xmlns:q attribute
             // set by the row.
             CRzXMLElement2w ns = doc.CreateElementNS(W(u"q:w"), W(u"urn:q"));
             Root().AppendChild(ns);
             // Earlier rows have also added elements to the root, so last() is what picks the q:w
             // just appended. Its child q:x must find the binding on that parent.
             CRzXMLElement2w(Select(u"/r/*[last()]")).AddChildNode(W(u"q:x"));
         }},
        {"subtree built apart, declared at its top",
         [&] {
             // The names with q go in first and the declaration at the top comes last. This works
             // because the prefixes are judged when the finished subtree is appended, not while it
             // is being built.
             CRzXMLElement2w top = doc.CreateElement(W(u"s"));
             CRzXMLElement2w inner = top.AddChildNode(W(u"u")).AddChildNode(W(u"q:w"));
             inner.SetAttribute(W(u"q:k"), W(u"1"));
             top.SetAttribute(W(u"xmlns:q"), W(u"urn:q"));
             Root().AppendChild(top);
         }},
    };
    for (const auto& c : cases) {
        c.bringIn();
        CRzXMLDocument2w back;
        // Reading the output back shows what a plain comparison of strings would not. A parser
        // turns a bare carriage return into a line feed, and a raw ]]> ends a CDATA section early,
        // so the two texts agree only if the writer has dealt with both.
        back.LoadXML(doc.GetSubset());
        EXPECT_EQ(N(back.GetSubset()), Text()) << c.name;
    }
}

}  // namespace
