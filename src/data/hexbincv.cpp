#include "data/hexbincv.h"

#include "frame/RzErrorGuard.h"
#include "frame/RzXMLImplUtils2w.h"

namespace rzxml_private {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// The value of a hex digit, or -1 for any other unit.
int DigitValue(unsigned short unit) {
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
    return -1;
}

}  // namespace

rzi::wstring hexbincv::Encode(const unsigned char* bytes, std::size_t count) {
    rzi::wstring text;
    text.reserve(2 * count + 2);
    text.push_back('0');
    text.push_back('x');
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(static_cast<unsigned short>(kDigits[bytes[i] >> 4]));
        text.push_back(static_cast<unsigned short>(kDigits[bytes[i] & 0x0f]));
    }
    return text;
}

rzi::wstring hexbincv::Encode(const std::string& bytes) {
    return Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string hexbincv::Decode(const rzi::wstring& text) {
    if (text.size() < 2 || text[0] != '0' || text[1] != 'x') Raise(kContext, kErrorInvalidBinaryData, kMessage);
    // The byte count comes from the length of the UTF-8 form, so that what
    // follows the last whole pair (a lone digit, a line feed) is ignored.
    const std::string utf8 = rzi::gXMLImplUtils.TransCodeToUTF8(text);
    const std::size_t count = (utf8.size() - 2) / 2;
    std::string bytes(count, '\0');
    for (std::size_t k = 0; k < count; ++k) {
        const int high = DigitValue(static_cast<unsigned char>(utf8[2 + 2 * k]));
        const int low = DigitValue(static_cast<unsigned char>(utf8[3 + 2 * k]));
        if (high < 0 || low < 0) Raise(kContext, kErrorInvalidBinaryData, kMessage);
        bytes[k] = static_cast<char>(high * 16 + low);
    }
    return bytes;
}

}  // namespace rzxml_private
