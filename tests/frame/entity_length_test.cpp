// The expanded lengths of internal entities, measured from their
// replacement texts without a parse.
#include <limits>
#include <string>

#include "frame/RzEntityLength.h"

#include <gtest/gtest.h>

namespace {

using rzxml_private::EntityLengths;

// One entity value and the length it must expand to, counted in UTF-16 units.
struct LengthCase {
    const char* name;
    const char16_t* value;
    std::size_t expanded;
};

class EntityLengthTest : public ::testing::TestWithParam<LengthCase> {};

// Measured with e (three characters) declared before.
TEST_P(EntityLengthTest, CountsTheReplacementText) {
    EntityLengths lengths;
    const std::u16string e = u"abc";
    lengths.Declare(u"e", e.c_str(), e.size());
    const std::u16string value = GetParam().value;
    // Declare returns the length at once, using entities declared so far: "&e;-&e;" gives 3 + 1 +
    // 3 = 7.
    EXPECT_EQ(lengths.Declare(u"v", value.c_str(), value.size()), GetParam().expanded);
}

// A predefined reference counts as one unit, so three of them and "x" make 4. An ampersand that
// starts no complete reference counts as plain text, and a reference to an undeclared name adds
// nothing yet.
INSTANTIATE_TEST_SUITE_P(
    Values, EntityLengthTest,
    ::testing::Values(LengthCase{"Plain", u"plain", 5}, LengthCase{"Empty", u"", 0},
                      LengthCase{"References", u"&e;-&e;", 7}, LengthCase{"Predefined", u"&lt;&amp;&quot;x", 4},
                      // A character reference gives one unit or a surrogate pair.
                      LengthCase{"CharacterReference", u"&#x1F600;", 2},
                      LengthCase{"LoneAmpersand", u"a & b", 5}, LengthCase{"Unterminated", u"&e", 2},
                      LengthCase{"NotDeclaredYet", u"&later;x", 1}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(EntityLengthsTest, ReferencesToLaterEntitiesAreMeasuredWhenResolved) {
    const std::u16string twice = u"&v;&v;", v = u"abcd", once = u"&w;x";
    EntityLengths within;
    // v is still unknown here, so both references count as 0 until Resolve measures w again.
    EXPECT_EQ(within.Declare(u"w", twice.c_str(), twice.size()), 0u);
    EXPECT_EQ(within.Declare(u"v", v.c_str(), v.size()), 4u);
    // w now measures 4 + 4 = 8. The limit is inclusive, so 8 is not too long and npos reports that
    // no entity exceeds it.
    EXPECT_EQ(within.Resolve(8), EntityLengths::npos);
    // Resolved lengths are used from then on.
    EXPECT_EQ(within.Declare(u"u", once.c_str(), once.size()), 9u);

    EntityLengths beyond;
    beyond.Declare(u"w", twice.c_str(), twice.size());
    beyond.Declare(u"v", v.c_str(), v.size());
    // With a limit of 7 the same w is one unit too long; the returned index is turned back into
    // its name by Name.
    const std::size_t tooLong = beyond.Resolve(7);
    ASSERT_NE(tooLong, EntityLengths::npos);
    EXPECT_TRUE(beyond.Name(tooLong) == u"w");
}

TEST(EntityLengthsTest, RecursionEndsAndHugeLengthsSaturate) {
    EntityLengths lengths;
    const std::u16string a = u"x&b;", b = u"&a;&a;y";
    lengths.Declare(u"a", a.c_str(), a.size());
    lengths.Declare(u"b", b.c_str(), b.size());
    // a and b refer to each other, so a plain recursive measure would not end. Resolve has to
    // return, and it reports neither as too long.
    EXPECT_EQ(lengths.Resolve(1000), EntityLengths::npos);
    // Forty levels of a thousand references each.
    std::size_t last = 0;
    lengths.Declare(u"n0", u"n", 1);
    // Level i measures 1000 to the power i, which passes a 64-bit size_t at level 7. Wrapping
    // arithmetic would end at 0 here, a harmless-looking length, so the sum has to stick at the
    // maximum.
    for (int i = 1; i <= 40; ++i) {
        std::u16string value;
        const std::string previous = "&n" + std::to_string(i - 1) + ";";
        for (int k = 0; k < 1000; ++k) value += std::u16string(previous.begin(), previous.end());
        const std::string name = "n" + std::to_string(i);
        last = lengths.Declare(std::u16string(name.begin(), name.end()).c_str(), value.c_str(), value.size());
    }
    EXPECT_EQ(last, std::numeric_limits<std::size_t>::max());
}

}  // namespace
