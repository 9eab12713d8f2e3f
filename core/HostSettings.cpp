#include "core/HostSettings.h"

#include "core/KelLogEngine.h"
#include "core/SFunctions.h"
#include "platform/fs/Path.h"
#include "platform/win/CodePage.h"

#include <algorithm>

namespace {

THostSettings& Current() {
    static THostSettings settings;
    return settings;
}

bool SixLetters(const std::string& value, bool lowercaseOnly) {
    return value.size() == 6 && std::all_of(value.begin(), value.end(), [&](char c) {
               return (c >= 'a' && c <= 'z') || (!lowercaseOnly && c >= 'A' && c <= 'Z');
           });
}

void Warn(const std::string& key, const std::string& value) {
    LogEngine->AddWarning("host.cfg: " + key + "=" + value + " is not valid, the default stays");
}

void Apply(THostSettings& settings, const std::string& key, const std::string& value) {
    if (key == "BundleKey") {
        if (SixLetters(value, true))
            settings.BundleKey = value;
        else
            Warn(key, value);
    } else if (key == "StoreKey") {
        if (SixLetters(value, false))
            settings.StoreKey = value;
        else
            Warn(key, value);
    } else if (key == "DeveloperPair") {
        if (int32_t first, second; ReadDeveloperPair(value, first, second))
            settings.DeveloperPair = value;
        else
            Warn(key, value);
    } else if (key == "CodePage") {
        int number = ValInt(value);
        if (codepage::SetCodePage(number))
            settings.CodePage = number;
        else
            Warn(key, value);
    } else {
        LogEngine->AddWarning("host.cfg: unknown setting " + key);
    }
}

} // namespace

const THostSettings& HostSettings() {
    return Current();
}

bool ReadDeveloperPair(std::string_view Pair, int32_t& First, int32_t& Second) {
    size_t comma = Pair.find(',');
    return comma != std::string_view::npos && ReadWholeInt(Pair.substr(0, comma), First) &&
           ReadWholeInt(Pair.substr(comma + 1), Second);
}

void SetHostSettings(const THostSettings& Settings) {
    Current() = Settings;
    codepage::SetCodePage(Settings.CodePage);
}

void ReadHostSettings(const std::string& Bytes, THostSettings& Settings) {
    for (const std::string& line : TextToLines(Bytes)) {
        size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        Apply(Settings, line.substr(0, equals), line.substr(equals + 1));
    }
}

void LoadHostSettings(const std::string& ProgramDir) {
    std::string bytes;
    if (!fsys::ReadWholeFile(ProgramDir + "/host.cfg", bytes)) return;
    THostSettings settings = Current();
    ReadHostSettings(bytes, settings);
    Current() = settings;
}
