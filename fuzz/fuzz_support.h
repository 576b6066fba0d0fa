// Helpers of the fuzz targets: reading typed pieces from the fuzzer's bytes,
// wide text from them, and a check that makes a broken property a finding.
#ifndef RZXML2_FUZZ_FUZZ_SUPPORT_H
#define RZXML2_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rzi/RzXMLException2.h"
#include "rzi/RzXMLExport.h"

namespace fuzz {

using rzi::wstring;

// A property that does not hold: reported and made a crash, which libFuzzer
// records with its input.
inline void Check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

// Check(a == b) that shows both texts (UTF-8 as far as they convert).
inline void CheckEqual(const wstring& a, const wstring& b, const char* property) {
    if (a == b) return;
    std::fprintf(stderr, "first:  %s\nsecond: %s\n", rzi::MakeUTF8String(a).c_str(), rzi::MakeUTF8String(b).c_str());
    Check(false, property);
}

inline wstring W(const char* ascii) { return wstring(ascii, ascii + std::char_traits<char>::length(ascii)); }

// Reads the fuzzer's bytes front to back; reading past the end gives zeros
// and empty pieces.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Bytes up to the next zero byte (or the end).
    std::string Piece() {
        std::string out;
        while (at_ < size_ && data_[at_] != 0) out.push_back(static_cast<char>(data_[at_++]));
        if (at_ < size_) ++at_;
        return out;
    }
    // A piece as UTF-16 code units, two bytes each: any unit, unpaired
    // surrogates and zeros included.
    wstring Units() {
        const std::string bytes = Piece();
        wstring out;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            out.push_back(static_cast<unsigned short>(static_cast<unsigned char>(bytes[i]) |
                                                      static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        return out;
    }
    // A piece read as UTF-8; malformed UTF-8 gives the empty text.
    wstring Text() { return FromUTF8(Piece()); }
    std::string Rest() {
        std::string out(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
        at_ = size_;
        return out;
    }

    static wstring FromUTF8(const std::string& bytes) {
        try {
            return rzi::MakeWStringFromUTF8(bytes);
        } catch (const rzi::CRzXMLException2w&) {
            return wstring();
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Runs f; the library's own exception is a refusal, not a finding.
template <class F>
bool Refused(F&& f) {
    try {
        f();
        return false;
    } catch (const rzi::CRzXMLException2w&) {
        return true;
    }
}

}  // namespace fuzz

#endif
