// The hex text form of binary values: "0x" followed by two lower-case hex
// digits per byte, the high four bits first.
#ifndef RZXML2_DATA_HEXBINCV_H
#define RZXML2_DATA_HEXBINCV_H

#include <cstddef>
#include <string>

#include "rzi/RzXMLExport.h"

namespace rzxml_private {

class hexbincv {
public:
    // Context and message of the malformed-text error.
    static constexpr const char* kContext = "CRzXMLDataImpl::GetBinaryData()";
    static constexpr const char* kMessage = "Invalid Binary Data";

    // "0x" and the digits of count bytes; reads nothing beyond bytes[count - 1].
    static rzi::wstring Encode(const unsigned char* bytes, std::size_t count);
    static rzi::wstring Encode(const std::string& bytes);

    // The bytes of a hex text: with L the length of its UTF-8 form, (L - 2) / 2
    // bytes from the pairs after "0x", so that a last lone unit is ignored.
    // Code 1002 "Invalid Binary Data" is raised when the text does not begin
    // with "0x" or a unit decoded as a digit is none of 0-9, a-f, A-F.
    static std::string Decode(const rzi::wstring& text);
};

}  // namespace rzxml_private

#endif
