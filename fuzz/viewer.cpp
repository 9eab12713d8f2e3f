// Any bytes as "KelViewer.config", and as the program's parameters (split at zero bytes): no
// crash and no undefined behaviour.
#include "core/KelLogEngine.h"
#include "core/KelParser.h"
#include "settings/ViewerSettings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    LogEngine->MainLog = LogEngine->AddLogFile("/dev/null"); // warnings are not kept
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream stream{std::string(bytes)};
    TKelParser parser;
    parser.LoadFromStream(stream);
    TViewerSettings settings;
    std::string path;
    ReadViewerConfig(parser, settings, path);

    std::vector<std::string> parameters;
    for (size_t start = 0; start <= bytes.size();) {
        size_t zero = std::min(bytes.find('\0', start), bytes.size());
        parameters.emplace_back(bytes.substr(start, zero - start));
        start = zero + 1;
    }
    TViewerSettings fromParameters;
    ReadViewerParameters(parameters, fromParameters, path);
    return 0;
}
