// The process-wide frame timer.
#pragma once

#include <cstdint>

enum TIMER_COMMAND : uint32_t {
    TIMER_RESET = 0,
    TIMER_START = 1,
    TIMER_STOP = 2,
    TIMER_ADVANCE = 3,
    TIMER_GETABSOLUTETIME = 4,
    TIMER_GETAPPTIME = 5,
    TIMER_GETELAPSEDTIME = 6,
};

// Seconds; -1.0 for an unknown command, 0 for reset, start, stop and advance.
float DXUtil_Timer(uint32_t Command);
