// Subsets, markup items, files and cipher text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>

#include "data_test_support.h"
#include "dom/RzXMLDomImpl.h"

namespace {

using namespace datatest;

// Covers how a store's content leaves and enters it as text, as another store, as single markup
// items, and as plain or encrypted files. Reading takes a path, where the empty path means the
// cursor's node and "/" the whole document. Appending to a rootless store fills it and puts the
// cursor on the new root; otherwise the content goes below the selected element. The tests check
// that failed calls leave the tree, the file and output strings marked "kept" unchanged.
// StoreFiles gives the file tests a scratch folder.
TEST(Subsets, CompactAndFormattedTextOfTheSelectedNode) {
    CRzXMLData2w store(W(u"<a><b x=\"1\">t</b><c><d/></c></a>"));
    wstring text;
    store.GetSubset(text, W(u"b"));
    EXPECT_EQ(N(text), "<b x=\"1\">t</b>");
    // The formatted form starts with a line break and indents each level by two spaces.
    store.GetFormattedSubset(text, W(u"c"));
    EXPECT_EQ(N(text), "\n<c>\n  <d/>\n</c>");
    // The path may select a text node; its text is returned without markup.
    store.GetSubset(text, W(u"b/text()"));
    EXPECT_EQ(N(text), "t");
    store.CursorTo(W(u"c"));
    store.GetSubset(text, W(u""));
    EXPECT_EQ(N(text), "<c><d/></c>");
    // The cursor is on c, but "/" still gives the whole document.
    store.GetSubset(text, W(u"/"));
    EXPECT_EQ(N(text), "<a><b x=\"1\">t</b><c><d/></c></a>");
}

TEST(Subsets, ErrorsAndStoresWithoutRoot) {
    CRzXMLData2w store(W(u"<a/>"));
    wstring text = W(u"kept");
    EXPECT_TRUE(RaisesXML([&] { store.GetSubset(text, W(u"nosuch")); }, kErrorPath, "CRzXMLDataImpl2w::GetSubset",
                       "Path not found"));
    EXPECT_TRUE(RaisesXML([&] { store.GetFormattedSubset(text, W(u"nosuch")); }, kErrorPath,
                       "CRzXMLDataImpl2w::GetFormattedSubset", "Path not found"));
    CRzXMLData2w noRoot;
    // Without a root these reads neither raise nor write, even for "/", and an empty cursor handle
    // below behaves alike. The one "kept" check at the end covers these calls and the two raising
    // ones.
    noRoot.GetSubset(text, W(u""));
    noRoot.GetSubset(text, W(u"/"));
    noRoot.GetFormattedSubset(text, W(u""));
    datatest::EmptyTheCursor(store);
    store.GetSubset(text, W(u""));
    EXPECT_EQ(N(text), "kept");
}

TEST(Subsets, AppendTextFillsAnEmptyStoreThenAppendsUnderTheCursor) {
    CRzXMLData2w store;
    // The first append supplies the root and places the cursor on it. Later appends leave the
    // cursor there, which is why "s" resolves as a child of r.
    store.AppendSubset(W(u"<r/>"), W(u""));
    EXPECT_EQ(store.HasRoot(), 1);
    EXPECT_EQ(N(store.GetNodeAtCursor()), "r");
    store.AppendSubset(W(u"<s/>"), W(u""));
    store.AppendSubset(W(u"<t>1</t>"), W(u"s"));
    EXPECT_EQ(Text(store), "<r><s><t>1</t></s></r>");
    EXPECT_TRUE(RaisesCode([&] { store.AppendSubset(W(u"<bad"), W(u"")); }, kErrorParse));
    EXPECT_TRUE(RaisesXML([&] { store.AppendSubset(W(u"<u/>"), W(u"nosuch")); }, kErrorPath,
                       "CRzXMLDataImpl2w::GetElementFromXPath", "Path not found"));
    // Neither the parse error nor the missing path may leave part of the new content in the tree.
    EXPECT_EQ(Text(store), "<r><s><t>1</t></s></r>");

    CRzXMLData2w failed;
    EXPECT_TRUE(RaisesCode([&] { failed.AppendSubset(W(u"not xml"), W(u"")); }, kErrorParse));
    // A failed first append must not set the root flag, or the store would count as filled while
    // empty.
    EXPECT_EQ(failed.HasRoot(), 0);

    datatest::EmptyTheCursor(store);
    EXPECT_TRUE(RaisesXML([&] { store.AppendSubset(W(u"<u/>"), W(u"")); }, kErrorPath, "CRzXMLDataImpl2w::AppendSubset",
                       "Cursor not Initialized"));
}

TEST(Subsets, AppendAnotherStoreCopiesItsRootElement) {
    CRzXMLData2w source(W(u"<q><w/></q>"));
    CRzXMLData2w store(W(u"<r><x/></r>"));
    store.AppendSubset(source, W(u"x"));
    store.AppendSubset(source, W(u""));
    // Changed after both appends: the store must still show an empty w, since it received copies.
    source.SetData(W(u"changed"), W(u"w"));
    EXPECT_EQ(Text(store), "<r><x><q><w/></q></x><q><w/></q></r>");
    EXPECT_EQ(Text(source), "<q><w>changed</w></q>");

    CRzXMLData2w empty;
    empty.AppendSubset(source, W(u""));
    EXPECT_EQ(empty.HasRoot(), 1);
    EXPECT_EQ(N(empty.GetPath()), "/q");
    EXPECT_EQ(Text(empty), "<q><w>changed</w></q>");

    CRzXMLData2w noRootSource;
    // A rootless source adds nothing, and the missing path raises nothing in that case.
    store.AppendSubset(noRootSource, W(u"nosuch"));
    EXPECT_EQ(Text(store), "<r><x><q><w/></q></x><q><w/></q></r>");
}

TEST(Subsets, AppendAStoreToItselfAppendsACopy) {
    CRzXMLData2w store(W(u"<r><x/></r>"));
    store.AppendSubset(store, W(u"x"));
    // The appended r holds an empty x: the copy reflects the tree before the append, so the result
    // does not contain itself.
    EXPECT_EQ(Text(store), "<r><x><r><x/></r></x></r>");
}

TEST(Subsets, GetSubsetIntoAnotherStore) {
    CRzXMLData2w store(W(u"<a><b k=\"1\"><c/></b></a>"));
    CRzXMLData2w target;
    store.GetSubset(target, W(u"b"));
    EXPECT_EQ(target.HasRoot(), 1);
    EXPECT_EQ(Text(target), "<b k=\"1\"><c/></b>");
    EXPECT_EQ(N(target.GetPath()), "/b");
    // The target already has a root, so c is appended below its cursor on b, next to the c that
    // came with the first call.
    store.GetSubset(target, W(u"b/c"));
    EXPECT_EQ(Text(target), "<b k=\"1\"><c/><c/></b>");
    EXPECT_TRUE(RaisesXML([&] { store.GetSubset(target, W(u"nosuch")); }, kErrorPath, "CRzXMLDataImpl2w::GetSubset",
                       "Path not found"));
    // From a store without root the empty text reaches the target's parser.
    CRzXMLData2w noRoot;
    CRzXMLData2w other;
    EXPECT_TRUE(RaisesCode([&] { noRoot.GetSubset(other, W(u"")); }, kErrorParse));
    EXPECT_EQ(other.HasRoot(), 0);
}

TEST(Subsets, Utf8FormsCoverTheWholeDocument) {
    CRzXMLData2w store(W(u"<a><b>\u00e9</b></a>"));
    store.CursorTo(W(u"b"));
    std::string utf8;
    // Takes no path and ignores the cursor on b. The character U+00E9 becomes the two bytes C3 A9.
    store.GetUTF8Subset(utf8);
    EXPECT_EQ(utf8, "<a><b>\xc3\xa9</b></a>");
    CRzXMLData2w copy;
    copy.AppendUTF8Subset(utf8);
    EXPECT_EQ(Text(copy), utf8);
    // The first append left the cursor on the root a, so c becomes its last child.
    copy.AppendUTF8Subset("<c/>");
    EXPECT_EQ(Text(copy), "<a><b>\xc3\xa9</b><c/></a>");
}

// --- Markup items

struct MarkupCase {
    const char* kind;
    const char* context;
    // A plain function pointer, so the lambdas in the table below must not capture anything.
    void (*add)(CRzXMLData2w&, const wstring& path);
    const char* written;  // the item's text when added with value "v"
    // True if adding with the empty path to a store without a cursor puts the item at the
    // document's top level; false if such a call adds nothing.
    bool topLevelWithoutCursor;
};

void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.kind; }

class MarkupItems : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupItems, AddUnderThePathOrTheCursor) {
    const MarkupCase& c = GetParam();
    CRzXMLData2w store(W(u"<a><b/></a>"));
    c.add(store, W(u"b"));
    // The cursor is on a, so the second item follows b, while the first went inside it.
    c.add(store, W(u""));
    EXPECT_EQ(Text(store), std::string("<a><b>") + c.written + "</b>" + c.written + "</a>");
    // A path that matches nothing and one that matches a text node give the same error: the item
    // needs an element as its parent.
    for (const char16_t* path : {u"nosuch", u"b/text()"}) {
        EXPECT_TRUE(RaisesXML([&] { c.add(store, W(path)); }, kErrorPath, c.context, "Path not found"));
    }
    // A non-empty path still raises in a rootless store; the silent cases in the next test need
    // the empty path.
    CRzXMLData2w noRoot;
    EXPECT_TRUE(RaisesXML([&] { c.add(noRoot, W(u"/a")); }, kErrorPath, c.context, "Path not found"));
}

TEST_P(MarkupItems, WithoutCursor) {
    const MarkupCase& c = GetParam();
    CRzXMLData2w noRoot;
    c.add(noRoot, W(u""));
    // Items at the top level are not a root element, so HasRoot stays 0.
    EXPECT_EQ(noRoot.HasRoot(), 0);
    const std::string top = c.topLevelWithoutCursor ? c.written : "";
    EXPECT_EQ(N(noRoot.GetCRzXMLData2wImpl()->GetDocument().GetSubset()), top);
}

// XML allows instructions and comments outside the root element but not CDATA sections, which
// matches the false in the CDATA row.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MarkupItems,
    ::testing::Values(
        MarkupCase{"ProcessingInstruction", "CRzXMLDataImpl2w::AddProcessingInstruction",
                   [](CRzXMLData2w& s, const wstring& p) { s.AddProcessingInstruction(W(u"t"), W(u"v"), p); },
                   "<?t v?>", true},
        MarkupCase{"Comment", "CRzXMLDataImpl2w::AddComment",
                   [](CRzXMLData2w& s, const wstring& p) { s.AddComment(W(u"v"), p); }, "<!--v-->", true},
        MarkupCase{"CDATA", "CRzXMLDataImpl2w::AddCDATA",
                   [](CRzXMLData2w& s, const wstring& p) { s.AddCDATA(W(u"v"), p); }, "<![CDATA[v]]>", false}));

TEST(MarkupItems, ReadTheFirstItemOfItsKind) {
    // Each kind occurs twice in e and not at all in f or directly in a, so one document serves
    // both the found and the not-found reads.
    CRzXMLData2w store(W(u"<a><e>t<?b x?><!--one--><![CDATA[c1]]><?a y?><!--two--><![CDATA[c2]]></e><f/></a>"));
    wstring target = W(u"old");
    wstring data = W(u"old");
    store.GetProcessingInstruction(target, data, W(u"e"));
    EXPECT_EQ(N(target) + "|" + N(data), "b|x");
    wstring comment;
    store.GetComment(comment, W(u"e"));
    EXPECT_EQ(N(comment), "one");
    wstring cdata;
    store.GetCDATA(cdata, W(u"e"));
    EXPECT_EQ(N(cdata), "c1");

    target = data = comment = cdata = W(u"kept");
    store.GetProcessingInstruction(target, data, W(u"f"));
    store.GetComment(comment, W(u"f"));
    store.GetCDATA(cdata, W(u"f"));
    // The cursor is on a, whose child e holds instructions. Nothing is found because only direct
    // children are searched.
    store.GetProcessingInstruction(target, data, W(u""));
    EXPECT_EQ(N(target + data + comment + cdata), "keptkeptkeptkept");

    store.CursorTo(W(u"e"));
    store.GetComment(comment, W(u""));
    EXPECT_EQ(N(comment), "one");
}

TEST(MarkupItems, RemoveTheFirstItemOfItsKind) {
    CRzXMLData2w store(W(u"<a><e><?b x?><?a y?><!--one--><!--two--><![CDATA[c1]]><![CDATA[c2]]></e></a>"));
    // The first instruction goes whatever target is passed: "a" here removes the one named b, and
    // the empty target below removes the remaining one.
    store.RemoveProcessingInstruction(W(u"a"), W(u"e"));
    store.RemoveComment(W(u"e"));
    store.RemoveCDATA(W(u"e"));
    EXPECT_EQ(Text(store), "<a><e><?a y?><!--two--><![CDATA[c2]]></e></a>");
    store.CursorTo(W(u"e"));
    store.RemoveProcessingInstruction(W(u""), W(u""));
    store.RemoveComment(W(u""));
    store.RemoveCDATA(W(u""));
    // The call two lines up removed the last comment; with none left this one does nothing and
    // does not raise.
    store.RemoveComment(W(u""));
    EXPECT_EQ(Text(store), "<a><e/></a>");
}

TEST(MarkupItems, ReadAndRemoveErrorsAndMissingCursor) {
    CRzXMLData2w store(W(u"<a/>"));
    wstring a, b;
    EXPECT_TRUE(RaisesXML([&] { store.GetProcessingInstruction(a, b, W(u"nosuch")); }, kErrorPath,
                       "CRzXMLDataImpl2w::GetProcessingInstruction", "Path not found"));
    // The reported context depends on where the lookup fails: here the shared GetElementFromXPath,
    // but the operation itself for GetProcessingInstruction and for a rootless store.
    EXPECT_TRUE(RaisesXML([&] { store.GetComment(a, W(u"nosuch")); }, kErrorPath, "CRzXMLDataImpl2w::GetElementFromXPath",
                       "Path not found"));
    EXPECT_TRUE(RaisesXML([&] { store.RemoveCDATA(W(u"nosuch")); }, kErrorPath, "CRzXMLDataImpl2w::GetElementFromXPath",
                       "Path not found"));

    CRzXMLData2w noRoot;
    EXPECT_TRUE(RaisesXML([&] { noRoot.GetCDATA(a, W(u"/a")); }, kErrorPath, "CRzXMLDataImpl2w::GetCDATA",
                       "Path not found"));
    EXPECT_TRUE(RaisesXML([&] { noRoot.GetProcessingInstruction(a, b, W(u"/a")); }, kErrorPath,
                       "CRzXMLDataImpl2w::GetProcessingInstruction", "Path not found"));
    a = b = W(u"kept");
    // Without a cursor, reads with the empty path leave their outputs alone, whereas the removals
    // below raise.
    noRoot.GetProcessingInstruction(a, b, W(u""));
    noRoot.GetComment(a, W(u""));
    noRoot.GetCDATA(b, W(u""));
    EXPECT_EQ(N(a + b), "keptkept");
    EXPECT_TRUE(RaisesXML([&] { noRoot.RemoveProcessingInstruction(W(u"t"), W(u"")); }, kErrorPath,
                       "CRzXMLDataImpl2w::RemoveProcessingInstruction", "Cursor not Initialized"));
    EXPECT_TRUE(RaisesXML([&] { noRoot.RemoveComment(W(u"")); }, kErrorPath, "CRzXMLDataImpl2w::RemoveComment",
                       "Cursor not Initialized"));
    EXPECT_TRUE(RaisesXML([&] { noRoot.RemoveCDATA(W(u"")); }, kErrorPath, "CRzXMLDataImpl2w::RemoveCDATA",
                       "Cursor not Initialized"));
}

TEST(MarkupItems, TopLevelItemsAreReachedFromTheDocumentNode) {
    CRzXMLData2w store;
    // Added before there is a root, so the comment stands beside the later root element, not
    // inside it.
    store.AddComment(W(u"top"), W(u""));
    store.AddRootNode(W(u"a"));
    // AddRootNode left the cursor on a; one step up is the document node, where the empty path
    // finds the top-level comment.
    store.CursorToParent();
    wstring comment;
    store.GetComment(comment, W(u""));
    EXPECT_EQ(N(comment), "top");
    store.RemoveComment(W(u""));
    store.CursorToRoot();
    EXPECT_EQ(Text(store), "<a/>");
}

TEST(MarkupItems, InvalidItemsFailInTheDocument) {
    CRzXMLData2w store(W(u"<a/>"));
    // A target with a space is not a valid XML name. The item must be refused before anything is
    // attached to the tree.
    EXPECT_TRUE(RaisesCode([&] { store.AddProcessingInstruction(W(u"bad target"), W(u"d"), W(u"")); }, 5));
    EXPECT_EQ(Text(store), "<a/>");
}

// --- Files and cipher text

class StoreFiles : public ::testing::Test {
protected:
    std::string File(const char* name) const { return dir_.Path(name); }
    // Returns the raw bytes, so comparisons also cover the XML declaration and the encoding.
    static std::string Contents(const std::string& file) { return rztest::ReadBytes(file); }

    // GoogleTest builds a new fixture object for each test, so each test gets its own ScratchDir.
    rztest::ScratchDir dir_;
};

TEST_F(StoreFiles, WriteAndReadBack) {
    CRzXMLData2w store(W(u"<a><b k=\"1\">\u00e9</b></a>"));
    // Moves off the root to show that writing covers the whole document and not just the cursor's
    // node.
    store.CursorTo(W(u"b"));
    const std::string file = File("store.xml");
    // The second argument is the overwrite flag; 0 succeeds because the file does not exist yet.
    store.WriteToFile(W(file), 0);
    EXPECT_EQ(Contents(file), "<?xml version='1.0' encoding='utf-8'?><a><b k=\"1\">\xc3\xa9</b></a>");
    CRzXMLData2w reread;
    reread.ReadFromFile(W(file));
    EXPECT_EQ(reread.HasRoot(), 1);
    EXPECT_EQ(N(reread.GetPath()), "/a");
    EXPECT_EQ(Text(reread), Text(store));

    const std::string binary = File("binary.xml");
    store.WriteToFileBinary(W(binary), 1);
    // Both write calls must produce the same bytes.
    EXPECT_EQ(Contents(binary), Contents(file));
}

TEST_F(StoreFiles, OverwriteRulesAndFailures) {
    const std::string file = File("store.xml");
    CRzXMLData2w first(W(u"<first/>"));
    first.WriteToFile(W(file), 0);
    CRzXMLData2w second(W(u"<second/>"));
    EXPECT_TRUE(RaisesXML([&] { second.WriteToFile(W(file), 0); }, kErrorFileExists, "CRzXMLDataImpl::WriteToFile",
                       "File already exists"));
    // The binary form follows the same overwrite rule and reports the same context as WriteToFile.
    EXPECT_TRUE(RaisesXML([&] { second.WriteToFileBinary(W(file), 0); }, kErrorFileExists, "CRzXMLDataImpl::WriteToFile",
                       "File already exists"));
    // The two refused writes must not have truncated or changed the first store's file.
    EXPECT_EQ(Contents(file), "<?xml version='1.0' encoding='utf-8'?><first/>");
    second.WriteToFile(W(file), 1);
    EXPECT_EQ(Contents(file), "<?xml version='1.0' encoding='utf-8'?><second/>");
    // Missing folders are not created, and the overwrite flag does not help.
    EXPECT_TRUE(RaisesCode([&] { second.WriteToFile(W(File("no/such/dir.xml")), 1); }, kErrorFileOpen));

    CRzXMLData2w keeps(W(u"<keep/>"));
    EXPECT_TRUE(RaisesCode([&] { keeps.ReadFromFile(W(File("missing.xml"))); }, kErrorParse));
    // A failed read keeps the old tree; below, a rootless store stays rootless.
    EXPECT_EQ(Text(keeps), "<keep/>");
    CRzXMLData2w noRoot;
    EXPECT_TRUE(RaisesCode([&] { noRoot.ReadFromFile(W(File("missing.xml"))); }, kErrorParse));
    EXPECT_EQ(noRoot.HasRoot(), 0);
}

// Values the writer must encode come back unchanged from the store's text
// and file; text the writer refuses leaves the file as it was.
TEST_F(StoreFiles, ValuesReadBackAsTheyWereWritten) {
    CRzXMLData2w store(W(u"<a><d/></a>"));
    // An XML parser turns a raw tab or line break in an attribute into a space, and a raw CR LF in
    // text into LF. These values survive only if the writer emits character references for them.
    store.SetAttr(W(u"v"), W(u"t\tl\nc\r."), W(u""));
    store.SetData(W(u"1\r\n2"), W(u"d"));
    store.AddChildNodeNS(W(u"q:w"), W(u"urn:q"), W(u""));
    const std::string file = File("values.xml");
    store.WriteToFile(W(file), 0);
    // Pass 0 reads the file back, pass 1 the store's own text; both routes must give the same
    // values.
    for (int pass = 0; pass < 2; ++pass) {
        CRzXMLData2w back;
        if (pass == 0) {
            back.ReadFromFile(W(file));
        } else {
            wstring text;
            store.GetSubset(text, W(u"/"));
            back.AppendSubset(text, W(u""));
        }
        wstring value;
        back.GetAttr(W(u"v"), value, W(u""));
        EXPECT_EQ(N(value), "t\tl\nc\r.") << pass;
        back.GetData(value, W(u"d"));
        EXPECT_EQ(N(value), "1\r\n2") << pass;
        EXPECT_EQ(Text(back), Text(store)) << pass;
    }
    // The store refuses a comment the writer cannot write; one put into the
    // tree through the engine is refused by the writer.
    const char* message = "Comment text cannot contain \"--\" or end in \"-\"";
    EXPECT_TRUE(RaisesXML([&] { store.AddComment(W(u"ends in -"), W(u"")); }, kErrorUnwritableText,
                          "CRzXMLDocumentImpl2w::CreateComment(const STD(wstring) inElementName)", message));
    // Works on the raw DOM node, past the store's own check, so that the bad comment reaches the
    // writer.
    xercesc::DOMNode* root = rzxml_private::HandleAccess::Node(store.GetCursor());
    root->appendChild(root->getOwnerDocument()->createComment(u"ends in -"));
    EXPECT_TRUE(RaisesXML([&] { store.WriteToFile(W(file), 1); }, kErrorUnwritableText, "CRzXMLDataImpl::BuildXMLString()",
                          message));
    // The refused write had permission to overwrite. That the file still loads shows it was not
    // damaged.
    CRzXMLData2w kept;
    kept.ReadFromFile(W(file));
    EXPECT_EQ(kept.HasRoot(), 1);
}

// A store's file goes where its document's goes: in place into a file with
// two names, to the target of a dangling link, never through a link loop.
TEST_F(StoreFiles, TargetsThatAreNotPlainFiles) {
    const std::string expected = "<?xml version='1.0' encoding='utf-8'?><second/>";
    CRzXMLData2w store(W(u"<second/>"));
    rztest::WriteBytes(File("one.xml"), "<first/>");
    // Gives one file two names. Writing through two.xml has to change that file in place;
    // replacing it by a new file would leave the old content under one.xml.
    ASSERT_EQ(::link(File("one.xml").c_str(), File("two.xml").c_str()), 0);
    store.WriteToFileBinary(W(File("two.xml")), 1);
    EXPECT_EQ(Contents(File("one.xml")), expected);
    ASSERT_EQ(::symlink(File("created.xml").c_str(), File("dangling.xml").c_str()), 0);
    // Overwriting is off, yet the write succeeds, because the link's target does not exist. The
    // content lands in created.xml.
    store.WriteToFile(W(File("dangling.xml")), 0);
    EXPECT_EQ(Contents(File("created.xml")), expected);
    // The link points to itself and can never be resolved. The write fails as a file that cannot
    // be opened, and the link stays a link.
    ASSERT_EQ(::symlink(File("loop.xml").c_str(), File("loop.xml").c_str()), 0);
    EXPECT_TRUE(RaisesXML([&] { store.WriteToFile(W(File("loop.xml")), 1); }, kErrorFileOpen, "CRzXMLDataImpl::WriteToFile",
                       "Failed to open file"));
    EXPECT_TRUE(std::filesystem::is_symlink(File("loop.xml")));
}

TEST_F(StoreFiles, EncryptedFilesRoundTrip) {
    CRzXMLData2w store(W(u"<secret><v>42</v></secret>"));
    const std::string file = File("store.enc");
    // The name is a narrow string here, while ReadFromEncryptedFile takes a wide one.
    store.WriteToEncryptedFile(file, 0, W(u"key"));
    // The element name must not be readable in the file.
    EXPECT_EQ(Contents(file).find("secret"), std::string::npos);
    CRzXMLData2w reread;
    reread.ReadFromEncryptedFile(W(file), W(u"key"));
    EXPECT_EQ(reread.HasRoot(), 1);
    long v = 0;
    reread.GetData(v, W(u"v"));
    EXPECT_EQ(v, 42);

    CRzXMLData2w wrongKey(W(u"<keep/>"));
    EXPECT_TRUE(datatest::RaisesLibraryError([&] { wrongKey.ReadFromEncryptedFile(W(file), W(u"other")); }));
    // A wrong key raises before the store's tree is replaced.
    EXPECT_EQ(Text(wrongKey), "<keep/>");
}

// A file name holding a NUL would reach the system cut at it, naming
// another file: it is refused as a file that cannot be opened, and no file
// is read or written. The folder holds the files the cut names denote.
struct NulNameCase {
    const char* name;
    // Runs the operation with a name built from cutName, a NUL and a tail; cutName is the full
    // path of base.
    std::function<void(CRzXMLData2w&, const std::string& cutName)> call;
    const char* base;  // the file the name cut at the NUL denotes
    unsigned long code;
    const char* context;
    const char* message;
};

void PrintTo(const NulNameCase& c, std::ostream* out) { *out << c.name; }

// name, a NUL and a tail, as a wide name.
wstring WideWithNul(const std::string& name) {
    wstring wide = W(name);
    // The NUL is an ordinary character inside the string. The tail after it would be lost wherever
    // the name is treated as NUL-terminated.
    wide.push_back(0);
    return wide + W(u"tail");
}

const char* const kWriteFailed = "Failed to open file";
const char* const kLoadUnopenable =
    "Parse error: [unable to open primary document entity: the location holds a NUL character] at line: 0, "
    "Column: 0";
const char* const kLoadContext = "CRzXMLDocumentImpl2w::Load(const STD(wstring) inLocation) ";

// The write rows aim at files that do not exist, so a cut name would create one. The read row aims
// at secret.xml, which does exist, so a cut name would load it. With overwriting off the expected
// code is still kErrorFileOpen, not kErrorFileExists.
const NulNameCase kNulNames[] = {
    {"WriteToFile", [](CRzXMLData2w& s, const std::string& n) { s.WriteToFile(WideWithNul(n), 1); }, "out.xml",
     kErrorFileOpen, "CRzXMLDataImpl::WriteToFile", kWriteFailed},
    {"WriteToFileNoOverwrite", [](CRzXMLData2w& s, const std::string& n) { s.WriteToFile(WideWithNul(n), 0); },
     "out.xml", kErrorFileOpen, "CRzXMLDataImpl::WriteToFile", kWriteFailed},
    {"WriteToFileBinary", [](CRzXMLData2w& s, const std::string& n) { s.WriteToFileBinary(WideWithNul(n), 1); },
     "out.xml", kErrorFileOpen, "CRzXMLDataImpl::WriteToFile", kWriteFailed},
    {"WriteToEncryptedFile",
     [](CRzXMLData2w& s, const std::string& n) { s.WriteToEncryptedFile(n + '\0' + "tail", 1, W(u"key")); },
     "out.enc", kErrorFileOpen, "CRzXMLDocument2w::WriteToEncryptedFile()", kWriteFailed},
    {"ReadFromFile", [](CRzXMLData2w& s, const std::string& n) { s.ReadFromFile(WideWithNul(n)); }, "secret.xml",
     kErrorParse, kLoadContext, kLoadUnopenable},
};

// StoreFiles is a plain fixture without parameters, so the parameter interface is added as a
// second base.
class StoreNulFileNames : public StoreFiles, public ::testing::WithParamInterface<NulNameCase> {};

TEST_P(StoreNulFileNames, AreRefusedAndNoFileIsTouched) {
    rztest::WriteBytes(File("secret.xml"), "<secret/>");
    CRzXMLData2w store(W(u"<kept/>"));
    const NulNameCase& c = GetParam();
    EXPECT_TRUE(RaisesXML([&] { c.call(store, File(c.base)); }, c.code, c.context, c.message));
    EXPECT_EQ(Text(store), "<kept/>");
    // Listing the folder catches a file created under any name in it, not just the cut one.
    EXPECT_EQ(dir_.Entries(), std::set<std::string>{"secret.xml"});
    EXPECT_EQ(Contents(File("secret.xml")), "<secret/>");
}

INSTANTIATE_TEST_SUITE_P(Operations, StoreNulFileNames, ::testing::ValuesIn(kNulNames),
                         [](const ::testing::TestParamInfo<NulNameCase>& info) {
                             // The row's name becomes part of the test name, so it must be unique
                             // and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(EncryptedSubsets, RoundTripBetweenStores) {
    CRzXMLData2w store(W(u"<a><b>x</b></a>"));
    // Old content in the output must be replaced, not appended to.
    std::string cipher = "stale";
    store.GetEncryptedSubset(cipher, W(u"k"), W(u"b"));
    ASSERT_FALSE(cipher.empty());
    EXPECT_EQ(cipher.find("<b>"), std::string::npos);
    CRzXMLData2w target;
    // The target is rootless, so the decrypted b becomes its root; the next append, with "/b",
    // puts a second b inside it.
    target.AppendEncryptedSubset(cipher, W(u"k"), W(u""));
    EXPECT_EQ(Text(target), "<b>x</b>");
    target.AppendEncryptedSubset(cipher, W(u"k"), W(u"/b"));
    EXPECT_EQ(Text(target), "<b>x<b>x</b></b>");
    EXPECT_TRUE(datatest::RaisesLibraryError([&] { target.AppendEncryptedSubset(cipher, W(u"wrong"), W(u"")); }));
    EXPECT_EQ(Text(target), "<b>x<b>x</b></b>");
}

TEST(EncryptedSubsets, EmptyCases) {
    CRzXMLData2w noRoot;
    std::string cipher = "stale";
    noRoot.GetEncryptedSubset(cipher, W(u"k"), W(u""));
    // A rootless store clears the output here, whereas GetSubset into a string leaves it alone.
    EXPECT_TRUE(cipher.empty());
    // Empty cipher text yields nothing to parse, so the append fails and sets no root.
    EXPECT_TRUE(RaisesCode([&] { noRoot.AppendEncryptedSubset("", W(u"k"), W(u"")); }, kErrorParse));
    EXPECT_EQ(noRoot.HasRoot(), 0);
}

}  // namespace
