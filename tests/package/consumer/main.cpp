// A program outside the project that uses the installed library: builds a
// small document and prints its text.
#include <rzi/RzXML2.h>

#include <iostream>

int main() {
    using namespace rzi;
    try {
        CRzXMLDocument2w doc;
        doc.LoadXML(MakeWString(u"<greeting/>"));
        CRzXMLElement2w root = doc.GetDocumentElement();
        root.SetAttribute(MakeWString(u"lang"), MakeWString(u"en"));
        root.SetValue(MakeWString(u"hello"));
        std::cout << doc.GetUTF8Subset() << std::endl;
    } catch (const CRzXMLException2w& e) {
        std::cerr << "error " << e.GetErrorCode() << std::endl;
        return 1;
    }
    return 0;
}
