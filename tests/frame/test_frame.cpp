#include "common/TestLog.h"
#include "core/KelLogEngine.h"
#include "frame/App.h"
#include "frame/CommandLine.h"
#include "frame/DXUtil.h"
#include "frame/ProcessState.h"
#include "host/ProcessState.h"
#include "host/main.h"
#include "platform/audio/Bass.h"
#include "platform/d3d9/record/RecordingDevice.h"
#include "platform/fs/Path.h"
#include "renderer/KelTextureEngine3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------- command line

TEST(CommandLine, Arguments) {
    struct Case {
        std::vector<std::string> args;
        bool windowed;
        int width, height;
        std::string effects, scene;
        bool endAtOnce;
    };
    const Case cases[] = {
        {{}, false, 0, 0, "", "", false},
        {{"a", "-w"}, true, 0, 0, "", "", false},
        {{"-W"}, false, 0, 0, "", "", false},
        {{"[1024,768]"}, false, 1024, 768, "", "", false},
        {{"[1024,768]extra"}, false, 1024, 768, "", "", false},
        {{"[ 1024,768]"}, false, 1024, 768, "", "", false},
        {{"[$400,$300]"}, false, 1024, 768, "", "", false},
        {{"[0x10,x10]"}, false, 16, 16, "", "", false},
        {{"[1,2]", "[3,4]"}, false, 3, 4, "", "", false},
        {{"-e", "intro", "-w", "[800,600]", "snow"}, true, 800, 600, "intro;snow;", "", false},
        {{"-e", "a", "-w", "b", "[1,2]", "c"}, true, 1, 2, "a;b;c;", "", false},
        {{"-e", "x[1,2]", "y"}, false, 0, 0, "y;", "", false},
        {{"a", "-e", "b"}, false, 0, 0, "", "", false},
        {{"-s", "level.lua"}, false, 0, 0, "", "level", false},
        {{"-s", "a.b.c"}, false, 0, 0, "", "a", false},
        {{"-s", ".x"}, false, 0, 0, "", "", false},
        {{"-s"}, false, 0, 0, "", "", true},
    };
    for (const Case& c : cases) {
        TCommandLine line = ReadCommandLine(c.args);
        std::string label = ::testing::PrintToString(c.args);
        EXPECT_EQ(line.Windowed, c.windowed) << label;
        EXPECT_EQ(line.WindowWidth, c.width) << label;
        EXPECT_EQ(line.WindowHeight, c.height) << label;
        EXPECT_EQ(line.StartEffects, c.effects) << label;
        EXPECT_EQ(line.StartScene, c.scene) << label;
        EXPECT_EQ(line.EndAtOnce, c.endAtOnce) << label;
    }
}

TEST(CommandLine, WindowSizesThatAreNoIntegers) {
    struct Case {
        const char* arg;
        const char* message;
    };
    const Case cases[] = {
        {"[800,600", "'' is not a valid integer value"},
        {"[800]", "'' is not a valid integer value"},
        {"[,600]", "'' is not a valid integer value"},
        {"[a,600]", "'a' is not a valid integer value"},
        {"[1,2x]", "'2x' is not a valid integer value"},
        {"[3000000000,1]", "'3000000000' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        try {
            ReadCommandLine({c.arg});
            ADD_FAILURE() << c.arg << " was read";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.arg;
        }
    }
}

TEST(CommandLine, IntegerRange) {
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(StrToInt("2147483647"), INT32_MAX);
    EXPECT_EQ(StrToInt("-$10"), -16);
    EXPECT_THROW(StrToInt("2147483648"), EConvertError);
    EXPECT_THROW(StrToInt("12 "), EConvertError);
    EXPECT_THROW(StrToInt("$"), EConvertError);
}

// ---------------------------------------------------------------- frame step

// A host that records what the frame asks of it.
class RecordingHost : public TMainForm {
public:
    std::vector<std::string> calls;
    void AppIdle(THostFrame*, bool&) override { calls.push_back("AppIdle"); }
    std::function<void()> onChangeResolution;
    void Call_A_ChangeResolution() override {
        calls.push_back("A_ChangeResolution");
        if (onChangeResolution) onChangeResolution();
    }
    // The host's mode change toggles its mode first, then re-creates the device in it.
    std::function<void()> onChangeWindowMode;
    void ChangeWindowMode() override {
        calls.push_back("ChangeWindowMode");
        FullScreenMode = FullScreenMode == 0 ? 1 : 0;
        if (onChangeWindowMode) onChangeWindowMode();
    }
    void Pause() override { calls.push_back("Pause"); }
    void RePause() override { calls.push_back("RePause"); }
    void FormKeyDown(THostFrame*, uint16_t Key, TShiftState, char16_t Char) override {
        calls.push_back("Key " + std::to_string(Key) + " " + std::to_string(int(Char)));
    }
    void FormMouseDown(THostFrame*, int32_t Button, TShiftState, int32_t X, int32_t Y) override {
        calls.push_back("Down " + std::to_string(Button) + " " + std::to_string(X) + "," +
                        std::to_string(Y));
    }
    void FormMouseUp(THostFrame*, int32_t Button, TShiftState, int32_t, int32_t) override {
        calls.push_back("Up " + std::to_string(Button));
    }
    void FormMouseWheel(THostFrame*, TShiftState, int32_t WheelValue, int32_t) override {
        calls.push_back("Wheel " + std::to_string(WheelValue));
    }
    void WOptions_OK_MouseUp_fromCode() override { calls.push_back("AltEnter"); }
};

// A renderer whose device re-creation succeeds or fails as the test says.
class ScriptedRenderer : public TKelSurfaceEngine3D {
public:
    ScriptedRenderer() : TKelSurfaceEngine3D(1024, 768, true, 0, 0, 1280, 1024, "data\\") {}
    std::deque<HRESULT> recreations;
    std::vector<std::string> calls;
    HRESULT InitD3D(HWND, int32_t Width, int32_t Height, bool& Windowed) override {
        calls.push_back("InitD3D " + std::to_string(Width) + "x" + std::to_string(Height));
        Windowed = !FullScreen;
        HRESULT result = recreations.empty() ? S_OK : recreations.front();
        if (!recreations.empty()) recreations.pop_front();
        return result;
    }
    void SetDeviceParams(int32_t Width, int32_t Height) override {
        calls.push_back("SetDeviceParams " + std::to_string(Width) + "x" + std::to_string(Height));
    }
};

class FrameStep : public ::testing::Test {
protected:
    void SetUp() override {
        SetAudioBackend(&audio);
        host = new RecordingHost();
        game = std::make_unique<CD3DGame>(host);
        auto renderer = std::make_unique<ScriptedRenderer>();
        this->renderer = renderer.get();
        renderer->RequestedWidth = 1024;
        renderer->RequestedHeight = 768;
        renderer->GameWidth = 800;
        renderer->GameHeight = 600;
        device = new RecordingDevice();
        renderer->g_pd3dDevice = d3d9::ComPtr<IDirect3DDevice9>::Adopt(device);
        host->SurfaceEngine = std::move(renderer);
    }
    void TearDown() override {
        game.reset();
        delete host;
        ResetFrameState();
    }
    std::vector<std::string> LoggedErrors() {
        std::vector<std::string> errors;
        std::string bytes = log.Text();
        size_t pos = 0;
        // Error lines and the repeat lines that close their runs.
        while ((pos = bytes.find("ERROR !!! ", pos)) != std::string::npos) {
            size_t end = bytes.find("\r\n", pos);
            errors.push_back(bytes.substr(pos + 10, end - pos - 10));
            pos = end;
        }
        return errors;
    }

    TestLog log;
    RecordingAudio audio;
    RecordingDevice* device = nullptr; // owned by the renderer
    RecordingHost* host = nullptr;
    ScriptedRenderer* renderer = nullptr;
    std::unique_ptr<CD3DGame> game;
};

TEST_F(FrameStep, NoDeviceSkipsTestAndHost) {
    auto keep = d3d9::ComPtr<IDirect3DDevice9>::Share(device);
    renderer->g_pd3dDevice = {};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(game->Render3DEnvironment(), S_OK);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(device->cooperativeLevelTests, 0);
    const std::string warning =
        ".Warning! CD3DApplication.Render3DEnvironment no device, nothing can be drawn";
    auto warnings = [&] {
        std::vector<std::string> lines = log.Lines();
        return std::count(lines.begin(), lines.end(), warning);
    };
    // Once, not once per pass: the log writes a run of repeats as one line, so its count
    // of warnings tells.
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(log.Engine().MainLog->WarningsCount, 1);
    // A device in between, then none again: said once more.
    renderer->g_pd3dDevice = keep;
    game->Render3DEnvironment();
    LogEngine->AddHint("between"); // the log collapses a repeat that follows at once
    renderer->g_pd3dDevice = {};
    game->Render3DEnvironment();
    game->Render3DEnvironment();
    EXPECT_EQ(warnings(), 2);
    EXPECT_EQ(log.Engine().MainLog->WarningsCount, 2);
}

TEST_F(FrameStep, LostDeviceThenResetThenUsable) {
    device->cooperativeLevels = {
        D3D_OK, D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3D_OK, D3D_OK};
    for (int i = 0; i < 6; ++i) game->Render3DEnvironment();
    EXPECT_EQ(host->calls,
              (std::vector<std::string>{"AppIdle", "A_ChangeResolution", "AppIdle", "AppIdle"}));
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"BASS_Pause", "BASS_Pause", "BASS_Start"}));
    EXPECT_EQ(renderer->calls,
              (std::vector<std::string>{"InitD3D 1024x768", "SetDeviceParams 800x600"}));
    log.Engine().CloseAll();
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"D3DERR_DEVICELOST", "D3DERR_DEVICELOST",
                                                        "D3DERR_DEVICENOTRESET"}));
}

TEST_F(FrameStep, UnlistedFailureLogsNothingAndRecreates) {
    device->cooperativeLevels = {HRESULT(0x88760001u)};
    EXPECT_EQ(game->Render3DEnvironment(), S_OK);
    EXPECT_EQ(renderer->calls.size(), 2u);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(FrameStep, FailedRecreationTriesAgainNextStep) {
    device->cooperativeLevels = {D3DERR_DEVICENOTRESET, D3DERR_DEVICENOTRESET, D3D_OK};
    renderer->recreations = {E_FAIL, S_OK};
    EXPECT_EQ(game->Render3DEnvironment(), 1);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(game->Render3DEnvironment(), S_OK);
    EXPECT_EQ(game->Render3DEnvironment(), S_OK);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"A_ChangeResolution", "AppIdle"}));
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"InitD3D 1024x768", "InitD3D 1024x768",
                                                         "SetDeviceParams 800x600"}));
    EXPECT_TRUE(audio.calls.empty());
}

TEST_F(FrameStep, RendererReplacedByTheScriptsGetsTheGameSize) {
    device->cooperativeLevels = {D3DERR_DEVICENOTRESET};
    auto replacement = std::make_unique<ScriptedRenderer>();
    ScriptedRenderer* fresh = replacement.get();
    fresh->GameWidth = 640;
    fresh->GameHeight = 480;
    std::unique_ptr<TKelSurfaceEngine3D> old;
    host->onChangeResolution = [&] {
        old = std::move(host->SurfaceEngine);
        host->SurfaceEngine = std::move(replacement);
    };
    game->Render3DEnvironment();
    EXPECT_EQ(fresh->calls, (std::vector<std::string>{"SetDeviceParams 640x480"}));
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"InitD3D 1024x768"}));
}

// ---------------------------------------------------------------- pause nesting and timer

TEST_F(FrameStep, NestedPausesKeepTheFrameNotReadyUntilBothEnd) {
    game->m_bReady = true;
    game->MsgProc(nullptr, WM_ENTERSIZEMOVE, 0, 0);
    game->MsgProc(nullptr, WM_ENTERMENULOOP, 0, 0);
    game->MsgProc(nullptr, WM_EXITMENULOOP, 0, 0);
    EXPECT_FALSE(game->m_bReady);
    game->MsgProc(nullptr, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_TRUE(game->m_bReady);
    EXPECT_EQ(PauseCount, 0u);
}

// A pass that presents nothing waits for messages at most 10 ms: in 300 ms the loop makes no
// more than about 30 passes, where a loop that does not wait makes thousands, and it makes
// some, where one that waits for the next message makes none.
TEST_F(FrameStep, PassesThatPresentNothingWaitAtMostTenMilliseconds) {
    MSG left;
    while (PeekMessage(&left, true)) {
    }
    game->m_bActive = true;
    game->m_bReady = true;
    std::thread quitter([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        PostMessage(nullptr, WM_QUIT, 0, 0);
    });
    game->Run();
    quitter.join();
    size_t passes = std::count(host->calls.begin(), host->calls.end(), "AppIdle");
    EXPECT_GE(passes, 3u);
    EXPECT_LE(passes, 45u);
}

TEST(FrameTimer, StopAdvanceStart) {
    DXUtil_Timer(TIMER_RESET);
    DXUtil_Timer(TIMER_STOP);
    float stopped = DXUtil_Timer(TIMER_GETAPPTIME);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(DXUtil_Timer(TIMER_GETAPPTIME), stopped); // the clock stands while stopped
    DXUtil_Timer(TIMER_ADVANCE);
    DXUtil_Timer(TIMER_ADVANCE);
    EXPECT_NEAR(DXUtil_Timer(TIMER_GETAPPTIME), stopped + 0.2f, 1e-3);
    DXUtil_Timer(TIMER_START);
    // Started again: the stopped interval does not count, the two advances do.
    EXPECT_NEAR(DXUtil_Timer(TIMER_GETAPPTIME), stopped + 0.2f, 0.01);
    EXPECT_EQ(DXUtil_Timer(7), -1.0f);
    EXPECT_EQ(DXUtil_Timer(TIMER_RESET), 0.0f);
}

// One call puts back the frame's pause count and timer, and through the host's call what every
// layer below keeps.
TEST(ProcessState, ResetFrameStatePutsBackThePauseCountTheTimerAndTheLayersBelow) {
    PauseCount = 2;
    DXUtil_Timer(TIMER_STOP);
    DXUtil_Timer(TIMER_ADVANCE);
    StartFullScreen = 1;
    ResetFrameState();
    EXPECT_EQ(PauseCount, 0u);
    EXPECT_LT(DXUtil_Timer(TIMER_GETAPPTIME), 0.05f); // running again, from now
    EXPECT_EQ(StartFullScreen, 0);
}

// ---------------------------------------------------------------- window messages

TEST_F(FrameStep, KeysAndCharacters) {
    struct Case {
        UINT message;
        WPARAM wParam;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {WM_CHAR, 'a', {"Key 0 97"}},
        {WM_KEYDOWN, VK_RETURN, {"Key 13 0"}},
        {WM_CHAR, 13, {}},
        {WM_KEYDOWN, VK_LEFT, {"Key 37 0"}},
        {WM_CHAR, '.', {}},
        {WM_CHAR, '#', {}},
        {WM_KEYDOWN, VK_INSERT, {"Key 45 0"}},
        {WM_KEYDOWN, 'A', {}},
        {WM_CHAR, 0x80, {"Key 0 8364"}}, // the euro sign of the Western code page
        {WM_SYSKEYDOWN, VK_RETURN, {"AltEnter"}},
    };
    for (const Case& c : cases) {
        host->calls.clear();
        game->MsgProc(nullptr, c.message, c.wParam, 0);
        EXPECT_EQ(host->calls, c.calls) << c.message << " " << c.wParam;
    }
}

TEST_F(FrameStep, MouseMessages) {
    game->MsgProc(nullptr, WM_RBUTTONDOWN, 0, MAKELPARAM(10, 20));
    game->MsgProc(nullptr, WM_RBUTTONUP, 0, MAKELPARAM(10, 20));
    game->MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(65535, 2));
    game->MsgProc(nullptr, WM_MOUSEWHEEL, (120u << 16), 0);
    game->MsgProc(nullptr, WM_MOUSEWHEEL, (uint32_t(-120) << 16), 0);
    game->MsgProc(nullptr, WM_MOUSEWHEEL, (120u << 16) | MK_LBUTTON, 0);
    EXPECT_EQ(host->calls,
              (std::vector<std::string>{"Down 1 10,20", "Up 1", "Down 0 65535,2", "Wheel 7864320",
                                        "Wheel -7864320", "Wheel 7864321"}));
}

TEST_F(FrameStep, FocusMessages) {
    game->MsgProc(nullptr, WM_ACTIVATE, WA_INACTIVE, 0);
    game->MsgProc(nullptr, WM_ACTIVATEAPP, 0, 0);
    game->MsgProc(nullptr, WM_ACTIVATEAPP, 1, 0);
    game->MsgProc(nullptr, WM_ACTIVATE, WA_ACTIVE | (1u << 16), 0);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"RePause", "Pause", "RePause", "Pause"}));
}

TEST_F(FrameStep, SizeMessagesGateFrameSteps) {
    game->MsgProc(nullptr, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_TRUE(game->m_bActive);
    game->MsgProc(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(game->m_bActive);
    game->MsgProc(nullptr, WM_SIZE, SIZE_MAXIMIZED, 0);
    EXPECT_TRUE(game->m_bActive);
    game->MsgProc(nullptr, WM_SIZE, SIZE_MAXHIDE, 0);
    EXPECT_FALSE(game->m_bActive);
}

TEST_F(FrameStep, FullScreenAnswersSystemRequests) {
    game->m_bWindowed = false;
    EXPECT_EQ(game->MsgProc(nullptr, WM_NCHITTEST, 0, 0), HTCLIENT);
    EXPECT_EQ(game->MsgProc(nullptr, WM_SYSCOMMAND, SC_KEYMENU, 0), 1);
    EXPECT_EQ(game->MsgProc(nullptr, WM_SYSCOMMAND, SC_KEYMENU + 1, 0), 0);
    game->m_bWindowed = true;
    EXPECT_EQ(game->MsgProc(nullptr, WM_NCHITTEST, 0, 0), 0);
    EXPECT_EQ(game->MsgProc(nullptr, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    EXPECT_EQ(game->MsgProc(nullptr, WM_POWERBROADCAST, 7, 0), 1);
}

// Full screen keeps the cursor the scripts chose; a window gets its class cursor back.
TEST_F(FrameStep, CursorRequestsKeepTheChosenCursorInFullScreen) {
    const LPARAM overClient = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    game->m_bActive = game->m_bReady = true;
    game->m_bWindowed = false;
    SetStockCursor(TStockCursor::Hand);
    EXPECT_EQ(game->MsgProc(nullptr, WM_SETCURSOR, 0, overClient), TRUE);
    EXPECT_EQ(ShownCursor(), TStockCursor::Hand);
    game->m_bWindowed = true;
    EXPECT_EQ(game->MsgProc(nullptr, WM_SETCURSOR, 0, overClient), 0);
    EXPECT_EQ(ShownCursor(), TStockCursor::Arrow);
}

// ---------------------------------------------------------------- window mode

// The window mode is one value: the frame's windowed flag and the full-screen flag of a
// renderer that the host makes are views of the host's FullScreenMode, whichever is written.
TEST(WindowMode, TheHostTheRendererAndTheFrameHoldOneValue) {
    TMainForm host;
    CD3DGame game(&host);
    TKelSurfaceEngine3D renderer(0, 0, host.FullScreenMode, 0, 0, 640, 480, "data\\");
    struct Step {
        const char* name;
        std::function<void()> write;
        bool fullScreen;
    };
    const Step steps[] = {
        {"the game's default", [] {}, true},
        {"the host's mode", [&] { host.FullScreenMode = 0; }, false},
        {"the renderer's flag", [&] { renderer.FullScreen = true; }, true},
        {"the frame's flag", [&] { game.m_bWindowed = true; }, false},
    };
    for (const Step& step : steps) {
        step.write();
        EXPECT_EQ(host.FullScreenMode, step.fullScreen ? 1 : 0) << step.name;
        EXPECT_EQ(renderer.FullScreen, step.fullScreen) << step.name;
        EXPECT_EQ(game.m_bWindowed, !step.fullScreen) << step.name;
    }
}

// ---------------------------------------------------------------- window placement

LRESULT PlacementProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(FrameStep, WindowPlacementByMode) {
    RegisterClass("placement", PlacementProc);
    game->m_hWnd = CreateWindow("placement", "", WS_CAPTION, 0, 0, 806, 652);
    game->m_dwWindowStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        const char* what;
        bool windowed;
        int32_t windowedWidth, windowedHeight;
        int32_t backBufferWidth, backBufferHeight;
        int32_t taskbarHeight;
        RECT outer;
    };
    const Case cases[] = {
        {.what = "room below the taskbar: the windowed size plus the frame, centred on the back "
                 "buffer",
         .windowed = true,
         .windowedWidth = 320,
         .windowedHeight = 240,
         .backBufferWidth = 320,
         .backBufferHeight = 240,
         .taskbarHeight = 40,
         .outer = {(sw - 320) / 2, (sh - 240) / 2, (sw - 320) / 2 + 326, (sh - 240) / 2 + 272}},
        {.what = "the screen less the taskbar no taller than the window: the fixed 800 by 600 at "
                 "the top",
         .windowed = true,
         .windowedWidth = 1024,
         .windowedHeight = sh - 40,
         .backBufferWidth = 1024,
         .backBufferHeight = sh - 40,
         .taskbarHeight = 40,
         .outer = {(sw - 800) / 2, 0, (sw - 800) / 2 + 800, 600}},
        {.what = "no back-buffer size yet: the top-left corner at the screen centre",
         .windowed = true,
         .windowedWidth = 320,
         .windowedHeight = 240,
         .backBufferWidth = 0,
         .backBufferHeight = 0,
         .taskbarHeight = 0,
         .outer = {sw / 2, sh / 2, sw / 2 + 326, sh / 2 + 272}},
        {.what = "full screen: the whole screen",
         .windowed = false,
         .windowedWidth = 320,
         .windowedHeight = 240,
         .backBufferWidth = 320,
         .backBufferHeight = 240,
         .taskbarHeight = 40,
         .outer = {0, 0, sw, sh}},
        {.what = "a windowed width at the 32-bit limit: the frame's allowance wraps as 32-bit "
                 "values do, and nothing on the way overflows",
         .windowed = true,
         .windowedWidth = INT32_MAX,
         .windowedHeight = 100,
         .backBufferWidth = INT32_MAX,
         .backBufferHeight = 100,
         .taskbarHeight = 40,
         .outer = {(sw - INT32_MAX) / 2, (sh - 100) / 2,
                   int32_t(int64_t(sw - INT32_MAX) / 2 + INT32_MAX + 6), (sh - 100) / 2 + 132}},
        {.what = "a windowed size at the lower limit, where centring subtracts it from the "
                 "screen size",
         .windowed = true,
         .windowedWidth = INT32_MIN,
         .windowedHeight = INT32_MIN,
         .backBufferWidth = INT32_MIN,
         .backBufferHeight = INT32_MIN,
         .taskbarHeight = 40,
         .outer = {int32_t((int64_t(sw) - INT32_MIN) / 2), int32_t((int64_t(sh) - INT32_MIN) / 2),
                   int32_t((int64_t(sw) - INT32_MIN) / 2 + INT32_MIN + 6),
                   int32_t((int64_t(sh) - INT32_MIN) / 2 + INT32_MIN + 32)}},
    };
    for (const Case& c : cases) {
        game->m_bWindowed = c.windowed;
        renderer->WindowedWidth = c.windowedWidth;
        renderer->WindowedHeight = c.windowedHeight;
        renderer->ScreenWidth = c.backBufferWidth;
        renderer->ScreenHeight = c.backBufferHeight;
        host->TaskbarRect = {0, sh - c.taskbarHeight, sw, sh};
        game->AdjustWindowForChange();
        game->PlaceWindow();
        RECT outer;
        ASSERT_TRUE(GetWindowRect(game->m_hWnd, &outer)) << c.what;
        EXPECT_EQ(outer, c.outer) << c.what;
        EXPECT_EQ(GetWindowLong(game->m_hWnd, GWL_STYLE),
                  c.windowed ? game->m_dwWindowStyle : (WS_POPUP | WS_VISIBLE))
            << c.what;
    }
    DestroyWindow(game->m_hWnd);
}

// Each switch re-creates the device in the new mode, as the host does, on the real OpenGL
// device; the window then has the new mode's style, place and client size.
TEST_F(FrameStep, ModeSwitchesComeBackToTheWindow) {
    RegisterClass("placement", PlacementProc);
    game->m_hWnd = CreateWindow("placement", "", WS_CAPTION, 0, 0, 806, 652);
    game->m_bWindowed = true;
    game->m_dwWindowStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    renderer->WindowedWidth = renderer->ScreenWidth = 320;
    renderer->WindowedHeight = renderer->ScreenHeight = 240;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    host->TaskbarRect = {0, sh, sw, sh};
    auto d3d = d3d9::ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d);
    d3d9::ComPtr<IDirect3DDevice9> device;
    auto recreate = [&](bool windowed) {
        D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = UINT(windowed ? 320 : sw);
        params.BackBufferHeight = UINT(windowed ? 240 : sh);
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = windowed ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_FLIP;
        params.Windowed = windowed ? TRUE : FALSE;
        device = {};
        IDirect3DDevice9* made = nullptr;
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, game->m_hWnd,
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &made),
                  D3D_OK);
        device = d3d9::ComPtr<IDirect3DDevice9>::Adopt(made);
    };
    recreate(true);
    game->AdjustWindowForChange();
    game->PlaceWindow();
    RECT windowed;
    GetWindowRect(game->m_hWnd, &windowed);
    ASSERT_EQ(windowed.right - windowed.left, 326);
    host->onChangeWindowMode = [&] { recreate(game->m_bWindowed); };

    for (bool toWindow : {false, true, false, true}) {
        game->ToggleWindowMode();
        EXPECT_EQ(game->m_bWindowed, toWindow);
        EXPECT_EQ(GetWindowLong(game->m_hWnd, GWL_STYLE),
                  toWindow ? game->m_dwWindowStyle : (WS_POPUP | WS_VISIBLE));
        RECT outer, client;
        GetWindowRect(game->m_hWnd, &outer);
        GetClientRect(game->m_hWnd, &client);
        EXPECT_EQ(outer, toWindow ? windowed : (RECT{0, 0, sw, sh})) << toWindow;
        EXPECT_EQ(client, toWindow ? (RECT{0, 0, 320, 240}) : (RECT{0, 0, sw, sh})) << toWindow;
    }
    EXPECT_EQ(host->calls, std::vector<std::string>(4, "ChangeWindowMode"));
    device = {};
    DestroyWindow(game->m_hWnd);
}

} // namespace
