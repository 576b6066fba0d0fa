// The cipher: random and tampered containers are refused with the cipher's
// own error, never accepted; random text encrypts and decrypts to itself or
// is refused before encryption.
//
// Key derivation is slow on purpose, so containers keep the salt and
// iteration count of one made at start-up, whose derived key is cached: each
// input then costs one decryption, not one derivation. (Cipher text given as
// any text may still name another salt; the base64 reader refuses nearly
// all of it first.)
#include <cstring>

#include "fuzz_support.h"
#include "outside/RzCipher.h"
#include "rzi/RzCrypto.h"

namespace {

namespace cipher = rzxml_private::cipher;
using fuzz::wstring;

const wstring& Key() {
    static const wstring key = fuzz::W("fuzzing key");
    return key;
}

// A genuine container of this process.
const std::string& Genuine() {
    static const std::string container = [] {
        rzi::CRzAESW aes;
        aes.SetKey(Key());
        std::string bytes;
        cipher::Base64Decode(aes.EncryptString(fuzz::W("<genuine>text</genuine>")), bytes);
        return bytes;
    }();
    return container;
}

bool Decrypts(const std::string& container, wstring& text) {
    rzi::CRzAESW aes;
    aes.SetKey(Key());
    try {
        text = aes.DecryptString(cipher::Base64Encode(container));
        return true;
    } catch (const rzi::CRzCryptoExceptionw&) {
        return false;
    }
}

// The genuine salt and iteration count put back where the container reaches
// that far, so that its key is the cached one. (A changed salt or count only
// costs a derivation before the tag fails: the unit tests cover it.)
void KeepDerivation(std::string& container) {
    if (container.size() < cipher::kIvOffset) return;
    std::memcpy(&container[cipher::kIterationsOffset], &Genuine()[cipher::kIterationsOffset],
                cipher::kIvOffset - cipher::kIterationsOffset);
}

// A container of the fuzzer's bytes.
void RandomContainer(const std::string& bytes) {
    std::string container = bytes;
    KeepDerivation(container);
    wstring text;
    fuzz::Check(container == Genuine() || !Decrypts(container, text), "a forged container is refused");
}

// The genuine container with bytes changed (offset, mask pairs), cut or
// extended.
void TamperedContainer(fuzz::Input& in) {
    std::string container = Genuine();
    const std::uint8_t changes = in.Byte() % 8;
    for (std::uint8_t i = 0; i < changes; ++i) {
        const std::size_t at = in.Byte() % container.size();
        container[at] = static_cast<char>(container[at] ^ in.Byte());
    }
    const std::uint8_t length = in.Byte();
    if (length & 0x80) container.resize(container.size() * (length & 0x7F) / 128);
    if (length & 0x40) container += in.Piece();
    KeepDerivation(container);
    wstring text;
    const bool accepted = Decrypts(container, text);
    fuzz::Check(!accepted || container == Genuine(), "a changed container is refused");
    fuzz::Check(!accepted || text == fuzz::W("<genuine>text</genuine>"), "the genuine container decrypts");
}

bool HasUnpairedSurrogate(const wstring& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (high || low) {
            return true;
        }
    }
    return false;
}

void RoundTrip(const wstring& text) {
    rzi::CRzAESW aes;
    aes.SetKey(Key());
    std::string cipherText;
    try {
        cipherText = aes.EncryptString(text);
    } catch (const rzi::CRzCryptoExceptionw& e) {
        fuzz::Check(e.GetErrorCode() == cipher::kTextConversionFailed && HasUnpairedSurrogate(text),
                    "only text that cannot be converted is refused");
        return;
    }
    fuzz::Check(!HasUnpairedSurrogate(text), "text that cannot be converted is refused");
    fuzz::Check(aes.DecryptString(cipherText) == text, "encrypted text decrypts to itself");
}

// Any text as cipher text: mostly refused by the base64 reader.
void AnyCipherText(const std::string& text) {
    rzi::CRzAESW aes;
    aes.SetKey(Key());
    try {
        aes.DecryptString(text);
    } catch (const rzi::CRzCryptoExceptionw&) {
        return;
    }
    std::string container;
    fuzz::Check(cipher::Base64Decode(text, container) && container == Genuine(), "only genuine cipher text decrypts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    switch (in.Byte() % 4) {
        case 0: RandomContainer(in.Rest()); break;
        case 1: TamperedContainer(in); break;
        case 2: RoundTrip(in.Units()); break;
        default: AnyCipherText(in.Rest()); break;
    }
    return 0;
}
