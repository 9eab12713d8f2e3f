#include "core/CUnit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes 0, 1, 2, ... with a stride that leaves no two neighbours equal.
std::string Sample(size_t length) {
    std::string s;
    for (size_t i = 0; i < length; ++i) s += static_cast<char>(i * 37 + 11);
    return s;
}

std::string Repeat(char c, size_t count) {
    return std::string(count, c);
}

TEST(TransposeBlock, GivesTheKnownBlocks) {
    struct Case {
        TBlock in, out;
    };
    const Case cases[] = {
        {{0xFF, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {{0x80, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1}},
        {{0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransposeBlock(c.in), c.out);
        EXPECT_EQ(TransposeBlock(c.out), c.in);
    }
}

TEST(TransposeBlock, MovesEveryBitFromRowToColumn) {
    for (int row = 0; row < 8; ++row)
        for (int bit = 0; bit < 8; ++bit) {
            TBlock in{}, expected{};
            in[row] = static_cast<uint8_t>(1 << bit);
            expected[bit] = static_cast<uint8_t>(1 << row);
            EXPECT_EQ(TransposeBlock(in), expected) << "byte " << row << " bit " << bit;
        }
}

TEST(ScrambleStream, RoundTripsEveryLengthUnderEveryKeyLength) {
    for (const char* key : {"k", "KaMoLu", "abcdefgh", "a much longer key"})
        for (size_t length : {0, 1, 7, 8, 9, 16, 17}) {
            const std::string plain = Sample(length);
            std::string data = plain;
            data = ScrambleStream(data, key);
            EXPECT_EQ(data.size(), length);
            if (length > 0) {
                EXPECT_NE(data, plain);
            }
            data = ScrambleStream(data, key);
            EXPECT_EQ(data, plain) << "key " << key << ", " << length << " bytes";
        }
}

TEST(ScrambleStream, GivesTheKnownBytes) {
    struct Case {
        std::string src, key, expected;
    };
    const Case cases[] = {
        {"", "KaMoLu", ""},
        // A tail is only XORed with the key block; a short key repeats, a long one is cut.
        {Repeat(0, 7), "abcdef", "abcdefa"},
        {Repeat(0, 7), "0123456789", "0123456"},
        // One full block of zeros gives transpose(K) xor K, then the tail K[0].
        {Repeat(0, 9), "\x0F", "\xF0\xF0\xF0\xF0\x0F\x0F\x0F\x0F\x0F"},
        {Repeat(0, 9), Repeat(0x0F, 8), "\xF0\xF0\xF0\xF0\x0F\x0F\x0F\x0F\x0F"},
        {"Level=3\r\nName=Ann", "KaMoLu",
         "\x4E\x6C\xCE\x83\x08\xA1\xAB\x61\xD8\xAB\xCB\x99\x4C\x63\x6A\x61\x25"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScrambleStream(c.src, c.key), c.expected);
}

TEST(ScrambleStream, EmptyKeyStandsForTheDefaultKey) {
    const std::string plain = Sample(17);
    EXPECT_EQ(ScrambleStream(plain, ""), ScrambleStream(plain, "5"));
    EXPECT_EQ(ScrambleStream(ScrambleStream(plain, ""), ""), plain);
}

TEST(IsPlainText, AcceptsTextBytesAndLineEndsOnly) {
    struct Case {
        std::string data;
        bool text;
    };
    const Case cases[] = {
        {"", true},
        {"A\r\nB", true},
        {"\r", true},
        {"a\rb", true},
        {"tab\there", true},
        {"\x80\xFF caf\xE9", true},
        {" ~", true},
        {"\n", false},
        {"a\nb", false},
        {"\r\n\n", false},
        {std::string("a\0b", 3), false},
        {"\x1F", false},
        {"text\x1B", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainText(c.data), c.text) << '"' << c.data << '"';
}

} // namespace
