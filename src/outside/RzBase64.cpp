// The base64 codec of the cipher component's text form.
#include <array>

#include "outside/RzCipher.h"

namespace rzxml_private {
namespace cipher {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr signed char kInvalid = -1;
constexpr signed char kSpace = -2;
constexpr signed char kPad = -3;

// Value of each byte: 0..63 for the alphabet, or one of the markers above.
constexpr std::array<signed char, 256> MakeDecodeTable() {
    std::array<signed char, 256> table{};
    for (auto& entry : table) entry = kInvalid;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    for (unsigned char c : {' ', '\t', '\r', '\n'}) table[c] = kSpace;
    table['='] = kPad;
    return table;
}
constexpr std::array<signed char, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64Encode(const std::string& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto byteAt = [&bytes](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned long group = (byteAt(i) << 16) | (byteAt(i + 1) << 8) | byteAt(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[(group >> shift) & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const unsigned long group = (byteAt(i) << 16) | (rest == 2 ? byteAt(i + 1) << 8 : 0);
        text.push_back(kAlphabet[(group >> 18) & 63]);
        text.push_back(kAlphabet[(group >> 12) & 63]);
        text.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

bool Base64Decode(const std::string& text, std::string& bytes) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned long group = 0;
    int digits = 0;   // alphabet characters in the current group of four
    int padding = 0;  // '=' seen; only white space and '=' may follow
    for (unsigned char c : text) {
        const signed char value = kDecodeTable[c];
        if (value == kSpace) continue;
        if (value == kInvalid) return false;
        if (value == kPad) {
            // Padding completes a group that holds two or three characters.
            if (digits + padding < 2 || digits + padding >= 4) return false;
            ++padding;
            continue;
        }
        if (padding > 0) return false;
        group = (group << 6) | static_cast<unsigned long>(value);
        if (++digits == 4) {
            out.push_back(static_cast<char>((group >> 16) & 0xFF));
            out.push_back(static_cast<char>((group >> 8) & 0xFF));
            out.push_back(static_cast<char>(group & 0xFF));
            group = 0;
            digits = 0;
        }
    }
    if (digits + padding == 0) {
        bytes.swap(out);
        return true;
    }
    // A final group must be completed to four by padding, and its unused
    // bits must be zero so that every byte string has one text form.
    if (digits + padding != 4) return false;
    if (digits == 2) {
        if (group & 0xF) return false;
        out.push_back(static_cast<char>((group >> 4) & 0xFF));
    } else if (digits == 3) {
        if (group & 0x3) return false;
        out.push_back(static_cast<char>((group >> 10) & 0xFF));
        out.push_back(static_cast<char>((group >> 2) & 0xFF));
    } else {
        return false;
    }
    bytes.swap(out);
    return true;
}

}  // namespace cipher
}  // namespace rzxml_private
