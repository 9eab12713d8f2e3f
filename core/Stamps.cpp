#include "core/Stamps.h"

uint64_t NewStamp() {
    // Only ever counts up; nothing reads it but this function, so nothing resets it.
    static uint64_t last = 0;
    return ++last;
}
