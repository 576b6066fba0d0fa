// CRzAESW: round trips, the container, and every way a cipher text or a key
// can be wrong. Each new key text costs one slow key derivation, so the
// tests share a few keys and rely on the process-wide key cache.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "outside_test_support.h"
#include "outside/RzCipher.h"
#include "rzi/RzCrypto.h"

namespace {

namespace cipher = rzxml_private::cipher;
using outside_test::W;
using rzi::CRzAESW;
using rzi::CRzCryptoExceptionw;
using rzi::wstring;
using rztest::ReadBytes;
using rztest::WriteBytes;

// The main test key: not ASCII, so its UTF-8 form is what gets derived.
const wstring& MainKey() {
    static const wstring key = W(u"cl\u00e9 \U0001F600 outside-test");
    return key;
}
const wstring& OtherKey() {
    static const wstring key = W(u"another key");
    return key;
}

std::string Encrypt(const wstring& text, const wstring& key = MainKey()) {
    CRzAESW aes;
    aes.SetKey(key);
    return aes.EncryptString(text);
}

wstring Decrypt(const std::string& cipherText, const wstring& key = MainKey()) {
    CRzAESW aes;
    aes.SetKey(key);
    return aes.DecryptString(cipherText);
}

std::string DecodeContainer(const std::string& cipherText) {
    std::string bytes;
    EXPECT_TRUE(cipher::Base64Decode(cipherText, bytes));
    return bytes;
}

// Runs operation and checks that it raises CRzCryptoExceptionw with exactly
// this code, context and message.
void ExpectCipherError(const std::function<void()>& operation, unsigned long code, const char16_t* context,
                       const char16_t* message) {
    try {
        operation();
        ADD_FAILURE() << "no exception; expected code " << code;
    } catch (const CRzCryptoExceptionw& e) {
        EXPECT_EQ(code, e.GetErrorCode());
        EXPECT_EQ(W(context), e.GetErrorContext()) << "code " << code;
        EXPECT_EQ(W(message), e.GetErrorMessage()) << "code " << code;
    }
}

void ExpectDecryptError(const std::string& cipherText, unsigned long code, const char16_t* message,
                        const wstring& key = MainKey()) {
    ExpectCipherError([&] { Decrypt(cipherText, key); }, code, u"CRzAESW::DecryptString()", message);
}

constexpr const char16_t* kAuthenticationFailed = u"Decryption failed: wrong key or damaged cipher text";

wstring MegabyteText() {
    wstring text;
    const wstring piece = W(u"<item name='x\u00e9'>\U0001F600 data &amp; more</item>");
    while (text.size() < (1u << 20)) text += piece;
    return text;
}

// ---- round trips and container ----

TEST(CipherTest, RoundTripKeepsEveryText) {
    wstring withZero = W(u"a");
    withZero.push_back(0);
    withZero += W(u"b");
    const wstring texts[] = {
        wstring(),
        W(u"x"),
        W(u"<a b='1'>text</a>"),
        W(u"caf\u00e9 \u20ac \u4e2d\u6587 \U0001F600"),
        withZero,
        MegabyteText(),
    };
    for (const wstring& text : texts) {
        const std::string cipherText = Encrypt(text);
        EXPECT_EQ(text, Decrypt(cipherText)) << "text of " << text.size() << " units";
    }
}

TEST(CipherTest, CipherTextIsPrintableBase64OfTheContainer) {
    const wstring text = W(u"<a>\u00e9\U0001F600</a>");  // 13 bytes of UTF-8
    const std::string cipherText = Encrypt(text);
    for (char c : cipherText) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=') << c;
    }
    const std::string container = DecodeContainer(cipherText);
    ASSERT_EQ(cipher::kHeaderSize + 13 + cipher::kTagSize, container.size());
    EXPECT_EQ("RZAE", container.substr(0, 4));
    EXPECT_EQ(1, container[cipher::kVersionOffset]);
    const auto* iterations = reinterpret_cast<const unsigned char*>(container.data()) + cipher::kIterationsOffset;
    EXPECT_EQ(600000u, (std::uint32_t(iterations[0]) << 24) | (std::uint32_t(iterations[1]) << 16) |
                           (std::uint32_t(iterations[2]) << 8) | iterations[3]);
}

TEST(CipherTest, EncryptingTwiceGivesDifferentCipherTexts) {
    const wstring text = W(u"<same/>");
    const std::string first = Encrypt(text);
    const std::string second = Encrypt(text);
    EXPECT_NE(first, second);
    // A fresh IV each time: the IV fields differ.
    EXPECT_NE(DecodeContainer(first).substr(cipher::kIvOffset, cipher::kIvSize),
              DecodeContainer(second).substr(cipher::kIvOffset, cipher::kIvSize));
    EXPECT_EQ(text, Decrypt(first));
    EXPECT_EQ(text, Decrypt(second));
}

TEST(CipherTest, DecryptsAContainerMadeByAnIndependentImplementation) {
    // Made outside this library (Python: hashlib.pbkdf2_hmac and AES-GCM of
    // the "cryptography" package) with salt 00..0f, IV 64..6f and 10,000
    // iterations, the lowest count accepted; its salt is in no cache here.
    const std::string cipherText =
        "UlpBRQEAACcQAAECAwQFBgcICQoLDA0OD2RlZmdoaWprbG1ubwjJX0qbLgkCTe+Fdid2VD2w5Y+87taHWr60ysDY";
    EXPECT_EQ(W(u"<a>\u00e9\U0001F600</a>"), Decrypt(cipherText, W(u"RzXML2 known answer \u00e9")));
}

TEST(CipherTest, LineBreaksInTheBase64TextAreIgnored) {
    const wstring text = W(u"<wrapped/>");
    std::string cipherText = Encrypt(text);
    for (std::size_t at = 76; at < cipherText.size(); at += 78) cipherText.insert(at, "\r\n");
    cipherText = "  " + cipherText + "\n";
    EXPECT_EQ(text, Decrypt(cipherText));
}

TEST(CipherTest, ObjectsOnSeveralThreadsShareTheKeyCacheSafely) {
    // Two keys so that threads both find and store entries at the same time.
    const wstring keys[] = {MainKey(), OtherKey()};
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const wstring text = W(u"<thread n='") + wstring(1, static_cast<unsigned short>('0' + t)) + W(u"'/>");
            for (int i = 0; i < 25; ++i) {
                const wstring& key = keys[(t + i) % 2];
                if (Decrypt(Encrypt(text, key), key) != text) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(0, failures.load());
}

// ---- keys ----

TEST(CipherTest, WrongKeyFailsAuthentication) {
    ExpectDecryptError(Encrypt(W(u"<secret/>")), 2003, kAuthenticationFailed, OtherKey());
}

TEST(CipherTest, KeyIsNotCutAtAZeroUnit) {
    wstring withZero = OtherKey();
    withZero.push_back(0);
    withZero += W(u"tail");
    ExpectDecryptError(Encrypt(W(u"<z/>"), withZero), 2003, kAuthenticationFailed, OtherKey());
}

// Texts that the library's transcoder cannot turn into UTF-8 and back.
std::vector<wstring> TextsWithUnpairedSurrogates() {
    const auto units = [](std::initializer_list<unsigned short> list) { return wstring(list); };
    return {
        units({0xD800}),                   // lone high: would be dropped (key "" for SetKey)
        units({0xDBFF}),
        units({0xDC00}),                   // lone low: would be written as bytes no reader takes
        W(u"secret") + units({0xD800}),    // would equal the key "secret"
        W(u"<a>") + units({0xDFFF}) + W(u"</a>"),
        units({0xDC00, 0xD800}),           // a pair in the wrong order
        units({'x', 0xD83D, 'y'}),
    };
}

constexpr const char16_t* kConversionFailed = u"Text cannot be converted between UTF-16 and UTF-8";

TEST(CipherTest, KeyWithAnUnpairedSurrogateIsRefusedAndLeavesNoKey) {
    for (const wstring& key : TextsWithUnpairedSurrogates()) {
        SCOPED_TRACE(rztest::N(key));
        CRzAESW aes;
        aes.SetKey(MainKey());
        ExpectCipherError([&] { aes.SetKey(key); }, cipher::kTextConversionFailed, u"CRzAESW::SetKey()",
                          kConversionFailed);
        ExpectCipherError([&] { aes.EncryptString(W(u"<a/>")); }, cipher::kNoKey, u"CRzAESW::EncryptString()",
                          u"No key has been set");
    }
    // A proper pair is a key like any other.
    const wstring paired = W(u"secret 😀");
    EXPECT_EQ(W(u"<p/>"), Decrypt(Encrypt(W(u"<p/>"), paired), paired));
}

TEST(CipherTest, TextThatCannotBeConvertedIsRefusedBeforeEncrypting) {
    rztest::ScratchDir dir;
    for (const wstring& text : TextsWithUnpairedSurrogates()) {
        SCOPED_TRACE(rztest::N(text));
        CRzAESW aes;
        aes.SetKey(MainKey());
        ExpectCipherError([&] { aes.EncryptString(text); }, cipher::kTextConversionFailed,
                          u"CRzAESW::EncryptString()", kConversionFailed);
        ExpectCipherError([&] { aes.EncryptBufferToFile(text, dir.WidePath("never.enc"), true); },
                          cipher::kTextConversionFailed, u"CRzAESW::EncryptBufferToFile()", kConversionFailed);
        // A file name that cannot be converted names no file.
        ExpectCipherError([&] { aes.EncryptBufferToFile(W(u"<a/>"), dir.WidePath("n") + text, true); },
                          cipher::kTextConversionFailed, u"CRzAESW::EncryptBufferToFile()", kConversionFailed);
    }
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(CipherTest, EmptyKeyIsRefusedAndLeavesNoKey) {
    CRzAESW aes;
    ExpectCipherError([&] { aes.SetKey(wstring()); }, rzxml_private::cipher::kEmptyKey, u"CRzAESW::SetKey()", u"The key must not be empty");
    aes.SetKey(MainKey());
    ExpectCipherError([&] { aes.SetKey(wstring()); }, rzxml_private::cipher::kEmptyKey, u"CRzAESW::SetKey()", u"The key must not be empty");
    // The earlier key is gone: nothing is encrypted under a key the caller replaced.
    ExpectCipherError([&] { aes.EncryptString(W(u"<a/>")); }, rzxml_private::cipher::kNoKey, u"CRzAESW::EncryptString()",
                      u"No key has been set");
}

TEST(CipherTest, EveryOperationNeedsAKey) {
    // The key is checked first: even text that is no cipher text gets this error.
    const std::string anyCipherText = "not a cipher text";
    CRzAESW aes;
    struct {
        std::function<void()> operation;
        const char16_t* context;
    } const cases[] = {
        {[&] { aes.EncryptString(W(u"<a/>")); }, u"CRzAESW::EncryptString()"},
        {[&] { aes.DecryptString(anyCipherText); }, u"CRzAESW::DecryptString()"},
        {[&] { aes.EncryptBufferToFile(W(u"<a/>"), W(u"/nonexistent/never-written"), true); },
         u"CRzAESW::EncryptBufferToFile()"},
        {[&] { aes.DecryptFileToBuffer(W(u"/nonexistent/never-read")); }, u"CRzAESW::DecryptFileToBuffer()"},
    };
    for (const auto& c : cases) ExpectCipherError(c.operation, 2002, c.context, u"No key has been set");
}

// ---- damaged cipher text ----

TEST(CipherTest, ChangingAnyByteIsDetected) {
    const std::string good = DecodeContainer(Encrypt(W(u"<payload>\u00e9</payload>")));
    const std::size_t tagStart = good.size() - cipher::kTagSize;
    struct Change {
        std::size_t offset;
        unsigned long code;
        const char16_t* message;
    };
    std::vector<Change> changes = {
        {0, 2006, u"Cipher text is not in a known format"},
        {3, 2006, u"Cipher text is not in a known format"},
        {cipher::kVersionOffset, 2007, u"Unsupported cipher text version"},
        {cipher::kIterationsOffset, 2008, u"Key derivation iteration count out of range"},
        // A count still in range: derives another key, which fails to authenticate.
        {cipher::kIterationsOffset + 3, 2003, kAuthenticationFailed},
        {cipher::kSaltOffset, 2003, kAuthenticationFailed},
        {cipher::kSaltOffset + cipher::kSaltSize - 1, 2003, kAuthenticationFailed},
    };
    // IV, cipher text and tag bytes are cheap to check (the key is cached): all of them.
    for (std::size_t at = cipher::kIvOffset; at < good.size(); ++at) changes.push_back({at, 2003, kAuthenticationFailed});
    ASSERT_GT(tagStart, cipher::kHeaderSize);
    for (const Change& change : changes) {
        std::string damaged = good;
        damaged[change.offset] = static_cast<char>(damaged[change.offset] ^ 0x01);
        SCOPED_TRACE("offset " + std::to_string(change.offset));
        ExpectDecryptError(cipher::Base64Encode(damaged), change.code, change.message);
    }
}

TEST(CipherTest, TruncatedCipherTextIsRefused) {
    const std::string good = DecodeContainer(Encrypt(W(u"<short/>")));
    // Too short for a container at all.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(4), cipher::kHeaderSize,
                             cipher::kMinContainerSize - 1}) {
        SCOPED_TRACE("size " + std::to_string(size));
        ExpectDecryptError(cipher::Base64Encode(good.substr(0, size)), 2005, u"Cipher text is truncated");
    }
    // Long enough, but missing its end: the tag no longer matches.
    for (std::size_t cut : {std::size_t(1), good.size() - cipher::kMinContainerSize}) {
        SCOPED_TRACE("cut " + std::to_string(cut));
        ExpectDecryptError(cipher::Base64Encode(good.substr(0, good.size() - cut)), 2003, kAuthenticationFailed);
    }
    // Extra bytes at the end are damage as well.
    ExpectDecryptError(cipher::Base64Encode(good + "x"), 2003, kAuthenticationFailed);
}

TEST(CipherTest, TextThatIsNotBase64IsRefused) {
    const std::string good = Encrypt(W(u"<b64/>"));
    std::string badCharacter = good;
    badCharacter[good.size() / 2] = '*';
    const std::string cases[] = {
        "!!!!",  badCharacter, good.substr(0, good.size() - 1),  // length not a multiple of four
        "QQ=A",  "Q===",       "====",
        "QR==",  // unused bits not zero: a second spelling of "A"
        "QUI=QUJD",  // padding inside the text
        std::string("QUJD\0QUJD", 9),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 16));
        ExpectDecryptError(text, 2004, u"Cipher text is not valid base64");
    }
}

TEST(CipherTest, Base64CodecMatchesTheStandardVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(text, cipher::Base64Encode(bytes));
        std::string decoded = "stale";
        EXPECT_TRUE(cipher::Base64Decode(text, decoded)) << text;
        EXPECT_EQ(bytes, decoded) << text;
    }
}

TEST(CipherTest, ForeignContainersAreRefusedBeforeKeyDerivation) {
    std::string container = DecodeContainer(Encrypt(W(u"<hostile/>")));
    auto withIterations = [container](std::uint32_t count) mutable {
        for (int i = 3; i >= 0; --i, count >>= 8) {
            container[cipher::kIterationsOffset + i] = static_cast<char>(count & 0xFF);
        }
        return cipher::Base64Encode(container);
    };
    // Counts that would make one decryption run for hours, or that are too weak.
    // Counts above four times the written 600,000 cost too much before the
    // tag can be checked.
    for (std::uint32_t count : {0xFFFFFFFFu, 10000001u, 2400001u, 9999u, 1u, 0u}) {
        SCOPED_TRACE(count);
        ExpectDecryptError(withIterations(count), 2008, u"Key derivation iteration count out of range");
    }
    // The highest accepted count is derived; the changed header then fails
    // authentication.
    ExpectDecryptError(withIterations(2400000u), 2003, kAuthenticationFailed);
    std::string newerVersion = container;
    newerVersion[cipher::kVersionOffset] = 2;
    ExpectDecryptError(cipher::Base64Encode(newerVersion), 2007, u"Unsupported cipher text version");
    ExpectDecryptError(cipher::Base64Encode("Hello, world: not a container at all"), 2006,
                       u"Cipher text is not in a known format");
}

// ---- files ----

class CipherFileTest : public ::testing::Test {
protected:

    wstring WidePath(const std::string& name) const { return dir_.WidePath(name); }
    std::string Path(const std::string& name) const { return dir_.Path(name); }
    std::set<std::string> Entries() const { return dir_.Entries(); }
    static void EncryptToFile(const wstring& text, const wstring& path, bool overwrite) {
        CRzAESW aes;
        aes.SetKey(MainKey());
        aes.EncryptBufferToFile(text, path, overwrite);
    }
    static wstring DecryptFile(const wstring& path) {
        CRzAESW aes;
        aes.SetKey(MainKey());
        return aes.DecryptFileToBuffer(path);
    }
    static unsigned PermissionsOf(const std::string& path) {
        struct stat status;
        EXPECT_EQ(0, ::stat(path.c_str(), &status));
        return status.st_mode & 0777;
    }

    rztest::ScratchDir dir_;
};

TEST_F(CipherFileTest, FileRoundTripHoldsTheContainerBytes) {
    const wstring text = W(u"<?xml version='1.0' encoding='utf-8'?><doc>\u00e9\U0001F600</doc>");
    EncryptToFile(text, WidePath("doc.xml.enc"), false);
    EXPECT_EQ(text, DecryptFile(WidePath("doc.xml.enc")));
    const std::string bytes = ReadBytes(Path("doc.xml.enc"));
    EXPECT_EQ("RZAE", bytes.substr(0, 4));
    EXPECT_EQ(cipher::kMinContainerSize + 55, bytes.size());  // 55 bytes of UTF-8
    EXPECT_EQ(std::set<std::string>{"doc.xml.enc"}, Entries());
    // The file holds secrets: a new one is readable by its owner only.
    EXPECT_EQ(0600u, PermissionsOf(Path("doc.xml.enc")));
}

TEST_F(CipherFileTest, WithoutOverwriteAnExistingFileIsRefusedAndUnchanged) {
    WriteBytes(Path("existing"), "keep me");
    ExpectCipherError([&] { EncryptToFile(W(u"<new/>"), WidePath("existing"), false); }, kErrorFileExists,
                      u"CRzAESW::EncryptBufferToFile()", u"File already exists");
    EXPECT_EQ("keep me", ReadBytes(Path("existing")));
    EXPECT_EQ(std::set<std::string>{"existing"}, Entries());
}

TEST_F(CipherFileTest, OverwriteReplacesTheFileAndKeepsItsPermissions) {
    WriteBytes(Path("existing"), "old content");
    ASSERT_EQ(0, ::chmod(Path("existing").c_str(), 0640));
    EncryptToFile(W(u"<new/>"), WidePath("existing"), true);
    EXPECT_EQ(W(u"<new/>"), DecryptFile(WidePath("existing")));
    EXPECT_EQ(0640u, PermissionsOf(Path("existing")));
    EXPECT_EQ(std::set<std::string>{"existing"}, Entries());
}

TEST_F(CipherFileTest, FailedWriteLeavesTargetAndFolderAsTheyWere) {
    // The target is a folder: the final rename fails after the temporary
    // file was written, which must then be gone again.
    std::filesystem::create_directory(Path("folder"));
    WriteBytes(Path("folder/inside"), "x");
    ExpectCipherError([&] { EncryptToFile(W(u"<a/>"), WidePath("folder"), true); }, rzxml_private::cipher::kFileWriteFailed,
                      u"CRzAESW::EncryptBufferToFile()", u"Failed to write file");
    EXPECT_EQ(std::set<std::string>{"folder"}, Entries());
    EXPECT_EQ("x", ReadBytes(Path("folder/inside")));

    ExpectCipherError([&] { EncryptToFile(W(u"<a/>"), WidePath("missing/file"), true); }, kErrorFileOpen,
                      u"CRzAESW::EncryptBufferToFile()", u"Failed to open file");
    EXPECT_EQ(std::set<std::string>{"folder"}, Entries());
}

TEST_F(CipherFileTest, UnusableFileNamesAreRefused) {
    wstring withZero = WidePath("a");
    withZero.push_back(0);
    withZero += W(u"b");
    for (const wstring& name : {wstring(), withZero}) {
        ExpectCipherError([&] { EncryptToFile(W(u"<a/>"), name, true); }, kErrorFileOpen, u"CRzAESW::EncryptBufferToFile()",
                          u"Failed to open file");
        ExpectCipherError([&] { DecryptFile(name); }, kErrorFileOpen, u"CRzAESW::DecryptFileToBuffer()",
                          u"Failed to open file");
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(CipherFileTest, ReadingFailsClearlyForMissingFoldersAndDamagedFiles) {
    ExpectCipherError([&] { DecryptFile(WidePath("missing")); }, kErrorFileOpen, u"CRzAESW::DecryptFileToBuffer()",
                      u"Failed to open file");
    ExpectCipherError([&] { DecryptFile(rztest::W(dir_.Root())); }, kErrorFileOpen,
                      u"CRzAESW::DecryptFileToBuffer()", u"Failed to open file");

    // A FIFO is no file to read: refused at once, without waiting for a writer.
    ASSERT_EQ(0, ::mkfifo(Path("fifo").c_str(), 0600));
    ExpectCipherError([&] { DecryptFile(WidePath("fifo")); }, kErrorFileOpen, u"CRzAESW::DecryptFileToBuffer()",
                      u"Failed to open file");

    EncryptToFile(W(u"<a/>"), WidePath("damaged"), false);
    std::string bytes = ReadBytes(Path("damaged"));
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x80);
    WriteBytes(Path("damaged"), bytes);
    ExpectCipherError([&] { DecryptFile(WidePath("damaged")); }, rzxml_private::cipher::kAuthenticationFailed, u"CRzAESW::DecryptFileToBuffer()",
                      kAuthenticationFailed);
}

}  // namespace
