#include "core/KelHash.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> Draws(uint32_t seed, uint32_t n, int count) {
    TRandSeedScope scope(seed);
    std::vector<uint32_t> draws;
    for (int i = 0; i < count; ++i) draws.push_back(Random(n));
    return draws;
}

TEST(Random, DrawsFromState255) {
    EXPECT_EQ(Draws(255, 255, 6), (std::vector<uint32_t>{0, 152, 242, 35, 242, 169}));
}

TEST(Random, StateStepAndScaling) {
    TRandSeedScope scope(255);
    EXPECT_EQ(Random(0), 0u);
    EXPECT_EQ(RandSeed, 8093948u); // 255 * 134775813 + 1 mod 2^32
    // state * (2^32 - 1) shr 32 is state - 1: the product must not be cut to 32 bits.
    RandSeed = 255;
    EXPECT_EQ(Random(0xFFFFFFFFu), 8093947u);
}

TEST(Random, SeedScopeRestoresState) {
    RandSeed = 777;
    {
        TRandSeedScope scope(1);
        Random(10);
        EXPECT_NE(RandSeed, 777u);
    }
    EXPECT_EQ(RandSeed, 777u);
}

TEST(HashPermutation, IsTheTableDrawnFromState255) {
    InitHashTable();
    const uint8_t head[] = {0, 152, 248, 35, 199, 75, 73, 86, 254, 201, 32, 101, 38, 247, 53, 31};
    const uint8_t tail[] = {175, 16, 55, 213, 79, 238, 92, 11, 93, 221, 20, 147, 99, 18, 8, 161};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), HashPermutation.begin()));
    EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), HashPermutation.end() - 16));
    std::array<uint8_t, 256> sorted = HashPermutation;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 256; ++i) ASSERT_EQ(sorted[i], i);
}

TEST(HashPermutation, CreatingATableDisturbsNeitherTheTableNorTheGenerator) {
    TKelHash first;
    std::array<uint8_t, 256> before = HashPermutation;
    std::vector<uint32_t> expected = Draws(4242, 1000, 8);
    RandSeed = 4242;
    TKelHash second;
    std::vector<uint32_t> after;
    for (int i = 0; i < 8; ++i) after.push_back(Random(1000));
    EXPECT_EQ(after, expected);
    EXPECT_EQ(HashPermutation, before);
}

class KelHashTest : public ::testing::Test {
protected:
    // The records of a bucket, in bucket order.
    std::vector<std::string> KeysOf(int bucket) const {
        std::vector<std::string> keys;
        for (const THashRecord& r : table.Buckets[bucket]) keys.push_back(r.Key);
        return keys;
    }

    int32_t ValueOf(const std::string& key) const {
        int bucket = -1, index = -1;
        EXPECT_TRUE(table.Find(key, bucket, index)) << key;
        return table.Buckets[bucket][index].Value;
    }

    TKelHash table;
};

TEST_F(KelHashTest, HashKeyKnownValues) {
    struct Case {
        std::string key;
        uint32_t hash;
    } cases[] = {
        {"abc", 14524},
        {"", 1},
        {std::string(1, '\0'), 2}, // hashes to 0, replaced by length mod 8 + 1
        {std::string(8, '\0'), 1},
        {std::string(3, '\0'), 4},
    };
    for (const Case& c : cases) EXPECT_EQ(HashKey(c.key), c.hash) << c.key.size();
    EXPECT_EQ(HashKey("abc") & TKelHash::Mask, 60u);
}

// The hash as two nibble steps per byte, each rotating h right by 4 bits within 16 bits and
// XORing a nibble of the permuted byte, low nibble first, into the top 4 bits.
uint32_t NibbleHash(const std::string& key) {
    uint32_t h = 0;
    for (unsigned char c : key) {
        uint32_t v = HashPermutation[c];
        h = (h >> 4) ^ (((h ^ v) & 15) << 12);
        h = (h >> 4) ^ (((h ^ (v >> 4)) & 15) << 12);
    }
    return h != 0 ? h : uint32_t(key.size() % 8) + 1;
}

TEST_F(KelHashTest, HashKeyEqualsTheNibbleSteps) {
    std::string key;
    for (int i = 0; i < 3000; ++i) {
        key += char(i * 37 + 11);
        if (i % 7 == 0) key = key.substr(key.size() / 2);
        ASSERT_EQ(HashKey(key), NibbleHash(key)) << i;
    }
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; b += 5) {
            std::string pair{char(a), char(b)};
            ASSERT_EQ(HashKey(pair), NibbleHash(pair)) << a << " " << b;
        }
}

TEST_F(KelHashTest, EveryOneByteKeyButZeroLandsInBucketZero) {
    for (int c = 1; c < 256; ++c) {
        uint32_t h = HashKey(std::string(1, char(c)));
        EXPECT_EQ(h & TKelHash::Mask, 0u) << c;
        EXPECT_GE(h, 1u);
        EXPECT_LE(h, 65535u);
    }
}

TEST_F(KelHashTest, FindReportsTheBucketEvenWhenAbsent) {
    int bucket = -1, index = -7;
    EXPECT_FALSE(table.Find("abc", bucket, index));
    EXPECT_EQ(bucket, 60);
    EXPECT_EQ(index, -7);
}

TEST_F(KelHashTest, SettingAKeyTwiceKeepsOneRecordWithTheLastValue) {
    table.SetValue("abc", 1);
    table.SetValue("abc", 2);
    EXPECT_EQ(KeysOf(60), std::vector<std::string>{"abc"});
    EXPECT_EQ(ValueOf("abc"), 2);
}

TEST_F(KelHashTest, RemovingMovesTheLastRecordOfTheBucketIntoThePlace) {
    for (const char* key : {"a", "b", "c"}) table.SetValue(key, key[0]);
    ASSERT_EQ(KeysOf(0), (std::vector<std::string>{"a", "b", "c"}));
    table.Remove("a");
    EXPECT_EQ(KeysOf(0), (std::vector<std::string>{"c", "b"}));
    table.Remove("b");
    EXPECT_EQ(KeysOf(0), std::vector<std::string>{"c"});
    EXPECT_EQ(ValueOf("c"), 'c');
}

TEST_F(KelHashTest, RemovingAnAbsentKeyChangesNothing) {
    table.SetValue("a", 1);
    table.SetValue("b", 2);
    table.Remove("abc");
    table.Remove("A");
    EXPECT_EQ(KeysOf(0), (std::vector<std::string>{"a", "b"}));
}

TEST_F(KelHashTest, KeysAreComparedByteForByte) {
    const std::string keys[] = {"Sprite", "sprite", "SPRITE", std::string("Sprite\0", 7), "Sprit"};
    for (size_t i = 0; i < std::size(keys); ++i) table.SetValue(keys[i], int32_t(i));
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(ValueOf(keys[i]), int32_t(i));
}

TEST_F(KelHashTest, ManyKeysKeepTheInvariants) {
    const int count = 2000;
    for (int i = 0; i < count; ++i) table.SetValue("surface_" + std::to_string(i), i);
    for (int i = 0; i < count; i += 2) table.Remove("surface_" + std::to_string(i));
    size_t records = 0;
    for (int b = 0; b < TKelHash::BucketCount; ++b) {
        for (const THashRecord& r : table.Buckets[b]) {
            EXPECT_EQ(r.Hash, HashKey(r.Key));
            EXPECT_EQ(int(r.Hash & TKelHash::Mask), b);
            ++records;
        }
    }
    EXPECT_EQ(records, size_t(count / 2));
    for (int i = 0; i < count; ++i) {
        int bucket, index;
        bool found = table.Find("surface_" + std::to_string(i), bucket, index);
        EXPECT_EQ(found, i % 2 == 1) << i;
        if (found) {
            EXPECT_EQ(table.Buckets[bucket][index].Value, i);
        }
    }
}

} // namespace
