#include "settings/CodeUnits.h"

std::string EncodeCodeUnits(const std::vector<uint16_t>& Units) {
    std::string text;
    for (uint16_t unit : Units) {
        if (unit == 0) break;
        if (unit < 0x80) {
            text += char(unit);
        } else if (unit < 0x800) {
            text += char(0xC0 | (unit >> 6));
            text += char(0x80 | (unit & 0x3F));
        } else {
            text += char(0xE0 | (unit >> 12));
            text += char(0x80 | ((unit >> 6) & 0x3F));
            text += char(0x80 | (unit & 0x3F));
        }
    }
    return text;
}

std::vector<uint16_t> DecodeCodeUnits(std::string_view Text) {
    std::vector<uint16_t> units;
    for (size_t i = 0; i < Text.size();) {
        uint8_t lead = uint8_t(Text[i++]);
        if (lead < 0x80) {
            units.push_back(lead);
            continue;
        }
        size_t more = (lead & 0x20) ? 2 : 1;
        uint32_t value = lead & 0x3F;
        for (size_t k = 0; k < more; ++k, ++i) {
            if (i >= Text.size() || (uint8_t(Text[i]) & 0xC0) != 0x80) return {};
            value = (value << 6) | (uint8_t(Text[i]) & 0x3F);
        }
        units.push_back(uint16_t(value));
    }
    return units;
}
