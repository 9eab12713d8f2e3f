// Byte-string codecs: the stream scrambler of stored files, the plain-text test, the block
// cipher of the scripts' codecs and the 6-bit text encoding.
//
// Every codec takes a const input and returns a new buffer, so `s = ScrambleStream(s, key)`
// works in place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One block of 8 bytes, byte 0 first.
using TBlock = std::array<uint8_t, 8>;

// The 8 by 8 bit transposition: bit b of byte k of the result is bit k of byte b of the
// input. It is its own inverse.
TBlock TransposeBlock(const TBlock& block);

// Scrambles src under key: each full block becomes transpose(P xor K) xor K and a tail
// shorter than a block P xor K, K being the key's first 8 characters, repeated when the key
// is shorter. The same call with the same key restores the input. The result is as long as
// src; an empty key stands for a fixed default key.
std::string ScrambleStream(std::string_view src, std::string_view key);

// True when every byte may stand in a text file: 32 and above (128 to 255 included), TAB,
// CR, and LF directly after a CR.
bool IsPlainText(std::string_view data);

// The cipher's two key streams, after empty keys are replaced by their defaults: A is key1
// followed by key2; B takes the keys' bytes in turn, key1 first, and goes on with the rest
// of the longer key.
struct TCryptKeys {
    std::string A;
    std::string B;
};
TCryptKeys CryptKeyStreams(std::string_view key1, std::string_view key2);

// Enciphers src into 8 * (size / 8 + 1) bytes: the last plain block is padded with the end
// byte 7 and random filler bytes from 10 to 254. Deciphering (encrypt false) reads whole
// blocks only and drops the padding from the last 7 of the last block (or, when that block
// holds none, of the block before it). Wrong keys or foreign data give arbitrary bytes,
// never an error.
std::string CryptStream(std::string_view src, std::string_view key1, std::string_view key2,
                        bool encrypt);

// Base64's bit grouping without padding, each 6-bit value v written as the character 63 + v
// ("?" to "~").
std::string EncodeText6(std::string_view bytes);

// The inverse of EncodeText6. Any character is read, as the low 6 bits of its code less 63;
// a last group of a single character gives nothing.
std::string DecodeText6(std::string_view text);
