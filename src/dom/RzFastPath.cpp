#include "dom/RzFastPath.h"

namespace rzxml_private {

// Placeholder until the direct evaluator lands: every expression goes to Xalan.
bool TrySelectFast(const xercesc::DOMNode*, const rzi::wstring&, bool, std::vector<xercesc::DOMNode*>&) {
    return false;
}

}  // namespace rzxml_private
