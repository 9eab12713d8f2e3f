// The scripts' conversions between UTF-8 text and UTF-16 code units, unit by unit: surrogates
// are not paired, each becomes three bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The UTF-8 bytes of the units up to the first unit 0.
std::string EncodeCodeUnits(const std::vector<uint16_t>& Units);

// The units of a UTF-8 text; a byte of 128 or more starts a sequence of two bytes, or of three
// when its bit 0x20 is set, whose other bytes must be 10xxxxxx. A sequence cut short or broken
// gives no units at all.
std::vector<uint16_t> DecodeCodeUnits(std::string_view Text);
