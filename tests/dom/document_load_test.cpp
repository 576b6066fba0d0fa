// Loading and validating documents: errors that keep the previous tree,
// input sources, parse settings and what a parse may open.
#include "dom_test_support.h"

namespace domtest {
namespace {

// The contexts are compared as whole strings, so their exact spelling matters. Parse errors from
// Load and Validate carry one more blank at the end, which those tests add themselves; errors from
// LoadXML do not.
constexpr const char* kLoadContext = "CRzXMLDocumentImpl2w::Load(const STD(wstring) inLocation)";
constexpr const char* kLoadXMLContext = "CRzXMLDocumentImpl2w::LoadXML()";
constexpr const char* kValidateContext = "CRzXMLDocumentImpl2w::Validate()";


// Each test starts with <previous/> in doc, so a load that fails can be told from one that emptied
// or half replaced the tree: ExpectPreviousTree passes only if the old text is still there.
class LoadTest : public DomTest {
protected:
    void SetUp() override { Load(u"<previous/>"); }
    void ExpectPreviousTree() { EXPECT_EQ(Text(), "<previous/>"); }

    ScratchDir dir;
};

TEST_F(LoadTest, LoadXMLReplacesTheTree) {
    // Taken before the load, so that the old root can be compared with what stands first
    // afterwards, which is the comment of the new text.
    CRzXMLNode2w oldRoot = doc.GetFirstChild();
    Load(u"<?xml version='1.0' encoding='utf-8'?><!--c--><r><a>\u00e9</a></r>");
    // The XML declaration is not part of the text given back, while the comment before the root
    // is. U+00E9 comes out as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(Text(), "<!--c--><r><a>\xC3\xA9</a></r>");
    EXPECT_TRUE(doc.GetFirstChild() != oldRoot);
}

TEST_F(LoadTest, LoadXMLErrorsKeepThePreviousTree) {
    // The last case is well-formed and fails only against its own DTD, although no test step
    // turned validation on: an internal subset is enforced by default.
    const struct {
        const char16_t* text;
        const char* what;
    } cases[] = {
        {u"<a><b></a>", "mismatched tag"},
        {u"", "empty text"},
        {u"<a>", "unclosed element"},
        {u"text only", "no element"},
        {u"<a/><b/>", "two document elements"},
        {u"<!DOCTYPE a [<!ELEMENT a EMPTY>]><a>x</a>", "invalid against its internal subset"},
    };
    for (const auto& c : cases) {
        // Only the start of the message is compared, since the rest differs from case to case.
        EXPECT_TRUE(RaisesXML([&] { Load(c.text); }, kErrorParse, kLoadXMLContext, "Parse error: [", Match::kPrefix))
            << c.what;
        // Checked after every case, so each text is also tried on a document that has already
        // refused the ones before it.
        ExpectPreviousTree();
    }
}

TEST_F(LoadTest, ParseErrorTextNamesLineAndColumn) {
    try {
        Load(u"<a>\n\n  <b></a>");
        FAIL() << "no error";
    } catch (const CRzXMLException2w& e) {
        const std::string message = N(e.GetErrorMessage());
        EXPECT_NE(message.find("] at line: 3, Column: "), std::string::npos) << message;
    }
}

TEST_F(LoadTest, LoadReadsLocalFilesByPathAndByUrl) {
    WriteBytes(dir.Path("in.xml"), "<?xml version='1.0' encoding='utf-8'?><r><a>\xC3\xA9</a></r>");
    doc.Load(W(dir.Path("in.xml")));
    EXPECT_EQ(Text(), "<r><a>\xC3\xA9</a></r>");
    // Puts the other tree back, so that the result of the load by URL cannot be a leftover of the
    // load by path.
    Load(u"<previous/>");
    doc.Load(W("file://" + dir.Path("in.xml")));
    EXPECT_EQ(Text(), "<r><a>\xC3\xA9</a></r>");
}

TEST_F(LoadTest, LoadReadsRelativePathsFromTheWorkingFolder) {
    WriteBytes(dir.Path("rel.xml"), "<rel/>");
    // The working folder belongs to the whole process, so it must be put back for later tests. The
    // loads sit in EXPECT_NO_THROW because an exception leaving the test here would skip that
    // step.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Root());
    EXPECT_NO_THROW(doc.Load(W(u"rel.xml")));
    EXPECT_NO_THROW(doc.Load(W(u"./rel.xml")));
    std::filesystem::current_path(before);
    EXPECT_EQ(Text(), "<rel/>");
}

TEST_F(LoadTest, LoadOfAMissingFileKeepsThePreviousTree) {
    for (const std::string& location : {dir.Path("missing.xml"), "file://" + dir.Path("missing.xml")}) {
        try {
            doc.Load(W(location));
            // ADD_FAILURE lets the loop go on to the URL form, where FAIL would leave the test.
            ADD_FAILURE() << "no error for " << location;
        } catch (const CRzXMLException2w& e) {
            EXPECT_EQ(e.GetErrorCode(), kErrorParse);
            // rfind with position 0 matches only at the very start, so this asks whether the
            // context begins with kLoadContext and allows more text after it.
            EXPECT_EQ(N(e.GetErrorContext()).rfind(kLoadContext, 0), 0u) << N(e.GetErrorContext());
            EXPECT_FALSE(e.GetErrorMessage().empty());
        }
        ExpectPreviousTree();
    }
}

TEST_F(LoadTest, LoadParseErrorsNameTheContextWithABlank) {
    WriteBytes(dir.Path("bad.xml"), "<a><b></a>");
    EXPECT_TRUE(RaisesXML([&] { doc.Load(W(dir.Path("bad.xml"))); }, kErrorParse, std::string(kLoadContext) + " ",
                          "Parse error: [", Match::kPrefix));
    ExpectPreviousTree();
}

// A file the caller names may use its own DTD declarations and entities,
// found beside it. (The test uses an external parameter entity: the engine
// leaks a little memory for every document with an external DTD subset.)
TEST_F(LoadTest, LoadResolvesTheFilesOwnEntitiesRelativeToIt) {
    // Both external names are relative. %decls; brings in r.dtd, which declares r and the entity
    // who, and &h; brings in hello.txt; together they give "hello world". A lookup in the working
    // folder instead of beside r.xml would not find them.
    WriteBytes(dir.Path("r.dtd"), "<!ELEMENT r (#PCDATA)><!ENTITY who 'world'>");
    WriteBytes(dir.Path("hello.txt"), "hello");
    WriteBytes(dir.Path("r.xml"),
               "<!DOCTYPE r [<!ENTITY % decls SYSTEM 'r.dtd'> %decls; <!ENTITY h SYSTEM 'hello.txt'>]><r>&h; &who;</r>");
    doc.Load(W(dir.Path("r.xml")));
    // The root is written rather than the document, because a document holding a doctype cannot be
    // written as text.
    EXPECT_EQ(N(doc.GetDocumentElement().GetSubset()), "<r>hello world</r>");
}

// Text from memory never opens a file: external entities and DTDs fail.
TEST_F(LoadTest, TextFromMemoryOpensNothing) {
    // Both files exist and are named by full URLs, so a parse that did open them would succeed.
    // The three texts below reach them as a general entity, as the external DTD subset and as a
    // parameter entity.
    WriteBytes(dir.Path("secret.txt"), "secret");
    WriteBytes(dir.Path("r.dtd"), "<!ENTITY who 'world'>");
    const std::string entity = "<!DOCTYPE r [<!ENTITY e SYSTEM 'file://" + dir.Path("secret.txt") + "'>]><r>&e;</r>";
    const std::string dtd = "<!DOCTYPE r SYSTEM 'file://" + dir.Path("r.dtd") + "'><r>&who;</r>";
    const std::string parameter =
        "<!DOCTYPE r [<!ENTITY % p SYSTEM 'file://" + dir.Path("r.dtd") + "'> %p;]><r>&who;</r>";
    for (const std::string& text : {entity, dtd, parameter}) {
        EXPECT_TRUE(RaisesXML([&] { doc.LoadXML(W(text)); }, kErrorParse, kLoadXMLContext, "Parse error: [",
                              Match::kPrefix))
            << text;
        ExpectPreviousTree();
        // AppendSubset parses through another function with its own error context, so the same ban
        // is checked there separately.
        EXPECT_TRUE(RaisesXML([&] { doc.GetFirstChild().AppendSubset(W(text)); }, kErrorParse,
                              "CRzXMLImplUtils2w::BuildDOMNodeFromXMLString()", "Parse error: [", Match::kPrefix))
            << text;
        ExpectPreviousTree();
    }
    // Internal entities are fine.
    Load(u"<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY who 'world'>]><r>&who;</r>");
    EXPECT_EQ(N(doc.GetDocumentElement().GetSubset()), "<r>world</r>");
}

TEST_F(LoadTest, NamespaceSettingApplies) {
    Load(u"<p:r xmlns:p='urn:p'/>");
    EXPECT_EQ(N(doc.GetFirstChild().GetNamespaceURI()), "urn:p");
    // The setting stays with the document: it holds for both loads below until it is set back to
    // 1.
    doc.SetDoNamespaceOnParse(0);
    Load(u"<p:r xmlns:p='urn:p'/>");
    EXPECT_EQ(N(doc.GetFirstChild().GetNamespaceURI()), "");
    Load(u"<p:r/>");  // an undeclared prefix is no error without namespaces
    EXPECT_EQ(N(doc.GetFirstChild().GetName()), "p:r");
    doc.SetDoNamespaceOnParse(1);
    // The very text accepted above is refused again, which shows that the setting back to 1 took
    // effect.
    EXPECT_TRUE(RaisesXML([&] { Load(u"<p:r/>"); }, kErrorParse, kLoadXMLContext, "Parse error: [", Match::kPrefix));
}

// ---------------------------------------------------------------------------
// Schemas

constexpr const char* kItemsSchema =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:items' xmlns='urn:items' "
    "elementFormDefault='qualified'><xs:include schemaLocation='types.xsd'/>"
    "<xs:element name='items'><xs:complexType><xs:sequence>"
    "<xs:element name='item' type='count' maxOccurs='unbounded'/></xs:sequence></xs:complexType></xs:element>"
    "</xs:schema>";
// Holds the type count that items.xsd uses for item. The include names it as types.xsd without a
// folder, so both files must lie side by side.
constexpr const char* kItemsTypes =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:items' xmlns='urn:items'>"
    "<xs:simpleType name='count'><xs:restriction base='xs:int'/></xs:simpleType></xs:schema>";
// Has no target namespace, so it describes an element n in no namespace, with an integer as its
// content.
constexpr const char* kPlainSchema =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='n' type='xs:int'/></xs:schema>";

// The schema files are written for every test, but doc is told of one only through UseItemsSchema
// or UsePlainSchema. A test can thus first show what happens without a schema.
class SchemaTest : public LoadTest {
protected:
    void SetUp() override {
        // This override replaces the base fixture's SetUp, so <previous/> is loaded only because
        // of this call.
        LoadTest::SetUp();
        WriteBytes(dir.Path("items.xsd"), kItemsSchema);
        WriteBytes(dir.Path("types.xsd"), kItemsTypes);
        WriteBytes(dir.Path("plain.xsd"), kPlainSchema);
    }
    // The value is a pair of namespace and location parted by a blank, as in xsi:schemaLocation;
    // the setting for no namespace takes the location alone.
    void UseItemsSchema() { doc.SetExternalSchemaLocation(W("urn:items " + dir.Path("items.xsd"))); }
    void UsePlainSchema() { doc.SetExternalNoNamespaceSchemaLocation(W(dir.Path("plain.xsd"))); }
};

TEST_F(SchemaTest, ValidateAgainstTheCallersSchemaWithItsIncludes) {
    UseItemsSchema();
    Load(u"<items xmlns='urn:items'><item>1</item><item>2</item></items>");
    // Passing needs the included file too, since the type of item is defined there.
    EXPECT_NO_THROW(doc.Validate());
    Load(u"<items xmlns='urn:items'><item>one</item></items>");
    EXPECT_TRUE(RaisesXML([&] { doc.Validate(); }, kErrorParse, std::string(kValidateContext) + " ", "Parse error: [",
                          Match::kPrefix));
    EXPECT_EQ(Text(), "<items xmlns=\"urn:items\"><item>one</item></items>");  // never changed
}

TEST_F(SchemaTest, ValidateAgainstANoNamespaceSchema) {
    UsePlainSchema();
    Load(u"<n>5</n>");
    EXPECT_NO_THROW(doc.Validate());
    // Loading succeeds although "five" is no integer: a schema set on the document is not applied
    // by a load unless validation on parse is on. Only Validate refuses it.
    Load(u"<n>five</n>");
    EXPECT_TRUE(RaisesXML([&] { doc.Validate(); }, kErrorParse, std::string(kValidateContext) + " ", "Parse error: [",
                          Match::kPrefix));
    // Well-formed, but the schema has no declaration for this element.
    Load(u"<other/>");
    EXPECT_TRUE(RaisesXML([&] { doc.Validate(); }, kErrorParse, std::string(kValidateContext) + " ", "Parse error: [",
                          Match::kPrefix));
}

// Having nothing to validate against counts as a failure, not as a pass.
TEST_F(SchemaTest, ValidateWithoutAnySchemaFails) {
    Load(u"<n>5</n>");
    EXPECT_TRUE(RaisesXML([&] { doc.Validate(); }, kErrorParse, std::string(kValidateContext) + " ", "Parse error: [",
                          Match::kPrefix));
}

// A location hint inside the document is not followed, even to a schema
// that the document would satisfy.
TEST_F(SchemaTest, SchemaLocationHintsInTheDocumentAreNotFetched) {
    // The content 5 fits plain.xsd and the file exists, so following the hint would make the
    // validation succeed.
    const std::string hinted = "<n xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                               "xsi:noNamespaceSchemaLocation='file://" + dir.Path("plain.xsd") + "'>5</n>";
    doc.LoadXML(W(hinted));
    EXPECT_TRUE(RaisesXML([&] { doc.Validate(); }, kErrorParse, std::string(kValidateContext) + " ", "Parse error: [",
                          Match::kPrefix));
    // The same must hold when the load itself validates; the error then carries LoadXML's context.
    doc.SetDoValidationOnParse(1);
    EXPECT_TRUE(RaisesXML([&] { doc.LoadXML(W(hinted)); }, kErrorParse, kLoadXMLContext, "Parse error: [",
                          Match::kPrefix));
    // With the caller's schema the same text loads.
    UsePlainSchema();
    // Validation on parse is still on and the text is the same, so the caller's schema alone makes
    // the difference.
    EXPECT_NO_THROW(doc.LoadXML(W(hinted)));
}

TEST_F(SchemaTest, ValidatingOnParse) {
    doc.SetDoValidationOnParse(1);
    UseItemsSchema();
    Load(u"<items xmlns='urn:items'><item>7</item></items>");
    EXPECT_EQ(Text(), "<items xmlns=\"urn:items\"><item>7</item></items>");
    EXPECT_TRUE(RaisesXML([&] { Load(u"<items xmlns='urn:items'><wrong/></items>"); }, kErrorParse, kLoadXMLContext,
                          "Parse error: [", Match::kPrefix));
    // What stays is the last tree that loaded, the one with 7, not <previous/>.
    EXPECT_EQ(Text(), "<items xmlns=\"urn:items\"><item>7</item></items>");
    // Load of a file validates the same way.
    WriteBytes(dir.Path("bad.xml"), "<items xmlns='urn:items'><item>x</item></items>");
    EXPECT_TRUE(RaisesXML([&] { doc.Load(W(dir.Path("bad.xml"))); }, kErrorParse, std::string(kLoadContext) + " ",
                          "Parse error: [", Match::kPrefix));
    WriteBytes(dir.Path("good.xml"), "<items xmlns='urn:items'><item>8</item></items>");
    doc.Load(W(dir.Path("good.xml")));
    EXPECT_EQ(Text(), "<items xmlns=\"urn:items\"><item>8</item></items>");
}

TEST_F(SchemaTest, AMissingSchemaFailsValidation) {
    // A location that does not exist is no error here, nor in the load that follows, which does
    // not validate. It comes to light only in Validate.
    doc.SetExternalNoNamespaceSchemaLocation(W(dir.Path("absent.xsd")));
    Load(u"<n>5</n>");
    try {
        doc.Validate();
        FAIL() << "no error";
    } catch (const CRzXMLException2w& e) {
        EXPECT_EQ(e.GetErrorCode(), kErrorParse);
        EXPECT_EQ(N(e.GetErrorContext()).rfind(kValidateContext, 0), 0u);
    }
}

TEST_F(SchemaTest, ADocumentWithADoctypeCannotBeValidated) {
    Load(u"<!DOCTYPE n [<!ELEMENT n (#PCDATA)>]><n>5</n>");
    // Validate writes the tree as text first, and the doctype stops that step. Hence the error is
    // the writer's, with its code and context, and not a parse error, even though the document
    // loaded and no schema is set.
    EXPECT_TRUE(RaisesXML([&] { doc.Validate(); }, kErrorInvalidNode, "CRzXMLDataImpl::BuildXMLString()", "Invalid DOM Node Type"));
}

}  // namespace
}  // namespace domtest
