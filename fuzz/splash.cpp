// The splash pattern matcher on a name and a pattern (split at the first zero byte): no
// crash, a name always matches itself and "*", and letter case never counts.
#include "core/SFunctions.h"
#include "host/ResourceItems.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t zero = text.find('\0');
    std::string name = text.substr(0, zero);
    std::string pattern = zero == std::string::npos ? "" : text.substr(zero + 1);
    bool matches = MatchesPattern(name, pattern);
    if (MatchesPattern(AsciiLower(name), pattern) != matches) __builtin_trap();
    if (!MatchesPattern(name, name) || !MatchesPattern(name, "*")) __builtin_trap();
    return 0;
}
