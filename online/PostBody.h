// The character substitution of request bodies and reply texts. Byte by byte, a byte below
// 128 is replaced through one of three fixed permutations of 0 to 127, chosen by the digit
// of a fixed 32-digit selector at the byte's position (counted from the text's start, the
// selector starting again after 32); bytes from 128 on stay. A text keeps its length, and a
// server that talks to the game applies the same tables on its side.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One pair of tables: the permutation and its inverse, each entry's low byte counting.
struct TSubstitution {
    std::array<int32_t, 128> Encode;
    std::array<int32_t, 128> Decode;
};

extern const std::array<TSubstitution, 3> kPostTables;
extern const char kPostSelector[33]; // the digits "1" to "3"

std::string EncodePostBody(std::string_view Text);
std::string DecodePostReply(std::string_view Text);
