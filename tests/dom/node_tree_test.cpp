// Node operations that change trees: the import rule, insertion, replacement,
// removal, cloning, owner documents, subsets and AppendSubset.
#include "dom_test_support.h"

namespace domtest {
namespace {

// Keeps two documents side by side: doc from the base fixture, which most tests change, and other,
// which supplies nodes that doc does not own. A test that needs foreign nodes loads other first,
// passes its nodes to operations on doc, and then compares the text of one or both trees to see
// where the change landed. Returned handles are compared as well, since equality with the argument
// tells a moved node from a copied one.
class TreeTest : public DomTest {
protected:
    // A second document, the source of foreign nodes.
    void LoadOther(const char16_t* xml) { other.LoadXML(W(xml)); }
    std::string OtherText() const { return N(other.GetSubset()); }

    CRzXMLDocument2w other;
};

TEST_F(TreeTest, NodesOfAnotherDocumentAreCopiedAndTheSourceStays) {
    Load(u"<r><x/></r>");
    LoadOther(u"<s><c id='1'>t<d/></c></s>");
    CRzXMLNode2w r = doc.GetFirstChild();
    CRzXMLNode2w x = r.GetFirstChild();
    CRzXMLNode2w c = other.GetFirstChild().GetFirstChild();

    // The result is a handle to the copy, while c still refers to the node in the other document.
    // Code that goes on to work with the appended node has to use the returned handle.
    CRzXMLNode2w appended = r.AppendChild(c);
    EXPECT_TRUE(appended != c);
    EXPECT_TRUE(appended.GetParent() == r);
    CRzXMLNode2w inserted = r.InsertBefore(c, x);
    EXPECT_TRUE(inserted != c);
    EXPECT_TRUE(inserted.GetNextSibling() == x);
    // Unlike the other two operations, ReplaceChild returns the old child. Before this call the
    // children are copy, x, copy; afterwards there are three copies and x is detached.
    CRzXMLNode2w replaced = r.ReplaceChild(c, x);
    EXPECT_TRUE(replaced == x);
    EXPECT_TRUE(x.GetParent() == 0);

    EXPECT_EQ(Text(), "<r><c id=\"1\">t<d/></c><c id=\"1\">t<d/></c><c id=\"1\">t<d/></c></r>");
    EXPECT_EQ(OtherText(), "<s><c id=\"1\">t<d/></c></s>");
    EXPECT_TRUE(c.GetParent() == other.GetFirstChild());
    // The copies belong to this document: moving one inside it is a move.
    CRzXMLNode2w moved = r.AppendChild(appended);
    EXPECT_TRUE(moved == appended);
}

TEST_F(TreeTest, NodesOfTheSameDocumentAreMoved) {
    Load(u"<r><a/><b/><c/></r>");
    CRzXMLNode2w r = doc.GetFirstChild();
    CRzXMLNode2w a = r.GetFirstChild();
    CRzXMLNode2w b = a.GetNextSibling();
    CRzXMLNode2w c = r.GetLastChild();
    // Appending a under b also takes it out of r, so no separate removal is needed, and the result
    // is the same node as the argument.
    EXPECT_TRUE(b.AppendChild(a) == a);
    EXPECT_EQ(Text(), "<r><b><a/></b><c/></r>");
    EXPECT_TRUE(r.InsertBefore(c, b) == c);
    EXPECT_EQ(Text(), "<r><c/><b><a/></b></r>");
    EXPECT_TRUE(r.InsertBefore(a, EmptyNode()) == a);  // empty refChild: at the end
    EXPECT_EQ(Text(), "<r><c/><b/><a/></r>");
}

TEST_F(TreeTest, EmptyNewChildDoesNothing) {
    Load(u"<r><a/></r>");
    CRzXMLNode2w r = doc.GetFirstChild();
    CRzXMLNode2w a = r.GetFirstChild();
    EXPECT_TRUE(r.AppendChild(EmptyNode()) == 0);
    EXPECT_TRUE(r.InsertBefore(EmptyNode(), a) == 0);
    // An empty replacement does not delete the old child: a stays in place and the result is
    // empty.
    EXPECT_TRUE(r.ReplaceChild(EmptyNode(), a) == 0);
    EXPECT_EQ(Text(), "<r><a/></r>");
}

TEST_F(TreeTest, AnEmptyOldChildChangesNothing) {
    Load(u"<r><a/></r>");
    LoadOther(u"<s/>");
    CRzXMLNode2w r = doc.GetFirstChild();
    // The DOM would append the new child before failing: refused first.
    EXPECT_TRUE(RaisesNotInitialized([&] { r.ReplaceChild(other.GetFirstChild(), EmptyNode()); },
                                     "CRzXMLNodeImpl2w::ReplaceChild()"));
    // Removal leaves the empty handle to the DOM and reports its error.
    EXPECT_TRUE(RaisesXML([&] { r.RemoveChild(EmptyNode()); }, xercesc::DOMException::NOT_FOUND_ERR,
                          "CRzXMLNodeImpl2w::RemoveChild()", "DOM Error: ", Match::kPrefix));
    // One check covers both calls above: neither the refused replacement nor the failed removal
    // touched the tree.
    EXPECT_EQ(Text(), "<r><a/></r>");
}

TEST_F(TreeTest, RemoveChildDetachesTheNodeWhichStaysUsable) {
    Load(u"<r><a>t</a><b/></r>");
    CRzXMLNode2w r = doc.GetFirstChild();
    CRzXMLNode2w a = r.GetFirstChild();
    CRzXMLNode2w removed = r.RemoveChild(a);
    EXPECT_TRUE(removed == a);
    EXPECT_TRUE(a.GetParent() == 0);
    EXPECT_EQ(Text(), "<r><b/></r>");
    // The detached element keeps its content and can still be written.
    EXPECT_EQ(N(a.GetSubset()), "<a>t</a>");
    // Its former place is not remembered, so a now comes after b.
    r.AppendChild(a);
    EXPECT_EQ(Text(), "<r><b/><a>t</a></r>");
}

TEST_F(TreeTest, DomErrorsKeepTheirCodeAndNameTheOperation) {
    Load(u"<r><a><b/></a><c/></r>");
    CRzXMLNode2w r = doc.GetFirstChild();
    CRzXMLNode2w a = r.GetFirstChild();
    CRzXMLNode2w b = a.GetFirstChild();
    CRzXMLNode2w c = r.GetLastChild();
    // 3: an ancestor below its descendant; 8: not a child of this node.
    EXPECT_TRUE(RaisesXML([&] { b.AppendChild(a); }, xercesc::DOMException::HIERARCHY_REQUEST_ERR, "CRzXMLNodeImpl2w::AppendChild()", "DOM Error: ",
                          Match::kPrefix));
    EXPECT_TRUE(RaisesXML([&] { b.InsertBefore(r, EmptyNode()); }, xercesc::DOMException::HIERARCHY_REQUEST_ERR, "CRzXMLNodeImpl2w::InsertBefore()",
                          "DOM Error: ", Match::kPrefix));
    // b is a grandchild of r, and only direct children can be removed.
    EXPECT_TRUE(RaisesXML([&] { r.RemoveChild(b); }, xercesc::DOMException::NOT_FOUND_ERR, "CRzXMLNodeImpl2w::RemoveChild()", "DOM Error: ",
                          Match::kPrefix));
    // The clone is detached and belongs to the same document, so c not being a child of a is the
    // only reason left for the failure.
    EXPECT_TRUE(RaisesXML([&] { a.ReplaceChild(b.Clone(true), c); }, xercesc::DOMException::NOT_FOUND_ERR, "CRzXMLNodeImpl2w::ReplaceChild()", "DOM Error: ",
                          Match::kPrefix));
    // The document already has its root element r, and the DOM allows just one.
    EXPECT_TRUE(RaisesXML([&] { doc.AppendChild(c); }, xercesc::DOMException::HIERARCHY_REQUEST_ERR, "CRzXMLNodeImpl2w::AppendChild()", "DOM Error: ",
                          Match::kPrefix));
    EXPECT_EQ(Text(), "<r><a><b/></a><c/></r>");
}

TEST_F(TreeTest, CloneCopiesInTheSameDocumentWithoutParent) {
    Load(u"<r><a id='1'>t<b/></a></r>");
    CRzXMLNode2w a = doc.GetFirstChild().GetFirstChild();
    CRzXMLNode2w deep = a.Clone(true);
    // A shallow clone keeps the attributes and drops the children, so the id remains while the
    // text and b are gone.
    CRzXMLNode2w shallow = a.Clone(false);
    EXPECT_TRUE(deep.GetParent() == 0);
    EXPECT_EQ(N(deep.GetSubset()), "<a id=\"1\">t<b/></a>");
    EXPECT_EQ(N(shallow.GetSubset()), "<a id=\"1\"/>");
    // Same document: appending moves the clone itself.
    EXPECT_TRUE(doc.GetFirstChild().AppendChild(deep) == deep);
    EXPECT_EQ(Text(), "<r><a id=\"1\">t<b/></a><a id=\"1\">t<b/></a></r>");
}

TEST_F(TreeTest, OwnerDocumentIsAnIndependentCopy) {
    Load(u"<r><a/></r>");
    CRzXMLNode2w a = doc.GetFirstChild().GetFirstChild();
    // The call returns a separate document, so changes made through the result do not reach the
    // tree that a lives in. To change that tree, work through doc or its nodes.
    CRzXMLDocument2w copy = a.GetOwnerDocument();
    EXPECT_EQ(N(copy.GetSubset()), "<r><a/></r>");
    copy.GetFirstChild().AppendSubset(W(u"<added/>"));
    EXPECT_EQ(N(copy.GetSubset()), "<r><a/><added/></r>");
    EXPECT_EQ(Text(), "<r><a/></r>");
    EXPECT_TRUE(copy.GetFirstChild() != doc.GetFirstChild());
    // A document node yields a copy of itself.
    CRzXMLDocument2w self = doc.GetOwnerDocument();
    EXPECT_EQ(N(self.GetSubset()), "<r><a/></r>");
    self.GetFirstChild().RemoveChild(self.GetFirstChild().GetFirstChild());
    EXPECT_EQ(Text(), "<r><a/></r>");
    // The copy outlives the node's document.
    CRzXMLDocument2w survivor;
    {
        CRzXMLDocument2w temporary;
        temporary.LoadXML(W(u"<t>x</t>"));
        // The call starts from a text node, and the result still covers the whole document. The
        // assignment must happen inside the block, before temporary is destroyed.
        survivor = temporary.GetFirstChild().GetFirstChild().GetOwnerDocument();
    }
    EXPECT_EQ(N(survivor.GetSubset()), "<t>x</t>");
}

TEST_F(TreeTest, SubsetsEscapeTextAndAttributes) {
    Load(u"<a q='&quot;&amp;&lt;&gt;&apos;'>1 &lt; 2 &amp; ]]&gt;<b/></a>");
    // Attributes are written in double quotes, so the double quote is escaped and the apostrophe
    // is left plain. The ">" is escaped in both text and attributes.
    EXPECT_EQ(Text(), "<a q=\"&quot;&amp;&lt;&gt;'\">1 &lt; 2 &amp; ]]&gt;<b/></a>");
    // The formatted form starts with a line break and indents the child b by two spaces; the
    // element's own text is not altered.
    EXPECT_EQ(N(doc.GetFirstChild().GetFormattedSubset()), "\n<a q=\"&quot;&amp;&lt;&gt;'\">1 &lt; 2 &amp; ]]&gt;\n  <b/>\n</a>");
    EXPECT_EQ(N(doc.GetFirstChild().GetLastChild().GetSubset()), "<b/>");
}

TEST_F(TreeTest, AppendSubsetAppendsOnlyTheDocumentElement) {
    Load(u"<a><x/></a>");
    CRzXMLNode2w a = doc.GetFirstChild();
    a.AppendSubset(W(u"<b k='v'>text</b>"));
    // The string is parsed as a document of its own, and only its root element c is taken over;
    // the comments and the instruction around it are dropped.
    a.AppendSubset(W(u"<?xml version='1.0'?><!--before--><?pi d?><c/><!--after-->"));
    EXPECT_EQ(Text(), "<a><x/><b k=\"v\">text</b><c/></a>");
    // Appended nodes are this document's own.
    CRzXMLNode2w b = a.GetFirstChild().GetNextSibling();
    // Getting b itself back shows a move within one document. A node still owned by the parsed
    // document would have been copied, and the handles would differ.
    EXPECT_TRUE(a.InsertBefore(b, a.GetFirstChild()) == b);
}

TEST_F(TreeTest, AppendSubsetParseErrorNamesLineAndColumn) {
    Load(u"<a/>");
    // The end tag for a meets the open b on the second line, which makes the string malformed
    // there.
    EXPECT_TRUE(RaisesXML([&] { doc.GetFirstChild().AppendSubset(W(u"<a>\n<b></a>")); }, kErrorParse,
                          "CRzXMLImplUtils2w::BuildDOMNodeFromXMLString()", "Parse error: [", Match::kPrefix));
    try {
        doc.GetFirstChild().AppendSubset(W(u"<a>\n<b></a>"));
    } catch (const CRzXMLException2w& e) {
        // The position stands behind the part of the message compared above, so it is looked up
        // separately. The column number is left open and only the line is fixed.
        EXPECT_NE(N(e.GetErrorMessage()).find("] at line: 2, Column: "), std::string::npos) << N(e.GetErrorMessage());
    }
    // Parsing comes before appending, so a malformed string adds nothing, not even its well-formed
    // beginning.
    EXPECT_EQ(Text(), "<a/>");
}

TEST_F(TreeTest, AppendSubsetToADocument) {
    // No document is loaded first: the parsed element becomes the root.
    doc.AppendSubset(W(u"<r><c/></r>"));
    EXPECT_EQ(Text(), "<r><c/></r>");
    // A second root element is refused by the DOM. The string itself is well formed, so the error
    // is a DOM error that names AppendSubset and not a parse error.
    EXPECT_TRUE(RaisesXML([&] { doc.AppendSubset(W(u"<s/>")); }, xercesc::DOMException::HIERARCHY_REQUEST_ERR, "CRzXMLNodeImpl2w::AppendSubset()",
                          "DOM Error: ", Match::kPrefix));
    EXPECT_EQ(Text(), "<r><c/></r>");
}

TEST_F(TreeTest, AppendSubsetRefusesExternalEntities) {
    Load(u"<a/>");
    // The string is well formed, but its entity refers to a file outside it. The refusal carries
    // the same code and context as a syntax error, so a caller cannot tell the two apart by these.
    EXPECT_TRUE(RaisesXML(
        [&] {
            doc.GetFirstChild().AppendSubset(
                W(u"<!DOCTYPE b [<!ENTITY e SYSTEM 'file:///etc/hostname'>]><b>&e;</b>"));
        },
        kErrorParse, "CRzXMLImplUtils2w::BuildDOMNodeFromXMLString()", "Parse error: [", Match::kPrefix));
    EXPECT_EQ(Text(), "<a/>");
}

}  // namespace
}  // namespace domtest
