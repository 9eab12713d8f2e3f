// Deciphers any bytes under keys taken from the input, and checks that whatever comes out
// enciphers and deciphers back to itself.
#include "core/CUnit.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first two bytes give the key lengths (empty keys included).
    const auto take = [&input](size_t length) {
        const std::string_view part = input.substr(0, length);
        input.remove_prefix(part.size());
        return part;
    };
    const std::string_view lengths = take(2);
    const std::string_view key1 = take(lengths.empty() ? 0 : lengths[0] & 15);
    const std::string_view key2 = take(lengths.size() < 2 ? 0 : lengths[1] & 15);

    const std::string plain = CryptStream(input, key1, key2, false);
    if (plain.size() > input.size() / 8 * 8) std::abort();
    if (CryptStream(CryptStream(plain, key1, key2, true), key1, key2, false) != plain) std::abort();
    return 0;
}
