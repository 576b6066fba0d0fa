// Element-name validation.
#include "rzi/RzXMLUtils2.h"

#include <xercesc/util/XMLChar.hpp>

#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"

namespace rzi {

// A name with an embedded NUL is judged by the text before it.
long CRzXMLUtils2w::IsValidElementName(const wstring& name) {
    const std::size_t length = name.find(static_cast<unsigned short>(0));
    const std::size_t count = length == wstring::npos ? name.size() : length;
    if (count == 0) return 0;
    return xercesc::XMLChar1_0::isValidName(rzxml_private::ToXMLCh(name), count) ? 1 : 0;
}

long CRzXMLUtils2::IsValidElementName(const std::string& name) {
    return CRzXMLUtils2w::IsValidElementName(gXMLImplUtils.TranscodeFromUTF8(name));
}

}  // namespace rzi
