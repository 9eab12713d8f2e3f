#include "core/CUnit.h"

#include "core/Random.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The keys that stand for empty keys. Data scrambled or enciphered under an empty key
// depend on them, so they never change.
constexpr std::string_view DefaultScrambleKey = "5";
constexpr std::string_view DefaultCryptKey1 = "1";
constexpr std::string_view DefaultCryptKey2 = "2";

// Ends the plain bytes of an enciphered stream; the filler after it is never 7.
constexpr char EndByte = 7;

static_assert(std::endian::native == std::endian::little, "blocks are read as little-endian words");

// A block held as a 64-bit word: byte k in bits 8k to 8k + 7, so bit c of byte r is bit
// 8r + c of the word.
uint64_t LoadBlock(const void* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

void StoreBlock(uint64_t word, void* bytes) {
    std::memcpy(bytes, &word, sizeof word);
}

// Two blocks, one in each 64-bit lane: the transposition works lane by lane, so a pair costs
// the instructions of one block.
using TBlockPair = uint64_t __attribute__((vector_size(16)));

// Moves bit 8r + c to bit 8c + r by swapping the three bits of r with those of c, one pair
// at a time.
template <typename Word> Word Transpose64(Word x) {
    Word t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

// Scrambles whole words of full blocks from position i on, as long as one fits before end;
// returns the position after the last.
template <typename Word>
size_t ScrambleWords(const char* in, char* out, size_t i, size_t end, Word key) {
    for (; end - i >= sizeof(Word); i += sizeof(Word)) {
        Word x;
        std::memcpy(&x, in + i, sizeof x);
        x = Transpose64(x ^ key) ^ key;
        std::memcpy(out + i, &x, sizeof x);
    }
    return i;
}

// The 8 key bytes for the stream positions offset to offset + 7, the key repeating.
uint64_t KeyBlock(std::string_view key, size_t offset) {
    char block[8];
    for (size_t k = 0; k < 8; ++k) block[k] = key[(offset + k) % key.size()];
    return LoadBlock(block);
}

// The last plain block of an enciphered stream: the tail, the end byte, then filler.
uint64_t PaddedBlock(std::string_view tail) {
    char block[8];
    std::copy(tail.begin(), tail.end(), block);
    block[tail.size()] = EndByte;
    for (size_t k = tail.size() + 1; k < 8; ++k) block[k] = static_cast<char>(Random(245) + 10);
    return LoadBlock(block);
}

// How much of a deciphered stream is plain: everything before the last end byte of the last
// block or, when it holds none, of the block before it; all of it when neither holds one.
size_t PlainLength(std::string_view deciphered) {
    for (size_t blocks = 1; blocks <= 2 && 8 * blocks <= deciphered.size(); ++blocks) {
        const size_t start = deciphered.size() - 8 * blocks;
        const size_t end = deciphered.substr(start, 8).rfind(EndByte);
        if (end != std::string_view::npos) return start + end;
    }
    return deciphered.size();
}

constexpr unsigned Text6Offset = 63;

} // namespace

TBlock TransposeBlock(const TBlock& block) {
    TBlock result;
    StoreBlock(Transpose64(LoadBlock(block.data())), result.data());
    return result;
}

std::string ScrambleStream(std::string_view src, std::string_view key) {
    const uint64_t k = KeyBlock(key.empty() ? DefaultScrambleKey : key, 0);
    std::string dst(src.size(), '\0');
    const size_t full = src.size() / 8 * 8;
    size_t i = ScrambleWords(src.data(), dst.data(), 0, full, TBlockPair{k, k});
    i = ScrambleWords(src.data(), dst.data(), i, full, k);
    // A tail shorter than a block is only XORed.
    for (; i < src.size(); ++i)
        dst[i] = static_cast<char>(src[i] ^ static_cast<char>(k >> (8 * (i - full))));
    return dst;
}

bool IsPlainText(std::string_view data) {
    unsigned char previous = 0;
    for (const char ch : data) {
        const unsigned char c = ch;
        if (c < 32 && c != '\t' && c != '\r' && !(c == '\n' && previous == '\r')) return false;
        previous = c;
    }
    return true;
}

TCryptKeys CryptKeyStreams(std::string_view key1, std::string_view key2) {
    if (key1.empty()) key1 = DefaultCryptKey1;
    if (key2.empty()) key2 = DefaultCryptKey2;
    TCryptKeys keys;
    keys.A.append(key1).append(key2);
    size_t i1 = 0, i2 = 0;
    for (size_t i = 0; i < keys.A.size(); ++i) {
        if (i2 < key2.size() && (i1 == key1.size() || i % 2 == 1))
            keys.B += key2[i2++];
        else
            keys.B += key1[i1++];
    }
    return keys;
}

std::string CryptStream(std::string_view src, std::string_view key1, std::string_view key2,
                        bool encrypt) {
    const TCryptKeys keys = CryptKeyStreams(key1, key2);
    // Deciphering runs the steps backwards, so the two streams trade places.
    const std::string_view before = encrypt ? keys.A : keys.B;
    const std::string_view after = encrypt ? keys.B : keys.A;
    const size_t full = src.size() / 8 * 8;
    std::string dst(encrypt ? full + 8 : full, '\0');
    const auto crypt = [&](uint64_t block, size_t pos) {
        block = Transpose64(block ^ KeyBlock(before, pos)) ^ KeyBlock(after, pos);
        StoreBlock(block, dst.data() + pos);
    };
    for (size_t pos = 0; pos < full; pos += 8) crypt(LoadBlock(src.data() + pos), pos);
    if (encrypt)
        crypt(PaddedBlock(src.substr(full)), full);
    else
        dst.resize(PlainLength(dst));
    return dst;
}

std::string EncodeText6(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() * 8 + 5) / 6);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 characters; the bits missing from the last are 0.
        for (size_t c = 0; c <= n; ++c)
            text += static_cast<char>(Text6Offset + (group >> (18 - 6 * c) & 63));
    }
    return text;
}

std::string DecodeText6(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 6 / 8);
    for (size_t i = 0; i < text.size(); i += 4) {
        const size_t n = std::min<size_t>(4, text.size() - i);
        uint32_t group = 0;
        for (size_t c = 0; c < 4; ++c) {
            const unsigned value =
                c < n ? (static_cast<unsigned char>(text[i + c]) - Text6Offset) & 63 : 0;
            group = group << 6 | value;
        }
        // n characters carry n - 1 whole bytes; the encoder's zero bits are dropped.
        for (size_t k = 0; k + 1 < n; ++k) bytes += static_cast<char>(group >> (16 - 8 * k));
    }
    return bytes;
}
