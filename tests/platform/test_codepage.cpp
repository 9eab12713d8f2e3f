#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

namespace {

class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { codepage::SetCodePage(1252); }
};

TEST_F(CodePageTest, WesternBytes) {
    EXPECT_EQ(codepage::CodePage(), 1252);
    EXPECT_EQ(codepage::ToUtf16("A\x80\xE9"), (std::u16string{u'A', 0x20AC, 0x00E9}));
    EXPECT_EQ(codepage::ToUtf16("\x81\x9D"), (std::u16string{0x0081, 0x009D})); // undefined
    EXPECT_EQ(codepage::FromUtf16(std::u16string{0x20AC, 0x0444, u'z'}), "\x80?z");
    EXPECT_EQ(codepage::FromUtf16(u"\U0001F600"), "?"); // one character, one "?"
}

TEST_F(CodePageTest, OtherCodePages) {
    ASSERT_TRUE(codepage::SetCodePage(1251));
    EXPECT_EQ(codepage::ToUtf16("\xC0"), std::u16string(1, 0x0410));
    EXPECT_EQ(codepage::FromUtf16(std::u16string(1, 0x0410)), "\xC0");
    EXPECT_FALSE(codepage::SetCodePage(437));
    EXPECT_EQ(codepage::CodePage(), 1251);
}

TEST_F(CodePageTest, Utf8) {
    EXPECT_EQ(codepage::Utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
              (std::u16string{u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(codepage::Utf16ToUtf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    // Malformed input: a lone continuation byte, a truncated sequence, an overlong form.
    EXPECT_EQ(codepage::Utf8ToUtf16("\x80"), std::u16string(1, 0xFFFD));
    EXPECT_EQ(codepage::Utf8ToUtf16("\xE2\x82"), (std::u16string{0xFFFD, 0xFFFD}));
    EXPECT_EQ(codepage::Utf8ToUtf16("\xC0\xAF"), (std::u16string{0xFFFD, 0xFFFD}));
    EXPECT_EQ(codepage::Utf16ToUtf8(std::u16string(1, 0xD800)), "\xEF\xBF\xBD");
    EXPECT_EQ(codepage::ToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(codepage::FromUtf8("\xE2\x82\xAC"), "\x80");
}

} // namespace
