#include "settings/ViewerSettings.h"

#include "core/KelParser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Effects = std::vector<TEffectDesc>;

struct Viewer {
    TViewerSettings settings;
    std::string dataPath = "data\\";

    void Config(const std::string& xml) {
        TKelParser parser;
        std::istringstream in(xml);
        parser.LoadFromStream(in);
        ReadViewerConfig(parser, settings, dataPath);
    }
    void Parameters(const std::vector<std::string>& parameters) {
        ReadViewerParameters(parameters, settings, dataPath);
    }
};

TEST(ViewerSettings, TheConfigFileSetsEveryValue) {
    Viewer viewer;
    viewer.Config(R"(<?xml version="1.0"?>
<KelViewerConfigFile>
  <Mode> InterfaceViewer </Mode>
  <Background Redraw=" TRUE "> back.png </Background>
  <Path FromFileFolder="true">data2</Path>
  <Effects>
    <Effect X="10" Y="-5">spark</Effect>
    <Other>skipped</Other>
    <Effect>smoke</Effect>
  </Effects>
</KelViewerConfigFile>)");
    EXPECT_EQ(viewer.settings.Mode, kViewerInterface);
    EXPECT_TRUE(viewer.settings.Background);
    EXPECT_TRUE(viewer.settings.Redraw);
    EXPECT_EQ(viewer.settings.BackgroundName, "back.png");
    EXPECT_TRUE(viewer.settings.FromFileFolder);
    EXPECT_EQ(viewer.dataPath, "data2\\");
    EXPECT_EQ(viewer.settings.Effects, (Effects{{"spark", 10, -5}, {"smoke", 0, 0}}));
}

TEST(ViewerSettings, MissingOrUnknownValuesLeaveWhatWasThere) {
    Viewer viewer;
    viewer.settings.Mode = kViewerEffects;
    viewer.settings.Redraw = true;
    viewer.Config(R"(<KelViewerConfigFile><Mode>other</Mode>
<Background Redraw="maybe"/><Path>data3\</Path><Effects><Effect>a</Effect></Effects>
</KelViewerConfigFile>)");
    EXPECT_EQ(viewer.settings.Mode, kViewerEffects);
    EXPECT_TRUE(viewer.settings.Redraw);
    EXPECT_EQ(viewer.dataPath, "data3\\"); // a separator is added only when missing
    viewer.Config("<KelViewerConfigFile><Path> </Path><Effects><Effect>b</Effect></Effects>"
                  "</KelViewerConfigFile>");
    EXPECT_EQ(viewer.dataPath, "data3\\");                       // an empty path names no folder
    EXPECT_EQ(viewer.settings.Effects, (Effects{{"a"}, {"b"}})); // appended
    viewer.Config("<Other><Mode>testing</Mode></Other>");
    EXPECT_EQ(viewer.settings.Mode, kViewerEffects); // without the root element nothing is read
}

TEST(ViewerSettings, CommandLineLettersTakeTheNextParameters) {
    struct Case {
        std::vector<std::string> parameters;
        int32_t mode;
        std::string background, dataPath;
        bool redraw, fromFileFolder;
        std::vector<std::string> effects;
    } cases[] = {
        {{"-eBp", "x", "y", "z"}, kViewerEffects, "x", "y\\", false, false, {"z"}},
        {{"-ebP", "x", "y/"}, kViewerEffects, "x", "y/", true, true, {}},
        {{"-eqB", "x", "y"}, kViewerEffects, "x", "data\\", false, false, {"y"}},
        {{"-eBBB", "x"}, kViewerEffects, "x", "data\\", false, false, {}},
        {{"-e"}, kViewerEffects, "", "data\\", false, false, {}},
        {{"-t", "a"}, kViewerTesting, "", "data\\", false, false, {"-t", "a"}},
        {{"-ix", "a"}, kViewerInterface, "", "data\\", false, false, {"-ix", "a"}},
        {{"-w", "a"}, -1, "", "data\\", false, false, {"-w", "a"}},
        {{"-"}, -1, "", "data\\", false, false, {"-"}},
        {{"scene"}, -1, "", "data\\", false, false, {"scene"}},
        {{}, -1, "", "data\\", false, false, {}},
    };
    for (const Case& c : cases) {
        Viewer viewer;
        viewer.settings.Mode = -1;
        viewer.Parameters(c.parameters);
        std::string shown = c.parameters.empty() ? "(none)" : c.parameters[0];
        EXPECT_EQ(viewer.settings.Mode, c.mode) << shown;
        EXPECT_EQ(viewer.settings.BackgroundName, c.background) << shown;
        EXPECT_EQ(viewer.settings.Background, !c.background.empty()) << shown;
        EXPECT_EQ(viewer.settings.Redraw, c.redraw) << shown;
        EXPECT_EQ(viewer.settings.FromFileFolder, c.fromFileFolder) << shown;
        EXPECT_EQ(viewer.dataPath, c.dataPath) << shown;
        std::vector<std::string> effects;
        for (const TEffectDesc& effect : viewer.settings.Effects) effects.push_back(effect.Name);
        EXPECT_EQ(effects, c.effects) << shown;
    }
}

} // namespace
