// Export macro and the text types shared by every public header.
#ifndef RZI_RZXMLEXPORT_H
#define RZI_RZXMLEXPORT_H

#include <string>

// Marks the classes that form the library's exported interface. Everything
// else in the library is compiled with hidden visibility.
#define RZXML2_API __attribute__((visibility("default")))

namespace rzi {

// UTF-16 text of the wide edition: one element per UTF-16 code unit.
using wstring = std::basic_string<unsigned short>;

// Makes a wide string from a UTF-16 literal: MakeWString(u"text").
inline wstring MakeWString(const char16_t* text) {
    wstring out;
    if (text) {
        for (; *text; ++text) out.push_back(static_cast<unsigned short>(*text));
    }
    return out;
}

// UTF-8 text as a wide string, by the library's own transcoding rules: the
// result ends at the first zero byte, and any malformed sequence (also one
// cut off at the end, or behind a zero byte) raises CRzXMLException2w code
// 78, context "CRzXMLImplUtils2w::TranscodeFromUTF8()", message
// "Malformed UTF-8 at byte N" with N the offset of its first byte.
RZXML2_API wstring MakeWStringFromUTF8(const std::string& utf8);

// A wide string as UTF-8 text, by the same rules: the result ends at the
// first zero unit and unpaired surrogates are dropped.
RZXML2_API std::string MakeUTF8String(const wstring& text);

}  // namespace rzi

#endif
