// The game clock: milliseconds of the tick count less a base that loading phases move
// forward, and beside it the wall-clock value, both kept in ProcessState.h. Worker threads
// read the clock too.
#pragma once

#include <cstdint>

// The game time; a reading on the window thread also refreshes WallClockMs.
uint32_t GameTickCount();
// The same reading for other threads: it changes nothing.
uint32_t GameTickCountFromWorker();

// Low 32 bits of the milliseconds from 1970-01-01 to the present local date and time.
uint32_t LocalEpochMilliseconds();
