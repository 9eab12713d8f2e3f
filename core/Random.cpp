#include "core/Random.h"

#include <chrono>

uint32_t RandSeed = 0;

uint32_t Random(uint32_t n) {
    RandSeed = RandSeed * 134775813u + 1;
    return static_cast<uint32_t>((static_cast<uint64_t>(RandSeed) * n) >> 32);
}

void Randomize() {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch();
    RandSeed =
        static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(ticks).count());
}
