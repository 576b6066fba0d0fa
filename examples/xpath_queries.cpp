// Everyday task: run XPath queries over a document.
//
// SelectNodes returns every node an expression selects, in document order;
// SelectSingleNode returns the first one, or an empty handle (== 0) when
// nothing matches. A relative expression starts at the node it is called on.
#include <rzi/RzXML2.h>

#include "run_example.h"

#include <iostream>
#include <string>

int main() {
    using rzi::MakeUTF8String;
    const auto W = rzi::MakeWStringFromUTF8;

    return RunExample([&] {
        rzi::CRzXMLDocument2w doc;
        doc.LoadXML(W("<library>"
                      "<book year=\"1813\" lang=\"en\"><title>Pride and Prejudice</title><author>Austen</author></book>"
                      "<book year=\"1922\" lang=\"en\"><title>Ulysses</title><author>Joyce</author></book>"
                      "<book year=\"1965\" lang=\"en\"><title>Dune</title><author>Herbert</author></book>"
                      "<book year=\"1857\" lang=\"fr\"><title>Madame Bovary</title><author>Flaubert</author></book>"
                      "</library>"));

        // Every title, in document order.
        std::cout << "titles:\n";
        for (const rzi::CRzXMLNode2w& title : doc.SelectNodes(W("/library/book/title"))) {
            std::cout << "  " << MakeUTF8String(title.GetFirstChild().GetValue()) << "\n";
        }

        // A predicate on an attribute; the first match only.
        rzi::CRzXMLNode2w french = doc.SelectSingleNode(W("/library/book[@lang='fr']/title/text()"));
        std::cout << "in French: " << MakeUTF8String(french.GetValue()) << "\n";

        // Attribute nodes can be selected too.
        std::cout << "years:";
        for (const rzi::CRzXMLNode2w& year : doc.SelectNodes(W("//book/@year"))) {
            std::cout << " " << MakeUTF8String(year.GetValue());
        }
        std::cout << "\n";

        // A relative expression from an element: the author of the second book.
        rzi::CRzXMLElement2w second = doc.SelectSingleNode(W("/library/book[2]"));
        std::cout << "second book by " << MakeUTF8String(second.SelectSingleNode(W("author")).GetFirstChild().GetValue())
                  << "\n";

        // No match is an empty handle, not an error.
        if (doc.SelectSingleNode(W("/library/magazine")) == 0) std::cout << "no magazines\n";

        // A malformed expression is an error (code 1010 with the engine's message).
        try {
            doc.SelectNodes(W("/library/book[@year>"));
        } catch (const rzi::CRzXMLException2w& e) {
            std::cout << "bad expression: error " << e.GetErrorCode() << "\n";
        }

        std::cout << "books after 1900: " << doc.SelectNodes(W("/library/book[@year > 1900]")).size() << "\n";
    });
}
