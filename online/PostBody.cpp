#include "online/PostBody.h"

namespace {

// Each permutation is a Fisher-Yates shuffle of 1 to 127 drawn from a 32-bit linear
// congruential generator (state * 134775813 + 1; a draw below n is the high half of
// state * n) with its own seed. Zero stays zero, so an encoded text holds a zero byte only
// where its source did: the wire cuts a body at its first zero.
constexpr TSubstitution MakeSubstitution(uint32_t Seed) {
    TSubstitution table{};
    for (int32_t i = 0; i < 128; ++i) table.Encode[i] = i;
    uint32_t state = Seed;
    for (int32_t i = 127; i > 1; --i) {
        state = state * 134775813u + 1u;
        auto j = int32_t(1 + ((uint64_t(state) * uint64_t(i)) >> 32)); // 1 to i
        int32_t swap = table.Encode[i];
        table.Encode[i] = table.Encode[j];
        table.Encode[j] = swap;
    }
    for (int32_t i = 0; i < 128; ++i) table.Decode[table.Encode[i]] = i;
    return table;
}

std::string Substitute(std::string_view Text, bool Encoding) {
    std::string out(Text);
    size_t k = 0;
    for (char& c : out) {
        k = k % 32 + 1;
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 128) continue;
        char digit = kPostSelector[k - 1];
        const TSubstitution& pair = kPostTables[digit == '1' ? 0 : digit == '2' ? 1 : 2];
        c = char((Encoding ? pair.Encode : pair.Decode)[byte] & 0xFF);
    }
    return out;
}

} // namespace

constexpr std::array<TSubstitution, 3> kPostTables = {
    MakeSubstitution(0x2F6B1D35u), MakeSubstitution(0x9C0E47A1u), MakeSubstitution(0x5D83F26Bu)};
constexpr char kPostSelector[33] = "31213231121332312223113213121332";

std::string EncodePostBody(std::string_view Text) {
    return Substitute(Text, true);
}

std::string DecodePostReply(std::string_view Text) {
    return Substitute(Text, false);
}
