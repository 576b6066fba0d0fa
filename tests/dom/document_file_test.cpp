// Writing documents to files, plain and encrypted, and the encrypted
// strings and subsets.
#include <sys/stat.h>

#include <functional>
#include <thread>

#include <xercesc/dom/DOMComment.hpp>

#include "dom_test_support.h"
#include "frame/RzXMLCh.h"
#include "outside/RzCipher.h"

namespace domtest {
namespace {

constexpr const char* kWriteContext = "CRzXMLDataImpl::WriteToFile";
constexpr const char* kDeclaration = "<?xml version='1.0' encoding='utf-8'?>";


class FileTest : public DomTest {
protected:
    void SetUp() override { Load(u"<r a='\u00e9 &amp; &quot;'>\n  <b>x &lt; y</b><!--c--><?pi d?>\U0001F600</r>"); }

    // Both write operations, which behave alike on this platform. (Loops
    // name the pair's parts as variables, not structured bindings, which
    // lambdas cannot capture in C++17.)
    using Writer = std::function<void(const CRzXMLDocument2w&, const std::string&, long)>;
    static std::vector<std::pair<const char*, Writer>> Writers() {
        return {{"WriteToFile", [](const CRzXMLDocument2w& d, const std::string& f, long o) { d.WriteToFile(f, o); }},
                {"WriteToFileBinary",
                 [](const CRzXMLDocument2w& d, const std::string& f, long o) { d.WriteToFileBinary(f, o); }}};
    }

    ScratchDir dir;
};

TEST_F(FileTest, FileHoldsTheDeclarationAndTheCompactTextInUtf8) {
    for (const auto& entry : Writers()) {
        const char* const name = entry.first;
        const Writer& write = entry.second;
        const std::string file = dir.Path(std::string(name) + ".xml");
        write(doc, file, 0);
        EXPECT_EQ(ReadBytes(file), kDeclaration + doc.GetUTF8Subset()) << name;
    }
}

TEST_F(FileTest, WrittenFileLoadsBackToAnEqualTree) {
    for (const auto& entry : Writers()) {
        const char* const name = entry.first;
        const Writer& write = entry.second;
        const std::string file = dir.Path(std::string(name) + ".xml");
        write(doc, file, 1);
        CRzXMLDocument2w back;
        back.Load(W(file));
        EXPECT_EQ(N(back.GetSubset()), Text()) << name;
        // Writing the loaded tree again gives the same bytes.
        const std::string again = dir.Path(std::string(name) + "-again.xml");
        write(back, again, 0);
        EXPECT_EQ(ReadBytes(again), ReadBytes(file)) << name;
    }
}

TEST_F(FileTest, OverwriteRules) {
    for (const auto& entry : Writers()) {
        const char* const name = entry.first;
        const Writer& write = entry.second;
        const std::string file = dir.Path(std::string(name) + ".xml");
        WriteBytes(file, "old contents");
        EXPECT_TRUE(RaisesXML([&] { write(doc, file, 0); }, kErrorFileExists, kWriteContext, "File already exists")) << name;
        EXPECT_EQ(ReadBytes(file), "old contents");
        write(doc, file, 1);
        EXPECT_EQ(ReadBytes(file), kDeclaration + doc.GetUTF8Subset());
    }
    EXPECT_EQ(dir.EntryCount(), 2u);  // no temporary files left behind
}

TEST_F(FileTest, ReplacingKeepsThePermissionsOfTheFile) {
    const std::string file = dir.Path("mode.xml");
    WriteBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    doc.WriteToFile(file, 1);
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileTest, WritingThroughASymbolicLinkReplacesItsTarget) {
    const std::string target = dir.Path("target.xml");
    const std::string link = dir.Path("link.xml");
    WriteBytes(target, "old");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    doc.WriteToFile(link, 1);
    EXPECT_EQ(ReadBytes(target), kDeclaration + doc.GetUTF8Subset());
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Targets a rename would break are written in place: the other name of a
// hard link, a named pipe's reader and a dangling link's target all get the
// text; a link loop is the file error; without overwrite only a target that
// exists is refused.
TEST_F(FileTest, TargetsThatAreNotPlainFilesAreWrittenInPlace) {
    const std::string expected = kDeclaration + doc.GetUTF8Subset();
    for (const auto& entry : Writers()) {
        const char* const name = entry.first;
        const Writer& write = entry.second;
        const std::string base = dir.Path(name);
        WriteBytes(base + ".one", "old contents, longer than the new");
        ASSERT_EQ(::link((base + ".one").c_str(), (base + ".two").c_str()), 0);
        EXPECT_TRUE(RaisesXML([&] { write(doc, base + ".two", 0); }, kErrorFileExists, kWriteContext, "File already exists"));
        write(doc, base + ".two", 1);
        EXPECT_EQ(ReadBytes(base + ".one"), expected) << name;

        for (long overwrite : {0L, 1L}) {
            const std::string link = base + ".dangling" + std::to_string(overwrite);
            ASSERT_EQ(::symlink((link + ".target").c_str(), link.c_str()), 0);
            write(doc, link, overwrite);
            EXPECT_EQ(ReadBytes(link + ".target"), expected) << name << " overwrite " << overwrite;
            EXPECT_TRUE(std::filesystem::is_symlink(link));

            ASSERT_EQ(::symlink((base + ".loop").c_str(), (base + ".loop").c_str()), overwrite ? -1 : 0);
            EXPECT_TRUE(RaisesXML([&] { write(doc, base + ".loop", overwrite); }, kErrorFileOpen, kWriteContext,
                                  "Failed to open file"));
            EXPECT_TRUE(std::filesystem::is_symlink(base + ".loop"));
        }

        ASSERT_EQ(::mkfifo((base + ".pipe").c_str(), 0600), 0);
        std::string received;
        std::thread reader([&] { received = ReadBytes(base + ".pipe"); });
        write(doc, base + ".pipe", 1);
        reader.join();
        EXPECT_EQ(received, expected) << name;
        EXPECT_TRUE(std::filesystem::is_fifo(base + ".pipe"));
    }
    EXPECT_EQ(dir.EntryCount(), 2u * 8u);  // nothing left behind, nothing replaced
}

// A document that cannot be written leaves the file as it was.
TEST_F(FileTest, ADocumentWithADoctypeLeavesTheFileIntact) {
    CRzXMLDocument2w withDoctype;
    withDoctype.LoadXML(W(u"<!DOCTYPE r [<!ELEMENT r ANY>]><r/>"));
    for (const auto& entry : Writers()) {
        const char* const name = entry.first;
        const Writer& write = entry.second;
        const std::string file = dir.Path(std::string(name) + ".xml");
        WriteBytes(file, "old contents");
        EXPECT_TRUE(RaisesXML([&] { write(withDoctype, file, 1); }, kErrorInvalidNode, "CRzXMLDataImpl::BuildXMLString()",
                              "Invalid DOM Node Type"))
            << name;
        EXPECT_EQ(ReadBytes(file), "old contents");
        const std::string fresh = dir.Path(std::string(name) + "-fresh.xml");
        EXPECT_TRUE(RaisesXML([&] { write(withDoctype, fresh, 0); }, kErrorInvalidNode, "CRzXMLDataImpl::BuildXMLString()",
                              "Invalid DOM Node Type"));
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
    EXPECT_EQ(dir.EntryCount(), 2u);
}

// What the writer must encode to read back comes back unchanged from a
// file: attribute blanks, carriage returns, a CDATA end marker and a
// namespace made through the DOM.
TEST_F(FileTest, WrittenTextReadsBackAsItWas) {
    CRzXMLDocument2w made;
    CRzXMLElement2w root = made.CreateElementNS(W(u"q:r"), W(u"urn:q"));
    made.AppendChild(root);
    root.SetAttribute(W(u"v"), W(u"a\tb\nc\rd"));
    root.AppendChild(made.CreateCDATA(W(u"x]]>y")));
    root.AddChildNode(W(u"t")).SetValue(W(u"1\r2"));
    const std::string file = dir.Path("made.xml");
    made.WriteToFile(file, 0);
    CRzXMLDocument2w back;
    back.Load(W(file));
    CRzXMLElement2w backRoot = back.GetDocumentElement();
    EXPECT_EQ(N(backRoot.GetNamespaceURI()), "urn:q");
    EXPECT_EQ(N(backRoot.GetAttribute(W(u"v"))), "a\tb\nc\rd");
    // The split section reads back as two adjacent sections with the content.
    const CRzXMLNode2w firstSection = backRoot.GetFirstChild();
    EXPECT_EQ(N(firstSection.GetValue()) + N(firstSection.GetNextSibling().GetValue()), "x]]>y");
    EXPECT_EQ(N(backRoot.GetLastChild().GetFirstChild().GetValue()), "1\r2");
    EXPECT_EQ(back.GetSubset(), made.GetSubset());
}

// A document the writer refuses leaves the file as it was, in place or not.
TEST_F(FileTest, UnwritableTextLeavesTheFileAsItWas) {
    // The document refuses to make a comment the writer cannot write; one
    // made through the engine is refused by the writer.
    CRzXMLDocument2w bad;
    const char* message = "Comment text cannot contain \"--\" or end in \"-\"";
    EXPECT_TRUE(RaisesXML([&] { bad.CreateComment(W(u"a--b")); }, kErrorUnwritableText,
                          "CRzXMLDocumentImpl2w::CreateComment(const STD(wstring) inElementName)", message));
    xercesc::DOMNode* root = rzxml_private::HandleAccess::Node(bad.AppendChild(bad.CreateElement(W(u"r"))));
    root->appendChild(root->getOwnerDocument()->createComment(u"a--b"));
    EXPECT_TRUE(RaisesXML([&] { bad.GetSubset(); }, kErrorUnwritableText, "CRzXMLDataImpl::BuildXMLString()", message));
    const std::string file = dir.Path("kept.xml");
    WriteBytes(file, "old contents");
    ASSERT_EQ(::link(file.c_str(), dir.Path("second.xml").c_str()), 0);
    for (const std::string& name : {file, dir.Path("second.xml")}) {
        for (const auto& entry : Writers()) {
            const char* const kind = entry.first;
            const Writer& write = entry.second;
            EXPECT_TRUE(RaisesXML([&] { write(bad, name, 1); }, kErrorUnwritableText, "CRzXMLDataImpl::BuildXMLString()",
                                  message))
                << kind;
            EXPECT_EQ(ReadBytes(file), "old contents");
        }
    }
    EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST_F(FileTest, UnwritableTargetsRaise1016) {
    for (const auto& entry : Writers()) {
        const char* const name = entry.first;
        const Writer& write = entry.second;
        EXPECT_TRUE(RaisesXML([&] { write(doc, dir.Path("no/such/folder.xml"), 1); }, kErrorFileOpen, kWriteContext,
                              "Failed to open file"))
            << name;
        // A folder in the way cannot be replaced by a file.
        std::filesystem::create_directory(dir.Path("folder"));
        EXPECT_TRUE(RaisesXML([&] { write(doc, dir.Path("folder"), 1); }, kErrorFileOpen, kWriteContext,
                              "Failed to open file"))
            << name;
        // A name holding a NUL would be cut at it by the system.
        for (long overwrite : {0L, 1L}) {
            EXPECT_TRUE(RaisesXML([&] { write(doc, dir.Path("nul") + '\0' + "tail.xml", overwrite); },
                                  kErrorFileOpen, kWriteContext, "Failed to open file"))
                << name << " overwrite " << overwrite;
        }
    }
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST_F(FileTest, AnEmptyDocumentWritesOnlyTheDeclaration) {
    CRzXMLDocument2w empty;
    empty.WriteToFile(dir.Path("empty.xml"), 0);
    EXPECT_EQ(ReadBytes(dir.Path("empty.xml")), kDeclaration);
}

// ---------------------------------------------------------------------------
// Encrypted files, strings and subsets

const wstring kKey = W(u"correct horse battery staple");

TEST_F(FileTest, EncryptedFileRoundTrip) {
    const std::string file = dir.Path("doc.enc");
    doc.WriteToEncryptedFile(file, 0, kKey);
    const std::string bytes = ReadBytes(file);
    EXPECT_FALSE(bytes.empty());
    // Nothing readable (two random bytes can spell "<r", the whole text cannot).
    EXPECT_EQ(bytes.find(Text()), std::string::npos);
    CRzXMLDocument2w back;
    back.LoadEncrypted(W(file), kKey);
    EXPECT_EQ(N(back.GetSubset()), Text());
}

TEST_F(FileTest, EncryptedFileErrorsBecomeLibraryErrors) {
    const std::string file = dir.Path("doc.enc");
    doc.WriteToEncryptedFile(file, 0, kKey);
    CRzXMLDocument2w back;
    back.LoadXML(W(u"<keep/>"));
    // The cipher's own context, code and message, as a library exception.
    EXPECT_TRUE(RaisesXML([&] { back.LoadEncrypted(W(file), W(u"wrong key")); }, rzxml_private::cipher::kAuthenticationFailed,
                          "CRzAESW::DecryptFileToBuffer()", "Decryption failed: wrong key or damaged cipher text"));
    EXPECT_EQ(N(back.GetSubset()), "<keep/>");
    // The file write names the document's operation instead.
    EXPECT_TRUE(RaisesXML([&] { doc.WriteToEncryptedFile(dir.Path("no/such/doc.enc"), 1, kKey); }, kErrorFileOpen,
                          "CRzXMLDocument2w::WriteToEncryptedFile()", "Failed to open file"));
    EXPECT_TRUE(RaisesXML([&] { doc.WriteToEncryptedFile(file, 0, kKey); }, kErrorFileExists,
                          "CRzXMLDocument2w::WriteToEncryptedFile()", "File already exists"));
    EXPECT_NO_THROW(doc.WriteToEncryptedFile(file, 1, kKey));
}

TEST_F(FileTest, EncryptedStringRoundTrip) {
    const std::string cipherText = doc.GetEncryptedSubset(kKey);
    EXPECT_FALSE(cipherText.empty());
    EXPECT_EQ(cipherText.find("<r"), std::string::npos);
    CRzXMLDocument2w back;
    back.LoadXMLEncrypted(cipherText, kKey);
    EXPECT_EQ(N(back.GetSubset()), Text());
    CRzXMLDocument2w appended;
    appended.AppendEncryptedSubset(cipherText, kKey);
    EXPECT_EQ(N(appended.GetSubset()), Text());
    back.LoadXML(W(u"<keep/>"));
    EXPECT_TRUE(RaisesXML([&] { back.LoadXMLEncrypted(cipherText, W(u"wrong key")); }, rzxml_private::cipher::kAuthenticationFailed,
                          "CRzAESW::DecryptString()", "Decryption failed: wrong key or damaged cipher text"));
    EXPECT_TRUE(RaisesXML([&] { back.AppendEncryptedSubset(cipherText, W(u"wrong key")); }, rzxml_private::cipher::kAuthenticationFailed,
                          "CRzAESW::DecryptString()", "Decryption failed: wrong key or damaged cipher text"));
    EXPECT_EQ(N(back.GetSubset()), "<keep/>");
}

// A key or a text holding an unpaired surrogate cannot be converted for the
// cipher: it is refused before anything is encrypted or written.
TEST_F(FileTest, UnconvertibleKeysAndTextsAreRefusedBeforeEncrypting) {
    const std::string before = Text();
    const std::string cipherText = doc.GetEncryptedSubset(kKey);
    const std::string file = dir.Path("doc.enc");
    const wstring badKey = W(u"correct horse battery staple") + wstring(1, 0xD800);
    const char* message = "Text cannot be converted between UTF-16 and UTF-8";
    const auto conversion = rzxml_private::cipher::kTextConversionFailed;
    EXPECT_TRUE(RaisesXML([&] { doc.GetEncryptedSubset(badKey); }, conversion, "CRzAESW::SetKey()", message));
    EXPECT_TRUE(RaisesXML([&] { doc.AppendEncryptedSubset(cipherText, badKey); }, conversion, "CRzAESW::SetKey()",
                          message));
    EXPECT_TRUE(RaisesXML([&] { doc.WriteToEncryptedFile(file, 1, badKey); }, conversion,
                          "CRzXMLDocument2w::WriteToEncryptedFile()", message));
    EXPECT_EQ(Text(), before);

    // A lone low surrogate in the text (refused by the text's own setter,
    // so put in through the engine): nothing is made that could not be
    // decrypted again.
    const wstring lone = W(u"x") + wstring(1, 0xDC00);
    const CRzXMLNode2w text = Select(u"/r/b").GetFirstChild();
    EXPECT_TRUE(RaisesXML([&] { CRzXMLNode2w(text).SetValue(lone); }, kErrorUnwritableText,
                          "CRzXMLNodeImpl2w::SetValue()", "Character U+DC00 cannot be written in XML 1.0"));
    rzxml_private::HandleAccess::Node(text)->setNodeValue(rzxml_private::ToXMLCh(lone));
    EXPECT_TRUE(rztest::RaisesLibraryError([&] { doc.GetEncryptedSubset(kKey); }));
    EXPECT_TRUE(rztest::RaisesLibraryError([&] { doc.WriteToEncryptedFile(file, 1, kKey); }));
    EXPECT_EQ(dir.EntryCount(), 0u);
}

// Empty texts skip the cipher: an empty key, which the cipher refuses, is
// then never looked at.
TEST_F(FileTest, EmptyTextsSkipTheCipher) {
    EXPECT_TRUE(RaisesXML([&] { doc.GetEncryptedSubset(W(u"")); }, rzxml_private::cipher::kEmptyKey, "CRzAESW::SetKey()",
                          "The key must not be empty"));
    CRzXMLDocument2w empty;
    EXPECT_EQ(empty.GetEncryptedSubset(W(u"")), "");
    EXPECT_TRUE(RaisesXML([&] { empty.LoadXMLEncrypted("", W(u"")); }, kErrorParse, "CRzXMLDocumentImpl2w::LoadXML()",
                          "Parse error: [", Match::kPrefix));
    EXPECT_TRUE(RaisesXML([&] { empty.AppendEncryptedSubset("", W(u"")); }, kErrorParse,
                          "CRzXMLImplUtils2w::BuildDOMNodeFromXMLString()", "Parse error: [", Match::kPrefix));
}

}  // namespace
}  // namespace domtest
