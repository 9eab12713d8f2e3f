#include "settings/GameParams.h"

const std::vector<std::string>& ExcludedGameParams() {
    static const std::vector<std::string> keys{"cheatmode",
                                               "HintRestorationTimeCheat",
                                               "SkipFirstMovie",
                                               "DebugMode",
                                               "SkipRestorationExpertTime",
                                               "HintRestorationExpertTime",
                                               "SkipRestorationCasualTime",
                                               "DetalizationMode",
                                               "HintRestorationCasualTime",
                                               "SkipRestorationTime",
                                               "HintRestorationTime"};
    return keys;
}

void SetEvery(tAssArray& Store, const std::string& Key, const std::string& Value) {
    for (tAssItem& item : Store.Items)
        if (item.Key == Key) item.Value = Value;
}

void MergeOverrides(tAssArray& Store, const tAssArray& Overrides) {
    for (const tAssItem& pair : Overrides.Items) {
        if (Store.IndexOf(pair.Key) >= 0)
            SetEvery(Store, pair.Key, pair.Value);
        else
            Store.Add(pair.Key, pair.Value);
    }
}

void FullscreenOnSmallScreen(tAssArray& Store, int ScreenHeight) {
    if (ScreenHeight <= 600) SetEvery(Store, "Fullscreen", "true");
}
