// The scripts' display-mode functions against a recording device.
#include "ClockedHost.h"
#include "common/Projection.h"
#include "platform/test_d3d9_support.h"

#include "common/ExpectHalt.h"

namespace {

class DisplayModes : public ClockedHost {};

bool DiffersFromScreen(int32_t width, int32_t height) {
    return width != ScreenWidth() || height != ScreenHeight();
}

TEST_F(DisplayModes, SetSystemResolutionResults) {
    struct Case {
        std::string name;
        int32_t fullScreenMode = 0, overrideWidth = 0, overrideHeight = 0;
        std::string arguments;
        size_t failedCreations = 0;
        std::string results;
        bool forceFilter;
        int32_t gameWidth, gameHeight, splashWidth, splashHeight;
        std::vector<std::string> logged;
    };
    const std::string screen = Str(ScreenWidth()) + "," + Str(ScreenHeight());
    const bool notTheScreen = DiffersFromScreen(1024, 768);
    const Case cases[] = {
        {.name = "two arguments",
         .arguments = "1024, 768",
         .results = "true,1024,768",
         .forceFilter = notTheScreen,
         .gameWidth = 1024,
         .gameHeight = 768,
         .splashWidth = 1024,
         .splashHeight = 768,
         .logged = {" SetSystemResolution width=1024 height=768 FullScreenMode=0 WSizeWidth=1024 "
                    "WSizeHeight=768",
                    " InitD3D width=1024 height = 768", " d3ddm.Format=X8R8G8B8"}},
        {.name = "a third argument is ignored",
         .arguments = "1200, 900, 800",
         .results = "true,1024,768",
         .forceFilter = true,
         .gameWidth = 1200,
         .gameHeight = 900,
         .splashWidth = 1024,
         .splashHeight = 768,
         .logged = {" SetSystemResolution width=1200 height=900 FullScreenMode=0 WSizeWidth=1024 "
                    "WSizeHeight=768"}},
        {.name = "a windowed size",
         .arguments = "1200, 900, 800, 600",
         .results = "true,800,600",
         .forceFilter = true,
         .gameWidth = 1200,
         .gameHeight = 900,
         .splashWidth = 800,
         .splashHeight = 600},
        {.name = "the command line's window size wins",
         .overrideWidth = 640,
         .overrideHeight = 480,
         .arguments = "1200, 900, 800, 600",
         .results = "true,640,480",
         .forceFilter = true,
         .gameWidth = 1200,
         .gameHeight = 900,
         .splashWidth = 640,
         .splashHeight = 480},
        {.name = "full screen gives the screen size",
         .fullScreenMode = 1,
         .arguments = "1200, 900",
         .results = "true," + screen,
         .forceFilter = true,
         .gameWidth = 1200,
         .gameHeight = 900,
         .splashWidth = 1024,
         .splashHeight = 768,
         .logged = {" SetSystemResolution width=1200 height=900 FullScreenMode=1 WSizeWidth=1024 "
                    "WSizeHeight=768"}},
        {.name = "full screen at the screen size does not filter",
         .fullScreenMode = 1,
         .arguments = screen,
         .results = "true," + screen,
         .forceFilter = false,
         .gameWidth = ScreenWidth(),
         .gameHeight = ScreenHeight(),
         .splashWidth = 1024,
         .splashHeight = 768},
        {.name = "a second renderer",
         .arguments = "1200, 900, 800, 600",
         .failedCreations = 1,
         .results = "true,800,600",
         .forceFilter = true,
         .gameWidth = 1200,
         .gameHeight = 900,
         .splashWidth = 1200,
         .splashHeight = 900,
         .logged = {" InitD3D 2 width=1200 height = 900", " d3ddm.Format=X8R8G8B8"}},
        {.name = "the fallback size",
         .arguments = "1200, 900, 800, 600",
         .failedCreations = 2,
         .results = "true,1024,768",
         .forceFilter = notTheScreen,
         .gameWidth = 1200,
         .gameHeight = 900,
         .splashWidth = 1200,
         .splashHeight = 900,
         .logged = {" SetSystemResolution 3 True"}},
        {.name = "no device at all",
         .arguments = "1200, 900, 800, 600",
         .failedCreations = 3,
         .results = "false,1024,768",
         .forceFilter = notTheScreen,
         .gameWidth = 1200,
         .gameHeight = 900,
         .splashWidth = 1200,
         .splashHeight = 900,
         .logged = {" SetSystemResolution 3 False"}},
        {.name = "full screen falls back too",
         .fullScreenMode = 1,
         .arguments = "1200, 900",
         .failedCreations = 2,
         .results = "true,1024,768",
         .forceFilter = notTheScreen,
         .gameWidth = 1200,
         .gameHeight = 900,
         .splashWidth = 1200,
         .splashHeight = 900,
         .logged = {" SetSystemResolution 3 True", " SetDeviceParams 0 1024 768 FullScreen=-1",
                    " SetDeviceParams 1024 768"}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.FullScreenMode = c.fullScreenMode;
        host.OverrideWidth = c.overrideWidth;
        host.OverrideHeight = c.overrideHeight;
        recording->results["CreateDevice"].assign(c.failedCreations, E_FAIL);
        size_t from = log.Lines().size();
        EXPECT_EQ(Eval("local ok, w, h = SetSystemResolution(" + c.arguments +
                       ") return tostring(ok), w, h"),
                  c.results);
        EXPECT_EQ(bool(Engine().g_pd3dDevice), c.results[0] == 't');
        EXPECT_EQ(Engine().FullScreen, c.fullScreenMode == 1);
        EXPECT_EQ(Engine().ForceFilter, c.forceFilter);
        EXPECT_EQ(Engine().GameWidth, c.gameWidth);
        EXPECT_EQ(Engine().GameHeight, c.gameHeight);
        EXPECT_EQ(Engine().SplashWidth, c.splashWidth);
        EXPECT_EQ(Engine().SplashHeight, c.splashHeight);
        for (const std::string& line : c.logged) EXPECT_TRUE(LoggedSince(from, line)) << line;
        EXPECT_EQ(recording->live.devices, c.results[0] == 't' ? 1 : 0);
    }
}

// The device, the projection and the scale factors of the renderer in use.
void ExpectDevice(TKelSurfaceEngine3D& engine, int32_t width, int32_t height,
                  int32_t projectedWidth, int32_t projectedHeight) {
    ASSERT_TRUE(engine.g_pd3dDevice);
    const auto& device = *static_cast<const RecordingDevice*>(engine.g_pd3dDevice.get());
    EXPECT_EQ(device.PresentParameters().BackBufferWidth, UINT(width));
    EXPECT_EQ(device.PresentParameters().BackBufferHeight, UINT(height));
    ExpectProjects(device, projectedWidth, projectedHeight);
    EXPECT_DOUBLE_EQ(engine.ScreenScaleX, double(projectedWidth) / ScreenWidth());
    EXPECT_DOUBLE_EQ(engine.ScreenScaleY, double(projectedHeight) / ScreenHeight());
}

// Without a size from the scripts the device is made at the first attempt, at the mode's size in
// full screen and the window's in a window; what is missing is projected at the device's size.
TEST_F(DisplayModes, SetSystemResolutionWithoutASize) {
    constexpr int32_t kClientWidth = 640, kClientHeight = 480;
    struct Case {
        std::string name;
        int32_t fullScreenMode;
        std::string arguments, results;
        int32_t deviceWidth, deviceHeight, projectedWidth, projectedHeight;
    };
    const int32_t sw = ScreenWidth(), sh = ScreenHeight();
    const std::string screen = "true," + Str(sw) + "," + Str(sh);
    const Case cases[] = {
        {"no arguments in full screen", 1, "", screen, sw, sh, sw, sh},
        {"text in full screen", 1, "'wide', 'high'", screen, sw, sh, sw, sh},
        {"0 by 0 in full screen", 1, "0, 0", screen, sw, sh, sw, sh},
        {"only a height in full screen", 1, "0, 600", screen, sw, sh, sw, 600},
        {"no arguments in a window", 0, "", "true,1024,768", 1024, 768, 1024, 768},
        {"0 by 0 in a window", 0, "0, 0", "true,1024,768", 1024, 768, 1024, 768},
        {"text in a window", 0, "'a', 'b', 'c', 'd'", "true,0,0", kClientWidth, kClientHeight,
         kClientWidth, kClientHeight},
        {"a window of 0 by 0", 0, "1024, 768, 0, 0", "true,0,0", kClientWidth, kClientHeight,
         kClientWidth, kClientHeight},
    };
    HWND window = d3d9test::MakeWindow(kClientWidth, kClientHeight);
    ASSERT_NE(window, nullptr);
    Start();
    host.WindowHandle = window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.FullScreenMode = c.fullScreenMode;
        size_t creations = recording->Count("CreateDevice");
        EXPECT_EQ(Eval("local ok, w, h = SetSystemResolution(" + c.arguments +
                       ") return tostring(ok), w, h"),
                  c.results);
        EXPECT_EQ(recording->Count("CreateDevice"), creations + 1);
        ExpectDevice(Engine(), c.deviceWidth, c.deviceHeight, c.projectedWidth, c.projectedHeight);
    }
    EXPECT_EQ(log.Engine().MainLog->ErrorsCount, 0);
    host.SurfaceEngine.reset();
    host.WindowHandle = nullptr;
    DestroyWindow(window);
}

// Before the scripts set a resolution the start-up renderer has no requested size; a switch to
// full screen still makes its device.
TEST_F(DisplayModes, ChangeWindowModeBeforeAnyResolution) {
    Start("changes = '' function A_ChangeResolution(w, h, b) "
          "changes = changes .. w .. 'x' .. h .. ' ' .. tostring(b) .. ';' end");
    ASSERT_EQ(host.FullScreenMode, 0); // a windowed start
    Eval("ChangeWindowMode()");
    EXPECT_EQ(Eval("return changes"), "0x0 true;");
    EXPECT_EQ(recording->Count("CreateDevice"), 1u);
    ExpectDevice(Engine(), ScreenWidth(), ScreenHeight(), ScreenWidth(), ScreenHeight());
    EXPECT_EQ(log.Engine().MainLog->ErrorsCount, 0);
}

TEST_F(DisplayModes, SetSystemResolutionStartsANewRenderer) {
    Write("Textures/a.png",
          images.Make("a.png", 4, 4, d3dxtest::ImageFolder::kPngWithAlpha, Opaque));
    Texture("b.png", 4, 4, Opaque);
    Start();
    Eval("SetSystemResolution(1024, 768)");
    Engine().CreateSufaceFromTexture("b", "b.png", {0, 0, 4, 4}, true, false, D3DFMT_UNKNOWN,
                                     false);
    host.SceneName = host.PrevSceneName = "menu";
    host.SceneChangeTime = 5;
    TestTick = 3000;
    Eval("SetSystemResolution(1024, 768)");
    EXPECT_TRUE(Engine().Surfaces.empty());
    ASSERT_EQ(Engine().Textures.size(), 1u); // the program's texture folder, registered
    EXPECT_EQ(Engine().Textures[0].Name, "a.png");
    EXPECT_EQ(host.SceneName, "");
    EXPECT_EQ(host.PrevSceneName, "");
    EXPECT_EQ(host.SceneChangeTime, 0u);
    EXPECT_EQ(host.PrevFrameTime, 2000u);
}

TEST_F(DisplayModes, ChangeWindowModeTwiceRestoresBothFlags) {
    Start("changes = '' function A_ChangeResolution(w, h, b) "
          "changes = changes .. w .. 'x' .. h .. ' ' .. tostring(b) .. ';' end");
    host.FullScreenMode = 0;
    Eval("SetSystemResolution(1200, 900, 800, 600)");

    size_t from = log.Lines().size();
    Eval("ChangeWindowMode()");
    EXPECT_EQ(host.FullScreenMode, 1);
    EXPECT_TRUE(Engine().FullScreen);
    ASSERT_TRUE(Engine().g_pd3dDevice);
    EXPECT_FALSE(Device().PresentParameters().Windowed);
    EXPECT_EQ(Device().PresentParameters().BackBufferWidth, UINT(ScreenWidth()));
    std::vector<std::string> lines = LinesSince(from);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], " ChangeWindowMode KelSurfaceEngine3D.FullScreen=true");
    EXPECT_EQ(lines[1],
              " InitD3D KelSurfaceEngine3D.ScreenWidth=800 KelSurfaceEngine3D.ScreenHeight = 600");
    EXPECT_TRUE(LoggedSince(from, " ChangeWindowMode d3ddm.Format=X8R8G8B8"));
    EXPECT_TRUE(LoggedSince(from, " Call_A_ChangeResolution 1200 900"));
    EXPECT_EQ(lines.back(), " SetDeviceParams 1200 900"); // the game size projected

    from = log.Lines().size();
    Eval("ChangeWindowMode()");
    EXPECT_EQ(host.FullScreenMode, 0);
    EXPECT_FALSE(Engine().FullScreen);
    EXPECT_TRUE(Device().PresentParameters().Windowed);
    EXPECT_EQ(Device().PresentParameters().BackBufferWidth, 800u);
    EXPECT_EQ(LinesSince(from)[0], " ChangeWindowMode KelSurfaceEngine3D.FullScreen=false");
    EXPECT_TRUE(LoggedSince(from, " Call_A_ChangeResolution 800 600"));
    EXPECT_EQ(Eval("return changes"), "1200x900 true;800x600 true;");
    // Without the per-user folder nothing is saved.
    EXPECT_FALSE(std::filesystem::exists(folder + "/GameParams.txt"));
}

// The renderer's full-screen flag is the host's mode, whoever sets it: a parameter that the
// scripts hand back after the resolution reaches the renderer as well.
TEST_F(DisplayModes, TheRendererHoldsTheHostsMode) {
    Start();
    host.FullScreenMode = 1;
    Eval("SetSystemResolution(1200, 900, 800, 600)");
    Eval("SetParamsToCode('fullscreen=false;')");
    EXPECT_FALSE(Engine().FullScreen);
    Eval("ChangeWindowMode()");
    EXPECT_EQ(host.FullScreenMode, 1);
    EXPECT_TRUE(Engine().FullScreen);
}

TEST_F(DisplayModes, ChangeWindowModeTriesOnceMoreAndTellsTheScripts) {
    Start("changes = 0 function A_ChangeResolution() changes = changes + 1 end");
    host.FullScreenMode = 0;
    Eval("SetSystemResolution(1200, 900, 800, 600)");
    recording->results["CreateDevice"] = {E_FAIL, E_FAIL};
    size_t from = log.Lines().size();
    Eval("ChangeWindowMode()");
    EXPECT_EQ(recording->Count("CreateDevice"), 3u);
    EXPECT_TRUE(LoggedSince(from, " InitD3D Screen.width=" + Str(ScreenWidth()) +
                                      " Screen.height = " + Str(ScreenHeight())));
    EXPECT_FALSE(Engine().g_pd3dDevice);
    EXPECT_FALSE(Engine().ForceFilter); // the full-screen back buffer is the screen
    EXPECT_EQ(Eval("return changes"), "1");
}

TEST_F(DisplayModes, ScriptsReplaceTheRendererWhenTheModeChanges) {
    Start("function A_ChangeResolution() if not again then again = true "
          "SetSystemResolution(1100, 800, 640, 480) end end");
    host.FullScreenMode = 0;
    Eval("SetSystemResolution(1200, 900, 800, 600)");
    Eval("ChangeWindowMode()");
    EXPECT_TRUE(Engine().FullScreen); // made by the scripts in full-screen mode
    EXPECT_EQ(Engine().GameWidth, 1100);
    EXPECT_EQ(recording->live.devices, 1);
    EXPECT_TRUE(LoggedSince(0, " SetDeviceParams 0 1100 800 FullScreen=-1"));
}

TEST_F(DisplayModes, SizesAndVideoMemoryForTheScripts) {
    Start();
    EXPECT_EQ(Eval("return GetWindowSize()"), "1280,1024"); // the start-up renderer
    EXPECT_EQ(Eval("return tostring(LowBitsInHistoryForLua())"), "true");
    EXPECT_EQ(Eval("return GetSystemResolution()"), Str(ScreenWidth()) + "," + Str(ScreenHeight()));
    Eval("SetSystemResolution(1024, 768, 800, 600)");
    EXPECT_EQ(Eval("return GetWindowSize()"), "800,600");
    ASSERT_GE(Engine().VidMem, 64000000);
    EXPECT_EQ(Eval("return tostring(LowBitsInHistoryForLua())"), "false");
}

TEST_F(DisplayModes, RendererOptionsFromTheScripts) {
    Start();
    struct Case {
        const char* argument;
        bool preload;
    };
    const Case cases[] = {{"0", true}, {"false", false}, {"'x'", true}, {"nil", false}};
    for (const Case& c : cases) {
        Engine().PreLoadInMemory = !c.preload;
        Eval(std::string("SetPreLoadInMemory(") + c.argument + ")");
        EXPECT_EQ(Engine().PreLoadInMemory, c.preload) << c.argument;
    }
    Eval("SetPreLoadInMemory()");
    EXPECT_FALSE(Engine().PreLoadInMemory);

    host.SceneName = "menu";
    Eval("SetCurrentBack()");
    EXPECT_EQ(host.SceneName, "menu");
    Eval("SetCurrentBack(12)");
    EXPECT_EQ(host.SceneName, "12");
    Eval("SetCurrentBack({})");
    EXPECT_EQ(host.SceneName, "");

    Eval("EvictManagedResources()"); // no device yet
    Eval("SetSystemResolution(1024, 768)");
    Eval("EvictManagedResources()");
    EXPECT_EQ(recording->Count("EvictManagedResources"), 1u);
}

// A frame that records what the host asks of it.
class RecordingFrame : public THostFrame {
public:
    std::vector<std::string> calls;
    HWND Window() const override { return nullptr; }
    RECT WindowBounds() const override { return RECT{}; }
    void ToggleWindowMode() override { calls.push_back("toggle"); }
};

// The frame's windowed flag is a view of the host's mode (the frame's tests show it).
TEST_F(DisplayModes, TheModeSwitchGoesToTheFrame) {
    Start();
    RecordingFrame frame;
    host.Frame = &frame;
    Eval("AppChangeWindowMode()");
    Eval("SetParamsToCode('fullscreen=true;')");
    host.Frame = nullptr;
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"toggle"}));
}

TEST_F(DisplayModes, ErrorGraphicsModeShowsItsBoxAndEnds) {
    Start();
    setenv("GAME_MESSAGEBOX_ANSWERS", "ok", 1);
    EXPECT_HALT(host.ErrorGraphicsMode(), 0,
                "The current graphics mode is not supported. Please adjust the display "
                "settings and then relaunch the game.");
    unsetenv("GAME_MESSAGEBOX_ANSWERS");
}

} // namespace
