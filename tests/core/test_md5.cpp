#include "core/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string Md5Hex(std::string_view s) {
    return DigestToHex(MD5OfString(s));
}

TEST(MD5, GivesTheKnownDigests) {
    struct Case {
        std::string message, digest;
    };
    const Case cases[] = {
        // The test suite of RFC 1321.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Around the padding boundaries: 55 bytes still take the bit count in their own
        // block, 56 need a second one.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        // A zero byte is hashed like any other.
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
        {std::string(1, '\0'), "93b885adfe0da089cdf634904fd59f71"},
    };
    for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.message), c.digest) << c.message.size();
}

TEST(MD5, SplitUpdatesGiveTheDigestOfTheWhole) {
    std::string message;
    for (int i = 0; i < 200; ++i) message += static_cast<char>(i * 7);
    const TMD5Digest whole = MD5OfString(message);
    for (size_t piece : {1, 3, 55, 63, 64, 65, 130}) {
        TMD5Context context;
        MD5Init(context);
        for (size_t i = 0; i < message.size(); i += piece)
            MD5Update(context, message.data() + i, std::min(piece, message.size() - i));
        EXPECT_EQ(MD5Final(context), whole) << "pieces of " << piece;
    }
    TMD5Context context;
    MD5Init(context);
    MD5Update(context, message.data(), 0);
    MD5Update(context, nullptr, 0);
    MD5Update(context, message.data(), message.size());
    EXPECT_EQ(MD5Final(context), whole);
}

TEST(MD5, FinalWipesTheContext) {
    TMD5Context context;
    MD5Init(context);
    MD5Update(context, "abc", 3);
    MD5Final(context);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&context);
    for (size_t i = 0; i < sizeof context; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(DigestToHex, WritesHighNibbleFirstInLowerCase) {
    TMD5Digest digest{};
    digest[0] = 0xAB;
    digest[1] = 0x0F;
    digest[15] = 0xF0;
    EXPECT_EQ(DigestToHex(digest), "ab0f" + std::string(26, '0') + "f0");
}

} // namespace
