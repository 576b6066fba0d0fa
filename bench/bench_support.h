// What the benchmarks share: the orders document they measure and the
// hand-written Xerces walk each library path is paired with.
#ifndef RZXML2_BENCH_BENCH_SUPPORT_H
#define RZXML2_BENCH_BENCH_SUPPORT_H

#include <cstddef>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

#include "rzi/RzXMLExport.h"

namespace rzbench {

// <orders> with `orders` order elements, each
//   <order id="N" status="open"><customer>Customer N</customer><amount>N.50</amount></order>
// indented (a white-space text node between orders) or compact, as the data
// store writes documents. 10,000 orders are about 1 MB of text.
inline std::string OrdersText(std::size_t orders, bool indented) {
    std::string text = indented ? "<orders>\n" : "<orders>";
    for (std::size_t i = 1; i <= orders; ++i) {
        const std::string n = std::to_string(i);
        text += std::string(indented ? "  " : "") + "<order id=\"" + n + "\" status=\"open\"><customer>Customer " + n +
                "</customer><amount>" + n + ".50</amount></order>" + (indented ? "\n" : "");
    }
    return text + "</orders>\n";
}

inline rzi::wstring Wide(const std::string& utf8) { return rzi::MakeWStringFromUTF8(utf8); }

inline bool IsElementNamed(const xercesc::DOMNode* node, const char16_t* name) {
    return node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE && xercesc::XMLString::equals(node->getNodeName(), name);
}

// The n-th (1-based) child element of parent called name, or null.
inline xercesc::DOMNode* NthChildElement(const xercesc::DOMNode* parent, const char16_t* name, long n) {
    for (xercesc::DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        if (IsElementNamed(child, name) && --n == 0) return child;
    }
    return nullptr;
}

// What a programmer would write for /orders/order[position]/customer.
inline xercesc::DOMNode* WalkToCustomer(const xercesc::DOMDocument* doc, long position) {
    const xercesc::DOMElement* orders = doc->getDocumentElement();
    if (!orders || !IsElementNamed(orders, u"orders")) return nullptr;
    const xercesc::DOMNode* order = NthChildElement(orders, u"order", position);
    return order ? NthChildElement(order, u"customer", 1) : nullptr;
}

// The first text child of element, or null.
inline xercesc::DOMNode* FirstText(const xercesc::DOMNode* element) {
    for (xercesc::DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() == xercesc::DOMNode::TEXT_NODE) return child;
    }
    return nullptr;
}

}  // namespace rzbench

#endif
