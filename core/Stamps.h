// Stamps that tell states apart without keeping the states: each call gives a value that no
// call before it gave in this process, so a stamp taken with a state names that state even
// after its object has gone and another took its place.
#pragma once

#include <cstdint>

uint64_t NewStamp();
