// The process-wide pseudo-random generator.
#pragma once

#include <cstdint>

// The generator's state; setting it restarts the sequence.
extern uint32_t RandSeed;

// Advances the state and returns a value from 0 to n - 1 (0 when n is 0).
uint32_t Random(uint32_t n);

// Seeds the state from the clock.
void Randomize();
