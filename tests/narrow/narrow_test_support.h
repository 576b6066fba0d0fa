// Helpers of the narrow-edition tests: the outcome of one operation in
// either edition (its text result or the exception it raised, in UTF-8),
// so that the two editions can be compared field by field.
#ifndef RZXML2_TESTS_NARROW_NARROW_TEST_SUPPORT_H
#define RZXML2_TESTS_NARROW_NARROW_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "rzi/RzXML2.h"
#include "rzi/RzXMLMsg2.h"
#include "rzi/RzXSL2.h"
#include "support/test_support.h"

namespace narrowtest {

using rzi::wstring;
using rztest::N;
using rztest::W;

// Non-ASCII text used throughout: é (two UTF-8 bytes), 中 (three) and an
// emoji outside the BMP (four bytes, a surrogate pair in UTF-16).
inline const std::string kE = "\xC3\xA9";
inline const std::string kZhong = "\xE4\xB8\xAD";
inline const std::string kEmoji = "\xF0\x9F\x98\x80";

// What an operation produced: a text, or the fields of the exception.
struct Outcome {
    bool raised = false;
    bool wideClass = false;  // the exception was a CRzXMLException2w
    std::string value;
    unsigned long code = 0;
    std::string context;
    std::string message;
    std::string detail;

    bool operator==(const Outcome& o) const {
        return raised == o.raised && wideClass == o.wideClass && value == o.value && code == o.code &&
               context == o.context && message == o.message && detail == o.detail;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    if (!o.raised) return out << "value \"" << o.value << "\"";
    return out << (o.wideClass ? "CRzXMLException2w(" : "CRzXMLException2(") << o.code << ", \"" << o.context
               << "\", \"" << o.message << "\", detail \"" << o.detail << "\")";
}

// Runs f (returning the wide or the narrow text) and records the outcome;
// texts of the wide edition are recorded in UTF-8.
template <class F>
Outcome Capture(F&& f) {
    Outcome o;
    auto record = [&](bool wideClass, unsigned long code, std::string context, std::string message,
                      std::string detail) {
        o.raised = true;
        o.wideClass = wideClass;
        o.code = code;
        o.context = std::move(context);
        o.message = std::move(message);
        o.detail = std::move(detail);
    };
    try {
        auto result = std::forward<F>(f)();
        if constexpr (std::is_same_v<decltype(result), wstring>) {
            o.value = N(result);
        } else {
            o.value = result;
        }
    } catch (const rzi::CRzXMLException2w& e) {
        record(true, e.GetErrorCode(), N(e.GetErrorContext()), N(e.GetErrorMessage()), N(e.GetErrorDetail()));
    } catch (const rzi::CRzXMLException2& e) {
        record(false, e.GetErrorCode(), e.GetErrorContext(), e.GetErrorMessage(), e.GetErrorDetail());
    }
    return o;
}

// What the narrow edition must produce for a wide outcome: the same text in
// UTF-8, or the narrow exception with the same code, context and message
// and an empty detail.
inline Outcome NarrowOf(Outcome wide) {
    if (wide.raised) {
        wide.wideClass = false;
        wide.detail.clear();
    }
    return wide;
}

// Success when f raises CRzXMLException2 with exactly this code, context
// and message and an empty detail.
template <class F>
::testing::AssertionResult RaisesNarrow(F&& f, unsigned long code, const std::string& context,
                                        const std::string& message) {
    Outcome expected;
    expected.raised = true;
    expected.code = code;
    expected.context = context;
    expected.message = message;
    const Outcome got = Capture([&] {
        std::forward<F>(f)();
        return std::string();
    });
    if (got == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", expected " << expected;
}

}  // namespace narrowtest

#endif
