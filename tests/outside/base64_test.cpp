// The cipher's text forms on large and mixed input: base64 in pieces of the
// block codec, and the one-pass UTF-16 <-> UTF-8 conversion of the
// encrypted text (every length of UTF-8 sequence, surrogate pairs, zeros).
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "outside/RzCipher.h"
#include "rzi/RzCrypto.h"
#include "support/test_support.h"

namespace {

namespace cipher = rzxml_private::cipher;

// Larger than one piece of the block codec (3 MB of bytes, 4 MB of text).
constexpr std::size_t kLarge = (3u << 20) * 2 + 5;

TEST(Base64Test, LongInputsEncodeAsTheirPiecesAndDecodeBack) {
    std::mt19937 rng(7);
    std::string bytes(kLarge, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    const std::string text = cipher::Base64Encode(bytes);
    ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    // Groups of three bytes encode independently.
    const std::size_t cut = 3 * 1000001;
    EXPECT_EQ(text, cipher::Base64Encode(bytes.substr(0, cut)) + cipher::Base64Encode(bytes.substr(cut)));
    std::string back;
    ASSERT_TRUE(cipher::Base64Decode(text, back));
    EXPECT_EQ(back, bytes);
    // A bad character far into the text is still found.
    std::string damaged = text;
    damaged[damaged.size() - 10] = '*';
    EXPECT_FALSE(cipher::Base64Decode(damaged, back));
}

TEST(Base64Test, EncryptedTextOfEveryKindOfCharacterComesBack) {
    rzi::CRzAESW aes;
    aes.SetKey(rztest::W(u"key"));
    std::u16string mixed;
    for (int i = 0; i < 200000; ++i) mixed += u"a\u00e9\u0800\uffff\U0010FFFF\U0001F600";
    mixed.push_back(u'\0');
    mixed += u"end";
    for (const std::u16string& text : {std::u16string(), std::u16string(u"x"), mixed}) {
        const rzi::wstring wide = rztest::W(text);
        EXPECT_EQ(aes.DecryptString(aes.EncryptString(wide)), wide) << text.size();
    }
}

}  // namespace
