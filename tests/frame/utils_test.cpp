// Transcoding, the wide string stream, element navigation and number text.
#include <set>
#include <vector>

#include "frame_test_support.h"

namespace {

using frame_test::ExpectXMLError;
using frame_test::NewDocument;
using frame_test::Show;
using frame_test::W;
using rzi::CRzXMLImplUtils2w;
using rzi::gXMLImplUtils;
using rzi::wstring;

// ---- transcoding ---------------------------------------------------------------

struct TranscodeCase {
    // GoogleTest appends this to the test name, so it must be unique within the table and hold
    // only ASCII letters, digits and underscores.
    const char* name;
    std::u16string wide;
    std::string utf8;
};

// GoogleTest finds this overload by argument type and uses it in failure reports; without it the
// struct would be shown as raw bytes.
void PrintTo(const TranscodeCase& c, std::ostream* out) { *out << c.name; }

// Each case runs in both directions, so wide and utf8 must be exact equivalents and hold no zero
// unit, at which conversion would end early.
class TranscodeTest : public ::testing::TestWithParam<TranscodeCase> {};

TEST_P(TranscodeTest, ToUtf8) { EXPECT_EQ(gXMLImplUtils.TransCodeToUTF8(W(GetParam().wide)), GetParam().utf8); }

TEST_P(TranscodeTest, FromUtf8) {
    // Show turns both sides into narrow text, so a mismatch prints readably.
    EXPECT_EQ(Show(gXMLImplUtils.TranscodeFromUTF8(GetParam().utf8)), Show(W(GetParam().wide)));
}

// The sizes of the two forms differ: Mixed has 5 wide units, because the character above U+FFFF
// takes two, but 1 + 2 + 4 + 1 = 8 bytes. In LongAsciiRuns the byte literal is split after \xA9
// and \xAC because a hex escape takes in every hex digit that follows, so a directly following
// "abcdef" would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, TranscodeTest,
    ::testing::Values(TranscodeCase{"Empty", u"", ""}, TranscodeCase{"Ascii", u"abc", "abc"},
                      TranscodeCase{"LatinSmallEWithAcute", u"\u00e9", "\xC3\xA9"},
                      TranscodeCase{"ThreeBytes", u"\u20ac", "\xE2\x82\xAC"},
                      TranscodeCase{"SurrogatePair", u"\U0001F600", "\xF0\x9F\x98\x80"},
                      TranscodeCase{"Mixed", u"a\u00e9\U0001F600z", "a\xC3\xA9\xF0\x9F\x98\x80z"},
                      // The first and last code point of every sequence length
                      // and beside the surrogate range.
                      TranscodeCase{"FirstTwoBytes", u"\u0080", "\xC2\x80"},
                      TranscodeCase{"LastTwoBytes", u"\u07ff", "\xDF\xBF"},
                      TranscodeCase{"FirstThreeBytes", u"\u0800", "\xE0\xA0\x80"},
                      TranscodeCase{"BeforeSurrogates", u"\ud7ff", "\xED\x9F\xBF"},
                      TranscodeCase{"AfterSurrogates", u"\ue000", "\xEE\x80\x80"},
                      TranscodeCase{"LastThreeBytes", u"\uffff", "\xEF\xBF\xBF"},
                      TranscodeCase{"FirstFourBytes", u"\U00010000", "\xF0\x90\x80\x80"},
                      TranscodeCase{"LastCodePoint", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
                      // ASCII runs longer than a machine word around other characters.
                      TranscodeCase{"LongAsciiRuns", u"abcdefghijklmnopq\u00e9abcdefgh\u20acabcdefghi",
                                    "abcdefghijklmnopq\xC3\xA9" "abcdefgh\xE2\x82\xAC" "abcdefghi"}),
    [](const ::testing::TestParamInfo<TranscodeCase>& info) { return std::string(info.param.name); });

TEST(TranscodeEdgeTest, TextEndsAtTheFirstZeroUnit) {
    // The initializer list stores the zero as an ordinary element, so the string has length 3 and
    // the conversion itself has to stop at index 1.
    const wstring withZero{'a', 0, 'b'};
    EXPECT_EQ(gXMLImplUtils.TransCodeToUTF8(withZero), "a");
    EXPECT_EQ(gXMLImplUtils.TransCodeToUTF8(wstring{0, 'b'}), "");
    // The explicit length 3 matters: built from the bare literal, the string would already end at
    // the zero and the test would prove nothing about the decoder.
    EXPECT_EQ(Show(gXMLImplUtils.TranscodeFromUTF8(std::string("a\0b", 3))), "a");
}

TEST(TranscodeEdgeTest, KeepingZerosTurnsZeroBytesIntoZeroUnits) {
    // Five bytes become four units, since C3 A9 joins into 0xE9. The last zero is kept too, so a
    // zero at the end is not taken for a terminator.
    EXPECT_EQ(gXMLImplUtils.TranscodeFromUTF8KeepingZeros(std::string("a\0\xC3\xA9\0", 5)),
              (wstring{'a', 0, 0xE9, 0}));
    EXPECT_EQ(gXMLImplUtils.TranscodeFromUTF8KeepingZeros("ab"), W(u"ab"));
    EXPECT_TRUE(gXMLImplUtils.TranscodeFromUTF8KeepingZeros("").empty());
}

// Long texts are decoded piecewise; every character comes through whole
// wherever the pieces end, also a surrogate pair that finds room for only
// one unit.
TEST(TranscodeEdgeTest, CharactersAtAnyPlaceOfALongTextDecode) {
    // The 41 lead lengths slide the multi-byte characters along one byte at a time, so a piece
    // that ends within this range cuts them at a different place in each round.
    for (std::size_t lead = 1000; lead <= 1040; ++lead) {
        const std::string utf8 =
            std::string(lead, 'x') + "\xF0\x9F\x98\x80\xC3\xA9" + std::string(40, 'y') + "\xE2\x82\xAC";
        wstring expected(lead, 'x');
        // The surrogates are written out by hand: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits
        // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
        expected += wstring{0xD83D, 0xDE00, 0xE9};
        expected += wstring(40, 'y');
        expected.push_back(0x20AC);
        EXPECT_EQ(gXMLImplUtils.TranscodeFromUTF8(utf8), expected) << lead;
    }
}

TEST(TranscodeEdgeTest, LongTextRoundTripsAcrossTranscoderBlocks) {
    wstring text;
    // Each round adds 4 units that encode to 7 bytes, giving 80000 units and 140000 bytes in
    // total. The changing letter makes neighbouring rounds differ, so a lost, repeated or swapped
    // stretch would show up in the comparison.
    for (int i = 0; i < 20000; ++i) {
        text.push_back(static_cast<unsigned short>('a' + i % 26));
        text.push_back(0x00e9);
        text.push_back(0xD83D);  // U+1F600
        text.push_back(0xDE00);
    }
    const std::string utf8 = gXMLImplUtils.TransCodeToUTF8(text);
    EXPECT_EQ(utf8.size(), 20000u * (1 + 2 + 4));
    EXPECT_EQ(gXMLImplUtils.TranscodeFromUTF8(utf8), text);
}

// The transcoder would pair an unpaired high surrogate with the unit after
// it and lose that character; the lone unit is dropped instead.
TEST(TranscodeEdgeTest, UnpairedHighSurrogateIsDroppedAndKeepsTheNextCharacter) {
    EXPECT_EQ(gXMLImplUtils.TransCodeToUTF8(wstring{0xD800, 'a'}), "a");
    // The first 0xD800 is followed by another high surrogate and is dropped; the second pairs with
    // 0xDC00 to form U+10000, encoded as F0 90 80 80. Dropping a unit must therefore not consume
    // the one after it.
    EXPECT_EQ(gXMLImplUtils.TransCodeToUTF8(wstring{'x', 0xD800, 0xD800, 0xDC00, 'y'}), "x\xF0\x90\x80\x80y");
    // 0xFFFF lies above the low surrogate range DC00 to DFFF, so checking just the lower bound
    // would wrongly accept it as the second half of a pair.
    EXPECT_EQ(gXMLImplUtils.TransCodeToUTF8(wstring{0xDBFF, 0xFFFF}), "\xEF\xBF\xBF");
    // Neither unit has a low surrogate after it: the first is followed by a high one and the
    // second by the end of the text, so nothing remains.
    EXPECT_EQ(gXMLImplUtils.TransCodeToUTF8(wstring{0xD83D, 0xD83D}), "");
    EXPECT_EQ(gXMLImplUtils.TransCodeToUTF8(wstring{'a', 0xD800}), "a");
}

// Every malformed sequence, wherever it stands, raises the transcoding error
// with the offset of its first byte; nothing of the text is returned.
struct MalformedCase {
    const char* name;
    std::string utf8;
    // Counted in bytes from zero, and pointing at the start of the bad sequence rather than at the
    // byte that breaks it: in E2 82 'z' it is 0, not 2.
    std::size_t offset;
};

// A case containing a zero byte needs the std::string constructor with a length, or the text would
// end there. Offsets count the good bytes before the fault: in AfterSeveralBuffersFull they are
// 5000 + 2 + 3000 = 8002. Overlong forms are errors although their bits yield a value, as E0 80 AF
// would give 0x2F, and F4 90 80 80 would give 0x110000, just past the last code point.
const MalformedCase kMalformed[] = {
    {"LeadFF", "\xFF", 0},
    {"LeadFFInText", "new\xFFTAIL", 3},
    {"LeadFE", "ab\xFE", 2},
    {"LeadF5", "a\xF5\x80\x80\x80", 1},
    {"LeadF8FiveBytes", "\xF8\x88\x80\x80\x80", 0},
    {"LeadC0", "\xC0\xAF", 0},
    {"LeadC1", "x\xC1\xBF", 1},
    {"BareContinuation", "a\x80z", 1},
    {"BareContinuationFirst", "\xBFz", 0},
    {"ContinuationAfterACompleteCharacter", "\xF0\x9F\x98\x80\x80", 4},
    {"TwoBytesCutInTheMiddle", "\xC3(b", 0},
    {"ThreeBytesCutInTheMiddle", "\xE2\x82z", 0},
    {"FourBytesCutInTheMiddle", "ab\xF0\x9F\x98!", 2},
    {"SecondByteNotAContinuation", "ab\xE2\x28\xA1", 2},
    {"TwoBytesCutAtTheEnd", "x\xC3", 1},
    {"ThreeBytesCutAtTheEnd", "\xE2\x82", 0},
    {"FourBytesCutAtTheEnd", "ab\xF0\x9F", 2},
    {"OverlongThreeBytes", "\xE0\x80\xAF", 0},
    {"OverlongThreeBytesLast", "\xE0\x9F\xBF", 0},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0},
    {"FirstSurrogate", "\xED\xA0\x80", 0},
    {"LastSurrogate", "z\xED\xBF\xBF", 1},
    {"SurrogatePairAsTwoCharacters", "\xED\xA0\xBD\xED\xB8\x80", 0},
    {"AboveTheLastCodePoint", "\xF4\x90\x80\x80", 0},
    {"AfterAGoodCharacter", "\xC3\xA9\xFF", 2},
    {"AfterAZeroByte", std::string("a\0\xFF", 3), 2},
    // Offsets on both sides of the word-sized steps over ASCII.
    {"AfterSevenAscii", std::string(7, 'a') + "\x80", 7},
    {"AfterEightAscii", std::string(8, 'a') + "\x80", 8},
    {"AfterNineAscii", std::string(9, 'a') + "\x80", 9},
    {"AfterSixteenAscii", std::string(16, 'a') + "\xFF" + std::string(16, 'a'), 16},
    {"AfterLongAscii", std::string(1000, 'a') + "\xE2\x82", 1000},
    {"AfterSeveralBuffersFull", std::string(5000, 'a') + "\xC3\xA9" + std::string(3000, 'b') + "\xFF", 8002},
};

// Test names are the readable part of a case.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class MalformedUTF8Test : public ::testing::TestWithParam<MalformedCase> {};

// The three entry points tested below report this same context, including those with another name,
// so the tests share one constant.
constexpr const char* kFromUTF8Context = "CRzXMLImplUtils2w::TranscodeFromUTF8()";

// Builds the exact message expected, with the offset in decimal; a change to the wording of the
// error has to be made here as well.
std::string MalformedAt(std::size_t offset) { return "Malformed UTF-8 at byte " + std::to_string(offset); }

// AfterAZeroByte shows that the whole input is checked: the result would end at the zero in byte
// 1, yet the bad byte at offset 2 still raises the error.
TEST_P(MalformedUTF8Test, TranscodeFromUTF8Raises) {
    // The lambda needs no capture because GetParam is a static member function.
    ExpectXMLError([] { gXMLImplUtils.TranscodeFromUTF8(GetParam().utf8); }, kErrorMalformedUTF8, kFromUTF8Context,
                   MalformedAt(GetParam().offset));
}

// Here a zero does not end the text, and the offset must not restart after it: AfterAZeroByte
// still expects 2, not 0.
TEST_P(MalformedUTF8Test, KeepingZerosRaisesWithTheOffsetInTheWholeInput) {
    ExpectXMLError([] { gXMLImplUtils.TranscodeFromUTF8KeepingZeros(GetParam().utf8); }, kErrorMalformedUTF8,
                   kFromUTF8Context, MalformedAt(GetParam().offset));
}

TEST_P(MalformedUTF8Test, MakeWStringFromUTF8Raises) {
    ExpectXMLError([] { rzi::MakeWStringFromUTF8(GetParam().utf8); }, kErrorMalformedUTF8, kFromUTF8Context,
                   MalformedAt(GetParam().offset));
}

INSTANTIATE_TEST_SUITE_P(Sequences, MalformedUTF8Test, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TranscodeEdgeTest, EachInstanceHasAWorkingTranscoder) {
    // A separate local object shows that conversion does not depend on the shared gXMLImplUtils;
    // being const, it also requires TransCodeToUTF8 to be a const method.
    const CRzXMLImplUtils2w second;
    EXPECT_EQ(second.TransCodeToUTF8(W(u"\u00e9")), "\xC3\xA9");
}

// ---- wide string stream ----------------------------------------------------------

TEST(StringStreamTest, FreshStreamIsEmpty) {
    const rzxml_private::rz_wostringstream out;
    EXPECT_TRUE(out.str().empty());
    // No room is reserved before the first write, so the growth sequence tested below starts from
    // zero.
    EXPECT_EQ(out.rdbuf()->capacity(), 0u);
}

TEST(StringStreamTest, UnitByUnitGrowsThroughTheSequence) {
    rzxml_private::rz_wostringstream out;
    wstring expected;
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 100; ++i) {
        // The units run from 0x41 to 0xA4, so values above 0x7F pass through the stream as well.
        const unsigned short unit = static_cast<unsigned short>(0x41 + i);
        out.put(unit);
        expected.push_back(unit);
        const std::size_t size = out.rdbuf()->capacity();
        // Records a capacity only when it changes, which leaves the list of growth steps.
        if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    }
    EXPECT_EQ(out.str(), expected);
    // After the initial 32, each step is twice the previous capacity plus one: 2 * 32 + 1 = 65 and
    // 2 * 65 + 1 = 131, which is enough for 100 units.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{32, 65, 131}));
}

TEST(StringStreamTest, RunsGrowByTheSameRule) {
    // The same doubling rule carried on to 4223. The runs below add up to 1 + 2 + ... + 60 = 1830
    // units, so the capacity must be one of these values after every write.
    const std::set<std::size_t> ruleSizes{32, 65, 131, 263, 527, 1055, 2111, 4223};
    rzxml_private::rz_wostringstream out;
    wstring expected;
    for (int run = 1; run <= 60; ++run) {
        const wstring piece(static_cast<std::size_t>(run), static_cast<unsigned short>('a' + run % 26));
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        expected += piece;
        EXPECT_EQ(ruleSizes.count(out.rdbuf()->capacity()), 1u) << out.rdbuf()->capacity();
    }
    EXPECT_EQ(out.str(), expected);
    // Brings the total to 6830 units. From a capacity of 2111 a single step would give only 4223,
    // so one write may need several steps; just the text is compared here, not the capacity.
    const wstring big(5000, 'z');
    out.write(big.data(), static_cast<std::streamsize>(big.size()));
    EXPECT_EQ(out.str(), expected + big);
}

TEST(StringStreamTest, SeekingBackOverwritesAndKeepsTheLongestText) {
    rzxml_private::rz_wostringstream out;
    const wstring text = W(u"abcdef");
    out.write(text.data(), 6);
    // Position 2 is the 'c'. After the overwrite the put position is 3, but str() must still
    // return all six units rather than stop at "abX".
    out.seekp(2);
    out.put('X');
    EXPECT_EQ(Show(out.str()), "abXdef");
    // The end is that of the longest text written, so '!' lands after 'f' and not after 'X'.
    out.seekp(0, std::ios_base::end);
    out.put('!');
    EXPECT_EQ(Show(out.str()), "abXdef!");
}

// ---- element navigation ------------------------------------------------------------

TEST(NavigationTest, ElementChildrenAndSiblings) {
    auto doc = NewDocument();
    xercesc::DOMElement* a = doc->createElement(u"a");
    doc->appendChild(a);
    // Text and comment nodes surround the two elements, so the plain first child, last child and
    // sibling links of the DOM would give different answers from the element functions.
    a->appendChild(doc->createTextNode(u"t"));
    a->appendChild(doc->createComment(u"c"));
    a->appendChild(doc->createTextNode(u"t"));
    xercesc::DOMElement* b = doc->createElement(u"b");
    xercesc::DOMElement* c = doc->createElement(u"c");
    a->appendChild(b);
    a->appendChild(c);
    a->appendChild(doc->createTextNode(u"tail"));
    EXPECT_EQ(CRzXMLImplUtils2w::GetFirstChildElement(a), b);
    EXPECT_EQ(CRzXMLImplUtils2w::GetLastChildElement(a), c);
    EXPECT_EQ(CRzXMLImplUtils2w::GetNextElementSibling(b), c);
    // A text node follows c, so the search has to run on to the end of the siblings before it
    // returns null.
    EXPECT_EQ(CRzXMLImplUtils2w::GetNextElementSibling(c), nullptr);
    EXPECT_EQ(CRzXMLImplUtils2w::GetPreviousElementSibling(c), b);
    EXPECT_EQ(CRzXMLImplUtils2w::GetPreviousElementSibling(b), nullptr);
    EXPECT_EQ(CRzXMLImplUtils2w::GetFirstChildElement(b), nullptr);
    EXPECT_EQ(CRzXMLImplUtils2w::GetLastChildElement(b), nullptr);
    // A null parent is accepted and gives null, so a caller can chain the result of an earlier
    // search that found nothing.
    EXPECT_EQ(CRzXMLImplUtils2w::GetFirstChildElement(nullptr), nullptr);
}

// ---- number text ---------------------------------------------------------------------

struct FormatCase {
    unsigned long width;
    // Number of digits after the point. They are written out in full, so 1.5 with 50 gives "1.5"
    // and 49 zeros; with 0 the point is left out as well.
    unsigned long precision;
    double value;
    std::string text;
};

class FormatDoubleTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDoubleTest, Formats) {
    const FormatCase& c = GetParam();
    // Starts with old content to show that the result replaces it; appending would give "old42".
    wstring text = W(u"old");
    CRzXMLImplUtils2w::FormatDouble(c.width, c.precision, c.value, text);
    EXPECT_EQ(Show(text), c.text);
}

// Results are not padded to the width: 42 in width 20 stays "42". With precision 0 the value is
// rounded, so 3.7 becomes "4". At width 1 the zero before the point is dropped, giving ".5", while
// -0.25 in width 370 keeps it.
INSTANTIATE_TEST_SUITE_P(Numbers, FormatDoubleTest,
                         ::testing::Values(FormatCase{20, 0, 42, "42"}, FormatCase{20, 0, -7, "-7"},
                                           FormatCase{20, 0, 4294967295.0, "4294967295"},
                                           FormatCase{150, 50, 1.5, "1.5" + std::string(49, '0')},
                                           FormatCase{370, 50, -0.25, "-0.25" + std::string(48, '0')},
                                           FormatCase{1, 1, 0.5, ".5"}, FormatCase{20, 0, 3.7, "4"}));

TEST(FormatDoubleTest, LargestDoubleFitsItsWidth) {
    wstring text;
    CRzXMLImplUtils2w::FormatDouble(370, 50, 1.7976931348623157e308, text);
    // 309 digits before the point, the point and 50 decimals make 360 units, which stay below the
    // width of 370.
    EXPECT_EQ(text.size(), 309u + 1 + 50);
    EXPECT_EQ(Show(text.substr(0, 6)), "179769");
}

struct ParseCase {
    std::u16string text;
    unsigned long width;
    unsigned long precision;
    // 1 when a number was read, 0 when not; in the second case the value field is ignored.
    long result;
    double value;  // expected when result is 1
};

class ParseDoubleTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDoubleTest, Parses) {
    const ParseCase& c = GetParam();
    // A marker that no case expects as its result: on failure it must still be there, and on
    // success it must have been replaced.
    double value = -12345;
    EXPECT_EQ(CRzXMLImplUtils2w::ParseDouble(c.width, c.precision, W(c.text), value), c.result);
    EXPECT_EQ(value, c.result ? c.value : -12345);
}

// Leading blanks are skipped and text after the number is ignored, so " 3.7xyz" reads as 3.7 and
// rounds to 4 at precision 0. Text with no number at its start fails. Width limits the digits: 20
// of them pass at width 20, 21 do not.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDoubleTest,
    ::testing::Values(ParseCase{u"42", 20, 0, 1, 42}, ParseCase{u" 3.7xyz", 20, 0, 1, 4},
                      ParseCase{u"-1", 20, 0, 1, -1}, ParseCase{u"abc", 20, 0, 0, 0}, ParseCase{u"", 20, 0, 0, 0},
                      ParseCase{u"   ", 20, 0, 0, 0}, ParseCase{u"123456789012345678901", 20, 0, 0, 0},
                      ParseCase{u"12345678901234567890", 20, 0, 1, 12345678901234567890.0},
                      ParseCase{u"1.5", 150, 50, 1, 1.5}, ParseCase{u"2.5e3", 20, 0, 1, 2500},
                      ParseCase{u"7\u00e9", 20, 0, 1, 7}, ParseCase{u"\u00e97", 20, 0, 0, 0}));

TEST(ParseDoubleTest, TextOfAtMost491UnitsIsRead) {
    double value = 0;
    // 490 blanks and one digit make exactly 491 units. The blanks count towards the limit even
    // though they are skipped when reading.
    const wstring longest = wstring(490, ' ') + W(u"5");
    EXPECT_EQ(CRzXMLImplUtils2w::ParseDouble(20, 0, longest, value), 1);
    EXPECT_EQ(value, 5);
    // The call above left 5 here, so without this reset a wrongly written 5 would go unnoticed.
    value = -1;
    const wstring tooLong = wstring(491, ' ') + W(u"5");
    EXPECT_EQ(CRzXMLImplUtils2w::ParseDouble(20, 0, tooLong, value), 0);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(CRzXMLImplUtils2w::ParseDouble(20, 0, wstring(100000, '9'), value), 0);
}

}  // namespace
