// The same operations through both editions: the narrow result must be the
// UTF-8 of the wide one, and a narrow exception must carry the wide code,
// the wide context and message in UTF-8 and an empty detail.
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/RzErrorCodes.h"
#include "narrow/narrow_test_support.h"
#include "outside/RzCipher.h"

namespace narrowtest {
namespace {

using namespace rzxml_private::error_codes;
namespace cipher = rzxml_private::cipher;

// <r é="中" n="7"><a>é中😀</a><b n="😀">x</b><中>42</中><?pi é?><!--中--></r>
const std::string kXml = "<r " + kE + "=\"" + kZhong + "\" n=\"7\"><a>" + kE + kZhong + kEmoji + "</a><b n=\"" +
                         kEmoji + "\">x</b><" + kZhong + ">42</" + kZhong + "><?pi " + kE + "?><!--" + kZhong +
                         "--></r>";

// One edition's classes, its text type and a document and store loaded from kXml.
struct WideEdition {
    using Doc = rzi::CRzXMLDocument2w;
    using Element = rzi::CRzXMLElement2w;
    using Attr = rzi::CRzXMLAttr2w;
    using Data = rzi::CRzXMLData2w;
    using Msg = rzi::CRzXMLMsg2w;
    using XSL = rzi::CRzXSL2w;
    using Error = rzi::CRzXMLException2w;
    using Text = wstring;
    // The store and document APIs of this edition take wide text, so a case writes its literals in
    // UTF-8 and passes them through T. The same source line then compiles for both editions.
    static Text T(const std::string& utf8) { return rzi::MakeWStringFromUTF8(utf8); }

    // The store is built from the text in the initialiser list, while the document is
    // default-constructed first and loaded in the body. Both hold their own parse of the same
    // text, so a case that edits doc and reads data, or the reverse, would not see its edit.
    WideEdition() : data(T(kXml)) { doc.LoadXML(T(kXml)); }
    Doc doc;
    Data data;
};

// The aliases and members carry the same names as in the wide struct. That match is what lets one
// generic lambda run against either edition, so an alias added to one struct and used in a case
// must be added to the other.
struct NarrowEdition {
    using Doc = rzi::CRzXMLDocument2;
    using Element = rzi::CRzXMLElement2;
    using Attr = rzi::CRzXMLAttr2;
    using Data = rzi::CRzXMLData2;
    using Msg = rzi::CRzXMLMsg2;
    using XSL = rzi::CRzXSL2;
    using Error = rzi::CRzXMLException2;
    using Text = std::string;
    // Narrow text is already UTF-8, so this is the identity and returns a copy.
    static Text T(const std::string& utf8) { return utf8; }

    // This follows the same steps as the wide constructor, so a case starts from the same state in
    // both editions.
    NarrowEdition() : data(kXml) { doc.LoadXML(kXml); }
    Doc doc;
    Data data;
};

// What a case states beyond the agreement of the editions: the narrow value,
// or the code of the error both raise.
struct Expect {
    // The two fields are alternatives: Value fills the first and Code the second. With both empty,
    // the default in Both, a case asks for agreement between the editions and nothing more.
    std::optional<std::string> value;
    std::optional<unsigned long> code;
};
// An empty string is still a stated value, because the optional is then engaged. Value("")
// therefore demands an empty result rather than leaving it open.
Expect Value(std::string value) { return Expect{std::move(value), std::nullopt}; }
// The code is compared with that of the narrow outcome. The wide one is covered by the comparison
// between the editions.
Expect Code(unsigned long code) { return Expect{std::nullopt, code}; }

// A case holds closures instead of results, so nothing runs when the list is built. The work is
// done when the test body calls wide and narrow. std::function hides the two different edition
// types behind one signature, which lets all cases sit in one vector.
struct Case {
    std::string name;
    std::function<Outcome()> wide;
    std::function<Outcome()> narrow;
    Expect expect;
};

// Googletest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it the closures and optionals of a Case would be dumped as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A case from one operation written once for both editions.
template <class Op>
Case Both(std::string name, Op op, Expect expect = {}) {
    // Each closure owns a copy of op and builds a new edition on every call, so edits made by one
    // case cannot reach another case or the other edition. The edition is constructed outside
    // Capture, so a failure to load the shared document is not recorded as an Outcome. Only what
    // op itself throws is.
    return Case{std::move(name), [op] { WideEdition e; return Capture([&] { return op(e); }); },
                [op] { NarrowEdition e; return Capture([&] { return op(e); }); }, std::move(expect)};
}

// The element type depends on the edition, so it is named through E. Cases call this afresh or
// keep the returned handle in a local before they edit through it.
template <class E>
typename E::Element Root(E& e) {
    return e.doc.GetDocumentElement();
}

// Turns a number into the edition's text so that it can be joined to other parts of a result. The
// edition argument serves only to deduce E. A bool or unsigned char is promoted to int by
// std::to_string, so true gives 1 and the byte 0xFE gives 254.
template <class E, class N>
typename E::Text Number(const E& /*edition*/, N value) {
    return E::T(std::to_string(value));
}

// Copies the root's attribute é into a new element 中 and appends the parameter p.
const std::string kSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:param name=\"p\" select=\"'none'\"/>"
    "<xsl:template match=\"/\"><" + kZhong + "><xsl:value-of select=\"concat(/r/@" + kE +
    ", $p, /r/a)\"/></" + kZhong + "></xsl:template></xsl:stylesheet>";

// The result of kSheet without the parameter, and the declaration of stream output.
const std::string kTransformed = "<" + kZhong + ">" + kZhong + "none" + kE + kZhong + kEmoji + "</" + kZhong + ">";
// This stands before the result when a transformation writes to a stream. The results taken from
// documents and stores are expected without it.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// A stylesheet whose expression does not compile.
const std::string kBrokenSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:template match=\"/\"><xsl:value-of select=\"" + kE + "[[\"/></xsl:template></xsl:stylesheet>";

// The element is named é and the emoji is its text, so appending it exercises a non-ASCII name and
// a surrogate pair together.
const std::string kEmojiNamed = "<" + kE + ">" + kEmoji + "</" + kE + ">";

// Builds the parameter list of the suite. Each entry is a generic lambda that Both instantiates
// once per edition, so an operation must compile and behave alike in both. A result usually joins
// several reads into one text, so a single comparison covers all of them.
std::vector<Case> Cases() {
    // The elements of an initialiser list are const, so every Case is copied into the vector.
    // Whatever a lambda captures must therefore be copyable.
    std::vector<Case> cases = {
        // ---- nodes, elements, attributes
        Both("DocumentElementName", [](auto& e) { return Root(e).GetName(); }, Value("r")),
        Both("AttributeWithNonAsciiName", [](auto& e) { return Root(e).GetAttribute(e.T(kE)); }, Value(kZhong)),
        Both("MissingAttributeIsEmpty", [](auto& e) { return Root(e).GetAttribute(e.T(kZhong)); }, Value("")),
        Both("SelectSingleNodeSubset", [](auto& e) { return e.doc.SelectSingleNode(e.T("/r/a")).GetSubset(); }),
        Both("SelectByNonAsciiName",
             [](auto& e) { return e.doc.SelectSingleNode(e.T("/r/" + kZhong)).GetSubset(); }),
        Both("SelectNodesInOrder",
             [](auto& e) {
                 // Inside a generic lambda decltype(e) is a reference type, which has no nested
                 // names. decay_t strips the reference before Text, Element, Doc and the other
                 // aliases are looked up.
                 typename std::decay_t<decltype(e)>::Text names;
                 // The union mixes elements and attributes on purpose. In XPath document order the
                 // attributes of r come before a, b and 中. The semicolons keep neighbouring names
                 // apart in the joined text.
                 for (const auto& node : e.doc.SelectNodes(e.T("/r/*|/r/@*"))) names += node.GetName() + e.T(";");
                 return names;
             }),
        Both("FormattedSubset", [](auto& e) { return e.doc.GetFormattedSubset(); }),
        Both("SetAttribute",
             [](auto& e) {
                 // The root handle is kept so that the edit and the read go through the same
                 // object.
                 auto root = Root(e);
                 root.SetAttribute(e.T(kZhong), e.T(kE + kEmoji));
                 return root.GetSubset();
             }),
        Both("RemoveAttribute",
             [](auto& e) {
                 auto root = Root(e);
                 root.RemoveAttribute(e.T(kE));
                 return root.GetSubset();
             }),
        Both("AddChildNodeByName",
             [](auto& e) { return Root(e).AddChildNode(e.T(kE)).GetName() + e.doc.GetSubset(); }),
        // Text the writer cannot write is refused where it comes in.
        Both("ValueWithAControlIsRefused",
             [](auto& e) {
                 // U+0001 is not a legal XML 1.0 character, even as a character reference. The
                 // read that follows matters only if nothing was refused, and then the stated code
                 // fails the case.
                 auto root = Root(e);
                 root.SetValue(e.T(kE + "\x01"));
                 return root.GetValue();
             },
             Code(kErrorUnwritableText)),
        Both("StoreCommentWithTwoHyphensIsRefused",
             [](auto& e) {
                 // XML forbids two hyphens in a row inside a comment, so this text cannot be
                 // written as one. The empty path addresses the node at the cursor.
                 e.data.AddComment(e.T(kZhong + "--"), e.T(""));
                 return e.doc.GetSubset();
             },
             Code(kErrorUnwritableText)),
        Both("MessageFieldWithAControlIsRefused",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg m;
                 // The control character is a separate literal joined by +, so the hex escape ends
                 // at its closing quote and cannot absorb later characters. The emoji after it
                 // lets the refused text carry a surrogate pair as well.
                 m.SetTransactionID(e.T("\x1f" + kEmoji));
                 return m.GetTransactionID();
             },
             Code(kErrorUnwritableText)),
        Both("AddChildNodeCopy",
             [](auto& e) {
                 // The query returns a node, and the declared Element type converts it. The same
                 // conversion is used below wherever an element or attribute is needed from
                 // SelectSingleNode.
                 typename std::decay_t<decltype(e)>::Element a = e.doc.SelectSingleNode(e.T("/r/a"));
                 Root(e).AddChildNode(a, true);
                 return e.doc.GetSubset();
             }),
        Both("AppendSubset",
             [](auto& e) {
                 Root(e).AppendSubset(e.T(kEmojiNamed));
                 return e.doc.GetSubset();
             }),
        Both("SetValueOfElement",
             [](auto& e) {
                 auto a = e.doc.SelectSingleNode(e.T("/r/a"));
                 a.SetValue(e.T(kEmoji + kE));
                 return a.GetValue() + e.doc.GetSubset();
             }),
        Both("ElementIteration",
             [](auto& e) {
                 auto root = Root(e);
                 typename std::decay_t<decltype(e)>::Text names;
                 // This loop uses prefix ++ and the arrow operator, while the attribute loop below
                 // uses postfix ++ and the star. Between them both forms of each iterator operator
                 // are run in each edition.
                 for (auto it = root.begin(); it != root.end(); ++it) names += it->GetName() + e.T(";");
                 return names;
             }),
        Both("AttributeIteration",
             [](auto& e) {
                 auto root = Root(e);
                 typename std::decay_t<decltype(e)>::Text pairs;
                 // With the shared document the pairs are é=中 and n=7. The separators keep a name
                 // from running into the value beside it.
                 for (auto it = root.attr_begin(); it != root.attr_end(); it++) {
                     pairs += (*it).GetName() + e.T("=") + it->GetValue() + e.T(";");
                 }
                 return pairs;
             }),
        Both("FindAndMoveIterator",
             [](auto& e) {
                 auto root = Root(e);
                 auto it = root.find(e.T(kZhong));
                 // The value must be read before the iterator moves. Stepping back by two goes
                 // from 中, the third child, past b to a, so the name that follows belongs to
                 // another element than the value.
                 auto value = it->GetValue();
                 it -= 2;
                 return value + it->GetName() + Number(e, root.empty()) + Number(e, root.attr_empty());
             }),
        Both("AttrFind", [](auto& e) { return Root(e).attr_find(e.T(kE))->GetValue(); }, Value(kZhong)),
        Both("InsertByName",
             [](auto& e) {
                 auto root = Root(e);
                 auto it = root.begin();
                 // The iterator is moved off begin so that the insertion is asked for at the
                 // second child, b, and not at the front, which the next case covers.
                 ++it;
                 return root.insert(it, e.T(kE))->GetName() + e.doc.GetSubset();
             }),
        Both("InsertElementCopy",
             [](auto& e) {
                 auto root = Root(e);
                 typename std::decay_t<decltype(e)>::Element b = e.doc.SelectSingleNode(e.T("/r/b"));
                 root.insert(root.begin(), b, true);
                 return e.doc.GetSubset();
             }),
        Both("EraseRange",
             [](auto& e) {
                 auto root = Root(e);
                 auto last = root.begin();
                 // Two steps from begin put last on 中, so the range runs from a up to 中 and takes
                 // in a and b.
                 last += 2;
                 root.erase(root.begin(), last);
                 return e.doc.GetSubset();
             }),
        Both("AttrErase",
             [](auto& e) {
                 auto root = Root(e);
                 // The position is the first attribute, so the remaining markup shows which one
                 // the edition regards as first.
                 root.attr_erase(root.attr_begin());
                 return root.GetSubset();
             }),
        Both("ParentAndSiblingIterators",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Element b = e.doc.SelectSingleNode(e.T("/r/b"));
                 // The sibling iterator is obtained from b itself, not from its parent, and
                 // HasParent adds a digit to the result.
                 return b.GetSiblingIterator()->GetName() + Number(e, b.HasParent());
             }),
        Both("LeafKinds",
             [](auto& e) {
                 // Three kinds of node are created and read without being inserted in the tree.
                 // Name and value are mixed because a processing instruction keeps its target in
                 // the one and its data in the other.
                 return e.doc.CreateComment(e.T(kZhong + kEmoji)).GetValue() +
                        e.doc.CreatePI(e.T("t" + kE), e.T(kZhong)).GetName() +
                        e.doc.CreateCDATA(e.T(kEmoji)).GetValue();
             }),
        Both("CreateElementNS",
             [](auto& e) {
                 // Prefix, local part and URI are all different texts, so an accessor that
                 // returned the wrong one would change the joined result.
                 auto el = e.doc.CreateElementNS(e.T("p:" + kE), e.T("urn:" + kZhong));
                 return el.GetNamespaceURI() + el.GetPrefix() + el.GetName();
             }),
        Both("OwnerDocument",
             [](auto& e) {
                 // The path goes from b to its document and back down to the root, whose attribute
                 // é is 中. This shows that the owner is the loaded document and not an empty one.
                 return e.doc.SelectSingleNode(e.T("/r/b")).GetOwnerDocument().GetDocumentElement().GetAttribute(
                     e.T(kE));
             },
             Value(kZhong)),
        Both("AttrOwnerElement",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Attr n = e.doc.SelectSingleNode(e.T("/r/b/@n"));
                 return n.GetValue() + n.GetOwnerElement().GetName();
             }),
        Both("NavigationAndNodeTypes",
             [](auto& e) {
                 // The first child is a and the last is the comment, so the siblings read are b
                 // and the processing instruction. This covers steps between nodes of different
                 // kinds.
                 auto first = Root(e).GetFirstChild();
                 auto last = Root(e).GetLastChild();
                 return Number(e, static_cast<int>(first.GetNodeType())) + first.GetNextSibling().GetName() +
                        Number(e, static_cast<int>(last.GetNodeType())) + last.GetPreviousSibling().GetName() +
                        first.GetParent().GetName() + Number(e, Root(e).HasAttributes()) +
                        Number(e, first.HasChildNodes());
             }),
        Both("TreeEdits",
             [](auto& e) {
                 auto root = Root(e);
                 auto a = e.doc.SelectSingleNode(e.T("/r/a"));
                 auto b = e.doc.SelectSingleNode(e.T("/r/b"));
                 // The clone has to be taken while a is still in the tree, because a is replaced
                 // two steps later. Before the final append the children are the new comment, the
                 // clone of a, 中, the processing instruction and the old comment.
                 auto clone = a.Clone(true);
                 root.InsertBefore(clone, b);
                 root.ReplaceChild(e.doc.CreateComment(e.T(kEmoji)), a);
                 root.RemoveChild(b);
                 return root.AppendChild(e.doc.CreateElement(e.T(kZhong))).GetName() + e.doc.GetSubset();
             }),
        Both("DocumentCopyIsDeep",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Doc copy(e.doc);
                 // Only the copy is changed. With separate trees the original still yields 7 and
                 // the copy the emoji; with shared nodes both halves would be the emoji.
                 copy.GetDocumentElement().SetAttribute(e.T("n"), e.T(kEmoji));
                 return Root(e).GetAttribute(e.T("n")) + copy.GetDocumentElement().GetAttribute(e.T("n"));
             }),
        Both("DocumentFromNode",
             [](auto& e) {
                 // A document is made from one inner element, here 中 with the text 42, so that
                 // element becomes the content of the new document.
                 typename std::decay_t<decltype(e)>::Doc made(e.doc.SelectSingleNode(e.T("/r/" + kZhong)));
                 return made.GetSubset();
             }),
        Both("DocumentSettings",
             [](auto& e) {
                 // The two switches get opposite values, so the expected text is 10. Getters or
                 // setters that were crossed would give 01.
                 e.doc.SetDoValidationOnParse(1);
                 e.doc.SetDoNamespaceOnParse(0);
                 e.doc.SetExternalSchemaLocation(e.T("urn:" + kE));
                 e.doc.SetExternalNoNamespaceSchemaLocation(e.T(kZhong + ".xsd"));
                 return Number(e, e.doc.GetDoValidationOnParse()) + Number(e, e.doc.GetDoNamespaceOnParse());
             },
             Value("10")),
        Both("EncryptedSubsetRoundTrip",
             [](auto& e) {
                 // The encrypted form is a std::string in both editions, since it is not edition
                 // text. The key contains non-ASCII characters, so it has to be converted alike on
                 // the way in and out. The result is the decrypted markup, not the encrypted
                 // bytes.
                 const std::string cipher = e.doc.GetEncryptedSubset(e.T(kE + "key" + kEmoji));
                 typename std::decay_t<decltype(e)>::Doc other;
                 other.LoadXMLEncrypted(cipher, e.T(kE + "key" + kEmoji));
                 return other.GetSubset();
             }),
        // ---- errors
        Both("UnboundElement",
             [](auto& e) {
                 // A text node is not an element, so the conversion cannot give a usable Element.
                 // The case states that working with such a handle raises an error instead of
                 // returning an empty attribute.
                 typename std::decay_t<decltype(e)>::Element text = e.doc.SelectSingleNode(e.T("/r/a/text()"));
                 return text.GetAttribute(e.T(kE));
             }, Code(kErrorNotInitialized)),
        Both("XPathError", [](auto& e) { return e.doc.SelectSingleNode(e.T("/r/[" + kE)).GetName(); },
             Code(kErrorInvalidNode)),
        Both("ParseError",
             [](auto& e) {
                 // The inner element 中 is opened but not closed before the end tag of é, so the
                 // text is not well formed.
                 e.doc.LoadXML(e.T("<" + kE + "><" + kZhong + "></" + kE + ">"));
                 return e.doc.GetSubset();
             }, Code(kErrorParse)),
        Both("IteratorOutOfRange", [](auto& e) { return Root(e).end()->GetName(); }, Code(kErrorIndexOutOfRange)),
        Both("LoadMissingFile",
             [](auto& e) {
                 // A file that cannot be opened is expected to raise the same code as malformed
                 // text. The path has non-ASCII parts so that any text built from it needs
                 // converting too.
                 e.doc.Load(e.T("/nonexistent-" + kE + "/" + kZhong + ".xml"));
                 return e.doc.GetSubset();
             }, Code(kErrorParse)),
        Both("WrongKey",
             [](auto& e) {
                 const std::string cipher = e.doc.GetEncryptedSubset(e.T("right"));
                 // A wrong key is detected by authentication, so the expected code comes from the
                 // cipher constants and not from the XML ones.
                 e.doc.AppendEncryptedSubset(cipher, e.T("wrong" + kE));
                 return e.doc.GetSubset();
             }, Code(cipher::kAuthenticationFailed)),
        // ---- data store
        Both("StoreText", [](auto& e) {
            // GetData returns through its first argument, which also selects the overload. The
            // store cases therefore declare a typed variable first.
            typename std::decay_t<decltype(e)>::Text value;
            e.data.GetData(value, e.T("a"));
            return value;
        }, Value(kE + kZhong + kEmoji)),
        Both("StoreNumberAtNonAsciiPath",
             [](auto& e) {
                 // Each overload reads 42 from the element 中, and four times 42 is 168. All
                 // variables start at zero, so an overload that left its output untouched would
                 // lower the sum by 42.
                 long n = 0;
                 double d = 0;
                 unsigned long u = 0;
                 float f = 0;
                 e.data.GetData(n, e.T(kZhong));
                 e.data.GetData(d, e.T(kZhong));
                 e.data.GetData(u, e.T(kZhong));
                 e.data.GetData(f, e.T(kZhong));
                 return Number(e, n + static_cast<long>(d) + static_cast<long>(u) + static_cast<long>(f));
             },
             Value("168")),
        Both("StoreAttributes",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Text value;
                 long n = 0;
                 // The empty path stands for the node at the cursor, the root here, whose
                 // attribute é is 中. The writes below go to b through the text, double and long
                 // overloads and show up in the markup returned at the end.
                 e.data.GetAttr(e.T(kE), value, e.T(""));
                 e.data.GetAttr(e.T("n"), n, e.T(""));
                 e.data.SetAttr(e.T(kZhong), e.T(kEmoji), e.T("b"));
                 e.data.SetAttr(e.T("d"), 2.5, e.T("b"));
                 e.data.SetAttr(e.T("l"), 3L, e.T("b"));
                 return value + Number(e, n) + e.data.GetNodeAtCursor();
             }),
        Both("StoreWrites",
             [](auto& e) {
                 e.data.SetData(e.T(kEmoji), e.T("b"));
                 e.data.AddData(e.T(kE), e.T(kE));
                 // The node n5 gets 5 as a long here and 7 as an unsigned long two lines below, so
                 // adding and setting are tested on one node with different number types.
                 e.data.AddData(5L, e.T("n5"));
                 e.data.AddData(1.5, e.T("d"));
                 e.data.SetData(7UL, e.T("n5"));
                 e.data.AddChildNode(e.T(kZhong + "2"), e.T(""));
                 e.data.AddSiblingNode(e.T("s" + kE), e.T("a"));
                 e.data.RemoveAttr(e.T("n"), e.T(""));
                 e.data.RemoveData(e.T(kZhong));
                 typename std::decay_t<decltype(e)>::Text text;
                 e.data.GetSubset(text, e.T(""));
                 return text;
             }),
        Both("StoreCursor",
             [](auto& e) {
                 // The path and the node are read before the next moves because both follow the
                 // cursor. The moves after them are exercised for their effects, and CursorToRoot
                 // then gives the last name a fixed starting point.
                 const long moved = e.data.CursorTo(e.T(kZhong));
                 const auto path = e.data.GetPath();
                 const auto node = e.data.GetNodeAtCursor();
                 e.data.CursorToParent();
                 e.data.CursorToFirstChild();
                 e.data.CursorToNextSibling();
                 e.data.CursorToLastChild();
                 e.data.CursorToPreviousSibling();
                 e.data.CursorToRoot();
                 return Number(e, moved) + path + node + e.data.GetCursor().GetName();
             }),
        Both("StoreSetCursor",
             [](auto& e) {
                 // The first child of the root is a, so the path afterwards is that of a. The
                 // cursor is set from a node here and not from a path.
                 e.data.SetCursor(e.data.GetCursor().GetFirstChild());
                 return e.data.GetPath();
             }),
        Both("StoreMarkup",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Text target, data, comment, cdata;
                 // All four texts are read before the matching Remove calls below, which would
                 // otherwise leave nothing to read. The shared document supplies the instruction
                 // and the comment, while the CDATA section is added to b first.
                 e.data.GetProcessingInstruction(target, data, e.T(""));
                 e.data.GetComment(comment, e.T(""));
                 e.data.AddCDATA(e.T(kEmoji), e.T("b"));
                 e.data.GetCDATA(cdata, e.T("b"));
                 e.data.AddComment(e.T(kE), e.T("b"));
                 e.data.AddProcessingInstruction(e.T("p"), e.T(kZhong), e.T("b"));
                 e.data.RemoveComment(e.T(""));
                 e.data.RemoveProcessingInstruction(e.T("pi"), e.T(""));
                 e.data.RemoveCDATA(e.T("b"));
                 return target + data + comment + cdata + e.data.GetNodeAtCursor();
             }),
        Both("StoreBinary",
             [](auto& e) {
                 // The sample holds a zero byte, which would end a C string, and 0xFE and 0xFF,
                 // which cannot occur in UTF-8. Code that treated the data as text would damage
                 // it.
                 const unsigned char bytes[] = {0, 1, 0xFE, 0xFF};
                 unsigned char back[8] = {};
                 // The count goes in as the size of the buffer, 8, and its value after the call is
                 // part of the result. The third byte read back, 0xFE, appears as 254.
                 unsigned long count = sizeof back;
                 e.data.AddBinaryData(bytes, 4, e.T("raw"));
                 e.data.GetBinaryData(back, count, e.T("raw"));
                 e.data.AddBinaryData(e.T(kE + kEmoji), e.T("text"));
                 e.data.SetBinaryData(bytes, 2, e.T("text2"));
                 typename std::decay_t<decltype(e)>::Text text, hex;
                 e.data.GetBinaryData(text, e.T("text"));
                 // GetData reads the stored form of the node that GetBinaryData decoded a line
                 // above. As both texts are returned, the editions must agree on the bytes they
                 // store and not only on the decoded text.
                 e.data.GetData(hex, e.T("text"));
                 return Number(e, count) + Number(e, back[2]) + text + hex;
             }),
        Both("StoreSubsets",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Data part;
                 e.data.GetSubset(part, e.T("a"));
                 // One subset is passed on as a store and the next as text, so both overloads run.
                 // The children are counted after these additions, not before.
                 e.data.AppendSubset(part, e.T("b"));
                 e.data.AppendSubset(e.T(kEmojiNamed), e.T(""));
                 unsigned long children = 0;
                 e.data.GetNumChildren(children, e.T(""));
                 typename std::decay_t<decltype(e)>::Text formatted;
                 e.data.GetFormattedSubset(formatted, e.T(""));
                 return Number(e, children) + formatted + Number(e, e.data.HasChildren(e.T("b"))) +
                        Number(e, e.data.HasChildElement(e.T("b"))) + Number(e, e.data.HasRoot());
             }),
        Both("StoreCreateNodes",
             [](auto& e) {
                 // The predicate gives CreateNodes an attribute and a non-ASCII value besides the
                 // element names. AddData is called on what CreateNodes returns, while the markup
                 // is read from the store itself.
                 e.data.CreateNodes(e.T(kE + "/" + kZhong + "[@k='" + kEmoji + "']")).AddData(1L, e.T(kE));
                 e.data.AddChildNodeNS(e.T("q:" + kE), e.T("urn:" + kEmoji), e.T(""));
                 typename std::decay_t<decltype(e)>::Text text;
                 e.data.GetSubset(text, e.T(""));
                 return text;
             }),
        Both("StoreAssignAndDocument",
             [](auto& e) {
                 // The store receives its content by every route in turn: text in the constructor,
                 // another store, text by assignment, then a document.
                 typename std::decay_t<decltype(e)>::Data other(e.T("<" + kE + "/>"));
                 other = e.data;
                 other = e.T("<x>" + kEmoji + "</x>");
                 other.SetDocument(e.doc);
                 other.AddRootNode(e.T(kZhong));
                 return other.GetNodeAtCursor();
             }),
        Both("StoreEncryptedRoundTrip",
             [](auto& e) {
                 std::string cipher;
                 e.data.GetEncryptedSubset(cipher, e.T(kEmoji), e.T("a"));
                 typename std::decay_t<decltype(e)>::Data other(e.T("<o/>"));
                 // The decrypted part goes into a store with a different root, o, so the output
                 // shows both the target and the inserted element.
                 other.AppendEncryptedSubset(cipher, e.T(kEmoji), e.T(""));
                 typename std::decay_t<decltype(e)>::Text text;
                 other.GetSubset(text, e.T(""));
                 return text;
             }),
        Both("StorePathNotFound",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Text value;
                 // A store raises an error for a path that leads nowhere, whereas GetAttribute on
                 // an element gives an empty text for a name that is not there.
                 e.data.GetData(value, e.T(kE + "/missing"));
                 return value;
             }, Code(kErrorPath)),
        Both("StoreConversionError",
             [](auto& e) {
                 long n = 0;
                 // The text of a is é中😀, which holds no digits, so it cannot be read as a long.
                 e.data.GetData(n, e.T("a"));
                 return Number(e, n);
             }, Code(kErrorDataConversion)),
        Both("StoreRootExists",
             [](auto& e) {
                 // The store was loaded with r as its root, and a document can have only one.
                 e.data.AddRootNode(e.T(kE));
                 return e.data.GetPath();
             }, Code(kErrorRootExists)),
        Both("StoreParseError",
             [](auto& e) {
                 // The constructor itself parses the text, so the error is raised there. As the
                 // object is built inside the operation, Capture records it.
                 typename std::decay_t<decltype(e)>::Data bad(e.T("<" + kE + ">"));
                 return bad.GetPath();
             }, Code(kErrorParse)),
        Both("StoreReadMissingFile",
             [](auto& e) {
                 // The store reads its file through another method than the document does, but the
                 // expected code is the same as in the document case above.
                 e.data.ReadFromFile(e.T("/nonexistent-" + kZhong + ".xml"));
                 return e.data.GetPath();
             }, Code(kErrorParse)),
        // ---- messages
        Both("MessageFields",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg msg;
                 // Each field gets its own ASCII prefix and a non-ASCII ending. If one edition
                 // mixed up two fields, the joined text would differ and show which ones.
                 msg.SetSourceAddress(e.T("src" + kE));
                 msg.SetDestinationAddress(e.T("dst" + kZhong));
                 msg.SetReplyAddress(e.T("rep" + kEmoji));
                 msg.SetMessageType(e.T("type" + kE));
                 msg.SetTransportType(e.T("tcp" + kZhong));
                 msg.SetTransactionID(e.T("tx" + kEmoji));
                 msg.SetMessageId(e.T("id" + kE));
                 msg.SetXMLMessageType(3);
                 return msg.GetSourceAddress() + msg.GetDestinationAddress() + msg.GetReplyAddress() +
                        msg.GetMessageType() + msg.GetTransportType() + msg.GetTransactionID() +
                        msg.GetMessageId() + msg.GetMessageName() + Number(e, msg.GetXMLMessageType()) +
                        Number(e, msg.HasHeader()) + Number(e, msg.HasBody()) + Number(e, msg.HasError()) +
                        e.T(msg.GetMessageContents()) + e.T(msg.GetFormattedMessageContents());
             }),
        Both("MessageFromText",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg msg(e.T(kXml));
                 typename std::decay_t<decltype(e)>::Doc body;
                 // The body is read in two ways, into a document passed by reference and as a
                 // returned node. GetMessageContents gives UTF-8 in both editions, hence the call
                 // to T around it.
                 msg.GetBody(body);
                 return body.GetSubset() + msg.GetBody().GetName() + e.T(msg.GetMessageContents());
             }),
        Both("MessageBodyAndContents",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg msg;
                 msg.SetBody(e.doc);
                 typename std::decay_t<decltype(e)>::Data store;
                 msg.GetBody(store);
                 typename std::decay_t<decltype(e)>::Text text;
                 store.GetSubset(text, e.T(""));
                 typename std::decay_t<decltype(e)>::Msg copy;
                 // The contents pass as UTF-8 text from one message to another, then out into a
                 // document and a store. The result joins the body with both views of the whole
                 // message.
                 copy.SetMessageContents(msg.GetMessageContents());
                 typename std::decay_t<decltype(e)>::Doc whole;
                 copy.GetMessageContents(whole);
                 typename std::decay_t<decltype(e)>::Data wholeStore;
                 copy.GetMessageContents(wholeStore);
                 typename std::decay_t<decltype(e)>::Text storeText;
                 wholeStore.GetSubset(storeText, e.T(""));
                 return text + whole.GetSubset() + storeText;
             }),
        Both("MessageContentsFromStoreAndDocument",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg msg;
                 msg.SetMessageContents(e.data);
                 // The text is kept in a string of its own because the next call replaces the
                 // contents of the message. Both parts are joined in UTF-8 and converted once.
                 const std::string fromStore = msg.GetMessageContents();
                 msg.SetMessageContents(e.doc);
                 return e.T(fromStore + msg.GetMessageContents());
             }),
        Both("MessageBodyFromStore",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg msg;
                 msg.SetBody(e.data);
                 return e.T(msg.GetMessageContents());
             }),
        Both("MessageCustomHeaders",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg msg;
                 typename std::decay_t<decltype(e)>::Doc block;
                 block.LoadXML(e.T("<" + kE + " a=\"" + kEmoji + "\"/>"));
                 msg.SetCustomHeader(block);
                 typename std::decay_t<decltype(e)>::Doc out;
                 // The header block is asked for by é, the name of its root element, first into a
                 // document and then into a store.
                 msg.GetCustomHeader(e.T(kE), out);
                 typename std::decay_t<decltype(e)>::Data store;
                 msg.GetCustomHeader(e.T(kE), store);
                 typename std::decay_t<decltype(e)>::Text text;
                 store.GetSubset(text, e.T(""));
                 return out.GetSubset() + text;
             }),
        Both("MessageErrors",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg msg;
                 msg.SetError(e.T("ctx" + kE), 17UL, e.T("msg" + kZhong), e.T("detail" + kEmoji));
                 typename std::decay_t<decltype(e)>::Text context, message, detail;
                 unsigned long code = 0;
                 msg.GetError(context, code, message, detail);
                 typename std::decay_t<decltype(e)>::Error error;
                 msg.GetError(error);
                 // The state is sampled before ClearError. With the error present and then
                 // cleared, the result ends in 10.
                 const bool had = msg.HasError();
                 msg.ClearError();
                 return context + Number(e, code) + message + detail + error.GetErrorContext() +
                        error.GetErrorDetail() + Number(e, had) + Number(e, msg.HasError());
             }),
        Both("MessageReplyAndEncryption",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg msg(e.T(kXml));
                 msg.SetSourceAddress(e.T("s" + kE));
                 msg.SetDestinationAddress(e.T("d" + kZhong));
                 typename std::decay_t<decltype(e)>::Msg reply;
                 // The reply is encrypted, restored in a second message and assigned to a third,
                 // so the addresses must survive all three steps. The destination is returned
                 // first: a reply with exchanged addresses reads sé and then d中.
                 msg.ConstructReplyMessage(reply);
                 const std::string cipher = reply.GetEncryptedMessageContents(e.T(kEmoji));
                 typename std::decay_t<decltype(e)>::Msg back;
                 back.SetEncryptedMessageContents(cipher, e.T(kEmoji));
                 typename std::decay_t<decltype(e)>::Msg assigned;
                 assigned = back;
                 return assigned.GetDestinationAddress() + assigned.GetSourceAddress() +
                        Number(e, assigned.GetXMLMessageType());
             }),
        Both("MessageMissingHeader",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg msg;
                 typename std::decay_t<decltype(e)>::Doc out;
                 // The error may come from the getter or from reading the unfilled document after
                 // it. The case states that the sequence raises this code, and the next two cases
                 // follow the same pattern.
                 msg.GetCustomHeader(e.T("no" + kE), out);
                 return out.GetSubset();
             },
             Code(kErrorNotInitialized)),
        Both("MessageWithoutFault",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg msg;
                 typename std::decay_t<decltype(e)>::Error error;
                 msg.GetError(error);
                 return error.GetErrorMessage();
             },
             Code(kErrorNotInitialized)),
        Both("MessageBodyDocumentWithoutBody",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::Msg msg;
                 typename std::decay_t<decltype(e)>::Doc out;
                 msg.GetBody(out);
                 return out.GetSubset();
             },
             Code(kErrorNotInitialized)),
        Both("MessageFromBadText",
             [](auto& e) {
                 // The tag is cut off before its closing bracket, so the error comes from parsing
                 // in the constructor and GetMessageId is not reached.
                 typename std::decay_t<decltype(e)>::Msg msg(e.T("<" + kE));
                 return msg.GetMessageId();
             },
             Code(kErrorParse)),
        // ---- transformations
        Both("TransformDocuments",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::XSL xsl;
                 typename std::decay_t<decltype(e)>::Doc sheet, result;
                 sheet.LoadXML(e.T(kSheet));
                 // The inner quotes make the parameter an XPath string literal, like the default
                 // in the sheet, and the expected output shows the emoji without them. The concat
                 // then gives 中, the emoji and the text of a.
                 xsl.SetStyleSheetParam(e.T("p"), e.T("'" + kEmoji + "'"));
                 xsl.Transform(e.doc, sheet, result);
                 unsigned long handle = 0;
                 xsl.RegisterCompiledStyleSheet(sheet, handle);
                 typename std::decay_t<decltype(e)>::Doc again;
                 // The parameter was set before the sheet was registered and is expected here as
                 // well, since both outputs contain the emoji. In this overload the result comes
                 // second and the handle replaces the sheet.
                 xsl.Transform(e.doc, again, handle);
                 xsl.UnregisterCompiledStyleSheet(handle);
                 // The second result is read after the handle has been released, so it must not
                 // depend on the registered sheet.
                 return result.GetSubset() + again.GetSubset();
             },
             Value("<" + kZhong + ">" + kZhong + kEmoji + kE + kZhong + kEmoji + "</" + kZhong + "><" + kZhong + ">" +
                   kZhong + kEmoji + kE + kZhong + kEmoji + "</" + kZhong + ">")),
        Both("TransformStores",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::XSL xsl;
                 // No parameter is set here, so the default from the sheet applies and both
                 // outputs contain none.
                 typename std::decay_t<decltype(e)>::Data sheet(e.T(kSheet)), result, again;
                 xsl.Transform(e.data, sheet, result);
                 unsigned long handle = 0;
                 xsl.RegisterCompiledStyleSheet(sheet, handle);
                 xsl.Transform(e.data, again, handle);
                 typename std::decay_t<decltype(e)>::Text first, second;
                 result.GetSubset(first, e.T(""));
                 again.GetSubset(second, e.T(""));
                 return first + second;
             },
             Value(kTransformed + kTransformed)),
        Both("TransformNodeAndStreams",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::XSL xsl;
                 typename std::decay_t<decltype(e)>::Doc sheet;
                 sheet.LoadXML(e.T(kSheet));
                 std::ostringstream fromNode, fromStreams, registered;
                 xsl.Transform(e.doc, sheet, fromNode);
                 // Streams carry UTF-8 in both editions, so the constants go in without T, and the
                 // output is converted once at the end.
                 std::istringstream source(kXml), sheetText(kSheet);
                 xsl.Transform(source, sheetText, fromStreams);
                 unsigned long handle = 0;
                 // Reading consumes a string stream, so the registration and the last
                 // transformation each need a new one over the same text.
                 std::istringstream sheetAgain(kSheet);
                 xsl.RegisterCompiledStyleSheet(sheetAgain, handle);
                 std::istringstream sourceAgain(kXml);
                 xsl.Transform(sourceAgain, registered, handle);
                 return e.T(fromNode.str() + fromStreams.str() + registered.str());
             },
             Value(kDeclaration + kTransformed + kDeclaration + kTransformed + kDeclaration + kTransformed)),
        Both("TransformBadStyleSheet",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::XSL xsl;
                 typename std::decay_t<decltype(e)>::Doc sheet, result;
                 // The sheet is well-formed XML, so loading it succeeds. The failure is expected
                 // in Transform, where the expression has to be compiled, with the same code as a
                 // bad XPath query on a document.
                 sheet.LoadXML(e.T(kBrokenSheet));
                 xsl.Transform(e.doc, sheet, result);
                 return result.GetSubset();
             },
             Code(kErrorInvalidNode)),
        Both("TransformUnknownHandle",
             [](auto& e) {
                 typename std::decay_t<decltype(e)>::XSL xsl;
                 typename std::decay_t<decltype(e)>::Doc result;
                 // This processor is new and nothing has been registered with it, so the handle is
                 // unknown whatever its value.
                 xsl.Transform(e.doc, result, 12345UL);
                 return result.GetSubset();
             },
             Code(kErrorStyleSheet)),
    };
    return cases;
}

// The fixture has no state of its own. Everything a test needs comes from its Case, and each
// closure builds the edition it works on.
class Conformance : public ::testing::TestWithParam<Case> {};

// Runs the wide operation first and derives the expected narrow outcome from it, then compares.
// This shows a difference between the editions but not an error common to both, which is why some
// cases also state a value or a code.
TEST_P(Conformance, NarrowIsTheUTF8OfWide) {
    const Case& c = GetParam();
    const Outcome wide = c.wide();
    // An exception of another class would not be the wide edition's own error, so there would be
    // nothing sound to compare with. The assertion ends the test here, before the narrow operation
    // runs.
    ASSERT_TRUE(!wide.raised || wide.wideClass) << wide;
    const Outcome narrow = c.narrow();
    EXPECT_EQ(narrow, NarrowOf(wide)) << "wide: " << wide;
    // The test is for presence, not for content, so a stated empty text is checked too. The raised
    // flag is checked separately because it explains a failure better than a differing value does.
    if (c.expect.value) {
        EXPECT_FALSE(narrow.raised) << narrow;
        EXPECT_EQ(narrow.value, *c.expect.value);
    }
    // EXPECT lets the test go on, so a failure reports the comparison of the editions, the raised
    // flag and the code together.
    if (c.expect.code) {
        EXPECT_TRUE(narrow.raised) << narrow;
        EXPECT_EQ(narrow.code, *c.expect.code);
    }
}

// The case name becomes part of the test name, so googletest requires it to be unique within the
// suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothEditions, Conformance, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The non-ASCII texts really cross the editions: the narrow bytes are the
// UTF-8 of the wide code units, the emoji as a surrogate pair.
TEST(ConformanceText, NonAsciiTextKeepsItsCodeUnits) {
    // Text goes in through the narrow class and is read from the wide object behind it, so the
    // stored code units are seen directly.
    rzi::CRzXMLDocument2 doc;
    doc.LoadXML("<r a=\"" + kE + kZhong + kEmoji + "\"/>");
    const wstring wide = doc.GetDocumentElement().GetImpl()->GetSubset();
    // The expected text is spelled with escapes in a UTF-16 literal and does not pass through T.
    // U+1F600 must be stored as the pair D83D DE00. The round trip below would also succeed with a
    // conversion that was wrong but reversible; this check would not.
    EXPECT_EQ(wide, W(u"<r a=\"\u00E9\u4E2D\U0001F600\"/>"));
    EXPECT_EQ(doc.GetSubset(), "<r a=\"" + kE + kZhong + kEmoji + "\"/>");
}

}  // namespace
}  // namespace narrowtest
