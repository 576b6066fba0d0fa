// Shared helpers of the data-store tests.
#ifndef RZXML2_TESTS_DATA_DATA_TEST_SUPPORT_H
#define RZXML2_TESTS_DATA_DATA_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "frame/RzXMLImplUtils2w.h"
#include "rzi/RzXMLData2.h"
#include "support/test_support.h"

namespace datatest {

using rzi::CRzXMLData2w;
using rzi::wstring;

using rztest::N;
using rztest::RaisesCode;
using rztest::RaisesLibraryError;
using rztest::W;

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
    return rztest::RaisesXML(std::forward<F>(action), code, context, message);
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
