// A program outside the project that uses the installed library: prints the
// header version, then builds a small document and prints its text.
#include <rzi/RzXML2.h>

#include <iostream>

static_assert(RZXML2_VERSION == RZXML2_VERSION_MAJOR * 10000 + RZXML2_VERSION_MINOR * 100 + RZXML2_VERSION_PATCH,
              "the version number is made of its parts");

int main() {
    using namespace rzi;
    std::cout << "rzxml2 " << RZXML2_VERSION_MAJOR << '.' << RZXML2_VERSION_MINOR << '.' << RZXML2_VERSION_PATCH
              << " (" << RZXML2_VERSION_STRING << ")" << std::endl;
    try {
        CRzXMLDocument2w doc;
        doc.LoadXML(MakeWString(u"<greeting/>"));
        CRzXMLElement2w root = doc.GetDocumentElement();
        root.SetAttribute(MakeWString(u"lang"), MakeWString(u"en"));
        root.SetValue(MakeWStringFromUTF8("hello"));
        std::cout << doc.GetUTF8Subset() << std::endl;
    } catch (const CRzXMLException2w& e) {
        std::cerr << "error " << e.GetErrorCode() << std::endl;
        return 1;
    }
    return 0;
}
