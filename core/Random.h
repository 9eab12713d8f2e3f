// The process-wide pseudo-random generator: a 32-bit linear congruential sequence.
#pragma once

#include <cstdint>

// The generator's state; setting it restarts the sequence.
extern uint32_t RandSeed;

// Advances the state and returns a value from 0 to n - 1 (0 when n is 0): the high 32 bits
// of state * n.
uint32_t Random(uint32_t n);

// Seeds the state from the clock.
void Randomize();

// Gives the generator a fixed state for the life of the object and then restores the state it
// had, so the rest of the process goes on as if nothing had been drawn.
class TRandSeedScope {
public:
    explicit TRandSeedScope(uint32_t seed) : saved_(RandSeed) { RandSeed = seed; }
    ~TRandSeedScope() { RandSeed = saved_; }
    TRandSeedScope(const TRandSeedScope&) = delete;
    TRandSeedScope& operator=(const TRandSeedScope&) = delete;

private:
    uint32_t saved_;
};
