// MD5 message digests as RFC 1321 defines them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The state words in little-endian order.
using TMD5Digest = std::array<uint8_t, 16>;

struct TMD5Context {
    uint32_t State[4];
    uint32_t Count[2];  // bits hashed, modulo 2^64: low word, then high word
    uint8_t Buffer[64]; // the bytes of the block not yet complete
};

void MD5Init(TMD5Context& context);
void MD5Update(TMD5Context& context, const void* data, size_t length);
// Pads the message, returns its digest and wipes the context with zeros.
TMD5Digest MD5Final(TMD5Context& context);

TMD5Digest MD5OfString(std::string_view s);

// 32 lower-case hexadecimal digits, high nibble first.
std::string DigestToHex(const TMD5Digest& digest);
