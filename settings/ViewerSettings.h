// The settings of the host's viewer modes, from "KelViewer.config" and from the command line.
// Only the data path reaches the rest of the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TKelXMLTag;

struct TEffectDesc {
    std::string Name;
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TEffectDesc&) const = default;
};

constexpr int32_t kViewerTesting = 0, kViewerEffects = 10, kViewerInterface = 20;

struct TViewerSettings {
    int32_t Mode = kViewerTesting;
    bool Background = false;
    bool Redraw = false;
    std::string BackgroundName;
    bool FromFileFolder = false; // the path is the file's folder
    std::vector<TEffectDesc> Effects;
};

// Reads the root element "KelViewerConfigFile" of a document; missing elements leave their
// values as they were, and effects are appended.
void ReadViewerConfig(const TKelXMLTag& Document, TViewerSettings& Settings, std::string& DataPath);

// Reads the program's parameters (without the program's name): "-t", "-i", or "-e" with
// letters that each take the next parameter; the parameters not taken become effects.
void ReadViewerParameters(const std::vector<std::string>& Parameters, TViewerSettings& Settings,
                          std::string& DataPath);
