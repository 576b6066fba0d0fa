// Everyday task: walk an element's children and attributes.
//
// begin()/end() step over an element's child elements (text and comments are
// skipped); attr_begin()/attr_end() over its attributes. Dereferencing an
// iterator gives a handle to the current node; copy it to keep it.
#include <rzi/RzXML2.h>

#include "run_example.h"

#include <iostream>
#include <string>

namespace {

struct Totals {
    int elements = 0;
    int attributes = 0;
};

// Prints element and everything below it, one element per line, indented by depth.
void Walk(rzi::CRzXMLElement2w element, int depth, Totals& totals) {
    ++totals.elements;
    std::cout << std::string(2 * depth, ' ') << rzi::MakeUTF8String(element.GetName());
    for (auto attr = element.attr_begin(); attr != element.attr_end(); ++attr) {
        ++totals.attributes;
        std::cout << " " << rzi::MakeUTF8String(attr->GetName()) << "=\"" << rzi::MakeUTF8String(attr->GetValue())
                  << "\"";
    }
    std::cout << "\n";
    for (auto child = element.begin(); child != element.end(); ++child) {
        Walk(*child, depth + 1, totals);  // *child is copied into the parameter
    }
}

}  // namespace

int main() {
    const auto W = rzi::MakeWStringFromUTF8;
    return RunExample([&] {
        rzi::CRzXMLDocument2w doc;
        doc.LoadXML(W("<shop name=\"corner\" open=\"yes\">"
                      "  <!-- stock -->"
                      "  <shelf row=\"1\"><item sku=\"A7\">tea</item></shelf>"
                      "  <shelf row=\"2\"/>"
                      "</shop>"));

        Totals totals;
        Walk(doc.GetDocumentElement(), 0, totals);

        // Looking one child or attribute up by name.
        rzi::CRzXMLElement2w shop = doc.GetDocumentElement();
        auto shelf = shop.find(W("shelf"));
        if (shelf != shop.end()) std::cout << "first shelf row " << rzi::MakeUTF8String(shelf->GetAttribute(W("row"))) << "\n";
        if (shop.attr_find(W("closed")) == shop.attr_end()) std::cout << "no attribute 'closed'\n";

        std::cout << totals.elements << " elements, " << totals.attributes << " attributes\n";
    });
}
