// Conversions between the library's UTF-16 strings and the parser's XMLCh
// text. XMLCh is char16_t here and has the size and layout of unsigned short,
// so pointers are converted, never copied.
#ifndef RZXML2_FRAME_RZXMLCH_H
#define RZXML2_FRAME_RZXMLCH_H

#include <xercesc/util/XercesDefs.hpp>

#include "rzi/RzXMLExport.h"

namespace rzxml_private {

static_assert(sizeof(XMLCh) == sizeof(unsigned short), "XMLCh must be a 16-bit code unit");

inline const XMLCh* ToXMLCh(const rzi::wstring& s) { return reinterpret_cast<const XMLCh*>(s.c_str()); }
inline const XMLCh* ToXMLCh(const unsigned short* s) { return reinterpret_cast<const XMLCh*>(s); }
inline const unsigned short* FromXMLChPtr(const XMLCh* s) { return reinterpret_cast<const unsigned short*>(s); }

// Copies zero-terminated parser text; a null pointer gives the empty text.
inline rzi::wstring FromXMLCh(const XMLCh* s) {
    return s ? rzi::wstring(FromXMLChPtr(s)) : rzi::wstring();
}
inline rzi::wstring FromXMLCh(const XMLCh* s, std::size_t length) {
    return s ? rzi::wstring(FromXMLChPtr(s), length) : rzi::wstring();
}

// Appends 7-bit ASCII text (the library's own context and message texts)
// to a string of any code unit type; null appends nothing.
template <class Text>
void AppendAscii(Text& out, const char* ascii) {
    if (!ascii) return;
    for (; *ascii; ++ascii) out.push_back(static_cast<typename Text::value_type>(static_cast<unsigned char>(*ascii)));
}

// 7-bit ASCII text widened to UTF-16.
inline rzi::wstring Ascii(const char* s) {
    rzi::wstring out;
    AppendAscii(out, s);
    return out;
}

}  // namespace rzxml_private

#endif
