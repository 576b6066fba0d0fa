// The exception family, the raise operations and the error conversion rules.
#include <sstream>
#include <stdexcept>

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/RuntimeException.hpp>
#include <xercesc/util/TranscodingException.hpp>

#include "frame/RzErrorGuard.h"
#include "frame_test_support.h"
#include "rzi/RzCrypto.h"

namespace {

using frame_test::CaughtXMLError;
using frame_test::ExpectXMLError;
using frame_test::Show;
using frame_test::W;
using rzi::CRzException;
using rzi::CRzExceptionw;
using rzi::CRzXMLException2;
using rzi::CRzXMLException2w;
using rzi::CRzXMLImplUtils2w;
using rzi::wstring;

// The pointer belongs to s and lives no longer than it. A temporary, as in P(W(u"old")), is good
// only until the end of the full expression that makes it.
const unsigned short* P(const wstring& s) { return s.c_str(); }

TEST(ExceptionTest, WideExceptionReportsItsConstructionValues) {
    const wstring context = W(u"CRzXMLNodeImpl2w::GetName()");
    const wstring message = W(u"Node was not initialized");
    const CRzXMLException2w e(P(context), 8, P(message));
    EXPECT_EQ(Show(e.GetErrorContext()), "CRzXMLNodeImpl2w::GetName()");
    EXPECT_EQ(e.GetErrorCode(), 8u);
    EXPECT_EQ(Show(e.GetErrorMessage()), "Node was not initialized");
    EXPECT_TRUE(e.GetErrorDetail().empty());
}

// A null text pointer is accepted and reads back as an empty string, while the code is still kept.
// A default-made narrow exception has code 0 and an empty, non-null what().
TEST(ExceptionTest, NullAndDefaultTextsAreEmpty) {
    const CRzXMLException2w wide(nullptr, 3, nullptr, nullptr);
    EXPECT_TRUE(wide.GetErrorContext().empty());
    EXPECT_TRUE(wide.GetErrorMessage().empty());
    EXPECT_TRUE(wide.GetErrorDetail().empty());
    EXPECT_EQ(wide.GetErrorCode(), 3u);
    const CRzXMLException2 narrow;
    EXPECT_EQ(narrow.GetErrorContext(), "");
    EXPECT_EQ(narrow.GetErrorMessage(), "");
    EXPECT_EQ(narrow.GetErrorDetail(), "");
    EXPECT_EQ(narrow.GetErrorCode(), 0u);
    EXPECT_STREQ(narrow.what(), "");
}

// SetError joins the new context straight onto the old one, without a separator, so the context
// grows into a trail of the operations passed through. Code, message and detail hold only the
// latest values. Both editions must agree on this.
TEST(ExceptionTest, FourTextSetErrorAppendsTheContextAndReplacesTheRest) {
    const wstring name = W(u"CRzXMLNodeImpl2w::GetName()");
    const wstring message = W(u"Node was not initialized");
    CRzXMLException2w wide(P(name), 8, P(message), P(W(u"old")));
    wide.SetError(W(u"CRzXMLNodeImpl2w::GetParent()"), 1000, W(u"Unknown Exception"), W(u"x"));
    EXPECT_EQ(Show(wide.GetErrorContext()), "CRzXMLNodeImpl2w::GetName()CRzXMLNodeImpl2w::GetParent()");
    EXPECT_EQ(wide.GetErrorCode(), kErrorUnknownException);
    EXPECT_EQ(Show(wide.GetErrorMessage()), "Unknown Exception");
    EXPECT_EQ(Show(wide.GetErrorDetail()), "x");

    CRzXMLException2 narrow("CRzXMLNodeImpl2w::GetName()", 8, "Node was not initialized");
    narrow.SetError("CRzXMLNodeImpl2w::GetParent()", 1000, "Unknown Exception", "x");
    EXPECT_EQ(narrow.GetErrorContext(), "CRzXMLNodeImpl2w::GetName()CRzXMLNodeImpl2w::GetParent()");
    EXPECT_EQ(narrow.GetErrorCode(), kErrorUnknownException);
    EXPECT_EQ(narrow.GetErrorMessage(), "Unknown Exception");
    EXPECT_EQ(narrow.GetErrorDetail(), "x");
}

// Each field gets a different value, so a setter that wrote into the wrong field would be noticed.
TEST(ExceptionTest, SettersReplaceEachField) {
    CRzXMLException2w e;
    e.SetErrorContext(W(u"c"));
    e.SetErrorCode(17);
    e.SetErrorMessage(W(u"m"));
    e.SetErrorDetail(W(u"d"));
    EXPECT_EQ(Show(e.GetErrorContext()), "c");
    EXPECT_EQ(e.GetErrorCode(), 17u);
    EXPECT_EQ(Show(e.GetErrorMessage()), "m");
    EXPECT_EQ(Show(e.GetErrorDetail()), "d");
}

TEST(ExceptionTest, CopiesCarryEveryField) {
    CRzXMLException2 original("ctx", 5, "first", "det");
    // Changing the message after construction makes it differ from what(). The copies must carry
    // both: "second" as the message and "first" as what().
    original.SetErrorMessage("second");
    const CRzXMLException2 copy(original);
    CRzXMLException2 assigned;
    assigned = original;
    // The cast gives both pointers the same const type; without it the braced list has no single
    // element type and the loop does not compile.
    for (const CRzXMLException2* e : {&copy, static_cast<const CRzXMLException2*>(&assigned)}) {
        EXPECT_EQ(e->GetErrorContext(), "ctx");
        EXPECT_EQ(e->GetErrorCode(), 5u);
        EXPECT_EQ(e->GetErrorMessage(), "second");
        EXPECT_EQ(e->GetErrorDetail(), "det");
        EXPECT_STREQ(e->what(), "first");
    }

    const wstring text = W(u"wide");
    const CRzXMLException2w wide(P(text), 6, P(text), P(text));
    CRzXMLException2w wideAssigned;
    wideAssigned = wide;
    EXPECT_EQ(Show(wideAssigned.GetErrorContext()), "wide");
    EXPECT_EQ(wideAssigned.GetErrorCode(), 6u);
    EXPECT_EQ(Show(wideAssigned.GetErrorDetail()), "wide");
}

// what() keeps the text given to the constructor, so a later SetErrorMessage shows only through
// GetErrorMessage.
TEST(ExceptionTest, NarrowWhatIsTheConstructionMessage) {
    CRzException e("ctx", 1, "made with");
    e.SetErrorMessage("changed");
    EXPECT_STREQ(e.what(), "made with");
}

// U+00E9 is one wide unit but two bytes in UTF-8, C3 A9. The second check goes through
// std::exception, so generic handlers must see the same text.
TEST(ExceptionTest, WideWhatIsTheMessageInUtf8) {
    const wstring message = W(u"caf\u00e9");
    const CRzExceptionw e(nullptr, 1, P(message));
    EXPECT_STREQ(e.what(), "caf\xC3\xA9");
    const std::exception& base = e;
    EXPECT_STREQ(base.what(), "caf\xC3\xA9");
}

// what() is const and may run on several threads at once: it hands out the
// text made at construction and never rewrites it.
TEST(ExceptionTest, WideWhatIsMadeOnceFromTheConstructionMessage) {
    const wstring message = W(u"made with");
    CRzXMLException2w e(nullptr, 1, P(message));
    const char* first = e.what();
    // Comparing the pointers, not just the texts, shows that a second call makes no new buffer. A
    // caller may therefore hold on to the pointer across later calls and a SetErrorMessage.
    EXPECT_EQ(e.what(), first);
    e.SetErrorMessage(W(u"changed"));
    EXPECT_STREQ(e.what(), "made with");
    EXPECT_EQ(e.what(), first);
}

// Stream output writes the report, then the detail behind "Error Detail: ".
class StreamOutputTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StreamOutputTest, WideStream) {
    const std::string detail = GetParam();
    const wstring context = W(u"ctx");
    const wstring message = W(u"msg");
    // Widening char by char is right only for ASCII, which the parameters of this suite are.
    const wstring wideDetail(detail.begin(), detail.end());
    const CRzXMLException2w e(P(context), 9, P(message), P(wideDetail));
    rzxml_private::rz_wostringstream out;
    out << e;
    // An empty detail drops the label too, so the output is then the report alone.
    const wstring expected = e.ReportErrorMessage() + (detail.empty() ? wstring() : W(u"Error Detail: ") + wideDetail);
    EXPECT_EQ(Show(out.str()), Show(expected));
    EXPECT_TRUE(out.good());
}

TEST_P(StreamOutputTest, NarrowStream) {
    const std::string detail = GetParam();
    const CRzXMLException2 e("ctx", 9, "msg", detail.c_str());
    std::ostringstream out;
    // The bar written afterwards proves that the operator returns a usable stream and adds nothing
    // behind the detail, such as a line end.
    out << e << "|";
    EXPECT_EQ(out.str(), e.ReportErrorMessage() + (detail.empty() ? "" : "Error Detail: " + detail) + "|");
}

INSTANTIATE_TEST_SUITE_P(Details, StreamOutputTest, ::testing::Values("", "x", "longer detail"));

// The string type picks the edition: wide texts raise the wide exception, std::string texts the
// narrow one, which has an empty detail and the message as its what().
TEST(RaiseTest, ThrowXMLExceptionRaisesTheEditionsException) {
    ExpectXMLError([] { CRzXMLImplUtils2w::ThrowXMLException(W(u"c"), 42, W(u"m")); }, 42, "c", "m");
    try {
        CRzXMLImplUtils2w::ThrowXMLException(std::string("c"), 43, std::string("m"));
        // Without this line a call that returned normally would skip the handler and the test
        // would pass.
        ADD_FAILURE() << "no exception";
    } catch (const CRzXMLException2& e) {
        EXPECT_EQ(e.GetErrorContext(), "c");
        EXPECT_EQ(e.GetErrorCode(), 43u);
        EXPECT_EQ(e.GetErrorMessage(), "m");
        EXPECT_EQ(e.GetErrorDetail(), "");
        EXPECT_STREQ(e.what(), "m");
    }
}

// The texts become UTF-8: U+00EF turns into two bytes, and the surrogate pair of U+1F600 into one
// sequence of four bytes rather than two of three. The detail "x" is set on purpose, to show that
// it does not reach the narrow exception.
TEST(RaiseTest, RethrowAsNarrowConvertsTextsAndDropsTheDetail) {
    const wstring context = W(u"CRzXMLNodeImpl2w::GetName()");
    const wstring message = W(u"na\u00efve \U0001F600");
    const wstring detail = W(u"x");
    const CRzXMLException2w wide(P(context), 8, P(message), P(detail));
    try {
        CRzXMLImplUtils2w::RethrowAsNarrow(wide);
        ADD_FAILURE() << "no exception";
    } catch (const CRzXMLException2& e) {
        EXPECT_EQ(e.GetErrorContext(), "CRzXMLNodeImpl2w::GetName()");
        EXPECT_EQ(e.GetErrorCode(), 8u);
        EXPECT_EQ(e.GetErrorMessage(), "na\xC3\xAFve \xF0\x9F\x98\x80");
        EXPECT_EQ(e.GetErrorDetail(), "");
    }
}

// The literal 1013 goes in and kErrorPath is expected back, so the test also ties the constant to
// its number.
TEST(RaiseTest, RaiseMakesAWideExceptionFromAsciiTexts) {
    ExpectXMLError([] { rzxml_private::Raise("Ctx::Op()", 1013, "Path not found"); }, kErrorPath, "Ctx::Op()",
                   "Path not found");
}

// ---- error conversion ----------------------------------------------------------

using rzxml_private::kNodePolicy;
using rzxml_private::kParsePolicy;
using rzxml_private::RunGuarded;

// One kind of thrown object and what each policy must turn it into. The raiser is a plain function
// pointer, so that the table can name free functions; the messages are std::string because some
// are computed from the engine's own texts.
struct ConversionCase {
    const char* name;
    void (*raise)();
    unsigned long nodeCode;  // under kNodePolicy
    std::string nodeMessage;
    unsigned long parseCode;  // under kParsePolicy
    std::string parseMessage;
};

void RaiseDOMWithMessage() { throw xercesc::DOMException(xercesc::DOMException::HIERARCHY_REQUEST_ERR); }
void RaiseDOMWithoutMessage() {
    // A default-made DOMException has no message, and only its code is filled in. This drives the
    // policy's replacement text, "Undefined error", while the code 8 must still come through.
    xercesc::DOMException e;
    e.code = xercesc::DOMException::NOT_FOUND_ERR;
    throw e;
}
void RaiseXMLException() {
    throw xercesc::RuntimeException(__FILE__, __LINE__, xercesc::XMLExcepts::Gen_ParseInProgress);
}
void RaiseTranscodingException() {
    throw xercesc::TranscodingException(__FILE__, __LINE__, xercesc::XMLExcepts::Trans_BadSrcSeq);
}
// An int has no common base with the exception classes, so only a catch-all handler can convert
// it.
void RaiseUnknown() { throw 42; }
void RaiseStd() { throw std::runtime_error("std"); }
// The narrow library exception gets no special treatment: its code 7 and its texts are lost, and
// it converts like any unknown object.
void RaiseNarrow() { throw CRzXMLException2("n", 7, "narrow"); }

// The expected wording is asked from the engine, so the table does not depend on the exact text of
// its messages.
std::string DOMMessage(short code) { return Show(xercesc::DOMException(code).getMessage()); }
// Runs the same raiser as the test case and returns the engine's message. The result is empty if
// nothing was thrown, and exceptions of other types pass through.
std::string EngineMessage(void (*raise)()) {
    try {
        raise();
    } catch (const xercesc::XMLException& e) {
        return Show(e.getMessage());
    }
    return std::string();
}

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, NodePolicy) {
    const ConversionCase& c = GetParam();
    // The guard calls the raiser itself, and its first argument becomes the context of the
    // converted exception.
    ExpectXMLError([&] { RunGuarded("Impl::Op()", kNodePolicy, c.raise); }, c.nodeCode, "Impl::Op()", c.nodeMessage);
}

TEST_P(ConversionTest, ParsePolicy) {
    const ConversionCase& c = GetParam();
    ExpectXMLError([&] { RunGuarded("Impl::Op()", kParsePolicy, c.raise); }, c.parseCode, "Impl::Op()",
                   c.parseMessage);
}

// DOM errors keep their own code under both policies. The node policy reduces everything else here
// to 1000, while the parse policy gives 1009 and keeps the engine's message for an XMLException.
// TranscodingException derives from XMLException, so both rows expect the same treatment.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConversionTest,
    ::testing::Values(
        ConversionCase{"DOMWithMessage", RaiseDOMWithMessage, 3,
                       "DOM Error: " + DOMMessage(xercesc::DOMException::HIERARCHY_REQUEST_ERR), 3,
                       "DOM Error: " + DOMMessage(xercesc::DOMException::HIERARCHY_REQUEST_ERR)},
        ConversionCase{"DOMWithoutMessage", RaiseDOMWithoutMessage, 8, "DOM Error: Undefined error", 8,
                       "DOM Error: Undefined error"},
        ConversionCase{"XMLException", RaiseXMLException, 1000, "Unknown Exception", 1009,
                       EngineMessage(RaiseXMLException)},
        ConversionCase{"TranscodingException", RaiseTranscodingException, 1000, "Unknown Exception", 1009,
                       EngineMessage(RaiseTranscodingException)},
        ConversionCase{"Unknown", RaiseUnknown, 1000, "Unknown Exception", 1009, "Unknown Error"},
        ConversionCase{"StdException", RaiseStd, 1000, "Unknown Exception", 1009, "Unknown Error"},
        ConversionCase{"NarrowException", RaiseNarrow, 1000, "Unknown Exception", 1009, "Unknown Error"}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// An exception already in the library's wide form must not be wrapped again: the inner context
// stays, "Outer::Op()" is not added, and the detail survives.
TEST(ConversionTest, LibraryExceptionPassesUnchanged) {
    const wstring context = W(u"Inner::Op()");
    const wstring message = W(u"inner");
    const wstring detail = W(u"kept");
    const CRzXMLException2w e = CaughtXMLError([&] {
        RunGuarded("Outer::Op()", kNodePolicy, [&] { throw CRzXMLException2w(P(context), 77, P(message), P(detail)); });
    });
    EXPECT_EQ(Show(e.GetErrorContext()), "Inner::Op()");
    EXPECT_EQ(e.GetErrorCode(), 77u);
    EXPECT_EQ(Show(e.GetErrorMessage()), "inner");
    EXPECT_EQ(Show(e.GetErrorDetail()), "kept");
}

// The cipher exception changes its type but keeps its context, code and message, so the guard's
// "Impl::Op()" does not appear.
TEST(ConversionTest, CipherExceptionBecomesALibraryExceptionWithItsOwnTexts) {
    const wstring context = W(u"CRzAESW::DecryptString()");
    const wstring message = W(u"authentication failed");
    ExpectXMLError(
        [&] {
            RunGuarded("Impl::Op()", kNodePolicy, [&] { throw rzi::CRzCryptoExceptionw(P(context), 12, P(message)); });
        },
        12, "CRzAESW::DecryptString()", "authentication failed");
}

TEST(ConversionTest, PolicyFieldsChooseCodePrefixAndContext) {
    // Static storage lets the capture-free lambdas below use the policy.
    static constexpr rzxml_private::ErrorPolicy engineCode{0, "Unknown Error", "Undefined error", true,
                                                    rzxml_private::ErrorPolicy::kEngineCode, "Parse Error: ",
                                                    "Other::Context()"};
    const std::string engine = EngineMessage(RaiseXMLException);
    // With kEngineCode the code comes from the thrown engine exception, the prefix goes before its
    // message, and the context is still the guard's.
    ExpectXMLError([] { RunGuarded("Impl::Op()", engineCode, RaiseXMLException); },
                   xercesc::XMLExcepts::Gen_ParseInProgress, "Impl::Op()", "Parse Error: " + engine);
    // An unknown object has no engine code, so the policy's own 0 and "Unknown Error" are used.
    // Here the policy's "Other::Context()" replaces the guard's context, and the prefix is not
    // applied.
    ExpectXMLError([] { RunGuarded("Impl::Op()", engineCode, RaiseUnknown); }, 0, "Other::Context()",
                   "Unknown Error");

    // The final true narrows the engine branch to transcoding errors, and the empty prefix leaves
    // their message bare.
    static constexpr rzxml_private::ErrorPolicy transcodingOnly{0, "Unknown Error", "Undefined error", true,
                                                         rzxml_private::ErrorPolicy::kEngineCode, "",
                                                         "Other::Context()", true};
    ExpectXMLError([] { RunGuarded("Impl::Op()", transcodingOnly, RaiseTranscodingException); },
                   xercesc::XMLExcepts::Trans_BadSrcSeq, "Impl::Op()", EngineMessage(RaiseTranscodingException));
    // Under this policy any other XMLException counts as unknown: its code and message are dropped
    // for 0, "Unknown Error" and the policy's context.
    ExpectXMLError([] { RunGuarded("Impl::Op()", transcodingOnly, RaiseXMLException); }, 0, "Other::Context()",
                   "Unknown Error");
}

TEST(ConversionTest, ResultsPassThroughTheGuard) {
    EXPECT_EQ(RunGuarded("Impl::Op()", kNodePolicy, [] { return 5; }), 5);
    int value = 1;
    // The lambda spells out int& because a deduced return type would be a plain int. Comparing
    // addresses then shows that the guard returns the reference itself and not a copy.
    int& ref = RunGuarded("Impl::Op()", kNodePolicy, [&]() -> int& { return value; });
    EXPECT_EQ(&ref, &value);
}

}  // namespace
