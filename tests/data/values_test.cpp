// Element and attribute values: strings, typed numbers and binary values.
#include <gtest/gtest.h>
#include <xercesc/dom/DOMException.hpp>

#include <cstring>
#include <functional>
#include <string>

#include "data_test_support.h"
#include "data/hexbincv.h"

namespace {

using namespace datatest;

// Builds the expected text of a floating value. The head must contain a point and have at most 50
// decimals, because the subtraction is unsigned.
std::string Fifty(const std::string& head, const std::string& tail = "") {
    // head, then zeros up to 50 decimals after the point, then tail
    const std::size_t point = head.find('.');
    // For "1.5" the point is at 1 and the size is 3, so there is one decimal and 49 zeros are
    // added.
    return head + std::string(50 - (head.size() - point - 1), '0') + tail;
}

// The part before the last slash selects the parent and the rest names the new element. Repeating
// a call adds a second x and does not overwrite the first. The path "/r" names the root itself, so
// its text goes straight into r.
TEST(AddData, SplitsTheAddPath) {
    CRzXMLData2w store(W(u"<r><p/></r>"));
    store.AddData(W(u"v"), W(u"x"));
    store.AddData(W(u"v"), W(u"x"));
    store.AddData(W(u"w"), W(u"p/y"));
    store.AddData(W(u"root"), W(u"/r"));
    // A parent that is not found, or a step through an attribute, adds nothing and raises nothing,
    // so callers get no sign of it.
    store.AddData(W(u"n"), W(u"nosuch/x"));
    store.AddData(W(u"n"), W(u"p/@k/x"));
    EXPECT_EQ(Text(store), "<r><p><y>w</y></p><x>v</x><x>v</x>root</r>");
    EXPECT_EQ(N(store.GetPath()), "/r");
}

TEST(AddData, ErrorsAndMissingCursor) {
    CRzXMLData2w store(W(u"<r/>"));
    EXPECT_TRUE(RaisesXML([&] { store.AddData(W(u"v"), W(u"")); }, kErrorPath, "CRzXMLDataImpl2::AddData",
                       "Empty Path not allowed in AddData()"));
    // The typed overloads share the check of the string form and report the same context.
    EXPECT_TRUE(RaisesXML([&] { store.AddData(1L, W(u"")); }, kErrorPath, "CRzXMLDataImpl2::AddData",
                       "Empty Path not allowed in AddData()"));
    // The path ends in a slash, so the name behind it is empty and the DOM refuses to make the
    // element.
    EXPECT_TRUE(RaisesCode([&] { store.AddData(W(u"v"), W(u"/r/")); }, xercesc::DOMException::INVALID_CHARACTER_ERR));
    EXPECT_EQ(Text(store), "<r/>");

    CRzXMLData2w noRoot;
    EXPECT_TRUE(RaisesXML([&] { noRoot.AddData(W(u"v"), W(u"x")); }, kErrorPath, "CRzXMLDataImpl2::AddData",
                       "Cursor not Initialized"));
    EXPECT_TRUE(RaisesXML([&] { noRoot.AddData(2.0, W(u"/x")); }, kErrorPath, "CRzXMLDataImpl2::AddData",
                       "Cursor not Initialized"));
    EXPECT_EQ(noRoot.HasRoot(), 0);
}

// A text node cannot hold an element. The call is quiet about it, unlike SetData on the same kind
// of cursor, which raises.
TEST(AddData, UnderACursorThatIsNoElementAddsNothing) {
    CRzXMLData2w store(W(u"<r>t</r>"));
    store.SetCursor(store.GetCursor().GetFirstChild());
    store.AddData(W(u"v"), W(u"x"));
    store.CursorToRoot();
    EXPECT_EQ(Text(store), "<r>t</r>");
}

// Plain int and unsigned arguments must keep their sign. 4000000000 is above 2147483647 and would
// turn negative in a signed 32-bit form, and -7 would become a huge number in an unsigned one.
TEST(TypedValues, PlainIntsTakeTheLongForms) {
    CRzXMLData2w store(W(u"<r><a/></r>"));
    store.SetData(9090, W(u"a"));
    store.AddData(-7, W(u"b"));
    store.AddData(4000000000u, W(u"c"));
    store.SetAttr(W(u"k"), -5, W(u"a"));
    store.SetAttr(W(u"u"), 7u, W(u"a"));
    EXPECT_EQ(Text(store), "<r><a k=\"-5\" u=\"7\">9090</a><b>-7</b><c>4000000000</c></r>");
    long signedValue = 0;
    store.GetData(signedValue, W(u"b"));
    EXPECT_EQ(signedValue, -7);
    unsigned long unsignedValue = 0;
    store.GetData(unsignedValue, W(u"c"));
    EXPECT_EQ(unsignedValue, 4000000000ul);
}

// In a only the first text x is replaced; the element b and the text y behind it stay. The element
// c has no text yet, so one is appended behind its child b.
TEST(SetData, WritesTheFirstTextChild) {
    CRzXMLData2w mixed(W(u"<r><a>x<b/>y</a><c><b/></c></r>"));
    mixed.SetData(W(u"z"), W(u"a"));
    mixed.SetData(W(u"z"), W(u"c"));
    EXPECT_EQ(Text(mixed), "<r><a>z<b/>y</a><c><b/>z</c></r>");
    mixed.CursorTo(W(u"c"));
    // The text z from the call before is now the first text child, so q replaces it and no second
    // text appears.
    mixed.SetData(W(u"q"), W(u""));
    EXPECT_EQ(Text(mixed), "<r><a>z<b/>y</a><c><b/>q</c></r>");
}

// With an empty path the missing cursor is reported by SetData itself; with a path the error comes
// from the element lookup.
TEST(SetData, Errors) {
    CRzXMLData2w noRoot;
    EXPECT_TRUE(RaisesXML([&] { noRoot.SetData(W(u"v"), W(u"")); }, kErrorPath, "CRzXMLDataImpl2w::SetData",
                       "Cursor not Initialized"));
    EXPECT_TRUE(RaisesXML([&] { noRoot.SetData(3L, W(u"x")); }, kErrorPath, "CRzXMLDataImpl2w::GetElementFromXPath",
                       "Path not found"));
    CRzXMLData2w store(W(u"<r>t</r>"));
    // The cursor now stands on a text node, while SetData needs an element to write into.
    store.SetCursor(store.GetCursor().GetFirstChild());
    EXPECT_TRUE(RaisesCode([&] { store.SetData(W(u"v"), W(u"")); }, kErrorNotInitialized));
}

// The value of an element is its first plain text child: x for a, not "xy". A CDATA section does
// not count, so c reads as empty and the old value is overwritten. A comment in front of the text
// is skipped.
TEST(GetData, ReadsTheElementValue) {
    CRzXMLData2w store(W(u"<r><a>x<b/>y</a><c><![CDATA[c]]></c><d><!--n-->t</d></r>"));
    wstring value = W(u"old");
    store.GetData(value, W(u"a"));
    EXPECT_EQ(N(value), "x");
    store.GetData(value, W(u"c"));
    EXPECT_EQ(N(value), "");
    store.GetData(value, W(u"d"));
    EXPECT_EQ(N(value), "t");
    store.CursorTo(W(u"a"));
    store.GetData(value, W(u""));
    EXPECT_EQ(N(value), "x");
    // The last child of a is the text y, so the cursor is no longer on an element.
    store.SetCursor(store.GetCursor().GetLastChild());
    store.GetData(value, W(u""));
    EXPECT_EQ(N(value), "y") << "the node rule reads a text node's own value";
}

TEST(GetData, ErrorsAndMissingCursor) {
    CRzXMLData2w store(W(u"<r k=\"1\"/>"));
    wstring value = W(u"kept");
    // The attribute k exists, but GetData reads elements, so it is reported like a path without a
    // match.
    for (const char16_t* path : {u"nosuch", u"@k"}) {
        EXPECT_TRUE(RaisesXML([&] { store.GetData(value, W(path)); }, kErrorPath, "CRzXMLDataImpl2w::GetData",
                           "Path not found"));
    }
    CRzXMLData2w noRoot;
    EXPECT_TRUE(RaisesXML([&] { noRoot.GetData(value, W(u"/r")); }, kErrorPath, "CRzXMLDataImpl2w::GetData",
                       "Path not found"));
    // With no root and an empty path the read does nothing at all, and the output keeps its value.
    noRoot.GetData(value, W(u""));
    // A cursor that is an empty handle is a cursor whose node cannot be read.
    datatest::EmptyTheCursor(store);
    EXPECT_TRUE(RaisesNotInitialized([&] { store.GetData(value, W(u"")); }, "CRzXMLNodeImpl2w::Value()"));
    // None of the failed or empty reads above may touch the caller's string.
    EXPECT_EQ(N(value), "kept");
}

// A path is an XPath expression: one nested deeper than 256 levels is
// refused as a selection's error (it exhausted the processor's stack); at
// the bound it is read.
TEST(GetData, PathsNestedTooDeeplyAreRefused) {
    const auto repeat = [](const std::string& piece, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i) out += piece;
        return out;
    };
    // Builds one predicate inside another: two levels give "a[b[b]]".
    const auto predicates = [&](std::size_t levels) { return "a" + repeat("[b", levels) + repeat("]", levels); };
    // The two nested b elements make predicates(2) match, so that read succeeds. No chain of 256
    // exists, so the expression at the bound is evaluated and simply finds nothing, which is a
    // different error from being refused.
    CRzXMLData2w store(W(u"<r><a>x<b><b>y</b></b></a></r>"));
    wstring value;
    store.GetData(value, W(predicates(2)));
    EXPECT_EQ(N(value), "x");
    EXPECT_TRUE(RaisesXML([&] { store.GetData(value, W(predicates(256))); }, kErrorPath, "CRzXMLDataImpl2w::GetData",
                          "Path not found"));
    const char* const tooDeep = "The XPath expression is nested deeper than 256 levels";
    // 257 is the first depth beyond the bound. The much deeper ones check that the refusal comes
    // before the nesting can use up the stack, and the parentheses that the bound is not tied to
    // predicates.
    for (const std::string& path : {predicates(257), predicates(12000), repeat("(", 40000) + "a" + repeat(")", 40000)}) {
        EXPECT_TRUE(RaisesXML([&] { store.GetData(value, W(path)); }, kErrorInvalidNode, "CRzXMLNodeImpl2w::SelectNodes()",
                              tooDeep))
            << path.substr(0, 40);
        // The typed read goes through the same selection, so it must hand on the same error and
        // not a conversion error.
        long number = 0;
        EXPECT_TRUE(RaisesXML([&] { store.GetData(number, W(path)); }, kErrorInvalidNode,
                              "CRzXMLNodeImpl2w::SelectNodes()", tooDeep))
            << path.substr(0, 40);
    }
    EXPECT_EQ(N(value), "x");
}

TEST(Attributes, SetAndGetByPathAndAtTheCursor) {
    CRzXMLData2w store(W(u"<r><a/></r>"));
    store.SetAttr(W(u"k"), W(u"1"), W(u"a"));
    // Setting an attribute again replaces its value.
    store.SetAttr(W(u"k"), W(u"2"), W(u"a"));
    // The writer escapes these characters, while GetAttr below returns them as they were given.
    store.SetAttr(W(u"j"), W(u"<&>"), W(u""));
    EXPECT_EQ(Text(store), "<r j=\"&lt;&amp;&gt;\"><a k=\"2\"/></r>");
    wstring value = W(u"old");
    store.GetAttr(W(u"k"), value, W(u"a"));
    EXPECT_EQ(N(value), "2");
    store.GetAttr(W(u"j"), value, W(u""));
    EXPECT_EQ(N(value), "<&>");
    // An attribute that the element lacks reads as an empty string, and the old value of the
    // output is lost. HasAttr tells the two cases apart.
    store.GetAttr(W(u"absent"), value, W(u"a"));
    EXPECT_EQ(N(value), "");

    EXPECT_TRUE(RaisesXML([&] { store.GetAttr(W(u"k"), value, W(u"nosuch")); }, kErrorPath, "CRzXMLDataImpl2w::GetAttr",
                       "Path not found"));
    EXPECT_TRUE(RaisesXML([&] { store.SetAttr(W(u"k"), W(u"v"), W(u"nosuch")); }, kErrorPath,
                       "CRzXMLDataImpl2w::GetElementFromXPath", "Path not found"));
    EXPECT_TRUE(RaisesCode([&] { store.SetAttr(W(u"bad name"), W(u"v"), W(u"a")); }, xercesc::DOMException::INVALID_CHARACTER_ERR));
}

// At an empty path both calls are quiet without a root: nothing is stored and the output stays.
// With a path GetAttr raises, since the element cannot be found.
TEST(Attributes, WithoutCursor) {
    CRzXMLData2w noRoot;
    wstring value = W(u"kept");
    noRoot.SetAttr(W(u"k"), W(u"v"), W(u""));
    noRoot.GetAttr(W(u"k"), value, W(u""));
    EXPECT_EQ(N(value), "kept");
    EXPECT_TRUE(RaisesXML([&] { noRoot.GetAttr(W(u"k"), value, W(u"/r")); }, kErrorPath, "CRzXMLDataImpl2w::GetAttr",
                       "Path not found"));
    EXPECT_EQ(noRoot.HasRoot(), 0);
}

// ---------------------------------------------------------------------------
// Text and names the writer cannot write

// Refused by the operation that brings them in, with the error of the DOM
// operation it goes through; the store stays as it was and can be written.
TEST(StoreInput, TextAndNamesTheWriterRefusesChangeNothing) {
    const char* kAppend = "CRzXMLNodeImpl2w::AppendChild()";
    const char* kUnbound = "A prefixed name needs a declaration of its prefix to be written";
    const char* kColon = "A name with a colon must be a prefix and a local name to be written";
    const std::string kControl = "Character U+0001 cannot be written in XML 1.0";
    // Put together from pieces, so that the zero is a counted character in the middle of the
    // string.
    const wstring zero = W(u"a") + wstring(1, 0) + W(u"b");
    CRzXMLData2w store(W(u"<r xmlns:p=\"urn:p\"><a>1</a></r>"));
    // The context shows where each input is stopped. Text is refused where the value is set, and a
    // name with two colons where the element is created. An unbound prefix is refused at the
    // append, because whether a prefix is declared depends on the place in the tree. The lambdas
    // hold the store by reference, so they act on whatever it was last loaded with.
    const struct {
        const char* name;
        std::function<void()> bringIn;
        const char* context;
        std::string message;
    } cases[] = {
        {"SetData by path", [&] { store.SetData(W(u"\u0001"), W(u"a")); }, "CRzXMLElementImpl2w::SetValue()", kControl},
        {"SetData at the cursor, U+0000", [&] { store.SetData(zero, W(u"")); }, "CRzXMLElementImpl2w::SetValue()",
         "Character U+0000 cannot be written in XML 1.0"},
        {"SetData with a lone surrogate", [&] { store.SetData(W(u"x") + wstring(1, 0xDBFF), W(u"a")); },
         "CRzXMLElementImpl2w::SetValue()", "Character U+DBFF cannot be written in XML 1.0"},
        {"AddData", [&] { store.AddData(W(u"\u0001"), W(u"x")); }, "CRzXMLElementImpl2w::SetValue()", kControl},
        {"AddData into the parent", [&] { store.AddData(zero, W(u"/r")); }, "CRzXMLElementImpl2w::SetValue()",
         "Character U+0000 cannot be written in XML 1.0"},
        {"AddData with an unbound prefix", [&] { store.AddData(W(u"v"), W(u"q:x")); }, kAppend, kUnbound},
        {"AddData with two colons", [&] { store.AddData(W(u"v"), W(u"a:b:c")); },
         "CRzXMLDocumentImpl2w::CreateElement(const STD(wstring) inElementName)", kColon},
        {"SetAttr value", [&] { store.SetAttr(W(u"k"), W(u"\u0001"), W(u"a")); }, "CRzXMLElementImpl2w::SetAttribute()",
         kControl},
        {"SetAttr with an unbound prefix", [&] { store.SetAttr(W(u"q:k"), W(u"1"), W(u"")); },
         "CRzXMLElementImpl2w::SetAttribute()", kUnbound},
        {"AddChildNode with an unbound prefix", [&] { store.AddChildNode(W(u"q:x"), W(u"")); }, kAppend, kUnbound},
        {"AddSiblingNode with an unbound prefix", [&] { store.AddSiblingNode(W(u"q:x"), W(u"a")); }, kAppend, kUnbound},
        {"CreateNodes with an unbound prefix", [&] { store.CreateNodes(W(u"a/q:x")); }, kAppend, kUnbound},
        {"AddComment", [&] { store.AddComment(W(u"a--b"), W(u"a")); },
         "CRzXMLDocumentImpl2w::CreateComment(const STD(wstring) inElementName)",
         "Comment text cannot contain \"--\" or end in \"-\""},
        {"AddProcessingInstruction", [&] { store.AddProcessingInstruction(W(u"pi"), W(u"?>"), W(u"")); },
         "CRzXMLDocumentImpl2w::CreatePI(const STD(wstring) inElementName)",
         "Processing instruction data cannot contain \"?>\""},
        {"AddCDATA", [&] { store.AddCDATA(W(u"\u0001"), W(u"")); },
         "CRzXMLDocumentImpl2w::CreateElement(const STD(wstring) inElementName)", kControl},
    };
    // Serves both as the text to reload and as the expected result after each refusal.
    const std::string before = Text(store);
    for (const auto& c : cases) {
        store = W(before);  // each case on the store as loaded
        // The loop runs as a single test, so the name of the case has to be added to the failure
        // message.
        EXPECT_TRUE(RaisesXML(c.bringIn, kErrorUnwritableText, c.context, c.message)) << c.name;
        EXPECT_EQ(rztest::TextOrError([&] { return Text(store); }), before) << c.name;
    }
    store = W(before);

    // A store without root takes no root it could not write.
    CRzXMLData2w empty;
    EXPECT_TRUE(RaisesXML([&] { empty.AddRootNode(W(u"q:r")); }, kErrorUnwritableText, kAppend, kUnbound));
    EXPECT_EQ(empty.HasRoot(), 0);
    EXPECT_EQ(rztest::TextOrError([&] { return Text(empty); }), "");
    // A creation path makes its element before it sets the predicates: the
    // refused value leaves the element without it, and the store writable.
    EXPECT_TRUE(RaisesXML([&] { store.CreateNodes(W(u"a[k='\u0001']")); }, kErrorUnwritableText,
                          "CRzXMLElementImpl2w::SetAttribute()", kControl));
    // The first a is the loaded one; the second is the element the creation path made. It has no
    // attribute k.
    EXPECT_EQ(rztest::TextOrError([&] { return Text(store); }), "<r xmlns:p=\"urn:p\"><a>1</a><a/></r>");
}

// Declared prefixes and text the writer writes are taken as before.
TEST(StoreInput, WhatTheWriterWritesIsTaken) {
    CRzXMLData2w store(W(u"<r xmlns:p=\"urn:p\"><a>1</a></r>"));
    store.AddChildNode(W(u"p:x"), W(u""));
    // Tab, line feed and carriage return are legal characters, but a parser turns them into spaces
    // when they stand literally in an attribute value. The writer therefore has to use character
    // references, which the expected text shows.
    store.SetAttr(W(u"p:k"), W(u"t\tl\nc\r"), W(u"a"));
    // One call makes three things: the element p:y, its attribute p:k taken from the predicate,
    // and the child z.
    store.CreateNodes(W(u"p:y[p:k='1']/z"));
    // This character lies beyond U+FFFF and takes a surrogate pair in UTF-16. A complete pair is
    // accepted, unlike the lone surrogate in the refused cases, and is written as four UTF-8
    // bytes.
    store.AddData(W(u"\U0001F600"), W(u"a/v"));
    // A single hyphen inside a comment is allowed; only a double one or one at the end is refused.
    store.AddComment(W(u"a-b"), W(u""));
    // The text would close its own CDATA section, so it is written as two sections, one with "]]"
    // and one with ">".
    store.AddCDATA(W(u"]]>"), W(u"a"));
    EXPECT_EQ(Text(store), "<r xmlns:p=\"urn:p\"><a p:k=\"t&#9;l&#10;c&#13;\">1<v>\xF0\x9F\x98\x80</v>"
                           "<![CDATA[]]]]><![CDATA[>]]></a><p:x/><p:y p:k=\"1\"><z/></p:y><!--a-b--></r>");
    wstring text;
    store.GetSubset(text, W(u"/"));
    // Loading the written text and writing it again must give the same text, so nothing was lost
    // or changed on the way.
    const CRzXMLData2w back(text);
    EXPECT_EQ(Text(back), Text(store));
}

// Whole numbers are written as plain digits and floating values always with 50 decimals. Each
// SetData replaces the text of the one before, so every check sees a single value.
TEST(TypedValues, WriteTheirTextForms) {
    CRzXMLData2w store(W(u"<r/>"));
    store.SetData(42L, W(u"/r"));
    EXPECT_EQ(Text(store), "<r>42</r>");
    store.SetData(-7L, W(u"/r"));
    EXPECT_EQ(Text(store), "<r>-7</r>");
    store.SetData(4294967295UL, W(u"/r"));
    EXPECT_EQ(Text(store), "<r>4294967295</r>");
    store.SetData(1.5, W(u"/r"));
    EXPECT_EQ(Text(store), "<r>" + Fifty("1.5") + "</r>");
    store.SetData(1.5f, W(u"/r"));
    EXPECT_EQ(Text(store), "<r>" + Fifty("1.5") + "</r>");
    // A float shows its widened binary value to 50 places.
    store.SetData(0.1f, W(u"/r"));
    // The float nearest to 0.1 is 0.100000001490116119384765625 exactly. That is 27 decimals, and
    // 23 zeros fill it up to 50.
    EXPECT_EQ(Text(store), "<r>0.10000000149011611938476562500000000000000000000000</r>");
    // The empty path still means r, as the calls with "/r" did not move the cursor.
    store.SetAttr(W(u"n"), 3L, W(u""));
    store.AddData(9UL, W(u"u"));
    store.AddData(-0.25, W(u"d"));
    EXPECT_EQ(Text(store), "<r n=\"3\">0.10000000149011611938476562500000000000000000000000<u>9</u><d>" +
                               Fifty("-0.25") + "</d></r>");
}

// One text and what reading it as a long must do. The expected value is not used when the read
// raises. A value of 12345 without raising means that the output stays as it was.
struct LongReadCase {
    const char16_t* text;
    bool raises;  // 1011 "Data conversion error"
    long expected;
};

void PrintTo(const LongReadCase& c, std::ostream* os) { *os << '"' << N(W(c.text)) << '"'; }

class LongReads : public ::testing::TestWithParam<LongReadCase> {};

// Runs the same text through an element and an attribute. Both follow the same rules for the
// number, but where GetData raises for text that is no number, GetAttr just leaves the output
// alone.
TEST_P(LongReads, FollowTheFormatAndRangeRules) {
    const LongReadCase& c = GetParam();
    CRzXMLData2w store(W(u"<r><v/></r>"));
    store.SetData(W(c.text), W(u"v"));
    // A starting value that no row produces from its text, so an untouched output can be
    // recognised.
    long value = 12345;
    if (c.raises) {
        EXPECT_TRUE(RaisesXML([&] { store.GetData(value, W(u"v")); }, kErrorDataConversion, "CRzXMLDataImpl::GetData()",
                           "Data conversion error"));
        EXPECT_EQ(value, 12345);
    } else {
        store.GetData(value, W(u"v"));
        EXPECT_EQ(value, c.expected);
    }
    long attrValue = 12345;
    store.SetAttr(W(u"a"), W(c.text), W(u"v"));
    store.GetAttr(W(u"a"), attrValue, W(u"v"));
    EXPECT_EQ(attrValue, c.raises ? 12345 : c.expected) << "GetAttr raises nothing and leaves the output";
}

// Leading blanks and trailing letters are ignored and the value is rounded: " 3.7xyz" gives 4 and
// "-3.7" gives -4. The range is that of 32 bits, whatever the size of long, so 3000000000 leaves
// the output alone without an error. Twenty digits are still a number out of range, while
// twenty-one are no number and raise.
INSTANTIATE_TEST_SUITE_P(
    Texts, LongReads,
    ::testing::Values(LongReadCase{u"42", false, 42}, LongReadCase{u" 3.7xyz", false, 4},
                      LongReadCase{u"-3.7", false, -4}, LongReadCase{u"2147483647", false, 2147483647L},
                      LongReadCase{u"-2147483648", false, -2147483648L},
                      LongReadCase{u"3000000000", false, 12345}, LongReadCase{u"-2147483649", false, 12345},
                      LongReadCase{u"1e3", false, 1000}, LongReadCase{u"abc", true, 0},
                      LongReadCase{u"", true, 0}, LongReadCase{u"123456789012345678901", true, 0},
                      LongReadCase{u"12345678901234567890", false, 12345}));

// The range runs from 0 to 4294967295. Both -1 and 4294967296 fall just outside and leave the
// output unchanged without an error.
TEST(TypedValues, UnsignedRange) {
    CRzXMLData2w store(W(u"<r><v>-1</v><w>4294967295</w><x>4294967296</x></r>"));
    unsigned long value = 7;
    store.GetData(value, W(u"v"));
    EXPECT_EQ(value, 7u);
    store.GetData(value, W(u"w"));
    EXPECT_EQ(value, 4294967295u);
    // The read before has changed the output, so it is set back to make an untouched value visible
    // again.
    value = 7;
    store.GetData(value, W(u"x"));
    EXPECT_EQ(value, 7u);
}

// The comparisons are exact on purpose: the written text must bring back the very same value, up
// to the limits of double and float.
TEST(TypedValues, FloatingRoundTripsAndRange) {
    CRzXMLData2w store(W(u"<r/>"));
    for (double d : {1.5, -0.125, 123456.75, 1e300, -1.7976931348623157e+308}) {
        store.SetData(d, W(u"/r"));
        double back = 0;
        store.GetData(back, W(u"/r"));
        EXPECT_EQ(back, d);
    }
    for (float f : {1.5f, 0.1f, -3.25f, 3.4028234663852886e+38f}) {
        store.SetData(f, W(u"/r"));
        float back = 0;
        store.GetData(back, W(u"/r"));
        EXPECT_EQ(back, f);
    }
    // Stored as a double, where 1e39 fits, and then read as a float, whose largest value is about
    // 3.4e38.
    store.SetData(1e39, W(u"/r"));
    float unchanged = 2.5f;
    store.GetData(unchanged, W(u"/r"));
    EXPECT_EQ(unchanged, 2.5f) << "beyond the float range the output stays";
    // The text is accepted as a floating value, but a NaN fails the range test, so the output
    // stays.
    store.SetAttr(W(u"n"), W(u"nan"), W(u"/r"));
    double d = 4.5;
    store.GetAttr(W(u"n"), d, W(u"/r"));
    EXPECT_EQ(d, 4.5) << "NaN is no number in range";
}

// Trailing characters are ignored in short texts, so the blanks alone would do no harm. It is the
// length of 601 characters that makes this no number.
TEST(TypedValues, OverlongTextIsNoNumber) {
    CRzXMLData2w store(W(u"<r/>"));
    store.SetData(W(u"1") + wstring(600, ' '), W(u"/r"));
    long value = 5;
    EXPECT_TRUE(RaisesXML([&] { store.GetData(value, W(u"/r")); }, kErrorDataConversion, "CRzXMLDataImpl::GetData()",
                       "Data conversion error"));
    EXPECT_EQ(value, 5);
}

// The typed reads fetch the text first, so a bad path shows the context of the string read.
// GetAttr is quiet about bad numbers but not about a missing element.
TEST(TypedValues, TypedReadsPassPathErrorsOn) {
    CRzXMLData2w store(W(u"<r/>"));
    double d = 0;
    EXPECT_TRUE(RaisesXML([&] { store.GetData(d, W(u"nosuch")); }, kErrorPath, "CRzXMLDataImpl2w::GetData",
                       "Path not found"));
    EXPECT_TRUE(RaisesXML([&] { store.GetAttr(W(u"k"), d, W(u"nosuch")); }, kErrorPath, "CRzXMLDataImpl2w::GetAttr",
                       "Path not found"));
}

// --- Binary values

TEST(HexConverter, EncodesLowerCaseWithPrefix) {
    // Covers a zero byte, which must not end the output, and 0x0a, which needs its leading zero to
    // keep two digits for each byte.
    const unsigned char bytes[] = {0x41, 0xff, 0x00, 0x0a};
    EXPECT_EQ(N(rzxml_private::hexbincv::Encode(bytes, 4)), "0x41ff000a");
    EXPECT_EQ(N(rzxml_private::hexbincv::Encode(bytes, 0)), "0x");
}

// One text and the bytes it stands for; the bytes are not looked at when the text is invalid.
struct DecodeCase {
    const char16_t* text;
    bool valid;
    std::string bytes;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << '"' << N(W(c.text)) << '"'; }

class HexDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(HexDecoding, AcceptsOnlyPrefixedHexDigits) {
    const DecodeCase& c = GetParam();
    if (c.valid) {
        EXPECT_EQ(rzxml_private::hexbincv::Decode(W(c.text)), c.bytes);
    } else {
        EXPECT_TRUE(RaisesXML([&] { rzxml_private::hexbincv::Decode(W(c.text)); }, kErrorInvalidBinaryData,
                           "CRzXMLDataImpl::GetBinaryData()", "Invalid Binary Data"));
    }
}

// Digits are taken in pairs: "0x414" gives the pair 41 and leaves a lone 4, which is dropped. In
// "0x4 1" the first pair contains a blank and fails. The prefix needs a small x and no blank
// before it, and digits of other scripts do not count. The expected zero byte is built with a
// length, as a plain literal would end before it.
INSTANTIATE_TEST_SUITE_P(
    Texts, HexDecoding,
    ::testing::Values(DecodeCase{u"0x41FF", true, "\x41\xff"}, DecodeCase{u"0x41ff", true, "\x41\xff"},
                      DecodeCase{u"0x", true, ""}, DecodeCase{u"0x414", true, "\x41"},
                      DecodeCase{u"0x00", true, std::string(1, '\0')}, DecodeCase{u"0X41", false, ""},
                      DecodeCase{u"41", false, ""}, DecodeCase{u"", false, ""}, DecodeCase{u"0", false, ""},
                      DecodeCase{u" 0x41", false, ""}, DecodeCase{u"0x4 1", false, ""},
                      DecodeCase{u"0x4g", false, ""}, DecodeCase{u"0x\u0661\u0662", false, ""},
                      // A last lone unit is no digit pair: it is ignored, whatever it is.
                      DecodeCase{u"0x41z", true, "A"}, DecodeCase{u"0x41 ", true, "A"},
                      DecodeCase{u"0x4142\n", true, "AB"}, DecodeCase{u"0xz", true, ""},
                      // Counted in UTF-8 units: a non-ASCII last unit spans a pair.
                      DecodeCase{u"0x41\u00e9", false, ""}));

// A string is stored as the hex of its UTF-8 bytes, so the single character U+00E9 gives the two
// bytes c3 a9. An empty string is stored as a bare prefix, which reads back as empty and clears
// the old value.
TEST(BinaryValues, StringsRoundTripThroughTheirUtf8Bytes) {
    CRzXMLData2w store(W(u"<r><x/></r>"));
    store.SetBinaryData(W(u"AB"), W(u"x"));
    EXPECT_EQ(Text(store), "<r><x>0x4142</x></r>");
    wstring back;
    store.GetBinaryData(back, W(u"x"));
    EXPECT_EQ(N(back), "AB");
    store.SetBinaryData(W(u"\u00e9"), W(u"x"));
    EXPECT_EQ(Text(store), "<r><x>0xc3a9</x></r>");
    store.GetBinaryData(back, W(u"x"));
    EXPECT_EQ(back, W(u"\u00e9"));
    store.SetBinaryData(W(u""), W(u"x"));
    EXPECT_EQ(Text(store), "<r><x>0x</x></r>");
    back = W(u"old");
    store.GetBinaryData(back, W(u"x"));
    EXPECT_TRUE(back.empty());
}

// Each add makes another element b. Each set writes the first b it finds, so 0x41 becomes 0x43 and
// then 0x44, while 0x42 stays.
TEST(BinaryValues, AddAddsAndSetReplaces) {
    CRzXMLData2w store(W(u"<r/>"));
    store.AddBinaryData(W(u"A"), W(u"b"));
    store.AddBinaryData(W(u"B"), W(u"b"));
    EXPECT_EQ(Text(store), "<r><b>0x41</b><b>0x42</b></r>");
    store.SetBinaryData(W(u"C"), W(u"b"));
    store.SetBinaryData(W(u"D"), W(u"b"));
    EXPECT_EQ(Text(store), "<r><b>0x44</b><b>0x42</b></r>");
    EXPECT_TRUE(RaisesXML([&] { store.AddBinaryData(W(u"A"), W(u"")); }, kErrorPath, "CRzXMLDataImpl2::AddData",
                       "Empty Path not allowed in AddData()"));
}

// The string form and the buffer form must agree on the dropped last character, so every value is
// read through both.
TEST(BinaryValues, ALastLoneCharacterIsIgnored) {
    CRzXMLData2w store(W(u"<r><a>0x41 </a><b>0x4142\n</b><c>0x41z</c></r>"));
    const struct {
        const char16_t* path;
        const char* text;
    } cases[] = {{u"a", "A"}, {u"b", "AB"}, {u"c", "A"}};
    for (const auto& c : cases) {
        wstring back;
        store.GetBinaryData(back, W(c.path));
        EXPECT_EQ(N(back), c.text) << N(W(c.path));
        unsigned char buffer[4] = {0, 0, 0, 0};
        // The count goes in as the room in the buffer and comes back as the number of bytes
        // copied.
        unsigned long count = sizeof buffer;
        store.GetBinaryData(buffer, count, W(c.path));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), count), c.text) << N(W(c.path));
    }
}

// An empty element has no prefix and is therefore malformed, not an empty value. A path without a
// match is a path error instead. The output survives all of these.
TEST(BinaryValues, ReadingMalformedOrMissingValues) {
    CRzXMLData2w store(W(u"<r><e/><u>0X41</u><v>41</v><w>0xzz</w></r>"));
    wstring back = W(u"kept");
    for (const char16_t* path : {u"e", u"u", u"v", u"w"}) {
        EXPECT_TRUE(RaisesXML([&] { store.GetBinaryData(back, W(path)); }, kErrorInvalidBinaryData, "CRzXMLDataImpl::GetBinaryData()",
                           "Invalid Binary Data"))
            << N(W(path));
    }
    EXPECT_EQ(N(back), "kept");
    EXPECT_TRUE(RaisesXML([&] { store.GetBinaryData(back, W(u"nosuch")); }, kErrorPath, "CRzXMLDataImpl2w::GetData",
                       "Path not found"));
}

TEST(BinaryValues, ByteBuffersStoreTheBytesThemselves) {
    CRzXMLData2w store(W(u"<r><x/></r>"));
    const unsigned char bytes[] = {0x00, 0x80, 0xff, 0x41};
    store.SetBinaryData(bytes, 3, W(u"x"));  // the fourth byte is not read
    EXPECT_EQ(Text(store), "<r><x>0x0080ff</x></r>");
    store.AddBinaryData(bytes + 3, 1, W(u"y"));
    EXPECT_EQ(Text(store), "<r><x>0x0080ff</x><y>0x41</y></r>");
    // A null pointer is taken as no bytes, whatever length comes with it. The element is still
    // added and holds only the prefix.
    store.AddBinaryData(nullptr, 10, W(u"z"));
    EXPECT_EQ(Text(store), "<r><x>0x0080ff</x><y>0x41</y><z>0x</z></r>");

    unsigned char buffer[8];
    // Filled with a value that is not in the data, so a byte written beyond the result would show.
    std::memset(buffer, 0xee, sizeof buffer);
    unsigned long count = 8;
    store.GetBinaryData(buffer, count, W(u"x"));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::memcmp(buffer, bytes, 3), 0);
    EXPECT_EQ(buffer[3], 0xee);

    // A buffer too small receives what fits and keeps its count.
    std::memset(buffer, 0xee, sizeof buffer);
    // With room for one byte only the first of the three is copied. The count comes back as 1, so
    // it does not tell a cut value from a complete one.
    count = 1;
    store.GetBinaryData(buffer, count, W(u"x"));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[1], 0xee);

    count = 4;
    // Without a buffer nothing can be copied, and the count is set to 0 and not to the size
    // needed.
    store.GetBinaryData(nullptr, count, W(u"x"));
    EXPECT_EQ(count, 0u);
}

// The buffer form does not turn the bytes back into characters: two characters went in and three
// bytes come out.
TEST(BinaryValues, StringWrittenValueReadsBackAsItsUtf8Bytes) {
    CRzXMLData2w store(W(u"<r><x/></r>"));
    store.SetBinaryData(W(u"\u00e9!"), W(u"x"));
    unsigned char buffer[4] = {};
    unsigned long count = sizeof buffer;
    store.GetBinaryData(buffer, count, W(u"x"));
    // Stops the test here if the count is wrong, so the byte checks below only run on bytes that
    // were filled.
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(buffer[0], 0xc3);
    EXPECT_EQ(buffer[1], 0xa9);
    EXPECT_EQ(buffer[2], '!');
}

}  // namespace
