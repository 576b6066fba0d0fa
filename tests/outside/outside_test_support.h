// Text helpers of the outside component tests: one traits type per text
// type, so that the wide and narrow classes run the same test cases.
#ifndef RZXML2_TESTS_OUTSIDE_OUTSIDE_TEST_SUPPORT_H
#define RZXML2_TESTS_OUTSIDE_OUTSIDE_TEST_SUPPORT_H

#include <string>

#include "rzi/RzXMLExport.h"
#include "support/test_support.h"

namespace outside_test {

struct WideText {
    using Text = rzi::wstring;
    using Unit = unsigned short;
    static Text T(const char* ascii) {
        Text out;
        while (*ascii) out.push_back(static_cast<unsigned char>(*ascii++));
        return out;
    }
};

struct NarrowText {
    using Text = std::string;
    using Unit = char;
    static Text T(const char* ascii) { return ascii; }
};

using rztest::W;

}  // namespace outside_test

#endif
