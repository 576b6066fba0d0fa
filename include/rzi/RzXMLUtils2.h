// Element-name validation.
#ifndef RZI_RZXMLUTILS2_H
#define RZI_RZXMLUTILS2_H

#include <string>

#include "rzi/RzXMLExport.h"

namespace rzi {

class RZXML2_API CRzXMLUtils2w {
public:
    // 1 when the text up to its first NUL is an XML 1.0 Name, else 0.
    static long IsValidElementName(const wstring& name);
    CRzXMLUtils2w& operator=(const CRzXMLUtils2w&) = default;
};

class RZXML2_API CRzXMLUtils2 {
public:
    // The same test for a UTF-8 name.
    static long IsValidElementName(const std::string& name);
    CRzXMLUtils2& operator=(const CRzXMLUtils2&) = default;
};

}  // namespace rzi

#endif
