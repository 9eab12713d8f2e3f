#include "core/Random.h"

#include <ctime>

uint32_t RandSeed = 0;

uint32_t Random(uint32_t n) {
    RandSeed = RandSeed * 134775813u + 1;
    return static_cast<uint32_t>((static_cast<uint64_t>(RandSeed) * n) >> 32);
}

void Randomize() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    RandSeed = uint32_t(ts.tv_sec) * 1000u + uint32_t(ts.tv_nsec / 1000000);
}
