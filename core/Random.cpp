#include "core/Random.h"

uint32_t RandSeed = 0;

uint32_t Random(uint32_t n) {
    RandSeed = RandSeed * 134775813u + 1;
    return static_cast<uint32_t>((static_cast<uint64_t>(RandSeed) * n) >> 32);
}
