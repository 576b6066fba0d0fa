// The selections the fast path is compared with.
#ifndef RZXML2_TESTS_FASTPATH_XALANREFERENCE_H
#define RZXML2_TESTS_FASTPATH_XALANREFERENCE_H

#include <string>
#include <vector>

#include <xercesc/dom/DOMNode.hpp>

#include "rzi/RzXMLExport.h"

namespace fastpath_test {

struct Selection {
    bool failed = false;  // an exception: code, context and message below
    unsigned long code = 0;
    std::string context;
    std::string message;
    std::vector<xercesc::DOMNode*> nodes;
};

// Xalan alone (the reference).
Selection SelectByXalan(const xercesc::DOMNode* context, const rzi::wstring& expression);

// The selection every node handle uses: the fast path, Xalan for what it
// declines.
Selection SelectRouted(const xercesc::DOMNode* context, const rzi::wstring& expression, bool firstOnly);

bool SameOutcome(const Selection& a, const Selection& b);
std::string Describe(const Selection& s);

}  // namespace fastpath_test

#endif
