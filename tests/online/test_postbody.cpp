#include "online/PostBody.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(PostBody, TheTablesArePermutationsWithTheirInversesThatKeepZero) {
    for (const TSubstitution& pair : kPostTables) {
        std::set<int32_t> values;
        for (int32_t i = 0; i < 128; ++i) {
            values.insert(pair.Encode[i]);
            EXPECT_EQ(pair.Decode[pair.Encode[i]], i);
        }
        EXPECT_EQ(values.size(), 128u);
        EXPECT_EQ(*values.begin(), 0);
        EXPECT_EQ(*values.rbegin(), 127);
        EXPECT_EQ(pair.Encode[0], 0);
    }
    EXPECT_NE(kPostTables[0].Encode, kPostTables[1].Encode);
    EXPECT_NE(kPostTables[1].Encode, kPostTables[2].Encode);
    EXPECT_EQ(std::string(kPostSelector).find_first_not_of("123"), std::string::npos);
    EXPECT_EQ(std::string(kPostSelector).size(), 32u);
}

TEST(PostBody, EachPositionUsesTheTableItsSelectorDigitNames) {
    std::string text(70, 'a');
    std::string encoded = EncodePostBody(text);
    ASSERT_EQ(encoded.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        int table = kPostSelector[i % 32] - '1';
        EXPECT_EQ(encoded[i], char(kPostTables[table].Encode['a'])) << i;
    }
}

TEST(PostBody, BytesFrom128OnStayButCountTheirPosition) {
    std::string high;
    for (int c = 128; c < 256; ++c) high += char(c);
    EXPECT_EQ(EncodePostBody(high), high);
    EXPECT_EQ(DecodePostReply(high), high);
    // The byte after a high one is encoded at the second position.
    EXPECT_EQ(EncodePostBody("\xC3z").substr(1), EncodePostBody("yz").substr(1));
}

TEST(PostBody, DecodingUndoesEncodingForAnyText) {
    std::string text;
    uint32_t state = 1;
    for (size_t length = 0; length < 300; ++length) {
        EXPECT_EQ(DecodePostReply(EncodePostBody(text)), text) << length;
        EXPECT_EQ(EncodePostBody(DecodePostReply(text)), text) << length;
        state = state * 134775813u + 1u;
        text += char(state >> 24);
    }
}

} // namespace
