// Decodes any bytes into UTF-16 code units and reads seconds as a date: no crash and no
// undefined behaviour; decoded units encode into a text that decodes to the same units.
#include "settings/CodeUnits.h"
#include "settings/DateText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<uint16_t> units = DecodeCodeUnits(text);
    units.erase(std::find(units.begin(), units.end(), 0), units.end());
    if (DecodeCodeUnits(EncodeCodeUnits(units)) != units) __builtin_trap();

    SecondsToDateText(text);
    if (size >= 14) {
        uint16_t part[7];
        for (int i = 0; i < 7; ++i) part[i] = uint16_t(data[2 * i] | data[2 * i + 1] << 8);
        DateToSeconds(part[0], part[1], part[2], part[3], part[4], part[5], part[6]);
    }
    return 0;
}
