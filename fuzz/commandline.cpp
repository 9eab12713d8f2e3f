// Any arguments (the input split at zero bytes) as the program's command line: no crash, and
// a size that is no integer is the one error raised.
#include "frame/CommandLine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    for (size_t start = 0; start < bytes.size();) {
        size_t zero = std::min(bytes.find('\0', start), bytes.size());
        arguments.emplace_back(bytes.substr(start, zero - start));
        start = zero + 1;
    }
    try {
        TCommandLine line = ReadCommandLine(arguments);
        if (line.EndAtOnce && !line.StartScene.empty()) __builtin_trap();
    } catch (const EConvertError&) {
    }
    return 0;
}
