// What every consumer program checks, however it is linked or loaded: the
// header version, a small document built and printed, and an expression
// with a number too large for Xalan's number conversion, which the library
// must refuse with an error instead of letting the process abort.
#ifndef RZXML2_CONSUMER_RUN_H
#define RZXML2_CONSUMER_RUN_H

#include <rzi/RzXML2.h>

#include <iostream>
#include <string>

static_assert(RZXML2_VERSION == RZXML2_VERSION_MAJOR * 10000 + RZXML2_VERSION_MINOR * 100 + RZXML2_VERSION_PATCH,
              "the version number is made of its parts");

inline int RunConsumer() {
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
    try {
        CRzXMLDocument2w doc;
        doc.LoadXML(MakeWString(u"<r/>"));
        doc.SelectNodes(MakeWStringFromUTF8("/r[1" + std::string(200, '0') + "]"));
        std::cerr << "a number of 1E200 was converted without error" << std::endl;
        return 1;
    } catch (const CRzXMLException2w& e) {
        std::cout << "huge number refused with " << e.GetErrorCode() << std::endl;
    }
    return 0;
}

#endif
