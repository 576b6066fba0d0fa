// The library's wide output string stream: a growable UTF-16 buffer that
// grows geometrically, so that writing a whole document unit by unit costs
// amortised constant time per unit.
#ifndef RZXML2_FRAME_RZ_STRINGSTREAM_H
#define RZXML2_FRAME_RZ_STRINGSTREAM_H

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace rzxml_private {

template <class CharT, class Traits = std::char_traits<CharT>, class Alloc = std::allocator<CharT>>
class rz_basic_stringbuf;  // defined by the frame

template <class CharT, class Traits = std::char_traits<CharT>, class Alloc = std::allocator<CharT>>
class rz_basic_ostringstream;  // defined by the frame

}  // namespace rzxml_private

#endif
