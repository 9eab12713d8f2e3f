// The integer reader and the point-list reader on arbitrary text: no crash and no undefined
// behaviour; a number written back reads as the same number.
#include "core/SFunctions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    int32_t value = ValInt(text);
    if (ValInt(std::to_string(value)) != value) __builtin_trap();

    TPoint point = StrToPoint(text);
    size_t comma = text.find(',');
    if (comma != std::string_view::npos && point.X != ValInt(text.substr(0, comma)))
        __builtin_trap();

    TPoints points = StrToPoints(text);
    if (points.size() > size_t(std::count(text.begin(), text.end(), ')'))) __builtin_trap();
    MassCenter(points);
    return 0;
}
