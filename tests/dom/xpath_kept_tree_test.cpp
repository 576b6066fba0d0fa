// The processor's own tree of a document, kept between selections: every
// operation that changes the document drops it, so that the next selection
// answers for the document as it is. Each case selects (which keeps the
// tree), changes the document through one public operation, and compares
// the selection with a fresh evaluation over the processor's wrapper of the
// DOM, which keeps nothing.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dom/RzXPath.h"
#include "dom_test_support.h"
#include "rzi/RzXMLData2.h"
#include "rzi/RzXSL2.h"

namespace domtest {
namespace {

using rzxml_private::HandleAccess;

// Holds the node kinds that the changes aim at: elements, one of them prefixed, attributes, texts,
// a comment and an instruction. The paths in the tables below are written for this structure.
constexpr char16_t kDocument[] =
    u"<r xmlns:p='urn:p'><a id='1'>x</a><b id='2'>y<c/><!--k--><?pi d?></b><p:e id='3'/></r>";

// Every node and attribute, outside the direct evaluator (a union with
// predicates), so that the processor's route and its kept tree serve it.
constexpr char16_t kEverything[] = u"//node()[true()] | //@*[true()]";

// A node as its kind, name and value, and elements with their text.
std::string Describe(xercesc::DOMNode* dom) {
    // The raw DOM node is wrapped in a handle so that both sides of a comparison are described
    // through the same public calls.
    const CRzXMLNode2w node = HandleAccess::MakeNode(dom);
    std::string out = std::to_string(node.GetNodeType()) + " " + N(node.GetName()) + "=" + N(node.GetValue());
    // The serialized content makes a change deep in the tree visible in its ancestors too: a new
    // text in a alters the descriptions of both a and r.
    if (node.GetNodeType() == CRzXMLNode2w::ELEMENT_NODE) out += " " + N(node.GetSubset());
    return out;
}

// Keeps the order of the nodes, so comparing two results also catches a wrong order, a missing
// node or a duplicate.
std::vector<std::string> Describe(const std::vector<xercesc::DOMNode*>& nodes) {
    std::vector<std::string> out;
    for (xercesc::DOMNode* n : nodes) out.push_back(Describe(n));
    return out;
}

// The document is passed by reference, so that a change can replace its whole content, as LoadXML
// and assignment do, and the test still checks the same object.
struct Change {
    const char* name;
    std::function<void(CRzXMLDocument2w&)> apply;
};

// This is itself a selection on the document. In the table it runs before the changing call, as
// its target or argument, so that call must also drop whatever this selection left kept.
CRzXMLNode2w At(CRzXMLDocument2w& doc, const char16_t* path) { return doc.SelectSingleNode(W(path)); }
CRzXMLElement2w ElementAt(CRzXMLDocument2w& doc, const char16_t* path) {
    return CRzXMLElement2w(At(doc, path));
}

// Built on the first call and shared afterwards. The entries capture nothing and expect a freshly
// loaded kDocument, since their paths would miss after changes such as RemoveChild or LoadXML.
const std::vector<Change>& DocumentChanges() {
    static const std::vector<Change> changes = {
        {"SetValue of a text", [](CRzXMLDocument2w& d) { At(d, u"/r/a/text()").SetValue(W(u"x2")); }},
        {"SetValue of an attribute", [](CRzXMLDocument2w& d) { At(d, u"/r/a/@id").SetValue(W(u"9")); }},
        {"SetValue of an element", [](CRzXMLDocument2w& d) { At(d, u"/r/b").SetValue(W(u"z")); }},
        {"SetValue of a comment", [](CRzXMLDocument2w& d) { At(d, u"/r/b/comment()").SetValue(W(u"k2")); }},
        {"SetValue of a PI", [](CRzXMLDocument2w& d) { At(d, u"/r/b/processing-instruction()").SetValue(W(u"d2")); }},
        {"SetPrefix", [](CRzXMLDocument2w& d) { At(d, u"/r/p:e").SetPrefix(W(u"q")); }},
        {"AppendChild", [](CRzXMLDocument2w& d) { At(d, u"/r/a").AppendChild(d.CreateElement(W(u"n"))); }},
        {"AppendChild of a node of another document",
         [](CRzXMLDocument2w& d) {
             // The source document leaves scope when the change returns, so the later comparison
             // runs on the appended node without it.
             CRzXMLDocument2w other;
             other.LoadXML(W(u"<o>t</o>"));
             At(d, u"/r").AppendChild(other.GetDocumentElement());
         }},
        {"AppendChild moving a node", [](CRzXMLDocument2w& d) { At(d, u"/r/b").AppendChild(At(d, u"/r/a")); }},
        {"InsertBefore",
         [](CRzXMLDocument2w& d) { At(d, u"/r").InsertBefore(d.CreateComment(W(u"n")), At(d, u"/r/b")); }},
        {"ReplaceChild", [](CRzXMLDocument2w& d) { At(d, u"/r").ReplaceChild(d.CreateElement(W(u"n")), At(d, u"/r/a")); }},
        {"RemoveChild", [](CRzXMLDocument2w& d) { At(d, u"/r").RemoveChild(At(d, u"/r/b")); }},
        {"AppendSubset", [](CRzXMLDocument2w& d) { At(d, u"/r/a").AppendSubset(W(u"<n m='1'>t</n>")); }},
        {"SetAttribute, new", [](CRzXMLDocument2w& d) { ElementAt(d, u"/r/a").SetAttribute(W(u"n"), W(u"v")); }},
        {"SetAttribute, existing", [](CRzXMLDocument2w& d) { ElementAt(d, u"/r/a").SetAttribute(W(u"id"), W(u"v")); }},
        {"RemoveAttribute", [](CRzXMLDocument2w& d) { ElementAt(d, u"/r/a").RemoveAttribute(W(u"id")); }},
        {"attr_erase",
         [](CRzXMLDocument2w& d) {
             // The range covers all attributes of a, which here is just id.
             CRzXMLElement2w a = ElementAt(d, u"/r/a");
             a.attr_erase(a.attr_begin(), a.attr_end());
         }},
        {"AddChildNode by name", [](CRzXMLDocument2w& d) { ElementAt(d, u"/r/b").AddChildNode(W(u"n")); }},
        {"AddChildNode of an element",
         [](CRzXMLDocument2w& d) { ElementAt(d, u"/r/b").AddChildNode(d.CreateElement(W(u"n")), true); }},
        {"insert",
         [](CRzXMLDocument2w& d) {
             CRzXMLElement2w r = ElementAt(d, u"/r");
             r.insert(r.begin(), W(u"n"));
         }},
        {"erase",
         [](CRzXMLDocument2w& d) {
             // The first child is a, so this removes it with its text and its id.
             CRzXMLElement2w r = ElementAt(d, u"/r");
             r.erase(r.begin());
         }},
        {"SetDocumentElement", [](CRzXMLDocument2w& d) { d.SetDocumentElement(d.CreateElement(W(u"n"))); }},
        {"Normalize",
         [](CRzXMLDocument2w& d) {
             // Parsing gives a the single text x. Appending the text of another document puts a
             // second text node beside it, and Normalize then joins the two into xmore, which
             // changes the number of nodes as well as their values.
             CRzXMLDocument2w other;
             other.LoadXML(W(u"<o>more</o>"));
             At(d, u"/r/a").AppendChild(At(other, u"/o/text()"));
             d.Normalize();
         }},
        {"LoadXML", [](CRzXMLDocument2w& d) { d.LoadXML(W(u"<r><a id='7'>w</a></r>")); }},
        {"assignment",
         [](CRzXMLDocument2w& d) {
             CRzXMLDocument2w other;
             other.LoadXML(W(u"<s><t/></s>"));
             d = other;
         }},
        // A document with a document element takes no result: the failure
        // comes after the comment before the result's element was appended.
        {"Transform into the document",
         [](CRzXMLDocument2w& d) {
             CRzXMLDocument2w source, sheet;
             source.LoadXML(W(u"<in>v</in>"));
             // The template writes a comment first and the element out second. A document may take
             // another comment beside its element but not a second element, so the failure comes
             // when the document has already changed.
             sheet.LoadXML(W(u"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                             u"<xsl:template match='/'><xsl:comment>c</xsl:comment><out/></xsl:template>"
                             u"</xsl:stylesheet>"));
             // The expected exception is caught and checked inside the change, so it does not
             // reach the test's own handler, which counts an exception as a failure.
             EXPECT_TRUE(RaisesXML([&] { rzi::CRzXSL2w().Transform(source, sheet, d); },
                                   xercesc::DOMException::HIERARCHY_REQUEST_ERR, "CRzXSLImpl2w::Transform()",
                                   "DOM Error: ", Match::kPrefix));
         }},
    };
    return changes;
}

// The helpers are static and take the document as a parameter, because the tests also use them on
// copies and on the documents inside stores.
class KeptTreeTest : public DomTest {
protected:
    // Selects from d, checks the answer, and whether d keeps the tree (a
    // document with nodes made through the DOM level 1 calls, without local
    // names, is evaluated over the wrapper and keeps none).
    static void SelectAndCompare(CRzXMLDocument2w& d, const std::string& when, bool mustKeep = true) {
        // The public selection runs first and may answer from a kept tree. Had a change failed to
        // drop that tree, this result would describe the old document and differ from the fresh
        // evaluation.
        const std::vector<CRzXMLNode2w> selected = d.SelectNodes(W(kEverything));
        EXPECT_EQ(Describe(DOMNodes(selected)), Describe(SelectAfresh(d, W(kEverything)))) << when;
        // Passing false skips the check; it does not demand that no tree is kept.
        if (mustKeep) {
            EXPECT_TRUE(rzxml_private::KeepsTreeFor(HandleAccess::Node(d))) << when;
        }
    }
    static void SelectAndKeep(CRzXMLDocument2w& d, const std::string& when) { SelectAndCompare(d, when, true); }
};

// The order of steps carries the test: load, select so that a tree is kept, change, ask whether
// the tree is gone, and then select again.
TEST_F(KeptTreeTest, EveryChangeOfTheDocumentDropsTheKeptTree) {
    for (const Change& change : DocumentChanges()) {
        SCOPED_TRACE(change.name);
        Load(kDocument);
        SelectAndKeep(doc, std::string("before ") + change.name);
        // An exception is recorded as a failure of this change, and the loop goes on to the
        // others.
        try {
            change.apply(doc);
        } catch (const std::exception& e) {
            ADD_FAILURE() << change.name << ": " << e.what();
        }
        // Must come before the next selection, which may build a new tree and so hide that the old
        // one was never dropped.
        EXPECT_FALSE(rzxml_private::KeepsTreeFor(HandleAccess::Node(doc))) << change.name;
        SelectAndCompare(doc, std::string("after ") + change.name, false);
    }
}

// The same sequence for the store's operations, which change the document it holds without the
// caller touching that document directly.
TEST_F(KeptTreeTest, EveryChangeOfAStoreDropsTheKeptTree) {
    using Store = rzi::CRzXMLDataImpl2w;
    const std::vector<std::pair<const char*, std::function<void(Store&)>>> changes = {
        {"SetData", [](Store& s) { s.SetData(W(u"v"), W(u"a")); }},
        {"SetData of a number", [](Store& s) { s.SetData(5L, W(u"a")); }},
        {"AddData", [](Store& s) { s.AddData(W(u"v"), W(u"n")); }},
        {"SetAttr", [](Store& s) { s.SetAttr(W(u"id"), W(u"v"), W(u"a")); }},
        {"RemoveAttr", [](Store& s) { s.RemoveAttr(W(u"id"), W(u"a")); }},
        {"RemoveData", [](Store& s) { s.RemoveData(W(u"b")); }},
        {"AddChildNode", [](Store& s) { s.AddChildNode(W(u"n"), W(u"b")); }},
        {"AddSiblingNode", [](Store& s) { s.AddSiblingNode(W(u"n"), W(u"b")); }},
        {"AddBinaryData", [](Store& s) { s.AddBinaryData(W(u"6869"), W(u"n")); }},
        {"AddComment", [](Store& s) { s.AddComment(W(u"k"), W(u"a")); }},
        {"RemoveComment", [](Store& s) { s.RemoveComment(W(u"b")); }},
        {"AddCDATA", [](Store& s) { s.AddCDATA(W(u"c"), W(u"a")); }},
        {"AddProcessingInstruction", [](Store& s) { s.AddProcessingInstruction(W(u"t"), W(u"d"), W(u"a")); }},
        {"RemoveProcessingInstruction", [](Store& s) { s.RemoveProcessingInstruction(W(u"pi"), W(u"b")); }},
        {"AppendSubset", [](Store& s) { s.AppendSubset(W(u"<n>t</n>"), W(u"a")); }},
        {"CreateNodes", [](Store& s) { s.CreateNodes(W(u"/r/x/y")); }},
        {"assignment of text", [](Store& s) { s = W(u"<r><z/></r>"); }},
    };
    for (const auto& [name, apply] : changes) {
        SCOPED_TRACE(name);
        // A new store for each entry, so that no change sees the effects of an earlier one.
        Store store(W(kDocument));
        CRzXMLDocument2w& d = store.GetDocument();
        SelectAndKeep(d, std::string("before ") + name);
        apply(store);
        // Fetched again instead of reusing d, so that the checks concern the document the store
        // holds now, even where a change such as the assignment of text replaces the content.
        CRzXMLDocument2w& after = store.GetDocument();
        EXPECT_FALSE(rzxml_private::KeepsTreeFor(HandleAccess::Node(after))) << name;
        SelectAndCompare(after, std::string("after ") + name, false);
    }
}

// Selects from an inner node instead of the document, and asks about the kept tree through that
// node as well.
TEST_F(KeptTreeTest, SelectionsFromNodesUseTheKeptTree) {
    Load(kDocument);
    const CRzXMLNode2w b = Select(u"/r/b");
    // The first round may have to build the tree; the second finds it kept and must give the same
    // answer.
    for (int round = 0; round < 2; ++round) {
        // From b this takes its children y, c, the comment and the instruction, plus the sibling
        // a. Since a lies outside b, a tree of b's subtree alone could not answer.
        EXPECT_EQ(Describe(DOMNodes(b.SelectNodes(W(u"node()[true()] | ../a[true()]")))),
                  Describe(SelectAfresh(b, W(u"node()[true()] | ../a[true()]"))));
        EXPECT_TRUE(rzxml_private::KeepsTreeFor(HandleAccess::Node(b)));
    }
}

TEST_F(KeptTreeTest, CompileErrorsKeepNothingWrong) {
    Load(kDocument);
    SelectAndKeep(doc, "first");
    // An expression that fails to compile leaves the kept state usable.
    EXPECT_TRUE(RaisesXML([&] { doc.SelectNodes(W(u"//a[")); }, kErrorInvalidNode, "CRzXMLNodeImpl2w::SelectNodes()", "",
                          Match::kPrefix));
    // Asked a second time, the unclosed predicate must raise the same error, so a failed
    // compilation may not be remembered as a usable expression.
    EXPECT_TRUE(RaisesXML([&] { doc.SelectNodes(W(u"//a[")); }, kErrorInvalidNode, "CRzXMLNodeImpl2w::SelectNodes()", "",
                          Match::kPrefix));
    SelectAndKeep(doc, "after the errors");
}

TEST_F(KeptTreeTest, CopiesKeepTreesOfTheirOwn) {
    Load(kDocument);
    SelectAndKeep(doc, "original");
    // The copy has nodes of its own, and a tree kept for the original refers to the original's
    // nodes, so the copy must start with none.
    CRzXMLDocument2w copy(doc);
    EXPECT_FALSE(rzxml_private::KeepsTreeFor(HandleAccess::Node(copy)));
    // Changes the copy alone. If the two documents shared a tree, the change would drop the
    // original's or show up in its answers.
    copy.GetDocumentElement().SetAttribute(W(u"xmlns:p"), W(u"urn:p2"));
    SelectAndKeep(copy, "copy");
    // The original's tree is still the original's.
    EXPECT_TRUE(rzxml_private::KeepsTreeFor(HandleAccess::Node(doc)));
    SelectAndKeep(doc, "original again");
}

// More expressions than are kept: the oldest are compiled again.
TEST_F(KeptTreeTest, ManyExpressionsGiveTheirOwnAnswers) {
    Load(kDocument);
    for (int i = 0; i < 200; ++i) {
        // The digit runs from 0 to 9, so ten different expressions come round twenty times. For i
        // = 12 it is 2, which selects b and c; for a digit that matches no id, such as 7, c alone
        // remains, so the answer is not empty.
        const std::u16string expression = u"//*[@id = " + std::u16string(1, u'0' + i % 10) + u"] | //c[true()]";
        const std::vector<CRzXMLNode2w> kept = doc.SelectNodes(W(expression));
        // An answer taken from the wrong compiled expression would show here, because the ids 1, 2
        // and 3 select different elements.
        EXPECT_EQ(Describe(DOMNodes(kept)), Describe(SelectAfresh(doc, W(expression)))) << i;
    }
}

}  // namespace
}  // namespace domtest
