#include "core/CUnit.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Under two keys of one zero byte both key streams are zeros, so enciphering is the bare
// transposition and the plain blocks behind a cipher text can be built by hand.
const std::string Zero(1, '\0');

std::string Transposed(const std::string& bytes) {
    std::string out = bytes;
    for (size_t i = 0; i + 8 <= out.size(); i += 8) {
        TBlock block;
        std::copy_n(out.begin() + i, 8, block.begin());
        block = TransposeBlock(block);
        std::copy(block.begin(), block.end(), out.begin() + i);
    }
    return out;
}

std::string Sample(size_t length, char first = 'a') {
    std::string s;
    for (size_t i = 0; i < length; ++i) s += static_cast<char>(first + i * 13);
    return s;
}

std::string Xor(std::string a, char mask) {
    for (char& c : a) c ^= mask;
    return a;
}

TEST(CryptKeyStreams, JoinsAndInterleavesTheKeys) {
    struct Case {
        const char *key1, *key2, *a, *b;
    };
    const Case cases[] = {
        {"abc", "XY", "abcXY", "aXbYc"},
        {"a", "WXYZ", "aWXYZ", "aWXYZ"},
        {"abcd", "X", "abcdX", "aXbcd"},
        {"ab", "XY", "abXY", "aXbY"},
        {"", "XY", "1XY", "1XY"},
        {"abc", "", "abc2", "a2bc"},
        {"", "", "12", "12"},
    };
    for (const Case& c : cases) {
        const TCryptKeys keys = CryptKeyStreams(c.key1, c.key2);
        EXPECT_EQ(keys.A, c.a) << c.key1 << ", " << c.key2;
        EXPECT_EQ(keys.B, c.b) << c.key1 << ", " << c.key2;
    }
}

TEST(CryptStream, EnciphersToWholeBlocksAndRoundTrips) {
    struct Case {
        size_t plain, enciphered;
    };
    const Case cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {9, 16}, {16, 24}, {17, 24}};
    for (const Case& c : cases) {
        const std::string plain = Sample(c.plain);
        std::string data = plain;
        data = CryptStream(data, "abc", "XY", true);
        EXPECT_EQ(data.size(), c.enciphered);
        data = CryptStream(data, "abc", "XY", false);
        EXPECT_EQ(data, plain) << c.plain << " bytes";
    }
}

TEST(CryptStream, RoundTripsPlainBytesThatLookLikeTheEndByte) {
    for (size_t length = 0; length <= 17; ++length) {
        const std::string plain(length, '\x07');
        EXPECT_EQ(CryptStream(CryptStream(plain, "k1", "k2", true), "k1", "k2", false), plain);
    }
}

TEST(CryptStream, CombinesEachByteWithTheKeyStreamsAtItsPosition) {
    // abc and XY give A = abcXY and B = aXbYc, a period of 5 that crosses the blocks.
    const std::string a = "abcXYabcXYabcXYa", b = "aXbYcaXbYcaXbYca";
    // Plain bytes equal to A cancel it, so the transposition sees zeros and only B remains.
    EXPECT_EQ(CryptStream(a, "abc", "XY", true).substr(0, 16), b);
    // Plain bytes A xor FF 00 00 ... transpose to 01 01 ... before B is applied.
    std::string plain = a.substr(0, 8);
    plain[0] ^= '\xFF';
    EXPECT_EQ(CryptStream(plain, "abc", "XY", true).substr(0, 8), Xor(b.substr(0, 8), 1));
    // Deciphering applies B first and A last; the block holds no 7, so nothing is cut.
    EXPECT_EQ(CryptStream(b.substr(0, 8), "abc", "XY", false), a.substr(0, 8));
}

TEST(CryptStream, PadsTheLastBlockWithTheEndByteAndRandomFiller) {
    RandSeed = 0;
    // With the state 0 the generator's first draws below 245 are 0, 7, 210, 49, 66.
    EXPECT_EQ(Transposed(CryptStream("ab", Zero, Zero, true)), "ab\x07\x0A\x11\xDC\x3B\x4C");
    for (uint32_t seed = 1; seed < 200; ++seed) {
        RandSeed = seed * 2654435761u;
        const std::string block = Transposed(CryptStream("", Zero, Zero, true));
        ASSERT_EQ(block[0], '\x07');
        for (size_t k = 1; k < 8; ++k) {
            const auto filler = static_cast<unsigned char>(block[k]);
            EXPECT_GE(filler, 10);
            EXPECT_LE(filler, 254);
        }
    }
}

TEST(CryptStream, OnlyTheLastBlockDependsOnTheFiller) {
    const std::string plain = Sample(20);
    RandSeed = 1;
    const std::string first = CryptStream(plain, "key", "pair", true);
    RandSeed = 2;
    const std::string second = CryptStream(plain, "key", "pair", true);
    EXPECT_EQ(first.substr(0, 16), second.substr(0, 16));
    EXPECT_NE(first.substr(16), second.substr(16));
    RandSeed = 1;
    EXPECT_EQ(CryptStream(plain, "key", "pair", true), first);
}

TEST(CryptStream, SwappedKeysDoNotDecipher) {
    const std::string plain = Sample(24);
    const std::string enciphered = CryptStream(plain, "key", "pair", true);
    EXPECT_NE(CryptStream(enciphered, "pair", "key", false), plain);
    EXPECT_EQ(CryptStream(enciphered, "key", "pair", false), plain);
}

TEST(CryptStream, DecipheringIgnoresAPieceShorterThanABlock) {
    const std::string enciphered = CryptStream("1234", "key", "pair", true);
    EXPECT_EQ(CryptStream(enciphered + "tail", "key", "pair", false), "1234");
    EXPECT_EQ(CryptStream("tail", "key", "pair", false), "");
    EXPECT_EQ(CryptStream("", "key", "pair", false), "");
}

TEST(CryptStream, DecipheringCutsAtTheLastEndByteOfTheLastTwoBlocks) {
    struct Case {
        std::string plain;
        size_t kept;
    };
    const std::string noEnd = "abcdefgh";
    const Case cases[] = {
        {noEnd + "abc\x07"
                 "efgh",
         11},
        {noEnd + "a\x07"
                 "c\x07"
                 "efgh",
         11},
        {noEnd + "abcdefg\x07", 15},
        {"abcde\x07gh" + noEnd, 5},
        {"\x07" + noEnd.substr(1) + noEnd, 0},
        {noEnd + noEnd, 16},
        {"ab\x07"
         "defgh" +
             noEnd + noEnd,
         24},
        {noEnd, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CryptStream(Transposed(c.plain), Zero, Zero, false), c.plain.substr(0, c.kept))
            << c.plain;
}

// Base64 text of RFC 4648 written in the 6-bit alphabet, which starts at "?".
std::string FromBase64(const std::string& base64) {
    static const std::string Digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (char c : base64) text += static_cast<char>('?' + Digits.find(c));
    return text;
}

TEST(Text6, EncodesAndDecodesTheKnownTexts) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "WO"},
        {"ab", "WUG"},
        {"abc", "WUHb"},
        {"f", FromBase64("Zg")},
        {"fo", FromBase64("Zm8")},
        {"foo", FromBase64("Zm9v")},
        {"foob", FromBase64("Zm9vYg")},
        {"fooba", FromBase64("Zm9vYmE")},
        {"foobar", FromBase64("Zm9vYmFy")},
        {std::string(3, '\0'), "????"},
        {"\xFF\xFF\xFF", "~~~~"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeText6(c.bytes), c.text);
        EXPECT_EQ(DecodeText6(c.text), c.bytes);
    }
}

TEST(Text6, RoundTripsEveryByteAtEveryGroupLength) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    for (size_t length : {255, 256, 257}) {
        const std::string bytes = (all + all).substr(1, length);
        const std::string text = EncodeText6(bytes);
        EXPECT_EQ(text.size(), 4 * (length / 3) + (length % 3 == 0 ? 0 : length % 3 + 1));
        for (char c : text) ASSERT_TRUE(c >= '?' && c <= '~');
        EXPECT_EQ(DecodeText6(text), bytes);
    }
}

TEST(Text6, DecodingReadsAnyCharacterAndDropsALoneLastOne) {
    EXPECT_EQ(DecodeText6("WUHbW"), "abc");
    EXPECT_EQ(DecodeText6("W"), "");
    // Only the low 6 bits of the code less 63 count.
    EXPECT_EQ(DecodeText6("\x7F\x7F\x7F\x7F"), DecodeText6("????"));
    EXPECT_EQ(DecodeText6("    "), DecodeText6("````"));
    EXPECT_EQ(DecodeText6("\xBE\xBE"), DecodeText6("~~"));
    for (size_t length = 0; length < 12; ++length)
        EXPECT_EQ(DecodeText6(std::string(length, 'z')).size(), 6 * length / 8);
}

} // namespace
