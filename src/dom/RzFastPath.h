// Direct evaluation of simple XPath location paths on the parser DOM.
#ifndef RZXML2_DOM_RZFASTPATH_H
#define RZXML2_DOM_RZFASTPATH_H

#include <vector>

#include <xercesc/dom/DOMNode.hpp>

#include "rzi/RzXMLExport.h"

namespace rzxml_private {

// When expression is a simple location path that this evaluator fully
// understands, evaluates it from context exactly as XPath 1.0 would, appends
// the nodes to out in document order and returns true (firstOnly: stops at
// the first node). Otherwise returns false and leaves out untouched, and the
// caller evaluates with Xalan.
bool TrySelectFast(const xercesc::DOMNode* context, const rzi::wstring& expression, bool firstOnly,
                   std::vector<xercesc::DOMNode*>& out);

}  // namespace rzxml_private

#endif
