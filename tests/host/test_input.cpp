/*
 * Calls the host's form handlers directly and checks which script events come out, and with which
 * arguments. The scripts append every mouse and key event to one string, which the tests read and
 * empty between steps. Mouse positions are turned from window into game coordinates on the way,
 * using sizes and scales from a renderer installed without a device.
 */
#include "HostFixture.h"

#include "renderer/KelTextureEngine3D.h"

namespace {

// Records every mouse and key event in the global "got".
const char* kRecorder = R"(
got = ''
local function record(name) return function(...) got = got .. name .. '(' .. table.concat({...}, ',') .. ')' end end
A_MouseDown, A_MouseUp, A_MouseMove = record('down'), record('up'), record('move')
A_MouseWhell, A_KeyDown = record('wheel'), record('key')
)";

class Input : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        Start(kRecorder);
    }
    void Renderer(bool fullScreen, int32_t windowedW, int32_t windowedH, int32_t screenW,
                  int32_t screenH) {
        auto engine = std::make_unique<TKelSurfaceEngine3D>(0, 0, fullScreen, 0, 0, windowedW,
                                                            windowedH, "data\\");
        engine->ScreenWidth = screenW;
        engine->ScreenHeight = screenH;
        host.SurfaceEngine = std::move(engine);
    }
    std::string Got() {
        // Reading also empties the log, so the next check sees just the events that came after
        // this one.
        std::string got = Eval("return got");
        Eval("got = ''");
        return got;
    }
};

TEST_F(Input, GameCoordinates) {
    int screen = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        bool fullScreen;
        double scaleX, scaleY;
        int32_t windowedH, backH, taskbar;
        int32_t x, y;
        const char* got;
    };
    // Full screen multiplies by the scales: 640 * 0.8 = 512 and 512 * 0.75 = 384. The windowed
    // cases sit on both sides of the limit: a screen less taskbar one pixel taller than the window
    // maps one to one, an equal one does not. Then 397 * 1024 / 794 = 512 and 284 * 768 / 568 =
    // 384.
    const Case cases[] = {
        {.fullScreen = true,
         .scaleX = 0.8,
         .scaleY = 0.75,
         .windowedH = 768,
         .backH = 768,
         .taskbar = 0,
         .x = 640,
         .y = 512,
         .got = "down(512,384)"},
        // 1.5 rounds to the even 2.
        {.fullScreen = true,
         .scaleX = 0.8,
         .scaleY = 0.75,
         .windowedH = 768,
         .backH = 768,
         .taskbar = 0,
         .x = 5,
         .y = 2,
         .got = "down(4,2)"},
        // Windowed, the screen taller than the window: one to one.
        {.fullScreen = false,
         .scaleX = 0,
         .scaleY = 0,
         .windowedH = screen - 41,
         .backH = screen - 41,
         .taskbar = 40,
         .x = 100,
         .y = 200,
         .got = "down(100,200)"},
        // The screen less the taskbar no taller than the window: the fixed 794 by 568.
        {.fullScreen = false,
         .scaleX = 0,
         .scaleY = 0,
         .windowedH = screen - 40,
         .backH = 768,
         .taskbar = 40,
         .x = 397,
         .y = 284,
         .got = "down(512,384)"},
    };
    for (const Case& c : cases) {
        Renderer(c.fullScreen, 1024, c.windowedH, 1024, c.backH);
        host.SurfaceEngine->ScreenScaleX = c.scaleX;
        host.SurfaceEngine->ScreenScaleY = c.scaleY;
        host.TaskbarRect = {0, screen - c.taskbar, 1024, screen};
        host.FormMouseDown(nullptr, 0, 0, c.x, c.y);
        EXPECT_EQ(Got(), c.got) << c.x << "," << c.y;
    }
}

TEST_F(Input, ButtonsLoadingAndMoves) {
    Renderer(false, 640, 480, 640, 480);
    host.TaskbarRect = {};
    host.FormMouseDown(nullptr, 1, 0, 5, 5); // the right button reaches no script
    host.FormMouseUp(nullptr, 2, 0, 5, 5);
    EXPECT_EQ(Got(), "");
    host.Loading = true;
    host.FormMouseDown(nullptr, 0, 0, 5, 5); // clicks wait for the loading to end
    host.FormMouseMove(nullptr, 0, 7, 8);    // moves do not
    host.Loading = false;
    // A move event carries the previous position before the new one. The move made during loading
    // has updated it, so this one starts from 7,8.
    host.FormMouseMove(nullptr, 0, 9, 10);
    host.FormMouseUp(nullptr, 0, 0, 3, 4);
    // The wheel value reaches the script undivided: -7864320 is -120 * 65536, one notch in the
    // high word.
    host.FormMouseWheel(nullptr, 0, -7864320, 100);
    EXPECT_EQ(Got(), "move(0,0,7,8)move(7,8,9,10)up(3,4)wheel(-7864320)");
}

TEST_F(Input, KeysAndDebugKeys) {
    host.FormKeyDown(nullptr, 0, 0, u'f');
    EXPECT_FALSE(host.ShowOverlay);
    host.DebugMode = true;
    host.FormKeyDown(nullptr, 0, 0, u'f');
    EXPECT_TRUE(host.ShowOverlay);
    // 70 is the key code of F, but debug keys are matched on the character, which is 0 here. The
    // scripts still hear the key, as they do with every debug key.
    host.FormKeyDown(nullptr, 70, 0, 0); // a virtual key is no debug key
    EXPECT_TRUE(host.ShowOverlay);
    host.FormKeyDown(nullptr, 0, 0, u'G');
    EXPECT_NE(Read("Surfaces.txt").find("count Surfaces=0"), std::string::npos);
    EXPECT_EQ(Got(), "key(0,102)key(0,102)key(70,0)key(0,71)");
}

TEST_F(Input, OffsetsAndAltEnter) {
    Eval("SetoffsetXY(5) SetoffsetXY(6, 7) SetCursor('hand') SetCursor('Hand')");
    EXPECT_EQ(host.OffsetX, 6);
    EXPECT_EQ(host.OffsetY, 7);
    // Defined after Start because the recorder has no such handler; it overwrites got, so the
    // check below sees whether it ran.
    Eval("function A_WOptions_OK_MouseUp_fromCode() got = 'alt' end");
    host.WOptions_OK_MouseUp_fromCode();
    // The headless screen is 768 pixels high: more than 600, so the scripts hear it.
    EXPECT_EQ(Got(), GetSystemMetrics(SM_CYSCREEN) > 600 ? "alt" : "");
}

} // namespace
