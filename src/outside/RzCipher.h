// Internals of the cipher component CRzAESW: error codes, the container
// layout and the base64 codec.
//
// Container (all integers big-endian), version 1:
//   offset  0  magic "RZAE"                      4 bytes
//   offset  4  version (1)                       1 byte
//   offset  5  PBKDF2 iteration count            4 bytes
//   offset  9  salt                              16 bytes
//   offset 25  GCM IV                            12 bytes
//   offset 37  cipher text                       n bytes (n = UTF-8 length of the text)
//   offset 37+n GCM tag                          16 bytes
// The 37 header bytes are authenticated as additional data, so a changed
// version, iteration count, salt or IV fails authentication like a changed
// cipher text.
#ifndef RZXML2_OUTSIDE_RZCIPHER_H
#define RZXML2_OUTSIDE_RZCIPHER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace rzxml_private {
namespace cipher {

// Error codes of CRzCryptoExceptionw raised by CRzAESW.
enum ErrorCode : unsigned long {
    kFileExists = 1015,          // "File already exists" (same code as the library's plain writes)
    kFileOpenFailed = 1016,      // "Failed to open file" (same code as the library's plain writes)
    kEmptyKey = 2001,            // SetKey with an empty key
    kNoKey = 2002,               // encryption or decryption before a key was set
    kAuthenticationFailed = 2003,  // wrong key, or cipher text changed
    kInvalidBase64 = 2004,       // cipher text is not base64
    kTruncated = 2005,           // shorter than an empty container
    kUnknownFormat = 2006,       // magic is not "RZAE"
    kUnsupportedVersion = 2007,  // container version not known
    kIterationsOutOfRange = 2008,  // iteration count outside kMinIterations..kMaxIterations
    kFileReadFailed = 2009,      // reading an opened file failed
    kFileWriteFailed = 2010,     // writing, syncing or replacing the file failed
    kCipherLibraryFailure = 2011,  // the crypto library failed (random bytes, contexts)
    kTextConversionFailed = 2012,  // text cannot be converted between UTF-16 and UTF-8
                                   // (an unpaired surrogate in a key, text or file name)
};

inline constexpr char kMagic[4] = {'R', 'Z', 'A', 'E'};
inline constexpr unsigned char kVersion = 1;
inline constexpr std::uint32_t kIterations = 600000;  // OWASP figure for PBKDF2-HMAC-SHA256
// Accepted iteration counts of containers read. The upper bound is four
// times the count the library writes (2,400,000): a forged container with a
// fresh salt then costs at most four derivations' time before its tag is
// checked, instead of the many seconds an arbitrary count could demand.
inline constexpr std::uint32_t kMinIterations = 10000;
inline constexpr std::uint32_t kMaxIterationsFactor = 4;
inline constexpr std::uint32_t kMaxIterations = kMaxIterationsFactor * kIterations;

inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kIvSize = 12;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kVersionOffset = 4;
inline constexpr std::size_t kIterationsOffset = 5;
inline constexpr std::size_t kSaltOffset = 9;
inline constexpr std::size_t kIvOffset = kSaltOffset + kSaltSize;
inline constexpr std::size_t kHeaderSize = kIvOffset + kIvSize;
inline constexpr std::size_t kMinContainerSize = kHeaderSize + kTagSize;

// Standard base64 with padding, no line breaks.
std::string Base64Encode(const std::string& bytes);
// Strict decoder: ASCII white space is skipped; any other character outside
// the alphabet, a length that is not a multiple of four, misplaced padding
// or non-zero unused bits make it return false.
bool Base64Decode(const std::string& text, std::string& bytes);

}  // namespace cipher
}  // namespace rzxml_private

#endif
