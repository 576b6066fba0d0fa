// CRzAESW: AES-256-GCM over OpenSSL, keys derived by PBKDF2-HMAC-SHA256.
//
// Derivation is slow on purpose (600,000 iterations), so derived keys are
// kept in a small process-wide cache:
// - for encryption, one (salt, derived key) per key text, reused with a new
//   random IV for every encryption (and replaced after kMaxUsesPerDerivedKey
//   encryptions, far below the random-IV limit of GCM);
// - for decryption, one derived key per (key text, salt, iteration count),
//   stored only after a container authenticated under it.
// Entries are found by an HMAC-SHA256 digest of the key text (with salt and
// iteration count) under a random per-process secret, never by the key text
// itself; evicted entries and every other copy of key material are wiped.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>

#include "frame/RzAtomicFile.h"
#include "frame/RzXMLCh.h"
#include "outside/RzCipher.h"
#include "outside/RzOutsideText.h"
#include "rzi/RzCrypto.h"
#include "rzi/RzException.h"

namespace rzxml_private {
namespace cipher {
namespace {

// Context texts: exact, required texts that callers and tests check; odd
// spellings are intended and must stay as they are.
constexpr const char* kSetKeyContext = "CRzAESW::SetKey()";
constexpr const char* kEncryptStringContext = "CRzAESW::EncryptString()";
constexpr const char* kDecryptStringContext = "CRzAESW::DecryptString()";
constexpr const char* kEncryptFileContext = "CRzAESW::EncryptBufferToFile()";
constexpr const char* kDecryptFileContext = "CRzAESW::DecryptFileToBuffer()";

constexpr std::size_t kCacheCapacity = 32;
constexpr std::uint64_t kMaxUsesPerDerivedKey = std::uint64_t(1) << 30;

const char* MessageOf(ErrorCode code) {
    switch (code) {
        case kFileExists: return "File already exists";
        case kFileOpenFailed: return "Failed to open file";
        case kEmptyKey: return "The key must not be empty";
        case kNoKey: return "No key has been set";
        case kAuthenticationFailed: return "Decryption failed: wrong key or damaged cipher text";
        case kInvalidBase64: return "Cipher text is not valid base64";
        case kTruncated: return "Cipher text is truncated";
        case kUnknownFormat: return "Cipher text is not in a known format";
        case kUnsupportedVersion: return "Unsupported cipher text version";
        case kIterationsOutOfRange: return "Key derivation iteration count out of range";
        case kFileReadFailed: return "Failed to read file";
        case kFileWriteFailed: return "Failed to write file";
        case kCipherLibraryFailure: return "Crypto library failure";
        case kTextConversionFailed: return "Text cannot be converted between UTF-16 and UTF-8";
    }
    return "Unknown cipher error";
}

[[noreturn]] void Fail(const char* context, ErrorCode code) {
    const rzi::wstring contextText = Ascii(context);
    const rzi::wstring messageText = Ascii(MessageOf(code));
    throw rzi::CRzCryptoExceptionw(contextText.c_str(), code, messageText.c_str());
}

void Wipe(std::string& bytes) {
    if (!bytes.empty()) OPENSSL_cleanse(&bytes[0], bytes.size());
}

// Wipes a buffer of secret bytes when the scope ends, however it ends.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& bytes) : bytes_(bytes) {}
    ~WipeOnExit() { Wipe(bytes_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string& bytes_;
};

// A fixed-size secret that wipes itself.
template <std::size_t N>
struct SecretArray {
    std::array<unsigned char, N> bytes{};

    SecretArray() = default;
    SecretArray(const SecretArray&) = default;
    SecretArray& operator=(const SecretArray&) = default;
    ~SecretArray() { OPENSSL_cleanse(bytes.data(), N); }

    unsigned char* data() { return bytes.data(); }
    const unsigned char* data() const { return bytes.data(); }
};

using DerivedKey = SecretArray<kKeySize>;
using Digest = SecretArray<32>;
using Salt = std::array<unsigned char, kSaltSize>;

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(&s[0]); }

void PutUint32(unsigned char* out, std::uint32_t value) {
    for (int i = 3; i >= 0; --i, value >>= 8) out[i] = static_cast<unsigned char>(value & 0xFF);
}

std::uint32_t GetUint32(const unsigned char* in) {
    return (std::uint32_t(in[0]) << 24) | (std::uint32_t(in[1]) << 16) | (std::uint32_t(in[2]) << 8) |
           std::uint32_t(in[3]);
}

void RandomBytes(const char* context, unsigned char* out, std::size_t size) {
    if (RAND_bytes(out, static_cast<int>(size)) != 1) Fail(context, kCipherLibraryFailure);
}

bool IsHighSurrogate(unsigned short unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned short unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-8 form of a key, a text or a file name, made in one pass. Text
// with an unpaired surrogate has no UTF-8 form and is refused before
// anything is made from it: a key would otherwise equal a shorter key, and
// encrypted text could never be decrypted again.
std::string ToUTF8Strict(const char* context, const rzi::wstring& text) {
    // The size first (a cheap count), so that the result is made once, at
    // its size; a unit takes up to three bytes, a surrogate pair four.
    std::size_t size = 0;
    for (const unsigned short unit : text) size += unit < 0x80 ? 1 : unit < 0x800 ? 2 : IsLowSurrogate(unit) ? 1 : 3;
    std::string out(size, '\0');
    auto* to = reinterpret_cast<unsigned char*>(out.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t unit = text[i];
        if (unit < 0x80) {
            *to++ = static_cast<unsigned char>(unit);
            // Runs of ASCII, the bulk of XML text, in a tight loop.
            while (i + 1 < text.size() && text[i + 1] < 0x80) *to++ = static_cast<unsigned char>(text[++i]);
        } else if (unit < 0x800) {
            *to++ = static_cast<unsigned char>(0xC0 | (unit >> 6));
            *to++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        } else if (IsHighSurrogate(static_cast<unsigned short>(unit))) {
            if (i + 1 == text.size() || !IsLowSurrogate(text[i + 1])) Fail(context, kTextConversionFailed);
            // Counted 3 + 1 above: four bytes.
            const std::uint32_t point = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00u);
            *to++ = static_cast<unsigned char>(0xF0 | (point >> 18));
            *to++ = static_cast<unsigned char>(0x80 | ((point >> 12) & 0x3F));
            *to++ = static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F));
            *to++ = static_cast<unsigned char>(0x80 | (point & 0x3F));
        } else if (IsLowSurrogate(static_cast<unsigned short>(unit))) {
            Fail(context, kTextConversionFailed);
        } else {
            *to++ = static_cast<unsigned char>(0xE0 | (unit >> 12));
            *to++ = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
            *to++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

// The text of UTF-8 bytes, made in one pass; bytes that are not UTF-8
// (stray or missing continuation bytes, overlong forms, surrogates, points
// beyond U+10FFFF) are refused.
rzi::wstring FromUTF8Strict(const char* context, const std::string& bytes) {
    // Units: one per lead byte, two for a four-byte lead (checked below).
    std::size_t size = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        size += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;
    }
    rzi::wstring out(size, 0);
    unsigned short* to = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = in + bytes.size();
    while (in < end) {
        const std::uint32_t lead = *in++;
        if (lead < 0x80) {
            *to++ = static_cast<unsigned short>(lead);
            continue;
        }
        // The length of the sequence, and the least point of that length.
        const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (more == 0 || lead > 0xF4 || end - in < more) Fail(context, kTextConversionFailed);
        std::uint32_t point = lead & (0x3F >> more);
        for (int k = 0; k < more; ++k) {
            if ((in[k] & 0xC0) != 0x80) Fail(context, kTextConversionFailed);
            point = (point << 6) | (in[k] & 0x3F);
        }
        in += more;
        if (point < kLeast[more] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            Fail(context, kTextConversionFailed);
        }
        if (point < 0x10000) {
            *to++ = static_cast<unsigned short>(point);
        } else {
            *to++ = static_cast<unsigned short>(0xD800 + ((point - 0x10000) >> 10));
            *to++ = static_cast<unsigned short>(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

struct CacheEntry {
    Digest id;
    Salt salt{};
    std::uint32_t iterations = 0;
    DerivedKey key;
    std::uint64_t uses = 0;
};

class DerivedKeyCache {
public:
    static DerivedKeyCache& Instance(const char* context) {
        static DerivedKeyCache cache(context);
        return cache;
    }

    DerivedKeyCache(const DerivedKeyCache&) = delete;
    DerivedKeyCache& operator=(const DerivedKeyCache&) = delete;

    // HMAC-SHA256 under the process secret of purpose, iteration count, salt
    // and key text: the name of a cache entry.
    Digest Id(char purpose, const std::string& keyText, const Salt& salt, std::uint32_t iterations) const {
        std::string message(1 + 4 + kSaltSize, '\0');
        WipeOnExit wipeMessage(message);
        message[0] = purpose;
        PutUint32(Bytes(message) + 1, iterations);
        std::copy(salt.begin(), salt.end(), Bytes(message) + 5);
        message += keyText;
        Digest id;
        unsigned int length = 0;
        HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.bytes.size()), Bytes(message), message.size(),
             id.data(), &length);
        return id;
    }

    // Copies the entry named id into out and marks it most recently used.
    // An entry used maxUses times (0: no limit) is dropped instead.
    bool Find(const Digest& id, CacheEntry& out, std::uint64_t maxUses) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = std::find_if(entries_.begin(), entries_.end(), [&id](const CacheEntry& entry) {
            return CRYPTO_memcmp(entry.id.data(), id.data(), id.bytes.size()) == 0;
        });
        if (found == entries_.end()) return false;
        if (maxUses != 0 && found->uses >= maxUses) {
            entries_.erase(found);
            return false;
        }
        ++found->uses;
        entries_.splice(entries_.begin(), entries_, found);
        out = *found;
        return true;
    }

    // Stores entry (replacing one of the same name), evicting the least
    // recently used entry when the cache is full.
    void Store(const CacheEntry& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.remove_if([&entry](const CacheEntry& held) {
            return CRYPTO_memcmp(held.id.data(), entry.id.data(), entry.id.bytes.size()) == 0;
        });
        entries_.push_front(entry);
        if (entries_.size() > kCacheCapacity) entries_.pop_back();
    }

private:
    explicit DerivedKeyCache(const char* context) { RandomBytes(context, secret_.data(), secret_.bytes.size()); }

    Digest secret_;
    std::mutex mutex_;
    std::list<CacheEntry> entries_;  // most recently used first
};

DerivedKey Derive(const char* context, const std::string& keyText, const Salt& salt, std::uint32_t iterations) {
    DerivedKey key;
    if (PKCS5_PBKDF2_HMAC(keyText.data(), static_cast<int>(keyText.size()), salt.data(),
                          static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                          static_cast<int>(kKeySize), key.data()) != 1) {
        Fail(context, kCipherLibraryFailure);
    }
    return key;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewCipherContext(const char* context) {
    CipherContext cipher(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!cipher) Fail(context, kCipherLibraryFailure);
    return cipher;
}

// Runs an EVP update function over input of any size, in pieces that fit
// its int lengths. GCM is a stream mode: each piece yields as many bytes.
template <class Update>
bool UpdateInPieces(Update update, EVP_CIPHER_CTX* cipher, unsigned char* out, const unsigned char* in,
                    std::size_t size) {
    constexpr std::size_t kPiece = std::size_t(1) << 30;
    while (size > 0) {
        const int length = static_cast<int>(std::min(size, kPiece));
        int written = 0;
        if (update(cipher, out, &written, in, length) != 1 || written != length) return false;
        out += length;
        in += length;
        size -= static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace
}  // namespace cipher
}  // namespace rzxml_private

namespace rzi {

using namespace rzxml_private::cipher;

namespace {

struct KeyMaterial {
    std::string text;  // UTF-8 of the key text
    Digest encryptionId;

    KeyMaterial() = default;
    KeyMaterial(const KeyMaterial&) = delete;
    KeyMaterial& operator=(const KeyMaterial&) = delete;
    ~KeyMaterial() { Wipe(text); }
};

const KeyMaterial& RequireKey(const KeyMaterial* key, const char* context) {
    if (!key) Fail(context, kNoKey);
    return *key;
}

// The salt and derived key for encrypting under key, from the cache or newly
// derived with a random salt.
CacheEntry EncryptionKey(const char* context, const KeyMaterial& key) {
    DerivedKeyCache& cache = DerivedKeyCache::Instance(context);
    CacheEntry entry;
    if (cache.Find(key.encryptionId, entry, kMaxUsesPerDerivedKey)) return entry;
    RandomBytes(context, entry.salt.data(), entry.salt.size());
    entry.iterations = kIterations;
    entry.key = Derive(context, key.text, entry.salt, entry.iterations);
    entry.uses = 1;
    entry.id = key.encryptionId;
    cache.Store(entry);
    // What this process encrypts it can decrypt without deriving again.
    CacheEntry forDecryption = entry;
    forDecryption.id = cache.Id('D', key.text, entry.salt, entry.iterations);
    cache.Store(forDecryption);
    return entry;
}

// The container of plain (UTF-8 bytes) under key.
std::string Seal(const char* context, const KeyMaterial& key, const std::string& plain) {
    const CacheEntry derived = EncryptionKey(context, key);
    std::string container(kHeaderSize + plain.size() + kTagSize, '\0');
    unsigned char* out = Bytes(container);
    std::memcpy(out, kMagic, sizeof kMagic);
    out[kVersionOffset] = kVersion;
    PutUint32(out + kIterationsOffset, derived.iterations);
    std::copy(derived.salt.begin(), derived.salt.end(), out + kSaltOffset);
    RandomBytes(context, out + kIvOffset, kIvSize);

    CipherContext cipher = NewCipherContext(context);
    int written = 0;
    unsigned char finalBlock[16];
    const bool sealed =
        EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kIvSize), nullptr) == 1 &&
        EVP_EncryptInit_ex(cipher.get(), nullptr, nullptr, derived.key.data(), out + kIvOffset) == 1 &&
        EVP_EncryptUpdate(cipher.get(), nullptr, &written, out, static_cast<int>(kHeaderSize)) == 1 &&
        UpdateInPieces(EVP_EncryptUpdate, cipher.get(), out + kHeaderSize, Bytes(plain), plain.size()) &&
        EVP_EncryptFinal_ex(cipher.get(), finalBlock, &written) == 1 && written == 0 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            out + kHeaderSize + plain.size()) == 1;
    if (!sealed) Fail(context, kCipherLibraryFailure);
    return container;
}

// The plain bytes of a container under key; every check of the header comes
// before the key derivation, so a hostile header costs nothing.
std::string Open(const char* context, const KeyMaterial& key, const std::string& container) {
    const unsigned char* in = Bytes(container);
    if (container.size() >= sizeof kMagic && std::memcmp(in, kMagic, sizeof kMagic) != 0) {
        Fail(context, kUnknownFormat);
    }
    if (container.size() > kVersionOffset && in[kVersionOffset] != kVersion) Fail(context, kUnsupportedVersion);
    if (container.size() < kMinContainerSize) Fail(context, kTruncated);
    const std::uint32_t iterations = GetUint32(in + kIterationsOffset);
    if (iterations < kMinIterations || iterations > kMaxIterations) Fail(context, kIterationsOutOfRange);

    DerivedKeyCache& cache = DerivedKeyCache::Instance(context);
    CacheEntry derived;
    std::copy(in + kSaltOffset, in + kSaltOffset + kSaltSize, derived.salt.begin());
    derived.iterations = iterations;
    derived.id = cache.Id('D', key.text, derived.salt, iterations);
    const bool cached = cache.Find(derived.id, derived, 0);
    if (!cached) derived.key = Derive(context, key.text, derived.salt, iterations);

    const std::size_t plainSize = container.size() - kMinContainerSize;
    std::string plain(plainSize, '\0');
    std::array<unsigned char, kTagSize> tag;
    std::copy(in + kHeaderSize + plainSize, in + container.size(), tag.begin());
    CipherContext cipher = NewCipherContext(context);
    int written = 0;
    unsigned char finalBlock[16];
    const bool ready =
        EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kIvSize), nullptr) == 1 &&
        EVP_DecryptInit_ex(cipher.get(), nullptr, nullptr, derived.key.data(), in + kIvOffset) == 1 &&
        EVP_DecryptUpdate(cipher.get(), nullptr, &written, in, static_cast<int>(kHeaderSize)) == 1 &&
        UpdateInPieces(EVP_DecryptUpdate, cipher.get(), Bytes(plain), in + kHeaderSize, plainSize) &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1;
    if (!ready) {
        Wipe(plain);
        Fail(context, kCipherLibraryFailure);
    }
    // The bytes decrypted so far are unauthenticated until the final step.
    if (EVP_DecryptFinal_ex(cipher.get(), finalBlock, &written) != 1) {
        Wipe(plain);
        Fail(context, kAuthenticationFailed);
    }
    if (!cached) cache.Store(derived);
    return plain;
}

std::string Encrypt(const char* context, const KeyMaterial& key, const wstring& text) {
    std::string plain = ToUTF8Strict(context, text);
    WipeOnExit wipePlain(plain);
    return Seal(context, key, plain);
}

wstring Decrypt(const char* context, const KeyMaterial& key, const std::string& container) {
    std::string plain = Open(context, key, container);
    WipeOnExit wipePlain(plain);
    return FromUTF8Strict(context, plain);
}

// ---- files ----

// The UTF-8 path of a file name; the empty name and names with a zero unit
// (which the system would cut short) name no file.
std::string FilePath(const char* context, const wstring& fileName) {
    if (fileName.empty() || fileName.find(static_cast<unsigned short>(0)) != wstring::npos) Fail(context, kFileOpenFailed);
    return ToUTF8Strict(context, fileName);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

std::string ReadWholeFile(const char* context, const std::string& path) {
    // Non-blocking, so that a name of a FIFO is refused at once instead of
    // waiting for a writer; reading a regular file is not affected.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status;
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        Fail(context, kFileOpenFailed);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(context, kFileReadFailed);
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

}  // namespace

struct CRzAESW::Key : KeyMaterial {};

// ---- CRzAESW ----

CRzAESW::CRzAESW() = default;

CRzAESW::~CRzAESW() = default;

void CRzAESW::SetKey(const wstring& key) {
    key_.reset();
    if (key.empty()) Fail(kSetKeyContext, kEmptyKey);
    auto newKey = std::make_unique<Key>();
    newKey->text = ToUTF8Strict(kSetKeyContext, key);
    newKey->encryptionId = DerivedKeyCache::Instance(kSetKeyContext).Id('E', newKey->text, Salt{}, 0);
    key_ = std::move(newKey);
}

std::string CRzAESW::EncryptString(const wstring& text) {
    const KeyMaterial& key = RequireKey(key_.get(), kEncryptStringContext);
    return Base64Encode(Encrypt(kEncryptStringContext, key, text));
}

wstring CRzAESW::DecryptString(const std::string& cipherText) {
    const KeyMaterial& key = RequireKey(key_.get(), kDecryptStringContext);
    std::string container;
    if (!Base64Decode(cipherText, container)) Fail(kDecryptStringContext, kInvalidBase64);
    return Decrypt(kDecryptStringContext, key, container);
}

void CRzAESW::EncryptBufferToFile(const wstring& text, const wstring& fileName, bool overwrite) {
    const KeyMaterial& key = RequireKey(key_.get(), kEncryptFileContext);
    const std::string path = FilePath(kEncryptFileContext, fileName);
    // The file holds secrets: a new one is readable by its owner only.
    switch (rzxml_private::WriteFileAtomically(path, overwrite, [&] { return Encrypt(kEncryptFileContext, key, text); },
                                               rzxml_private::AtomicFileOptions{0600})) {
        case rzxml_private::AtomicWriteResult::kDone:
            return;
        case rzxml_private::AtomicWriteResult::kExists:
            Fail(kEncryptFileContext, kFileExists);
        case rzxml_private::AtomicWriteResult::kOpenFailed:
            Fail(kEncryptFileContext, kFileOpenFailed);
        case rzxml_private::AtomicWriteResult::kWriteFailed:
            break;
    }
    Fail(kEncryptFileContext, kFileWriteFailed);
}

wstring CRzAESW::DecryptFileToBuffer(const wstring& fileName) {
    const KeyMaterial& key = RequireKey(key_.get(), kDecryptFileContext);
    return Decrypt(kDecryptFileContext, key, ReadWholeFile(kDecryptFileContext, FilePath(kDecryptFileContext, fileName)));
}

}  // namespace rzi
