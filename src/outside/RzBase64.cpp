// The base64 codec of the cipher component's text form: OpenSSL's block
// codec, with the strict checks of the container's text form around it.
#include <openssl/evp.h>

#include <algorithm>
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

// OpenSSL's block codec takes int lengths: long inputs go in pieces of a
// whole number of groups.
constexpr std::size_t kEncodePiece = 3 << 20;  // bytes, a multiple of 3
constexpr std::size_t kDecodePiece = 4 << 20;  // characters, a multiple of 4

std::string Base64Encode(const std::string& bytes) {
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    auto* out = reinterpret_cast<unsigned char*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t written = 0;
    for (std::size_t done = 0; done < bytes.size(); done += kEncodePiece) {
        const std::size_t piece = std::min(kEncodePiece, bytes.size() - done);
        // Also writes a zero after the groups: the next piece's first
        // character, or the string's own terminator.
        written += static_cast<std::size_t>(EVP_EncodeBlock(out + written, in + done, static_cast<int>(piece)));
    }
    text.resize(written);
    return text;
}

bool Base64Decode(const std::string& text, std::string& bytes) {
    // The characters without white space, checked against the alphabet.
    std::string compact(text.size(), '\0');
    std::size_t length = 0;
    for (unsigned char c : text) {
        const signed char value = kDecodeTable[c];
        if (value == kSpace) continue;
        if (value == kInvalid) return false;
        compact[length++] = static_cast<char>(c);
    }
    compact.resize(length);
    if (length % 4 != 0) return false;
    if (length == 0) {
        bytes.clear();
        return true;
    }
    // Padding only ends the text: "xx==" or "xxx=".
    const std::size_t padding = compact[length - 1] != '=' ? 0 : compact[length - 2] != '=' ? 1 : 2;
    if (compact.find('=') < length - padding) return false;
    // The unused bits of the last character must be zero, so that every byte
    // string has one text form.
    const unsigned last = static_cast<unsigned>(kDecodeTable[static_cast<unsigned char>(compact[length - 1 - padding])]);
    if ((padding == 1 && (last & 0x3) != 0) || (padding == 2 && (last & 0xF) != 0)) return false;

    std::string out(length / 4 * 3, '\0');
    auto* to = reinterpret_cast<unsigned char*>(out.data());
    const auto* from = reinterpret_cast<const unsigned char*>(compact.data());
    for (std::size_t done = 0; done < length; done += kDecodePiece) {
        const std::size_t piece = std::min(kDecodePiece, length - done);
        if (EVP_DecodeBlock(to + done / 4 * 3, from + done, static_cast<int>(piece)) < 0) return false;
    }
    out.resize(out.size() - padding);  // the block codec counts padding as zero bytes
    bytes.swap(out);
    return true;
}

}  // namespace cipher
}  // namespace rzxml_private
