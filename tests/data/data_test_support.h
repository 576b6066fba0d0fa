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
using rztest::RaisesNotInitialized;
using rztest::RaisesXML;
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

// A store whose cursor handle exists but holds no node: placed on the
// document node and then moved above it.
inline void EmptyTheCursor(rzi::CRzXMLData2w& store) {
    ASSERT_EQ(store.CursorToRoot(), 1);
    ASSERT_EQ(store.CursorToParent(), 1);
    ASSERT_EQ(store.CursorToParent(), 1);
}

}  // namespace datatest

#endif
