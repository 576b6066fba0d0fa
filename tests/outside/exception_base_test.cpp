// The report text and the three-text SetError of the exception bases, and
// the cipher component's exception class.
#include <gtest/gtest.h>

#include <type_traits>

#include "outside_test_support.h"
#include "rzi/RzCrypto.h"
#include "rzi/RzException.h"
#include "rzi/RzXMLException2.h"

namespace {

using outside_test::NarrowText;
using outside_test::WideText;

// Binds one exception class to the text traits that match its character type, so a single typed
// test body can run against wide and narrow classes alike. Tests write plain ASCII literals and
// T() turns them into the class's own string type, for the arguments and for the expected values.
template <class E, class Traits>
struct ExceptionCase {
    using Exception = E;
    using Text = typename Traits::Text;
    static Text T(const char* ascii) { return Traits::T(ascii); }
    // The constructor takes pointers, so the converted texts sit in named locals that outlive the
    // call. They are destroyed on return, so the tests that read the result rely on the exception
    // holding its own copies.
    static E Make(const char* context, unsigned long code, const char* message) {
        const Text c = T(context), m = T(message);
        return E(c.c_str(), code, m.c_str());
    }
};

// Holds no state; it exists so that each typed test is instantiated once per entry of the type
// list, with that entry as TypeParam.
template <class Case>
class ExceptionBaseTest : public ::testing::Test {};

using ExceptionCases =
    ::testing::Types<ExceptionCase<rzi::CRzExceptionw, WideText>, ExceptionCase<rzi::CRzException, NarrowText>,
                     ExceptionCase<rzi::CRzCryptoExceptionw, WideText>,
                     ExceptionCase<rzi::CRzXMLException2w, WideText>,
                     ExceptionCase<rzi::CRzXMLException2, NarrowText>>;
// Has to come before the first TYPED_TEST of this suite, which looks up the registered type list.
TYPED_TEST_SUITE(ExceptionBaseTest, ExceptionCases);

TYPED_TEST(ExceptionBaseTest, ReportNamesCodeContextAndMessage) {
    // The report starts with "Error" and the code; " in " plus the context and ": " plus the
    // message appear only when that text is not empty. Code 0 is still printed, and 4294967295,
    // the largest 32-bit value, must come out unsigned and not as -1.
    struct {
        const char* context;
        unsigned long code;
        const char* message;
        const char* report;
    } const cases[] = {
        {"CRzXMLNodeImpl2w::GetName()", 8, "Node was not initialized",
         "Error 8 in CRzXMLNodeImpl2w::GetName(): Node was not initialized"},
        {"", 1009, "Unknown Error", "Error 1009: Unknown Error"},
        {"CRzAESW::SetKey()", 2001, "", "Error 2001 in CRzAESW::SetKey()"},
        {"", 0, "", "Error 0"},
        {"C::F()", 4294967295ul, "m", "Error 4294967295 in C::F(): m"},
    };
    for (const auto& c : cases) {
        const auto e = TypeParam::Make(c.context, c.code, c.message);
        EXPECT_EQ(TypeParam::T(c.report), e.ReportErrorMessage()) << c.report;
    }
}

TYPED_TEST(ExceptionBaseTest, ReportFollowsLaterChanges) {
    auto e = TypeParam::Make("A::B()", 1, "first");
    // Only code and message change here. The report must combine them with the context from
    // construction, so a text composed once in the constructor would fail.
    e.SetErrorCode(3);
    e.SetErrorMessage(TypeParam::T("Position does not exist"));
    EXPECT_EQ(TypeParam::T("Error 3 in A::B(): Position does not exist"), e.ReportErrorMessage());
}

TYPED_TEST(ExceptionBaseTest, ThreeTextSetErrorReplacesAllThreeFields) {
    auto e = TypeParam::Make("CRzXMLNodeImpl2w::GetName()", 8, "Node was not initialized");
    e.SetError(TypeParam::T("CRzXMLNodeImpl2w::GetParent()"), 1000, TypeParam::T("Unknown Exception"));
    EXPECT_EQ(TypeParam::T("CRzXMLNodeImpl2w::GetParent()"), e.GetErrorContext());
    EXPECT_EQ(1000ul, e.GetErrorCode());
    EXPECT_EQ(TypeParam::T("Unknown Exception"), e.GetErrorMessage());

    // Empty texts and code 0 are values like any other: they overwrite the fields and do not mean
    // "leave unchanged".
    e.SetError(TypeParam::T(""), 0, TypeParam::T(""));
    EXPECT_TRUE(e.GetErrorContext().empty());
    EXPECT_EQ(0ul, e.GetErrorCode());
    EXPECT_TRUE(e.GetErrorMessage().empty());
}

TYPED_TEST(ExceptionBaseTest, ReportKeepsNonAsciiText) {
    // U+00E9 in the context, U+1F600 in the message, in the class's own encoding.
    using Text = typename TypeParam::Text;
    Text context = TypeParam::T("caf");
    Text message = TypeParam::T("smile ");
    // The narrow classes get UTF-8 bytes, the wide ones UTF-16 units. For U+1F600, subtracting
    // 0x10000 leaves 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give
    // 0xDE00.
    if constexpr (std::is_same_v<Text, std::string>) {
        context += "\xC3\xA9";
        message += "\xF0\x9F\x98\x80";
    } else {
        context.push_back(0xE9);
        message.push_back(0xD83D);
        message.push_back(0xDE00);
    }
    typename TypeParam::Exception e(context.c_str(), 5, message.c_str());
    EXPECT_EQ(TypeParam::T("Error 5 in ") + context + TypeParam::T(": ") + message, e.ReportErrorMessage());
}

// ---- CRzCryptoExceptionw ----

using rzi::CRzCryptoExceptionw;
using outside_test::W;

TEST(CryptoExceptionTest, DefaultAndNullTextsAreEmpty) {
    const CRzCryptoExceptionw byDefault;
    EXPECT_TRUE(byDefault.GetErrorContext().empty());
    EXPECT_EQ(0ul, byDefault.GetErrorCode());
    EXPECT_TRUE(byDefault.GetErrorMessage().empty());

    // Null pointers stand for empty texts, and the code passed with them is still kept.
    const CRzCryptoExceptionw fromNull(nullptr, 7, nullptr);
    EXPECT_TRUE(fromNull.GetErrorContext().empty());
    EXPECT_EQ(7ul, fromNull.GetErrorCode());
    EXPECT_TRUE(fromNull.GetErrorMessage().empty());
}

TEST(CryptoExceptionTest, ConstructorCopiesTextsUpToTheirZero) {
    const rzi::wstring context = W(u"CRzAESW::DecryptString()");
    rzi::wstring message = W(u"Cipher text is truncated");
    // The constructor receives a pointer without a length, so the text ends at this zero and
    // "hidden" must not show up in the message.
    message.push_back(0);
    message += W(u"hidden");
    const CRzCryptoExceptionw e(context.c_str(), 2005, message.c_str());
    EXPECT_EQ(context, e.GetErrorContext());
    EXPECT_EQ(2005ul, e.GetErrorCode());
    EXPECT_EQ(W(u"Cipher text is truncated"), e.GetErrorMessage());
}

TEST(CryptoExceptionTest, SettersReplaceEachField) {
    CRzCryptoExceptionw e;
    e.SetErrorContext(W(u"CRzAESW::SetKey()"));
    e.SetErrorCode(2001);
    e.SetErrorMessage(W(u"The key must not be empty"));
    EXPECT_EQ(W(u"CRzAESW::SetKey()"), e.GetErrorContext());
    EXPECT_EQ(2001ul, e.GetErrorCode());
    EXPECT_EQ(W(u"The key must not be empty"), e.GetErrorMessage());
}

TEST(CryptoExceptionTest, CopiesAreIndependentAndComplete) {
    const rzi::wstring context = W(u"CRzAESW::EncryptString()"), message = W(u"Crypto library failure");
    CRzCryptoExceptionw original(context.c_str(), 2011, message.c_str());
    CRzCryptoExceptionw copy(original);
    CRzCryptoExceptionw assigned;
    assigned = original;
    // Changed only after both copies exist, so a copy that shared storage with the original would
    // now show "x", 1 and "y".
    original.SetError(W(u"x"), 1, W(u"y"));
    for (const CRzCryptoExceptionw* e : {&copy, &assigned}) {
        EXPECT_EQ(context, e->GetErrorContext());
        EXPECT_EQ(2011ul, e->GetErrorCode());
        EXPECT_EQ(message, e->GetErrorMessage());
        EXPECT_STREQ("Crypto library failure", e->what());
    }
    // The reference names the same object, which avoids a literal assigned = assigned that
    // compilers may warn about.
    const auto& self = assigned;
    assigned = self;  // self-assignment keeps the fields
    EXPECT_EQ(2011ul, assigned.GetErrorCode());
}

TEST(CryptoExceptionTest, WhatIsTheMessageInUtf8) {
    const rzi::wstring context = W(u"c");
    const rzi::wstring message = W(u"caf\u00e9 \U0001F600");
    const CRzCryptoExceptionw e(context.c_str(), 1, message.c_str());
    // The surrogate pair has to become one four-byte sequence, not two separate three-byte ones.
    EXPECT_STREQ("caf\xC3\xA9 \xF0\x9F\x98\x80", e.what());
    // Calling through the base class proves that what() overrides the virtual function and does
    // not merely hide it.
    const std::exception& base = e;
    EXPECT_STREQ("caf\xC3\xA9 \xF0\x9F\x98\x80", base.what());
}

TEST(CryptoExceptionTest, IsCaughtAsStdException) {
    const rzi::wstring context = W(u"CRzAESW::DecryptString()"), message = W(u"Cipher text is truncated");
    try {
        throw CRzCryptoExceptionw(context.c_str(), 2005, message.c_str());
    } catch (const std::exception& e) {
        // what() carries the message alone; code and context appear only in the report.
        EXPECT_STREQ("Cipher text is truncated", e.what());
        // The cast gives null unless the caught object is still the full derived type, so the
        // assertion must precede its use.
        const auto* crypto = dynamic_cast<const CRzCryptoExceptionw*>(&e);
        ASSERT_NE(nullptr, crypto);
        EXPECT_EQ(W(u"Error 2005 in CRzAESW::DecryptString(): Cipher text is truncated"),
                  crypto->ReportErrorMessage());
    }
}

}  // namespace
