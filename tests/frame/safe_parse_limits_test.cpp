// The limits that make untrusted text safe to parse: no outside access from
// text in memory, bounded entity expansion, capped nesting, attributes and
// declarations, a memory budget, and a parser that stays usable after a
// limit stopped it.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include "frame/RzParseMemory.h"
#include "frame/RzSafeParser.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLErrHandlerw.h"
#include "frame_test_support.h"

namespace {

using namespace frame_test;
using rzi::CRzXMLErrHandlerw;
using rzi::wstring;
using rzxml_private::ParseLimits;
using rzxml_private::RzSafeDOMParser;

// A file that is removed when the test ends, named after the process so
// that runs of the suite side by side do not share it.
class TempFile {
public:
    TempFile(const std::string& name, const std::string& content)
        : path_(std::filesystem::temp_directory_path() /
                ("rzxml2_frame_" + std::to_string(::getpid()) + "_" + name)) {
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    std::string Url() const { return "file://" + path_.string(); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// ---- safe-parse limits -------------------------------------------------------------

TEST(SafeParseTest, ExternalEntityNamingALocalFileIsRefused) {
    const TempFile secret("secret.txt", "SECRET-CONTENT");
    const std::string text =
        "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY x SYSTEM '" + secret.Url() + "'>]><r>&x;</r>";
    const std::string error = ParseError(W(text));
    EXPECT_EQ(error.find("SECRET"), std::string::npos);
    EXPECT_NE(Split(error).message.find("external entity"), std::string::npos) << error;
}

TEST(SafeParseTest, ExternalDtdIsRefused) {
    const TempFile dtd("ext.dtd", "<!ELEMENT r EMPTY>");
    const ParseErrorText parts = Split(ParseError(W("<!DOCTYPE r SYSTEM '" + dtd.Url() + "'><r/>")));
    EXPECT_NE(parts.message.find("DTD"), std::string::npos) << parts.message;
}

TEST(SafeParseTest, InternalSubsetEntitiesAndDefaultsKeepWorking) {
    const OwnedDocument parsed = Parse(
        W(u"<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ATTLIST r a CDATA 'dflt'><!ENTITY e 'hello'>]><r>&e; world</r>"));
    EXPECT_EQ(Show(parsed->getDocumentElement()->getTextContent()), "hello world");
    EXPECT_EQ(Show(parsed->getDocumentElement()->getAttribute(u"a")), "dflt");
}

TEST(SafeParseTest, ManyReferencesToSmallEntitiesAreFine) {
    const std::string text = "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED><!ENTITY e 'ab'>]><r a='" + Repeat("&e;", 500) + "'>" +
                             Repeat("&e;", 9000) + "</r>";
    const OwnedDocument parsed = Parse(W(text));
    EXPECT_EQ(xercesc::XMLString::stringLen(parsed->getDocumentElement()->getTextContent()), 18000u);
    EXPECT_EQ(xercesc::XMLString::stringLen(parsed->getDocumentElement()->getAttribute(u"a")), 1000u);
}

// Ten levels of entities, each referencing the one before ten times; a9
// expands to three thousand million characters. Reversed, every entity is
// declared before the one it references.
std::string NestedEntities(bool reversed = false) {
    std::vector<std::string> declarations{"<!ENTITY a0 'lol'>"};
    for (int i = 1; i < 10; ++i) {
        const std::string previous = "&a" + std::to_string(i - 1) + ";";
        declarations.push_back("<!ENTITY a" + std::to_string(i) + " '" + Repeat(previous, 10) + "'>");
    }
    if (reversed) std::reverse(declarations.begin(), declarations.end());
    std::string text;
    for (const std::string& declaration : declarations) text += declaration;
    return text;
}

std::string EntityBomb(const std::string& use, bool reversed = false) {
    return "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED>" + NestedEntities(reversed) + "]>" + use;
}

// The nested entities referenced in the default value of r's attribute a.
std::string DefaultBomb(bool reversed = false) {
    return "<!DOCTYPE r [<!ELEMENT r ANY>" + NestedEntities(reversed) + "<!ATTLIST r a CDATA '&a9;'>]><r/>";
}

std::string LargeEntity(const std::string& use) {
    return "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED><!ENTITY e '" + std::string(50000, 'x') +
           "'>]>" + use;
}

// A document whose element r has an attribute a with this default value.
std::string WithDefault(const std::string& declarations, const std::string& value, const std::string& body = "<r/>") {
    return "<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT e EMPTY>" + declarations + "<!ATTLIST r a CDATA '" + value +
           "'><!ATTLIST e a CDATA '" + value + "'>]>" + body;
}

// b2 expands to exactly the expansion bound (1024 * 1024 * 8), plus extra.
std::string EntityAtTheBound(const std::string& extra) {
    return "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY b0 '" + std::string(1024, 'x') + "'><!ENTITY b1 '" +
           Repeat("&b0;", 1024) + "'><!ENTITY b2 '" + Repeat("&b1;", 8) + extra + "'>]><r/>";
}

std::string TooLong(const std::string& entity) {
    return "entity '" + entity + "' expands to more than 8388608 characters";
}

constexpr char kDefaultsTooLong[] = "attribute default values of element 'r' are longer than 1048576 characters";
constexpr char kDefaultsReferenceTooMuch[] = "attribute default values reference more than 10000 entities";

struct ExpansionCase {
    const char* name;
    std::string text;
    std::string expected;  // part of the message
};

class ExpansionLimitTest : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(ExpansionLimitTest, FailsAsAParseError) {
    const ParseErrorText parts = Split(ParseError(W(GetParam().text)));
    EXPECT_NE(parts.message.find(GetParam().expected), std::string::npos) << parts.message;
    EXPECT_EQ(parts.line, 1);
    EXPECT_GT(parts.column, 1);
}

// Nested entities are stopped where the first one that expands beyond the
// bound is declared (a7, three times ten million characters), or, declared
// in reverse, when the subset ends or while a default value expands.
INSTANTIATE_TEST_SUITE_P(
    Documents, ExpansionLimitTest,
    ::testing::Values(
        ExpansionCase{"BombInContent", EntityBomb("<r>&a9;</r>"), TooLong("a7")},
        ExpansionCase{"BombInAttribute", EntityBomb("<r a='&a9;'/>"), TooLong("a7")},
        ExpansionCase{"BombInAttributeDefault", DefaultBomb(), TooLong("a7")},
        ExpansionCase{"ReversedBombInContent", EntityBomb("<r>&a9;</r>", true), TooLong("a9")},
        ExpansionCase{"ReversedBombInAttributeDefault", DefaultBomb(true), kDefaultsReferenceTooMuch},
        ExpansionCase{"ManySmallReferencesInAttributeDefault", WithDefault("<!ENTITY e 'ab'>", Repeat("&e;", 12000)),
                      kDefaultsReferenceTooMuch},
        // The references of all default values count together.
        ExpansionCase{"ReferencesInManyAttributeDefaults", WithDefault("<!ENTITY e 'ab'>", Repeat("&e;", 6000)),
                      kDefaultsReferenceTooMuch},
        // Stopped right after the last reference, as the value is stored in
        // the declaration the engine reuses for repeated definitions.
        ExpansionCase{"ReferencesInARepeatedDefinition",
                      "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e 'ab'><!ATTLIST r a CDATA 'x'><!ATTLIST r a CDATA 'y'>"
                      "<!ATTLIST r a (p|q) 'p'><!ATTLIST r a CDATA '" +
                          Repeat("&e;", ParseLimits::kEntityExpansionLimit + 1) + "'>]><r/>",
                      kDefaultsReferenceTooMuch},
        ExpansionCase{"LargeEntityInContent", LargeEntity("<r>" + Repeat("&e;", 9000) + "</r>"), "entity expansions"},
        ExpansionCase{"LargeEntityInAttribute", LargeEntity("<r a='" + Repeat("&e;", 9000) + "'/>"),
                      "entity expansions"},
        ExpansionCase{"LargeEntityInAttributeDefault",
                      WithDefault("<!ENTITY e '" + std::string(50000, 'x') + "'>", Repeat("&e;", 9000)),
                      kDefaultsTooLong},
        ExpansionCase{"LongDefaultValue", WithDefault("", std::string(ParseLimits::kMaxAttributeDefaultUnits + 1, 'x')),
                      kDefaultsTooLong},
        ExpansionCase{"EntityOneBeyondTheBound", EntityAtTheBound("&#65;"), TooLong("b2")},
        // Each element that omits the attribute gets its own copy of the
        // default value: one million characters, two million bytes.
        ExpansionCase{"DefaultCopiedIntoManyElements",
                      WithDefault("", std::string(ParseLimits::kMaxAttributeDefaultUnits, 'x'),
                                  "<r>" + Repeat("<e/>", 600) + "</r>"),
                      "parsing needs more than 1073741824 bytes of memory"}),
    [](const ::testing::TestParamInfo<ExpansionCase>& info) { return std::string(info.param.name); });

TEST(SafeParseTest, LargeEntityReferencedAFewTimesIsFine) {
    const OwnedDocument parsed = Parse(W(LargeEntity("<r>" + Repeat("&e;", 100) + "</r>")));
    EXPECT_EQ(xercesc::XMLString::stringLen(parsed->getDocumentElement()->getTextContent()), 5000000u);
}

TEST(SafeParseTest, AttributeDefaultsReferencingEntitiesKeepWorking) {
    const OwnedDocument parsed = Parse(W(WithDefault("<!ENTITY e 'small'><!ENTITY f '&e;&e;'>",
                                                         "[&f;|&lt;&#65;]", "<r><e/><e a='own'/></r>")));
    const xercesc::DOMElement* r = parsed->getDocumentElement();
    EXPECT_EQ(Show(r->getAttribute(u"a")), "[smallsmall|<A]");
    EXPECT_EQ(Show(r->getFirstElementChild()->getAttribute(u"a")), "[smallsmall|<A]");
    EXPECT_EQ(Show(r->getLastElementChild()->getAttribute(u"a")), "own");
    // Thousands of references in default values are fine (WithDefault puts
    // the value into two definitions).
    const OwnedDocument many = Parse(W(WithDefault("<!ENTITY e 'ab'>", Repeat("&e;", 4000))));
    EXPECT_EQ(xercesc::XMLString::stringLen(many->getDocumentElement()->getAttribute(u"a")), 8000u);
}

TEST(SafeParseTest, LimitsOfAttributeDefaultsAndEntitiesAreInclusive) {
    const std::size_t longest = ParseLimits::kMaxAttributeDefaultUnits;
    const OwnedDocument parsed = Parse(W(WithDefault("", std::string(longest, 'x'))));
    EXPECT_EQ(xercesc::XMLString::stringLen(parsed->getDocumentElement()->getAttribute(u"a")), longest);
    EXPECT_NO_THROW(Parse(W(EntityAtTheBound(""))));
}

TEST(SafeParseTest, ReferencesToLaterEntitiesAndUnusedRecursionAreAccepted) {
    const OwnedDocument parsed =
        Parse(W(u"<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY g '&h;-&h;'><!ENTITY h 'late'>"
                u"<!ENTITY x 'x&y;'><!ENTITY y '&x;y'>]><r>&g;</r>"));
    EXPECT_EQ(Show(parsed->getDocumentElement()->getTextContent()), "late-late");
    // Using a recursive entity is the engine's error.
    const ParseErrorText parts =
        Split(ParseError(W(u"<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY x 'x&y;'><!ENTITY y '&x;y'>]><r>&x;</r>")));
    EXPECT_NE(parts.message.find("recursive"), std::string::npos) << parts.message;
}

// ---- files -----------------------------------------------------------------------

// Parses the file text as the library parses files; returns the length of
// the document element's text.
std::size_t ParseFile(const std::string& text, CRzXMLErrHandlerw& handler) {
    const TempFile file("doc.xml", text);
    RzSafeDOMParser parser(false);
    parser.setErrorHandler(&handler);
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Auto);
    xercesc::LocalFileInputSource source(rzxml_private::ToXMLCh(W(file.Path())));
    parser.ParseSafely(source);
    return parser.getDocument() && parser.getDocument()->getDocumentElement()
               ? xercesc::XMLString::stringLen(parser.getDocument()->getDocumentElement()->getTextContent())
               : 0;
}

// A file may use external entities; the text they produce is bounded too.
TEST(SafeParseTest, ExternalEntityTextOfAFileIsBounded) {
    const TempFile chunk("chunk.txt", std::string(100000, 'c'));
    const auto document = [&](std::size_t references) {
        return "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY x SYSTEM '" + chunk.Url() + "'>]><r>" +
               Repeat("&x;", references) + "</r>";
    };
    CRzXMLErrHandlerw small;
    EXPECT_EQ(ParseFile(document(3), small), 300000u);
    EXPECT_EQ(small.SawErrors(), 0) << Show(small.GetMessage());

    CRzXMLErrHandlerw large;
    ParseFile(document(100), large);
    EXPECT_EQ(large.SawErrors(), 1);
    EXPECT_EQ(Show(large.GetMessage()), "entity references expand to more than 8388608 characters");
}

// Parameter entities are replaced where they are referenced in entity
// values of external text, so their values hold the whole expansion. (The
// declarations come from an external parameter entity: the engine leaks a
// little with every external DTD subset.)
TEST(SafeParseTest, ParameterEntitiesOfAFileAreBounded) {
    const auto parseWith = [](const std::string& declarations, CRzXMLErrHandlerw& handler) {
        const TempFile entity("decls.ent", "<!ENTITY % p0 '" + std::string(1000000, 'p') + "'>" + declarations);
        return ParseFile(
            "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY % decls SYSTEM '" + entity.Url() + "'>%decls;]><r>&e;</r>", handler);
    };
    CRzXMLErrHandlerw fine;
    EXPECT_EQ(parseWith("<!ENTITY % p1 '%p0;%p0;'><!ENTITY e '%p1;'>", fine), 2000000u);
    EXPECT_EQ(fine.SawErrors(), 0) << Show(fine.GetMessage());

    CRzXMLErrHandlerw bomb;
    parseWith("<!ENTITY % p1 '" + Repeat("%p0;", 9) + "'><!ENTITY e '%p1;'>", bomb);
    EXPECT_EQ(bomb.SawErrors(), 1);
    EXPECT_EQ(Show(bomb.GetMessage()), "parameter entity 'p1' is longer than 8388608 characters");
}

TEST(SafeParseTest, AttributeDefaultBombInAFileFails) {
    CRzXMLErrHandlerw handler;
    ParseFile(WithDefault("<!ENTITY e '" + std::string(50000, 'x') + "'>", Repeat("&e;", 9000)), handler);
    EXPECT_EQ(handler.SawErrors(), 1);
    EXPECT_EQ(Show(handler.GetMessage()), kDefaultsTooLong);
}

// ---- attributes and declarations -------------------------------------------------

std::string Numbered(const std::string& before, const std::string& after, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += before + std::to_string(i) + after;
    return out;
}

std::string WithAttributes(std::size_t count) { return "<r" + Numbered(" a", "='1'", count) + "/>"; }

// count declarations, the default namespace among them, and an attribute
// that uses the last prefix.
std::string WithNamespaces(std::size_t count) {
    return "<r xmlns='urn:d'" + Numbered(" xmlns:p", "='urn:x'", count - 1) + " p" + std::to_string(count - 2) +
           ":a='1'/>";
}

// count entity declarations, two of them parameter entities.
std::string WithEntities(std::size_t count) {
    return "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY % p0 'x'><!ENTITY % p1 'y'>" +
           Numbered("<!ENTITY e", " 'x'>", count - 2) + "]><r>&e0;</r>";
}

// count element type, attribute and notation declarations, in thirds.
std::string WithOtherDeclarations(std::size_t count) {
    const std::size_t third = count / 3;
    return "<!DOCTYPE r [<!ELEMENT r ANY>" + Numbered("<!ELEMENT e", " ANY>", count - 1 - 2 * third) +
           Numbered("<!ATTLIST e", " a CDATA #IMPLIED>", third) + Numbered("<!NOTATION n", " SYSTEM 'n'>", third) +
           "]><r/>";
}

// count attribute definitions of r, in two lists. (With a DTD every
// attribute of an element is declared, so this also bounds the attributes
// that defaults add.)
std::string WithAttributeDefinitions(std::size_t count) {
    return "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r" + Numbered(" a", " CDATA #IMPLIED", count / 2) +
           "><!ATTLIST r" + Numbered(" b", " CDATA #IMPLIED", count - count / 2) + ">]><r/>";
}

struct CountLimitCase {
    const char* name;
    std::size_t limit;
    std::string (*document)(std::size_t count);
    std::string message;
};

class CountLimitTest : public ::testing::TestWithParam<CountLimitCase> {};

// The limit itself is admitted; one more is the parse error naming the limit.
TEST_P(CountLimitTest, AdmitsTheLimitAndRefusesOneMore) {
    const CountLimitCase& c = GetParam();
    EXPECT_NO_THROW(Parse(W(c.document(c.limit))));
    const ParseErrorText parts = Split(ParseError(W(c.document(c.limit + 1))));
    EXPECT_EQ(parts.message, c.message);
    EXPECT_EQ(parts.line, 1);
    EXPECT_GT(parts.column, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CountLimitTest,
    ::testing::Values(
        CountLimitCase{"Attributes", ParseLimits::kMaxAttributesPerElement, WithAttributes,
                       "element 'r' has more than 5000 attributes"},
        CountLimitCase{"NamespaceDeclarations", ParseLimits::kMaxNamespaceDeclarationsPerElement, WithNamespaces,
                       "element 'r' has more than 1000 namespace declarations"},
        CountLimitCase{"EntityDeclarations", ParseLimits::kMaxEntityDeclarations, WithEntities,
                       "the DTD declares more than 10000 entities"},
        CountLimitCase{"OtherDeclarations", ParseLimits::kMaxOtherDeclarations, WithOtherDeclarations,
                       "the DTD has more than 50000 element, attribute and notation declarations"},
        CountLimitCase{"AttributeDefinitions", ParseLimits::kMaxAttributeDefinitionsPerElement,
                       WithAttributeDefinitions, "element 'r' has more than 5000 attribute definitions"}),
    [](const ::testing::TestParamInfo<CountLimitCase>& info) { return std::string(info.param.name); });

TEST(SafeParseTest, AttributesAndNamespacesAtTheirLimitsReachTheDocument) {
    const OwnedDocument attributes = Parse(W(WithAttributes(ParseLimits::kMaxAttributesPerElement)));
    EXPECT_EQ(attributes->getDocumentElement()->getAttributes()->getLength(), ParseLimits::kMaxAttributesPerElement);
    const OwnedDocument namespaces = Parse(W(WithNamespaces(ParseLimits::kMaxNamespaceDeclarationsPerElement)));
    EXPECT_EQ(Show(namespaces->getDocumentElement()->getAttributeNS(u"urn:x", u"a")), "1");
}

// ---- the expansion count -----------------------------------------------------------

// References to short entities add almost nothing to the text, so the count
// of expansions is only a backstop far beyond real documents.
TEST(SafeParseTest, ManyReferencesToOneCharacterEntitiesLoad) {
    const std::string declarations = "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED><!ENTITY e 'x'>]>";
    const OwnedDocument content = Parse(W(declarations + "<r>" + Repeat("&e;", 20000) + "</r>"));
    EXPECT_EQ(xercesc::XMLString::stringLen(content->getDocumentElement()->getTextContent()), 20000u);
    const OwnedDocument attribute = Parse(W(declarations + "<r a='" + Repeat("&e;", 20000) + "'/>"));
    EXPECT_EQ(xercesc::XMLString::stringLen(attribute->getDocumentElement()->getAttribute(u"a")), 20000u);
}

// A glossary in the style of DocBook: character entities among the words.
TEST(SafeParseTest, ADocumentDenseWithCharacterEntitiesLoads) {
    std::string entries;
    for (int i = 0; i < 8000; ++i) entries += "<entry>term&mdash;its meaning&hellip; &ldquo;quoted&rdquo;</entry>";
    const OwnedDocument parsed =
        Parse(W("<!DOCTYPE glossary [<!ELEMENT glossary ANY><!ELEMENT entry (#PCDATA)><!ENTITY mdash '&#x2014;'>"
                "<!ENTITY hellip '&#x2026;'><!ENTITY ldquo '&#x201C;'><!ENTITY rdquo '&#x201D;'>]><glossary>" +
                entries + "</glossary>"));
    EXPECT_EQ(parsed->getDocumentElement()->getChildElementCount(), 8000u);
    EXPECT_EQ(Show(parsed->getDocumentElement()->getFirstElementChild()->getTextContent()),
              "term\\u2014its meaning\\u2026 \\u201Cquoted\\u201D");
}

TEST(SafeParseTest, TheExpansionCountIsABackstop) {
    const std::string text = "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e ''>]><r>" +
                             Repeat("&e;", ParseLimits::kEntityExpansionLimit + 1) + "</r>";
    const ParseErrorText parts = Split(ParseError(W(text)));
    EXPECT_NE(parts.message.find("more than '50000' entity expansions"), std::string::npos) << parts.message;
    EXPECT_NO_THROW(Parse(W("<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e ''>]><r>" +
                            Repeat("&e;", ParseLimits::kEntityExpansionLimit) + "</r>")));
}

// The count is lowered by the longest entity, so that references in
// attribute values stay within the expanded-size bound.
TEST(SafeParseTest, ExpansionCountFollowsTheLongestEntity) {
    const struct {
        std::size_t longest;
        unsigned count;
    } cases[] = {{0, 50000}, {1, 50000}, {167, 50000}, {168, 49932}, {50000, 167},
                 {ParseLimits::kMaxEntityExpandedUnits, 1}, {ParseLimits::kMaxEntityExpandedUnits * 2, 1}};
    for (const auto& c : cases) EXPECT_EQ(ParseLimits::ExpansionCountFor(c.longest), c.count) << c.longest;
}

// ---- nesting depth ---------------------------------------------------------------

std::string Nested(std::size_t depth, const std::string& inner) {
    return Repeat("<a>", depth) + inner + Repeat("</a>", depth);
}

TEST(SafeParseTest, MillionLevelsFailAtTheLimit) {
    const std::string error = ParseError(W(Nested(1000000, "")));
    EXPECT_EQ(error, "Parse error: [element nesting is deeper than 10000 levels] at line: 1, Column: 30004");
}

TEST(SafeParseTest, TheLimitIsExactlyTheMaximumDepth) {
    // Empty elements start and end in one step and count once.
    EXPECT_NO_THROW(Parse(W(Nested(ParseLimits::kMaxDepth - 1, "<a/>"))));
    const ParseErrorText parts = Split(ParseError(W(Nested(ParseLimits::kMaxDepth, "<a/>"))));
    EXPECT_EQ(parts.message, "element nesting is deeper than 10000 levels");
    // Many siblings do not add up to depth.
    EXPECT_NO_THROW(Parse(W("<r>" + Repeat("<a><b/></a>", 3 * ParseLimits::kMaxDepth) + "</r>")));
}

TEST(SafeParseTest, FiveThousandLevelsParseAndWriteBack) {
    const std::string text = Nested(5000, "<b x=\"1\">t</b>");
    const OwnedDocument parsed = Parse(W(text));
    EXPECT_EQ(Show(Write(parsed.get(), false)), text);
}

// ---- one parser, several parses ----------------------------------------------------

// Parses UTF-16 text from memory with parser.
void ParseText(RzSafeDOMParser& parser, const wstring& text) {
    const rzxml_private::Utf16MemorySource source(text, "text");
    parser.ParseSafely(source);
}

struct StopCase {
    const char* name;
    std::string text;
    std::string message;
};

class ParserStopTest : public ::testing::TestWithParam<StopCase> {};

// A limit stops the parse inside the engine (a limit callback, a refused
// allocation); the parser is usable again afterwards.
TEST_P(ParserStopTest, ParserStaysUsable) {
    RzSafeDOMParser parser(true);
    CRzXMLErrHandlerw handler;
    parser.setErrorHandler(&handler);
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Auto);
    ParseText(parser, W(GetParam().text));
    EXPECT_EQ(handler.SawErrors(), 1);
    EXPECT_EQ(Show(handler.GetMessage()), GetParam().message);

    handler.resetErrors();
    ParseText(parser, W(u"<r><a/></r>"));
    EXPECT_EQ(handler.SawErrors(), 0) << Show(handler.GetMessage());
    ASSERT_NE(parser.getDocument(), nullptr);
    EXPECT_EQ(Show(Write(parser.getDocument(), false)), "<r><a/></r>");
}

// Without a handler the stop raises the engine's parse exception.
TEST_P(ParserStopTest, WithoutHandlerRaisesTheParseException) {
    RzSafeDOMParser parser(true);
    EXPECT_THROW(ParseText(parser, W(GetParam().text)), xercesc::SAXParseException);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, ParserStopTest,
    ::testing::Values(StopCase{"Depth", Nested(20000, ""), "element nesting is deeper than 10000 levels"},
                      StopCase{"EntityDeclaration", DefaultBomb(), TooLong("a7")},
                      StopCase{"AttributeDefaultLength",
                               WithDefault("<!ENTITY e '" + std::string(50000, 'x') + "'>", Repeat("&e;", 9000)),
                               kDefaultsTooLong},
                      StopCase{"AttributeDefaultReferences", DefaultBomb(true), kDefaultsReferenceTooMuch},
                      StopCase{"Attributes", WithAttributes(ParseLimits::kMaxAttributesPerElement + 1),
                               "element 'r' has more than 5000 attributes"},
                      StopCase{"EntityDeclarations", WithEntities(ParseLimits::kMaxEntityDeclarations + 1),
                               "the DTD declares more than 10000 entities"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST(SafeParseTest, WithoutHandlerALimitRaisesTheParseException) {
    RzSafeDOMParser parser(true);
    EXPECT_THROW(ParseText(parser, W(Nested(ParseLimits::kMaxDepth + 1, ""))), xercesc::SAXParseException);
}

// The parser's memory manager outlives the parser: an adopted document keeps
// growing and copying after its parser is gone, and is released cleanly.
TEST(SafeParseTest, AdoptedDocumentsOutliveTheirParser) {
    OwnedDocument parsed;
    {
        RzSafeDOMParser parser(true);
        ParseText(parser, W(u"<r a='1'><b>t</b></r>"));
        parsed.reset(parser.adoptDocument());
    }
    ASSERT_NE(parsed, nullptr);
    xercesc::DOMElement* r = parsed->getDocumentElement();
    for (int i = 0; i < 1000; ++i) r->appendChild(parsed->createElement(u"c"))->setTextContent(u"some text");
    const OwnedDocument copy(static_cast<xercesc::DOMDocument*>(parsed->cloneNode(true)));
    EXPECT_EQ(copy->getDocumentElement()->getChildElementCount(), 1001u);
    EXPECT_EQ(Show(Write(copy->getDocumentElement()->getFirstChild(), false)), "<b>t</b>");
}

// ---- parse memory ----------------------------------------------------------------

using rzxml_private::ParseMemoryBudget;
using rzxml_private::ParseMemoryManager;
using Refusal = rzxml_private::ParseMemoryBudget::Refusal;

TEST(ParseMemoryTest, CountsTheBlocksOfTheActiveBudget) {
    ParseMemoryManager& memory = ParseMemoryManager::Instance();
    void* earlier = memory.allocate(100);
    {
        ParseMemoryBudget budget(1000);
        void* block = memory.allocate(600);
        EXPECT_EQ(budget.Live(), 600u);
        EXPECT_EQ(budget.Refused(), Refusal::kNone);
        EXPECT_THROW(memory.allocate(401), xercesc::OutOfMemoryException);
        EXPECT_EQ(budget.Refused(), Refusal::kLimit);
        EXPECT_EQ(budget.Live(), 600u);
        // A block from before the budget does not count when it is freed.
        memory.deallocate(earlier);
        EXPECT_EQ(budget.Live(), 600u);
        memory.deallocate(block);
        EXPECT_EQ(budget.Live(), 0u);
        void* whole = memory.allocate(1000);
        EXPECT_EQ(budget.Live(), 1000u);
        memory.deallocate(whole);
    }
    // No budget: nothing is refused.
    void* large = memory.allocate(1 << 20);
    memory.deallocate(large);
}

TEST(ParseMemoryTest, GrowthCapsRefuseLargeBlocksBeyondTheirBytes) {
    ParseMemoryManager& memory = ParseMemoryManager::Instance();
    std::vector<void*> blocks;
    ParseMemoryBudget budget(10000);
    blocks.push_back(memory.allocate(3000));
    // Growth by 2000 bytes; only blocks of 100 bytes or more are refused.
    budget.CapGrowth({2000, 100, 0, 10});
    blocks.push_back(memory.allocate(1950));
    EXPECT_THROW(memory.allocate(100), xercesc::OutOfMemoryException);
    EXPECT_EQ(budget.Refused(), Refusal::kCapBytes);
    // Small blocks pass and count; a large one is refused once the cap is used up.
    blocks.push_back(memory.allocate(99));
    EXPECT_EQ(budget.Live(), 5049u);
    EXPECT_THROW(memory.allocate(100), xercesc::OutOfMemoryException);
    budget.Uncap();
    blocks.push_back(memory.allocate(4000));
    // A cap never reaches beyond the limit.
    budget.CapGrowth({1u << 20, 1 << 20, 0, 10});
    EXPECT_THROW(memory.allocate(952), xercesc::OutOfMemoryException);
    budget.Uncap();
    for (void* block : blocks) memory.deallocate(block);
    EXPECT_EQ(budget.Live(), 0u);
}

TEST(ParseMemoryTest, GrowthCapsCountWatchedBlocksGivenBack) {
    ParseMemoryManager& memory = ParseMemoryManager::Instance();
    ParseMemoryBudget budget(1 << 20);
    void* before = memory.allocate(64);
    const ParseMemoryBudget::Cap cap{1 << 20, 1 << 20, 64, 2};
    budget.CapGrowth(cap);
    memory.deallocate(memory.allocate(64));
    memory.deallocate(memory.allocate(65));  // not watched
    budget.Uncap();
    memory.deallocate(memory.allocate(64));  // not under a cap
    // The count goes on under the next cap; a block counted by the budget
    // before the cap counts when it is given back under it.
    budget.CapGrowth(cap);
    memory.deallocate(before);
    memory.deallocate(memory.allocate(64));
    // More than two watched blocks given back: the next allocation is refused.
    EXPECT_THROW(memory.allocate(1), xercesc::OutOfMemoryException);
    EXPECT_EQ(budget.Refused(), Refusal::kCapReleases);
    budget.Uncap();
    memory.deallocate(memory.allocate(1));
}

TEST(ParseMemoryTest, NestedBudgetsCountTheirOwnBlocks) {
    ParseMemoryManager& memory = ParseMemoryManager::Instance();
    ParseMemoryBudget outer(1000);
    void* kept = memory.allocate(300);
    void* freedInside = memory.allocate(200);
    void* inner = nullptr;
    {
        ParseMemoryBudget nested(50);
        inner = memory.allocate(50);
        EXPECT_EQ(nested.Live(), 50u);
        memory.deallocate(freedInside);  // the outer budget's block
        EXPECT_EQ(nested.Live(), 50u);
    }
    // freedInside was given back while the outer budget was not counting.
    EXPECT_EQ(outer.Live(), 500u);
    memory.deallocate(inner);  // counted by a budget that has ended
    EXPECT_EQ(outer.Live(), 500u);
    memory.deallocate(kept);
    EXPECT_EQ(outer.Live(), 200u);
}

TEST(ParseMemoryTest, BlocksAreAlignedAndWritable) {
    ParseMemoryManager& memory = ParseMemoryManager::Instance();
    for (std::size_t size : {0u, 1u, 7u, 33u, 4096u}) {
        char* block = static_cast<char*>(memory.allocate(size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        std::fill(block, block + size, 'x');
        memory.deallocate(block);
    }
    memory.deallocate(nullptr);
}

}  // namespace
