// Decodes any text as 6-bit text, and checks that bytes encoded survive decoding.
#include "core/CUnit.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (DecodeText6(input).size() != 6 * size / 8) std::abort();
    if (DecodeText6(EncodeText6(input)) != input) std::abort();
    return 0;
}
