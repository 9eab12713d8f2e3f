// The primary screen's size as the program sees it, and numbers as its log lines write them.
#pragma once

#include "platform/win/Win.h"

#include <cstdint>
#include <string>

inline int ScreenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}
inline int ScreenHeight() {
    return GetSystemMetrics(SM_CYSCREEN);
}

inline std::string Str(int64_t value) {
    return std::to_string(value);
}
