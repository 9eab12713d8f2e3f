#include "DeviceHost.h"

namespace {

const char* const kConfig = R"(<KelViewerConfigFile>
  <Mode>effectviewer</Mode>
  <Path>data2</Path>
  <Effects><Effect X="3">spark</Effect></Effects>
</KelViewerConfigFile>)";

TEST_F(DeviceHost, TheViewerPathIsTheDataPathOfTheNextResolution) {
    StartWithDevice();
    Write("KelViewer.config", kConfig);
    EXPECT_EQ(Eval("ParseParametersFromConfig()"), "");
    EXPECT_EQ(host.DataPath, "data2\\");
    EXPECT_EQ(host.ViewerSettings.Mode, kViewerEffects);
    EXPECT_EQ(host.ViewerSettings.Effects, (std::vector<TEffectDesc>{{"spark", 3, 0}}));
    EXPECT_EQ(Engine().DataPath, "data\\");
    EXPECT_EQ(Eval("SetSystemResolution(640, 480)"), "");
    EXPECT_EQ(Engine().DataPath, "data2\\");
}

TEST_F(HostFixture, ViewerEffectsAccumulateUntilTheNextStart) {
    Start();
    EXPECT_EQ(Eval("ParseParametersFromConfig()"), ""); // no file: nothing
    EXPECT_TRUE(host.ViewerSettings.Effects.empty());
    Write("KelViewer.config", kConfig);
    EXPECT_EQ(Eval("ParseParametersFromConfig()"), "");
    EXPECT_EQ(Eval("return select('#', ParseParameters())"), "0");
    // The configuration's effect twice, then the parameters of this test program.
    ASSERT_GE(host.ViewerSettings.Effects.size(), 2u);
    EXPECT_EQ(host.ViewerSettings.Effects[1].Name, "spark");
    host.FormCreate(nullptr);
    EXPECT_TRUE(host.ViewerSettings.Effects.empty());
}

} // namespace
