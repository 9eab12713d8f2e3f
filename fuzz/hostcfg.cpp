// Any bytes as "host.cfg": no crash, and the keys only ever take values they can use.
#include "core/HostSettings.h"
#include "core/KelLogEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Warnings are not kept: no regular file takes them.
    LogEngine->MainLog = LogEngine->AddLogFile("/dev/null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    THostSettings settings;
    ReadHostSettings(std::string(reinterpret_cast<const char*>(data), size), settings);
    auto letters = [](const std::string& key) {
        return key.size() == 6 && std::all_of(key.begin(), key.end(), [](char c) {
                   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
               });
    };
    if (!letters(settings.BundleKey) || !letters(settings.StoreKey)) __builtin_trap();
    return 0;
}
