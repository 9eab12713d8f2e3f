// Values the system keeps as configuration settings, read from "host.cfg" in the program
// folder: one key=value per line. A missing file or key keeps the default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct THostSettings {
    std::string BundleKey = "vtqhzr";          // the script bundle's scrambling key
    std::string StoreKey = "KaMoLu";           // the player-profile files' key
    std::string DeveloperPair = "52904,93058"; // the developer switch's two numbers
    int CodePage = 1252;                       // the system code page of 8-bit text
};

// The settings of the process; defaults until LoadHostSettings has run.
const THostSettings& HostSettings();
void SetHostSettings(const THostSettings& Settings);

// The two whole numbers of a DeveloperPair text, "first,second"; false when it is not that.
bool ReadDeveloperPair(std::string_view Pair, int32_t& First, int32_t& Second);

// Applies the lines of a "host.cfg" text to the settings; bad values are logged as warnings
// and keep what the settings held.
void ReadHostSettings(const std::string& Bytes, THostSettings& Settings);
// Reads "host.cfg" of the folder into the process's settings and applies the code page. Bad
// values are logged as warnings and keep their defaults.
void LoadHostSettings(const std::string& ProgramDir);
