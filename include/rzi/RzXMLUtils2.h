// Element-name validation.
#ifndef RZI_RZXMLUTILS2_H
#define RZI_RZXMLUTILS2_H

#include <string>

#include "rzi/RzXMLExport.h"

namespace rzi {

// Name checks for callers that build names from outside input.
class RZXML2_API CRzXMLUtils2w {
public:
    // 1 when the text up to its first NUL is an XML 1.0 Name, else 0; never
    // raises. Namespaces play no part (`a:b:c` passes); the empty string, a
    // leading digit or a blank give 0.
    static long IsValidElementName(const wstring& name);
    CRzXMLUtils2w& operator=(const CRzXMLUtils2w&) = default;
};

// The narrow twin of CRzXMLUtils2w.
class RZXML2_API CRzXMLUtils2 {
public:
    // The same test for a UTF-8 name. Malformed UTF-8 raises code 78
    // "Malformed UTF-8 at byte N", context
    // "CRzXMLImplUtils2w::TranscodeFromUTF8()", as a CRzXMLException2w (the
    // wide exception).
    static long IsValidElementName(const std::string& name);
    CRzXMLUtils2& operator=(const CRzXMLUtils2&) = default;
};

}  // namespace rzi

#endif
