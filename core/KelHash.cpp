#include "core/KelHash.h"

#include "core/Random.h"

#include <numeric>
#include <utility>

std::array<uint8_t, 256> HashPermutation{};

void InitHashTable() {
    std::iota(HashPermutation.begin(), HashPermutation.end(), 0);
    TRandSeedScope seed(255);
    for (size_t k = 1; k < HashPermutation.size(); ++k) {
        uint32_t j;
        do j = Random(255);
        while (j == 0);
        std::swap(HashPermutation[k], HashPermutation[j]);
    }
}

uint32_t HashKey(std::string_view Key) {
    uint32_t h = 0;
    for (char c : Key) {
        // Two nibble steps, each rotating h right by 4 within 16 bits and XORing a nibble of v
        // (low nibble first) into the top 4 bits, make one byte step: the high byte moves down
        // and the low byte XOR v becomes the high byte.
        uint32_t v = HashPermutation[static_cast<uint8_t>(c)];
        h = (h >> 8) ^ (((h ^ v) & 0xFF) << 8);
    }
    return h != 0 ? h : static_cast<uint32_t>(Key.size() % 8) + 1;
}

TKelHash::TKelHash() : Buckets(BucketCount) {
    InitHashTable();
}

bool TKelHash::Find(std::string_view Key, int& Bucket, int& Index) const {
    uint32_t h = HashKey(Key);
    Bucket = static_cast<int>(h & Mask);
    const std::vector<THashRecord>& bucket = Buckets[Bucket];
    for (size_t i = 0; i < bucket.size(); ++i) {
        if (bucket[i].Hash == h && bucket[i].Key == Key) {
            Index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void TKelHash::SetValue(std::string_view Key, int32_t Value) {
    int bucket, index;
    if (Find(Key, bucket, index))
        Buckets[bucket][index].Value = Value;
    else
        Buckets[bucket].push_back({HashKey(Key), Value, std::string(Key)});
}

void TKelHash::Remove(std::string_view Key) {
    int bucket, index;
    if (!Find(Key, bucket, index)) return;
    std::vector<THashRecord>& records = Buckets[bucket];
    if (static_cast<size_t>(index) + 1 != records.size())
        records[index] = std::move(records.back());
    records.pop_back();
}
