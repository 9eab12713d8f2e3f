#pragma once

#include <cstdint>

namespace codepage {

struct CodePageTable {
    int number;
    uint16_t upper[128]; // UTF-16 units of the bytes 0x80 to 0xFF
};

extern const CodePageTable kCodePageTables[];
extern const int kCodePageTableCount;

} // namespace codepage
