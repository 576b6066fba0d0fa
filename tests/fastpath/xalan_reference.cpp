/*
 * Runs one XPath expression through a chosen selection route and folds the result, nodes or a
 * library error, into a plain Selection that tests can compare and print. The route functions
 * differ only in the call they hand to Capture, so SameOutcome can set any two of them side by
 * side. Setting reads the numbers that steer longer runs.
 */
#include "fastpath/fastpath_test_support.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "dom/RzXPath.h"
#include "rzi/RzXMLException2.h"

namespace fastpath_test {

namespace {

// Only CRzXMLException2w becomes part of the outcome; any other exception leaves Capture and fails
// the calling test.
template <class F>
Selection Capture(F&& select) {
    Selection s;
    try {
        select(s.nodes);
    } catch (const rzi::CRzXMLException2w& e) {
        s.failed = true;
        s.code = e.GetErrorCode();
        s.context = Narrow(e.GetErrorContext());
        s.message = Narrow(e.GetErrorMessage());
        // The route may have added nodes before it threw; they are dropped so that two failures
        // compare by error alone.
        s.nodes.clear();
    }
    return s;
}

}  // namespace

Selection SelectByXalan(const xercesc::DOMNode* context, const rzi::wstring& expression) {
    return Capture([&](std::vector<xercesc::DOMNode*>& out) { rzxml_private::SelectWithXalan(context, expression, out); });
}

Selection SelectByXalanOverWrapper(const xercesc::DOMNode* context, const rzi::wstring& expression) {
    return Capture([&](std::vector<xercesc::DOMNode*>& out) {
        rzxml_private::SelectWithXalanOverWrapper(context, expression, out);
    });
}

Selection SelectRouted(const xercesc::DOMNode* context, const rzi::wstring& expression, bool firstOnly) {
    return Capture([&](std::vector<xercesc::DOMNode*>& out) {
        rzxml_private::SelectNodesFromDOM(context, expression, firstOnly, out);
    });
}

// The command line wins over the environment. With flag "tree-diff-count", "--tree-diff-count=50"
// gives 50; text that does not start with a number makes std::stoul throw.
unsigned long Setting(const char* flag, const char* variable, unsigned long fallback) {
    const std::string prefix = std::string("--") + flag + "=";
    for (const std::string& arg : testing::internal::GetArgvs()) {
        if (arg.compare(0, prefix.size(), prefix) == 0) return std::stoul(arg.substr(prefix.size()));
    }
    if (const char* value = std::getenv(variable)) return std::stoul(value);
    return fallback;
}

// Nodes are compared by address and in order, so both selections must come from the same document.
bool SameOutcome(const Selection& a, const Selection& b) {
    return a.failed == b.failed && a.code == b.code && a.context == b.context && a.message == b.message &&
           a.nodes == b.nodes;
}

std::string Describe(const Selection& s) {
    if (s.failed) return "error " + std::to_string(s.code) + " (" + s.context + ") \"" + s.message + "\"";
    return DescribeNodes(s.nodes);
}

}  // namespace fastpath_test
