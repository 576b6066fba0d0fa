// Documents: value semantics, settings, creation, the document element,
// Normalize and the UTF-8 subsets.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "dom_test_support.h"

namespace domtest {
namespace {

using DocumentTest = DomTest;

// A document that was never loaded still answers each call: its root is an empty handle, which
// compares equal to 0, and its text is empty. Nothing raises.
TEST_F(DocumentTest, ANewDocumentIsEmptyWithDefaultSettings) {
    EXPECT_EQ(doc.GetNodeType(), CRzXMLNode2w::DOCUMENT_NODE);
    EXPECT_FALSE(doc.HasChildNodes());
    EXPECT_TRUE(doc.GetDocumentElement() == 0);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(doc.GetDoNamespaceOnParse(), 1);
    EXPECT_EQ(doc.GetDoValidationOnParse(), 0);
}

// The setters store the number as given and do not reduce it to 0 or 1, so 5 reads back as 5.
TEST_F(DocumentTest, FlagsKeepTheValueGiven) {
    doc.SetDoValidationOnParse(5);
    doc.SetDoNamespaceOnParse(0);
    EXPECT_EQ(doc.GetDoValidationOnParse(), 5);
    EXPECT_EQ(doc.GetDoNamespaceOnParse(), 0);
}

// Copy construction and copy assignment go through the same checks, as both must duplicate the
// tree and carry the parse settings along.
TEST_F(DocumentTest, CopiesAreDeepAndKeepTheSettings) {
    Load(u"<r><a/></r>");
    doc.SetDoValidationOnParse(1);
    doc.SetDoNamespaceOnParse(0);
    CRzXMLDocument2w copy(doc);
    CRzXMLDocument2w assigned;
    assigned = doc;
    for (CRzXMLDocument2w* d : {&copy, &assigned}) {
        EXPECT_EQ(N(d->GetSubset()), "<r><a/></r>");
        EXPECT_EQ(d->GetDoValidationOnParse(), 1);
        EXPECT_EQ(d->GetDoNamespaceOnParse(), 0);
        // Handles compare by node, so unequal handles to equal text show that the tree was
        // duplicated and not shared.
        EXPECT_TRUE(d->GetFirstChild() != doc.GetFirstChild());
        // Each copy gets an extra <b/>, which would show up in the original's text below if any
        // node were shared.
        d->GetFirstChild().AppendSubset(W(u"<b/>"));
    }
    EXPECT_EQ(Text(), "<r><a/></r>");
    // Changing the original leaves the copies.
    doc.GetFirstChild().RemoveChild(doc.GetFirstChild().GetFirstChild());
    // The copy still has the <a/> just removed from the original, next to the <b/> it received in
    // the loop.
    EXPECT_EQ(N(copy.GetSubset()), "<r><a/><b/></r>");
    CRzXMLDocument2w& self = doc;
    // Self-assignment must not clear the tree before copying from it. The <a/> was removed above,
    // so <r/> is what has to survive.
    doc = self;
    EXPECT_EQ(Text(), "<r/>");
}

// std::vector moves its elements when it grows only if the move cannot throw; for a copyable type
// it otherwise copies them. Losing noexcept here would turn each growth of a vector of documents
// into deep copies.
static_assert(std::is_nothrow_move_constructible_v<CRzXMLDocument2w> &&
              std::is_nothrow_move_assignable_v<CRzXMLDocument2w>);
static_assert(std::is_nothrow_move_constructible_v<CRzXMLElement2w> &&
              std::is_nothrow_move_constructible_v<CRzXMLNode2w>);

TEST_F(DocumentTest, MovesHandOverTheTreeAndLeaveAnEmptyDocument) {
    Load(u"<r><a/></r>");
    // This handle is taken before the move and serves as the witness: it equals a later root only
    // if that root is the very same node.
    const CRzXMLElement2w root = Root();
    CRzXMLDocument2w moved(std::move(doc));
    // The same nodes: no copy was made.
    EXPECT_TRUE(moved.GetDocumentElement() == root);
    EXPECT_TRUE(doc.GetDocumentElement() == nullptr);
    EXPECT_EQ(Text(), "");
    doc.LoadXML(W(u"<again/>"));  // the moved-from document is usable
    EXPECT_EQ(Text(), "<again/>");
    // Move assignment hands the tree back, with the same nodes again, and leaves the source empty
    // just as move construction does.
    doc = std::move(moved);
    EXPECT_TRUE(doc.GetDocumentElement() == root);
    EXPECT_EQ(N(moved.GetSubset()), "");
    // Through the node type a document keeps its tree.
    CRzXMLNode2w fromDocument(std::move(static_cast<CRzXMLNode2w&>(doc)));
    EXPECT_EQ(Text(), "<r><a/></r>");
    EXPECT_TRUE(fromDocument.GetFirstChild() == root);
    // Between two documents seen as nodes, a move assignment falls back to a copy, so both end up
    // with a tree of their own and the source loses nothing.
    static_cast<CRzXMLNode2w&>(moved) = std::move(static_cast<CRzXMLNode2w&>(doc));
    EXPECT_EQ(N(moved.GetSubset()), "<r><a/></r>");
    EXPECT_TRUE(moved.GetDocumentElement() != root);  // a copy
    EXPECT_EQ(Text(), "<r><a/></r>");
}

// No capacity is reserved, so 40 insertions force several reallocations. Each root handle is
// recorded before its document enters the vector; had a reallocation copied the document, its root
// would be another node and the comparison would fail.
TEST_F(DocumentTest, AVectorOfDocumentsGrowsWithoutCopyingThem) {
    std::vector<CRzXMLDocument2w> documents;
    std::vector<CRzXMLElement2w> roots;
    for (int i = 0; i < 40; ++i) {
        CRzXMLDocument2w one;
        one.LoadXML(W("<d n='" + std::to_string(i) + "'/>"));
        roots.push_back(one.GetDocumentElement());
        documents.push_back(std::move(one));
    }
    for (std::size_t i = 0; i < documents.size(); ++i) {
        EXPECT_TRUE(documents[i].GetDocumentElement() == roots[i]) << i;
    }
}

TEST_F(DocumentTest, MovedFromHandlesAreUnbound) {
    Load(u"<r a='1'/>");
    CRzXMLElement2w root = Root();
    CRzXMLElement2w taken(std::move(root));
    EXPECT_EQ(N(taken.GetAttribute(W(u"a"))), "1");
    // A moved-from handle raises the not-initialized error instead of reaching the node it used to
    // name. Assigning to it binds it again.
    EXPECT_TRUE(RaisesNotInitialized([&] { root.GetAttribute(W(u"a")); }, "CRzXMLElementImpl2w::GetAttribute()"));
    root = std::move(taken);
    EXPECT_EQ(N(root.GetAttribute(W(u"a"))), "1");
}

TEST_F(DocumentTest, CopiesKeepTheSchemaLocations) {
    ScratchDir dir;
    WriteBytes(dir.Path("r.xsd"),
               "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='r' type='xs:int'/></xs:schema>");
    // The location is set on the original only, and the original never loads anything. The copy
    // can therefore know the schema only through the copied setting.
    doc.SetExternalNoNamespaceSchemaLocation(W(dir.Path("r.xsd")));
    CRzXMLDocument2w copy(doc);
    copy.LoadXML(W(u"<r>12</r>"));
    EXPECT_NO_THROW(copy.Validate());
    // Validation on parse is off by default, so this load accepts text that is no xs:int; the
    // error comes from Validate alone.
    copy.LoadXML(W(u"<r>twelve</r>"));
    EXPECT_TRUE(RaisesXML([&] { copy.Validate(); }, kErrorParse, "CRzXMLDocumentImpl2w::Validate() ", "Parse error: [",
                          Match::kPrefix));
}

TEST_F(DocumentTest, DocumentFromANodeCopiesIt) {
    Load(u"<r><a k='v'><b/></a></r>");
    CRzXMLNode2w a = doc.GetFirstChild().GetFirstChild();
    // The element becomes the root of the new document without its parent <r>, attributes and
    // children included.
    CRzXMLDocument2w fromElement(a);
    EXPECT_EQ(N(fromElement.GetSubset()), "<a k=\"v\"><b/></a>");
    EXPECT_TRUE(fromElement.GetDocumentElement() != a);
    fromElement.GetDocumentElement().AppendSubset(W(u"<c/>"));
    EXPECT_EQ(Text(), "<r><a k=\"v\"><b/></a></r>");
    const CRzXMLNode2w documentNode(doc);
    // Given a document node, the constructor copies what the document holds instead of nesting one
    // document in another. An empty handle gives an empty document.
    CRzXMLDocument2w fromDocumentNode(documentNode);
    EXPECT_EQ(N(fromDocumentNode.GetSubset()), "<r><a k=\"v\"><b/></a></r>");
    EXPECT_TRUE(fromDocumentNode.GetFirstChild() != doc.GetFirstChild());
    CRzXMLDocument2w fromEmpty(EmptyNode());
    EXPECT_FALSE(fromEmpty.HasChildNodes());
}

// Assigning through a node-handle reference keeps the object a document
// that owns a tree of its own: it takes a copy, as the converting
// constructor does, and the document operations keep working on it.
TEST_F(DocumentTest, AssignmentThroughANodeReferenceCopiesIntoTheDocument) {
    Load(u"<r><a k='v'/></r>");
    CRzXMLDocument2w target;
    target.LoadXML(W(u"<old/>"));
    CRzXMLNode2w& asNode = target;
    // The former tree <old/> is replaced, not added to.
    asNode = doc.GetFirstChild().GetFirstChild();
    EXPECT_EQ(N(target.GetSubset()), "<a k=\"v\"/>");
    EXPECT_TRUE(target.GetDocumentElement() != doc.GetFirstChild().GetFirstChild());
    // A change in the target must not reach the source, which would happen if the assignment had
    // merely bound the object to the source's node.
    target.GetDocumentElement().SetAttribute(W(u"k"), W(u"changed"));
    EXPECT_EQ(Text(), "<r><a k=\"v\"/></r>");
    target.LoadXML(W(u"<n/>"));
    EXPECT_EQ(N(target.GetSubset()), "<n/>");
    asNode = doc;
    EXPECT_EQ(N(target.GetSubset()), "<r><a k=\"v\"/></r>");
    EXPECT_TRUE(target.GetFirstChild() != doc.GetFirstChild());
    // Assigning an empty handle empties the tree, but the object remains a document whose settings
    // can be read.
    asNode = EmptyNode();
    EXPECT_FALSE(target.HasChildNodes());
    EXPECT_EQ(target.GetDoNamespaceOnParse(), 1);
}

TEST_F(DocumentTest, CreatedNodesBelongToTheDocumentAndHaveNoParent) {
    Load(u"<r/>");
    CRzXMLElement2w e = doc.CreateElement(W(u"e"));
    rzi::CRzXMLComment2w c = doc.CreateComment(W(u" note "));
    rzi::CRzXMLCDATA2w d = doc.CreateCDATA(W(u"a<b"));
    rzi::CRzXMLPI2w p = doc.CreatePI(W(u"pi"), W(u""));
    // The four handles have different types, so the loop reaches them through pointers to their
    // common node type.
    for (const CRzXMLNode2w* n : std::initializer_list<const CRzXMLNode2w*>{&e, &c, &d, &p}) {
        EXPECT_TRUE(n->GetParent() == 0);
        // Appending is a move, not an import: the handle stays the node's.
        EXPECT_TRUE(doc.GetFirstChild().AppendChild(*n) == *n);
    }
    // The processing instruction has empty data, yet the blank after its target is still written.
    EXPECT_EQ(Text(), "<r><e/><!-- note --><![CDATA[a<b]]><?pi ?></r>");
    EXPECT_EQ(e.GetNodeType(), CRzXMLNode2w::ELEMENT_NODE);
    EXPECT_EQ(c.GetNodeType(), CRzXMLNode2w::COMMENT_NODE);
    EXPECT_EQ(d.GetNodeType(), CRzXMLNode2w::CDATA_SECTION_NODE);
    EXPECT_EQ(p.GetNodeType(), CRzXMLNode2w::PROCESSING_INSTRUCTION_NODE);
}

TEST_F(DocumentTest, CreateErrorsNameTheirOperation) {
    const char* const elementContext = "CRzXMLDocumentImpl2w::CreateElement(const STD(wstring) inElementName)";
    // A name may not start with a digit. Only the start of the message is compared; the text after
    // the prefix is left open.
    EXPECT_TRUE(RaisesXML([&] { doc.CreateElement(W(u"1bad")); }, xercesc::DOMException::INVALID_CHARACTER_ERR, elementContext, "DOM Error: ", Match::kPrefix));
    // A prefix without a namespace URI is a namespace error. CreateElementNS reports the context
    // text of CreateElement, so both checks share one constant.
    EXPECT_TRUE(RaisesXML([&] { doc.CreateElementNS(W(u"p:x"), W(u"")); }, xercesc::DOMException::NAMESPACE_ERR, elementContext, "DOM Error: ",
                          Match::kPrefix));
    EXPECT_TRUE(RaisesXML([&] { doc.CreatePI(W(u"a b"), W(u"d")); }, xercesc::DOMException::INVALID_CHARACTER_ERR,
                          "CRzXMLDocumentImpl2w::CreatePI(const STD(wstring) inElementName)", "DOM Error: ",
                          Match::kPrefix));
}

TEST_F(DocumentTest, CreateElementNSTakesTheQualifiedNameFirst) {
    // Both arguments are wide strings, so swapping them would still compile; the three checks
    // below pin the order.
    CRzXMLElement2w e = doc.CreateElementNS(W(u"p:item"), W(u"urn:items"));
    EXPECT_EQ(N(e.GetName()), "p:item");
    EXPECT_EQ(N(e.GetPrefix()), "p");
    EXPECT_EQ(N(e.GetNamespaceURI()), "urn:items");
    doc.AppendChild(e);
    // In XPath 1.0 an unprefixed name matches only elements in no namespace, hence the test by
    // local name and URI. The element had to be appended first to be found from the document.
    EXPECT_EQ(doc.SelectNodes(W(u"/*[local-name()='item' and namespace-uri()='urn:items']")).size(), 1u);
}

TEST_F(DocumentTest, SetDocumentElementCases) {
    CRzXMLDocument2w source;
    source.LoadXML(W(u"<s><t>x</t></s>"));
    CRzXMLElement2w foreign = source.GetDocumentElement();

    // No root yet: the element is appended (a copy, it is foreign).
    doc.SetDocumentElement(foreign);
    EXPECT_EQ(Text(), "<s><t>x</t></s>");
    EXPECT_TRUE(doc.GetDocumentElement() != foreign);
    EXPECT_EQ(N(source.GetSubset()), "<s><t>x</t></s>");

    // The same root again changes nothing.
    doc.SetDocumentElement(doc.GetDocumentElement());
    EXPECT_EQ(Text(), "<s><t>x</t></s>");

    // An element of this document replaces the root.
    CRzXMLElement2w made = doc.CreateElement(W(u"n"));
    // The new element already belongs to this document, so it is put in place itself, not as a
    // copy, and the handle stays equal to the root.
    doc.SetDocumentElement(made);
    EXPECT_TRUE(doc.GetDocumentElement() == made);
    EXPECT_EQ(Text(), "<n/>");

    // An empty handle removes the root.
    doc.SetDocumentElement(rzxml_private::HandleAccess::MakeElement(nullptr));
    EXPECT_TRUE(doc.GetDocumentElement() == 0);
    EXPECT_FALSE(doc.HasChildNodes());
    doc.SetDocumentElement(foreign);
    EXPECT_EQ(Text(), "<s><t>x</t></s>");
}

TEST_F(DocumentTest, NormalizeMergesTextAndDropsWhiteSpaceText) {
    // Text made only of white space goes, while blanks around other characters stay, as in " x ".
    // A CDATA section is kept even if it holds a single blank; in the last case only the text
    // after it is dropped.
    const struct {
        const char16_t* xml;
        const char* after;
    } cases[] = {
        {u"<a> <b>x</b> </a>", "<a><b>x</b></a>"},
        {u"<a>\n  <b>\n    <c> x </c>\n  </b>\n</a>", "<a><b><c> x </c></b></a>"},
        {u"<a> y <b/></a>", "<a> y <b/></a>"},
        {u"<a><![CDATA[ ]]> </a>", "<a><![CDATA[ ]]></a>"},
    };
    for (const auto& c : cases) {
        Load(c.xml);
        doc.Normalize();
        EXPECT_EQ(Text(), c.after) << N(W(c.xml));
    }
    // Adjacent text nodes become one.
    Load(u"<a>x</a>");
    CRzXMLNode2w a = doc.GetFirstChild();
    // Parsing would yield one text node for "xx", so the second is made by cloning. The assertion
    // below confirms that there really are two before Normalize runs.
    a.AppendChild(a.GetFirstChild().Clone(true));
    ASSERT_TRUE(a.GetFirstChild() != a.GetLastChild());
    doc.Normalize();
    EXPECT_TRUE(a.GetFirstChild() == a.GetLastChild());
    EXPECT_EQ(Text(), "<a>xx</a>");
    CRzXMLDocument2w empty;
    EXPECT_NO_THROW(empty.Normalize());
}

// The white-space text that Normalize removes stays owned by the document,
// as every removed node does: a handle to it keeps seeing that node, not a
// node made later in its place.
TEST_F(DocumentTest, NormalizeLeavesHandlesToRemovedTextValid) {
    Load(u"<a> <b>x</b> </a>");
    const CRzXMLNode2w blank = Root().GetLastChild();
    ASSERT_EQ(blank.GetNodeType(), CRzXMLNode2w::TEXT_NODE);
    doc.Normalize();
    // This creates a new text node after the old one was removed. The first child is now <b>,
    // since the leading blank is gone too.
    Root().SetValue(W(u"z"));
    Root().GetFirstChild().SetValue(W(u"y"));
    EXPECT_EQ(Text(), "<a><b>y</b>z</a>");
    EXPECT_TRUE(blank.GetParent() == 0);
    EXPECT_EQ(N(blank.GetValue()), " ");
}

TEST_F(DocumentTest, Utf8SubsetsRoundTrip) {
    Load(u"<r a='\u00e9'>\U0001F600</r>");
    const std::string utf8 = doc.GetUTF8Subset();
    // U+00E9 takes two bytes in UTF-8 and U+1F600 four, the latter being a surrogate pair in the
    // UTF-16 literal. The attribute quotes come back as double quotes.
    EXPECT_EQ(utf8, "<r a=\"\xC3\xA9\">\xF0\x9F\x98\x80</r>");
    CRzXMLDocument2w target;
    target.AppendUTF8Subset(utf8);
    EXPECT_EQ(N(target.GetSubset()), utf8);
    // A document may hold only one root element, so a second append is refused. The error carries
    // the context of AppendSubset.
    EXPECT_TRUE(RaisesXML([&] { target.AppendUTF8Subset("<x/>"); }, xercesc::DOMException::HIERARCHY_REQUEST_ERR, "CRzXMLNodeImpl2w::AppendSubset()",
                          "DOM Error: ", Match::kPrefix));
    CRzXMLDocument2w empty;
    EXPECT_EQ(empty.GetUTF8Subset(), "");
}

// Nesting just under the parser's limit still works end to end; beyond it
// the parse fails at once.
TEST_F(DocumentTest, DeepDocumentsUpToTheNestingLimit) {
    const auto nested = [](int depth) {
        wstring text;
        for (int i = 0; i < depth; ++i) text += W(u"<e>");
        for (int i = 0; i < depth; ++i) text += W(u"</e>");
        return text;
    };
    {
        CRzXMLDocument2w deep;
        const wstring text = nested(9000);
        deep.LoadXML(text);
        CRzXMLDocument2w copy(deep);
        // With 9000 levels the text has 9000 * 7 = 63000 characters and the copy writes 62997, as
        // <e/> is three shorter than <e></e>.
        EXPECT_EQ(copy.GetSubset().size(), text.size() - 3);  // the innermost element is written <e/>
        EXPECT_TRUE(copy.SelectSingleNode(W(u"/e/e/e")) != 0);
    }
    CRzXMLDocument2w tooDeep;
    tooDeep.LoadXML(W(u"<keep/>"));
    EXPECT_TRUE(RaisesXML([&] { tooDeep.LoadXML(nested(10001)); }, kErrorParse, "CRzXMLDocumentImpl2w::LoadXML()",
                          "Parse error: [", Match::kPrefix));
    // A failed parse leaves the earlier tree in place.
    EXPECT_EQ(N(tooDeep.GetSubset()), "<keep/>");
}

TEST_F(DocumentTest, TreesBuiltDeeperThanTheCapCopyAndRefuseTheXPathProcessor) {
    Load(u"<e/>");
    CRzXMLNode2w innermost = Root();
    // AppendChild returns the handle of the appended node, so each round goes one level deeper:
    // 20000 rounds plus the root make 20001 elements. Building by calls does not pass through the
    // parser, so its nesting limit does not apply.
    for (int i = 0; i < 20000; ++i) innermost = innermost.AppendChild(doc.CreateElement(W(u"e")));
    // What the direct evaluator takes never reaches the processor and works
    // at any depth.
    EXPECT_TRUE(doc.SelectSingleNode(W(u"/e/e/e")) != 0);
    // Every element is the first <e> of its own parent, so position() = 1 selects all 20001.
    EXPECT_EQ(doc.SelectNodes(W(u"//e[position() = 1]")).size(), 20001u);
    EXPECT_TRUE(RaisesXML([&] { doc.SelectNodes(W(u"//e[name() = 'e']")); }, kErrorInvalidNode,
                          "CRzXMLNodeImpl2w::SelectNodes()", "Tree is nested deeper than 10000 levels"));
    // The innermost element has no children and is refused all the same: the depth that counts is
    // that of the tree, not of what lies below the context node.
    EXPECT_TRUE(RaisesXML([&] { innermost.SelectNodes(W(u"count(ancestor::e)")); }, kErrorInvalidNode,
                          "CRzXMLNodeImpl2w::SelectNodes()", "Tree is nested deeper than 10000 levels"));
    // Copying and writing have no such cap and must cope with the full depth.
    const CRzXMLDocument2w copy(doc);
    EXPECT_EQ(copy.GetSubset().size(), doc.GetSubset().size());
}

}  // namespace
}  // namespace domtest
