// Shared helpers of the data-store tests.
#ifndef RZXML2_TESTS_DATA_DATATESTSUPPORT_H
#define RZXML2_TESTS_DATA_DATATESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "frame/RzXMLImplUtils2w.h"
#include "rzi/RzXMLData2.h"

namespace datatest {

using rzi::wstring;

inline wstring W(const char16_t* text) { return rzi::MakeWString(text); }
inline wstring W(const std::string& ascii) { return wstring(ascii.begin(), ascii.end()); }
inline std::string N(const wstring& text) { return rzi::gXMLImplUtils.TransCodeToUTF8(text); }

// The compact text of the store's whole document.
inline std::string Text(const rzi::CRzXMLData2w& store) {
    wstring text;
    store.GetSubset(text, W(u"/"));
    return N(text);
}

inline std::string Text(const rzi::CRzXMLDataImpl2w& store) {
    wstring text;
    store.GetSubset(text, W(u"/"));
    return N(text);
}

// Success when action raises CRzXMLException2w with exactly this code,
// context and message (and an empty detail).
template <class F>
::testing::AssertionResult Raises(F&& action, unsigned long code, const std::string& context,
                                  const std::string& message) {
    try {
        std::forward<F>(action)();
    } catch (const rzi::CRzXMLException2w& e) {
        const std::string gotContext = N(e.GetErrorContext());
        const std::string gotMessage = N(e.GetErrorMessage());
        if (e.GetErrorCode() == code && gotContext == context && gotMessage == message && e.GetErrorDetail().empty()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "raised (" << e.GetErrorCode() << ", \"" << gotContext << "\", \""
                                             << gotMessage << "\", detail \"" << N(e.GetErrorDetail())
                                             << "\"), expected (" << code << ", \"" << context << "\", \""
                                             << message << "\")";
    } catch (...) {
        return ::testing::AssertionFailure() << "raised something other than CRzXMLException2w";
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

// Success when action raises CRzXMLException2w with this code.
template <class F>
::testing::AssertionResult RaisesCode(F&& action, unsigned long code) {
    try {
        std::forward<F>(action)();
    } catch (const rzi::CRzXMLException2w& e) {
        if (e.GetErrorCode() == code) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised code " << e.GetErrorCode() << " (\""
                                             << N(e.GetErrorContext()) << "\", \"" << N(e.GetErrorMessage())
                                             << "\"), expected " << code;
    } catch (...) {
        return ::testing::AssertionFailure() << "raised something other than CRzXMLException2w";
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

// Success when action raises CRzXMLException2w (a cipher failure must
// arrive as the library's exception, never as the cipher's own).
template <class F>
::testing::AssertionResult RaisesLibraryError(F&& action) {
    try {
        std::forward<F>(action)();
    } catch (const rzi::CRzXMLException2w&) {
        return ::testing::AssertionSuccess();
    } catch (...) {
        return ::testing::AssertionFailure() << "raised something other than CRzXMLException2w";
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

// A store whose cursor handle exists but holds no node: placed on the
// document node and then moved above it.
inline void EmptyTheCursor(rzi::CRzXMLData2w& store) {
    ASSERT_EQ(store.CursorToRoot(), 1);
    ASSERT_EQ(store.CursorToParent(), 1);
    ASSERT_EQ(store.CursorToParent(), 1);
}

}  // namespace datatest

#endif
