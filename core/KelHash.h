// String-keyed hash table of 32-bit values, with a fixed bucket count.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The byte permutation behind HashKey; the same for every table of every run.
extern std::array<uint8_t, 256> HashPermutation;

// Fills HashPermutation from the generator at state 255, restoring the generator's state.
void InitHashTable();

// The 16-bit hash of a key, from 1 to 65535. Reads HashPermutation, which is valid once a
// table has been created or InitHashTable has run.
uint32_t HashKey(std::string_view Key);

struct THashRecord {
    uint32_t Hash = 0;
    int32_t Value = 0;
    std::string Key;
};

class TKelHash {
public:
    static constexpr int32_t Bits = 7;
    static constexpr uint32_t Mask = (1u << Bits) - 1;
    static constexpr int32_t BucketCount = 1 << Bits;

    TKelHash();

    // True when the key is present, with its index in Buckets[Bucket]. Bucket is the key's
    // bucket in every case; Index is set only when found.
    bool Find(std::string_view Key, int& Bucket, int& Index) const;
    void SetValue(std::string_view Key, int32_t Value);
    void Remove(std::string_view Key);

    std::vector<std::vector<THashRecord>> Buckets;
};
