#include "settings/ViewerSettings.h"

#include "core/KelParser.h"
#include "core/SFunctions.h"
#include "settings/ParamText.h"

namespace {

std::string Trim(const std::string& text) {
    size_t start = 0, end = text.size();
    while (start < end && uint8_t(text[start]) <= ' ') ++start;
    while (end > start && uint8_t(text[end - 1]) <= ' ') --end;
    return text.substr(start, end - start);
}

std::string TrimLower(const std::string& text) {
    return AsciiLower(Trim(text));
}

// "true" or "false" set the flag; any other text leaves it.
void ReadFlag(const TKelXMLTag& tag, const char* attribute, bool& flag) {
    const TKelParserAttribute* found = tag.FindAttribute(attribute);
    if (!found) return;
    std::string value = TrimLower(found->Value);
    if (value == "true" || value == "false") flag = value == "true";
}

// An empty path has no folder to name and leaves the data path as it was.
void SetDataPath(std::string path, bool addSeparator, std::string& DataPath) {
    if (path.empty()) return;
    if (addSeparator && path.back() != '\\' && path.back() != '/') path += '\\';
    DataPath = path;
}

void ReadMode(const TKelXMLTag& root, TViewerSettings& settings) {
    const TKelXMLTag* mode = root.FindTag("Mode");
    if (!mode) return;
    std::string text = TrimLower(mode->Text);
    if (text == "effectviewer") settings.Mode = kViewerEffects;
    if (text == "interfaceviewer") settings.Mode = kViewerInterface;
    if (text == "testing") settings.Mode = kViewerTesting;
}

void ReadEffects(const TKelXMLTag& root, TViewerSettings& settings) {
    const TKelXMLTag* effects = root.FindTag("Effects");
    if (!effects) return;
    for (const auto& child : effects->Tags) {
        if (child->Name != "Effect") continue;
        TEffectDesc effect{Trim(child->Text)};
        if (const TKelParserAttribute* x = child->FindAttribute("X")) effect.X = ValInt(x->Value);
        if (const TKelParserAttribute* y = child->FindAttribute("Y")) effect.Y = ValInt(y->Value);
        settings.Effects.push_back(effect);
    }
}

} // namespace

void ReadViewerConfig(const TKelXMLTag& Document, TViewerSettings& Settings,
                      std::string& DataPath) {
    const TKelXMLTag* root = Document.FindTag("KelViewerConfigFile");
    if (!root) return;
    ReadMode(*root, Settings);
    if (const TKelXMLTag* background = root->FindTag("Background")) {
        Settings.Background = true;
        ReadFlag(*background, "Redraw", Settings.Redraw);
        Settings.BackgroundName = Trim(background->Text);
    }
    if (const TKelXMLTag* path = root->FindTag("Path")) {
        ReadFlag(*path, "FromFileFolder", Settings.FromFileFolder);
        SetDataPath(Trim(path->Text), true, DataPath);
    }
    ReadEffects(*root, Settings);
}

void ReadViewerParameters(const std::vector<std::string>& Parameters, TViewerSettings& Settings,
                          std::string& DataPath) {
    size_t next = 0; // the first parameter not taken
    const std::string first = Parameters.empty() ? "" : Parameters[0];
    if (first.size() >= 2 && first[0] == '-') {
        char kind = first[1];
        if (kind == 't') Settings.Mode = kViewerTesting;
        if (kind == 'i') Settings.Mode = kViewerInterface;
        if (kind == 'e') {
            Settings.Mode = kViewerEffects;
            next = 1;
            for (char letter : first.substr(2)) {
                bool takes = letter == 'B' || letter == 'b' || letter == 'P' || letter == 'p';
                if (!takes || next >= Parameters.size()) continue;
                const std::string& value = Parameters[next++];
                if (letter == 'B' || letter == 'b') {
                    Settings.Background = true;
                    Settings.Redraw = letter == 'b';
                    Settings.BackgroundName = value;
                } else {
                    Settings.FromFileFolder = letter == 'P';
                    SetDataPath(value, letter == 'p', DataPath);
                }
            }
        }
    }
    for (; next < Parameters.size(); ++next) Settings.Effects.push_back({Parameters[next]});
}
