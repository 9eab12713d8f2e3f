// The frame step, its clock, the loading switch and the debug overlay.
#include "ClockedHost.h"

#include "host/Clock.h"
#include "host/ProcessState.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

class HostFrameStep : public ClockedHost {};

using d3d9::record::Text;

std::vector<std::string> FrameCalls(const d3d9::record::Recording& recording, size_t from) {
    std::vector<std::string> names;
    for (size_t i = from; i < recording.calls.size(); ++i) {
        const std::string& name = recording.calls[i].name;
        if (name == "Clear" || name == "BeginScene" || name == "DrawPrimitive" ||
            name == "EndScene" || name == "Present")
            names.push_back(name);
    }
    return names;
}

TEST_F(HostFrameStep, FrameDrawsTheBackdropAndTheScripts) {
    Start("function A_Update() DrawLine(1, 2, 3, 4, 0xFF0000) end");
    Eval("SetSystemResolution(1024, 768, 800, 600)");
    size_t from = recording->calls.size();
    Frame();
    EXPECT_EQ(FrameCalls(*recording, from),
              (std::vector<std::string>{"Clear", "BeginScene", "DrawPrimitive", "DrawPrimitive",
                                        "DrawPrimitive", "DrawPrimitive", "DrawPrimitive",
                                        "DrawPrimitive", "EndScene", "Present"}));
    const std::vector<d3d9::record::Call>& calls = recording->calls;
    auto clear = std::find_if(calls.begin() + ptrdiff_t(from), calls.end(),
                              [](const auto& call) { return call.name == "Clear"; });
    EXPECT_EQ(clear->args,
              (std::vector<int64_t>{0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF}));

    // A black backdrop twice the size of the larger of screen and back buffer.
    float w = 2.0f * float(std::max(800, ScreenWidth())),
          h = 2.0f * float(std::max(600, ScreenHeight()));
    const std::vector<d3d9::record::Snapshot>& draws = recording->draws;
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_EQ(draws[0].type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(draws[0].vertices, (std::vector<FvfVertex>{{0, 0, 1, 0xFF000000, 0, 0},
                                                         {w, 0, 1, 0xFF000000, 0, 0},
                                                         {w, h, 1, 0xFF000000, 0, 0},
                                                         {0, h, 1, 0xFF000000, 0, 0}}));
    const float edges[4][4] = {{0, 0, 0, h}, {0, 0, w, 0}, {w, 0, w, h}, {0, h, w, h}};
    for (size_t i = 0; i < 4; ++i) {
        const d3d9::record::Snapshot& edge = draws[1 + i];
        EXPECT_EQ(edge.type, D3DPT_LINESTRIP) << i;
        EXPECT_EQ(edge.vertices[0].x, edges[i][0]) << i;
        EXPECT_EQ(edge.vertices[0].y, edges[i][1]) << i;
        EXPECT_EQ(edge.vertices[1].x, edges[i][2]) << i;
        EXPECT_EQ(edge.vertices[1].y, edges[i][3]) << i;
    }
    EXPECT_EQ(draws[5].vertices[0].color, 0xFFFF0000u); // the scripts' line

    size_t buffers = recording->Count("CreateVertexBuffer");
    Frame();
    EXPECT_EQ(recording->Count("CreateVertexBuffer"), buffers); // all cached
}

TEST_F(HostFrameStep, LoadingTimeIsNotCounted) {
    Start("times = '' function A_Loading(t) times = times .. 'L' .. t .. ' ' "
          "if not slow then slow = true AdvanceClock(250) end end "
          "function A_Update(t, wall) times = times .. 'U' .. t .. ' ' "
          "epochs = (epochs or '') .. (wall - t) % 4294967296 .. ' ' end");
    Eval("SetSystemResolution(1024, 768, 800, 600)");
    TestTick = 3000;
    Frame();
    Eval("LoadingTrue()"); // its first A_Loading call takes 250 ms
    TestTick = 4500;
    Frame();
    Eval("LoadingFalse()");
    TestTick = 6000;
    Frame();
    TestTick = 6100;
    Frame();
    EXPECT_EQ(Eval("return times"), "U2000 L2000 L3500 U2250 U2350 ");
    std::string epoch = Str(EpochOffset);
    EXPECT_EQ(Eval("return epochs"), epoch + " " + epoch + " " + epoch + " ");
    EXPECT_EQ(GameTickCount(), 2350u);
}

TEST_F(HostFrameStep, LoadingTrueInsideUpdateRunsAWholeFrame) {
    Start("order = '' function A_Update() order = order .. 'U(' LoadingTrue() "
          "order = order .. ')' end function A_Loading() order = order .. 'L' end");
    Eval("SetSystemResolution(1024, 768, 800, 600)");
    size_t presents = recording->Count("Present"), begins = recording->Count("BeginScene");
    Frame();
    EXPECT_EQ(Eval("return order"), "U(L)");
    EXPECT_EQ(recording->Count("BeginScene"), begins + 2);
    EXPECT_EQ(recording->Count("Present"), presents + 2);
    Frame();
    EXPECT_EQ(Eval("return order"), "U(L)L");
}

TEST_F(HostFrameStep, ScriptsReplaceTheRendererInsideTheirEvents) {
    Start("function A_Update() if not switched then switched = true "
          "SetSystemResolution(1200, 900, 640, 480) end DrawLine(1, 1, 50, 50, 0xFF0000) end "
          "function A_Loading() if not loaded then loaded = true "
          "SetSystemResolution(1100, 800, 320, 240) end end");
    Eval("SetSystemResolution(1024, 768, 800, 600)");
    size_t presents = recording->Count("Present");
    Frame();
    EXPECT_EQ(Engine().WindowedWidth, 640);
    EXPECT_EQ(recording->live.devices, 1);
    EXPECT_EQ(recording->Count("Present"), presents + 1);

    Eval("LoadingTrue()");
    EXPECT_EQ(Engine().WindowedWidth, 320);
    Eval("LoadingFalse()");
    size_t draws = recording->draws.size();
    Frame();
    EXPECT_EQ(recording->draws.size(), draws + 6); // the backdrop and the line
}

TEST_F(HostFrameStep, SceneTiming) {
    Start("function A_Update() SetCurrentBack(scene) end");
    Eval("SetSystemResolution(1024, 768)");
    TestTick = 1100;
    Frame();
    EXPECT_EQ(host.PrevFrameTime, 100u);
    Eval("scene = 'menu'");
    TestTick = 1250;
    Frame();
    EXPECT_EQ(host.SceneChangeTime, 150u);
    EXPECT_EQ(host.PrevSceneName, "menu");
    EXPECT_EQ(host.PrevFrameTime, 250u);
    TestTick = 1400;
    Frame();
    EXPECT_EQ(host.SceneChangeTime, 150u);
}

TEST_F(HostFrameStep, NoDeviceLogsEachFrameAndSendsNoEvent) {
    Start("function A_Update() updated = true end");
    TestTick = 5000;
    Frame();
    TestTick = 5016;
    Frame();
    std::vector<std::string> lines = log.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], ".ERROR !!! TMainForm.Draw g_pd3dDevice = nil 4000");
    EXPECT_EQ(lines.back(), ".ERROR !!! TMainForm.Draw g_pd3dDevice = nil 4016");
    EXPECT_EQ(Eval("return tostring(updated)"), "nil");
}

// Where a text starts: its glyphs' smallest left and top.
POINT Origin(const Text& text) {
    float left = 1e9f, top = 1e9f;
    for (const GlyphQuad& quad : text.quads) {
        left = std::min(left, quad.left);
        top = std::min(top, quad.top);
    }
    return {int32_t(std::floor(left + 0.5f)), int32_t(std::floor(top + 0.5f))};
}

// A text drawn at (x, y): its glyphs start right of x and below y, within one line.
void ExpectAt(const Text& text, int x, int y) {
    POINT origin = Origin(text);
    EXPECT_GE(origin.x, x) << text.text;
    EXPECT_LT(origin.x, x + 10) << text.text;
    EXPECT_GE(origin.y, y) << text.text;
    EXPECT_LT(origin.y, y + 20) << text.text;
}

TEST_F(HostFrameStep, OverlayStrings) {
    for (int i = 0; i < 7; ++i) Texture("t" + Str(i) + ".png", 8 + i, 4, Opaque);
    Start("function A_Update() for i = 0, 6 do DrawPicture('src', 'p' .. i) end end");
    Eval("SetSystemResolution(1024, 768, 800, 600)");
    for (int i = 0; i < 7; ++i)
        Engine().CreateSufaceFromTexture("p" + Str(i), "t" + Str(i) + ".png", {0, 0, 4, 4}, true,
                                         false, D3DFMT_UNKNOWN, false);
    host.ShowOverlay = true;
    host.PrevMouseX = 1.5;
    host.PrevMouseY = 2;
    host.GroupMouseX = 2.5;
    host.GroupMouseY = 3.5;
    Frame();

    const std::vector<Text>& texts = recording->texts;
    ASSERT_EQ(texts.size(), 8u);
    std::string screen =
        "Screen=(" + Str(ScreenWidth()) + ", " + Str(ScreenHeight()) + ") (800, 600) (1024, 768)";
    const struct {
        std::string text;
        D3DCOLOR color;
        int x, y;
    } expected[] = {
        {"t0.png[8,4] t1.png[9,4] t2.png[10,4] t3.png[11,4] t4.png[12,4] ", 0xFFFFFFFF, 10, 90},
        {"t5.png[13,4] t6.png[14,4] ", 0xFFFFFFFF, 10, 110},
        {"7 1232 0.00", 0xFFFFFFFF, 10, 130},
        {screen, 0xFF000000, 11, 11},
        {screen, 0xFFFFFFFF, 10, 10},
        {"", 0xFF000000, 11, 31},
        {"", 0xFFFFFFFF, 10, 30},
        {"(1.5,2) (2,4) ", 0xFFFFFFFF, 10, 50},
    };
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        if (!expected[i].text.empty()) {
            EXPECT_EQ(texts[i].text, expected[i].text);
        }
        EXPECT_EQ(texts[i].color, expected[i].color);
        ExpectAt(texts[i], expected[i].x, expected[i].y);
    }
    // The rate itself depends on the frames before.
    for (size_t i : {5, 6})
        EXPECT_THAT(texts[i].text,
                    ::testing::MatchesRegex("FPS=[0-9]+\\.[0-9][0-9] FPSMax=[0-9]+\\.[0-9][0-9]"));
    EXPECT_EQ(texts[5].text, texts[6].text);
    // The shadows lie one pixel right of and below their texts.
    EXPECT_EQ(Origin(texts[3]).x, Origin(texts[4]).x + 1);
    EXPECT_EQ(Origin(texts[3]).y, Origin(texts[4]).y + 1);
}

} // namespace
