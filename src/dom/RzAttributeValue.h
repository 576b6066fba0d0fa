// Reading an attribute's value without the engine's dynamic casts.
#ifndef RZXML2_DOM_RZATTRIBUTEVALUE_H
#define RZXML2_DOM_RZATTRIBUTEVALUE_H

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNode.hpp>

namespace rzxml_private {

// The value of attribute, as its getValue gives it. The engine's getValue
// makes a dynamic cast on every call, which dominated lookups by attribute
// value; a value held in one text node (every parsed attribute, every one
// set through the library) is read from that node directly.
inline const XMLCh* AttributeValue(const xercesc::DOMAttr* attribute) {
    const xercesc::DOMNode* first = attribute->getFirstChild();
    if (first && !first->getNextSibling() && first->getNodeType() == xercesc::DOMNode::TEXT_NODE) {
        return first->getNodeValue();
    }
    return attribute->getValue();
}

inline const XMLCh* AttributeValue(const xercesc::DOMNode* attribute) {
    return AttributeValue(static_cast<const xercesc::DOMAttr*>(attribute));
}

}  // namespace rzxml_private

#endif
