#include "HostFixture.h"

#include "renderer/KelTextureEngine3D.h"
#include "renderer/Stacks.h"

namespace {

class Groups : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        Start();
    }
};

TEST_F(Groups, NestedGroupsAndAlphaProducts) {
    Eval("GroupBegin('A', 10, 20, 1, 1, 0.5) GroupBegin('B', 5, 0, 2, 2, 0.5)");
    ASSERT_EQ(Stacks.GroupStack.size(), 2u);
    EXPECT_EQ(Stacks.GroupStack[0].Name, "A");
    EXPECT_EQ(Stacks.GroupStack[1].OffsetX, 5);
    EXPECT_EQ(Stacks.GroupStack[1].ScaleY, 2);
    EXPECT_EQ(Stacks.CurrentGroup, 1);
    EXPECT_DOUBLE_EQ(Stacks.GroupAlpha, 0.25);
    Eval("GroupEnd('A')");
    EXPECT_DOUBLE_EQ(Stacks.GroupAlpha, 0.5);
    EXPECT_EQ(Stacks.CurrentGroup, 0);
    EXPECT_EQ(Stacks.CurrentOffsetX, 5);
    Eval("GroupEnd('B')");
    EXPECT_EQ(Stacks.CurrentGroup, -1);
    EXPECT_DOUBLE_EQ(Stacks.GroupAlpha, 1);
}

TEST_F(Groups, DefaultsAndArgumentCounts) {
    Eval("GroupBegin('A')");
    ASSERT_EQ(Stacks.GroupStack.size(), 1u);
    const tGroup& g = Stacks.GroupStack[0];
    EXPECT_EQ(g.OffsetX, 0);
    EXPECT_EQ(g.ScaleX, 1);
    EXPECT_EQ(g.Alpha, 1);
    EXPECT_EQ(g.CenterX, -1);
    Eval("GroupBegin('A', 1, 2, 3, 4, 0.5, 6, 7)");
    EXPECT_EQ(Stacks.GroupStack.size(), 1u);
    EXPECT_EQ(Stacks.GroupStack[0].CenterY, 7);
    EXPECT_EQ(Stacks.CurrentCenterX, 6);
}

TEST_F(Groups, BeginningTheOuterGroupAgainUpdatesItInPlace) {
    host.PrevMouseX = 30;
    host.PrevMouseY = 40;
    Eval("GroupBegin('A', 0, 0) GroupBegin('B', 10, 20, 2, 4) GroupBegin('A', 7, 7)");
    ASSERT_EQ(Stacks.GroupStack.size(), 2u);
    EXPECT_EQ(Stacks.GroupStack[0].OffsetX, 7);
    EXPECT_EQ(Stacks.CurrentGroup, 0);
    // The mouse goes into the space of the last group, B.
    EXPECT_DOUBLE_EQ(host.GroupMouseX, 10);
    EXPECT_DOUBLE_EQ(host.GroupMouseY, 5);
}

TEST_F(Groups, EndingANameThatIsNotOpen) {
    Eval("GroupBegin('A', 1) GroupBegin('B', 2)");
    Eval("GroupEnd('nothing')");
    EXPECT_EQ(Stacks.GroupStack.size(), 2u);
    EXPECT_EQ(Stacks.CurrentGroup, 1);
    EXPECT_EQ(Stacks.CurrentOffsetX, 2);
    Eval("GroupEnd('B') GroupEnd('A') GroupBegin('C') GroupEnd('C')");
    EXPECT_EQ(Stacks.CurrentGroup, -1);
    Eval("GroupEnd('C')"); // nothing begun: nothing happens
    EXPECT_TRUE(Stacks.GroupStack.empty());
}

} // namespace

namespace {

class Clips : public Groups {
protected:
    // A renderer of the given mode and sizes, without a device.
    void Renderer(bool fullScreen, int32_t requestedW, int32_t requestedH, TSize screen) {
        auto engine =
            std::make_unique<TKelSurfaceEngine3D>(0, 0, fullScreen, 0, 0, 1024, 768, "data\\");
        engine->RequestedWidth = requestedW;
        engine->RequestedHeight = requestedH;
        engine->FullScreenSize = screen;
        host.SurfaceEngine = std::move(engine);
    }
    TDoubleRect Top(bool effective = true) {
        EXPECT_FALSE(Stacks.ClipStack.empty());
        if (Stacks.ClipStack.empty()) return {};
        return effective ? Stacks.ClipStack.back().EffectiveRect
                         : Stacks.ClipStack.back().ScreenRect;
    }
};

TEST_F(Clips, RectanglesUnderGroupsInAWindow) {
    Renderer(false, 0, 0, {});
    Eval("GroupBegin('A', 10, 20) GroupBegin('B', 5, 0, 2, 2) ClipRectBegin('c', 0, 0, 100, 100)");
    EXPECT_EQ(Top(false), (TDoubleRect{15, 20, 215, 220}));
    EXPECT_EQ(Stacks.ClipStack.back().ArgRect, (TDoubleRect{0, 0, 100, 100}));
}

TEST_F(Clips, FullScreenRatioAndDefaults) {
    Renderer(true, 1024, 768, {1280, 1024});
    Eval("ClipRectBegin('whole')");
    EXPECT_EQ(Top(), (TDoubleRect{0, 0, 1280, 1024}));
    Eval("ClipRectBegin('part', -50, 10, 2000, 20)"); // limited to the target
    EXPECT_EQ(Top(false), (TDoubleRect{0, 10 * (1024 / 768.0), 1280, 20 * (1024 / 768.0)}));
}

TEST_F(Clips, AFullScreenGameWithoutASizeClipsTheWholeBackBuffer) {
    Renderer(true, 0, 0, {1280, 1024});
    host.SurfaceEngine->PresentParams.BackBufferWidth = 1280;
    host.SurfaceEngine->PresentParams.BackBufferHeight = 1024;
    Eval("ClipRectBegin('whole')");
    EXPECT_EQ(Top(), (TDoubleRect{0, 0, 1280, 1024}));
}

TEST_F(Clips, IntersectionsAndEmptyOnes) {
    Renderer(false, 0, 0, {});
    struct Case {
        const char* script;
        TDoubleRect top;
        size_t entries;
    };
    const Case cases[] = {
        {"ClipRectBegin('a', 0, 0, 100, 100) ClipRectBegin('b', 50, 50, 200, 200)",
         {50, 50, 100, 100},
         2},
        {"ClipRectBegin('a', 0, 0, 10, 10) ClipRectBegin('b', 20, 20, 30, 30)",
         {20, 20, 10, 10},
         2},
        {"ClipRectBegin('a', 0, 0, 10, 10) ClipRectBegin('a', 5, 5, 10, 10) "
         "ClipRectBegin('a', 7, 7, 7, 9)",
         {5, 5, 10, 10},
         1}, // begun again: moved to the top; then an empty one is ignored
        {"ClipRectBegin('a', 0, 0, 100, 100) ClipRectBegin('b', 50, 50, 200, 200) "
         "ClipRectEnd('a')",
         {50, 50, 200, 200},
         1},
        {"ClipRectBegin('a', 0, 0, 100, 100) ClipRectBegin('b', 50, 50, 200, 200) "
         "ClipRectBegin('a', 0, 0, 60, 300)",
         {50, 50, 60, 200},
         2}, // moved to the top, over b
        {"ClipRectBegin('a', 0, 0, 100, 100) ClipRectEnd('b')", {0, 0, 100, 100}, 1},
        {"ClipRectBegin('a', 0, 0, 100, 100) ClipRectBegin('a', 1100, 0, 1200, 50)",
         {0, 0, 100, 100},
         1}, // outside the 1024 wide window: empty once limited
    };
    for (const Case& c : cases) {
        Stacks.ClipStack.clear();
        Eval(c.script);
        EXPECT_EQ(Stacks.ClipStack.size(), c.entries) << c.script;
        EXPECT_EQ(Top(), c.top) << c.script;
    }
}

} // namespace

namespace {

TEST_F(Clips, ARectangleKeepsTheGroupsOfItsBegin) {
    Renderer(false, 0, 0, {});
    Eval("GroupBegin('g', 10, 0) ClipRectBegin('a', 0, 0, 100, 100) GroupEnd('g') "
         "ClipRectBegin('b', 0, 0, 50, 50)");
    EXPECT_EQ(Top(), (TDoubleRect{10, 0, 50, 50}));
    Eval("ClipRectEnd('b')");
    EXPECT_EQ(Top(), (TDoubleRect{10, 0, 110, 100}));
}

TEST_F(Clips, GroupsActInThirtyTwoBitsBeforeTheFullScreenRatio) {
    Renderer(true, 1024, 768, {1280, 1024});
    // A centre plays no part; the offsets and scales are held as 32-bit floats.
    Eval("GroupBegin('g', 0.1, 0, 2, 2, 1, 50, 50) ClipRectBegin('c', 10, 30, 100, 500)");
    double rx = 1280 / 1024.0, ry = 1024 / 768.0;
    EXPECT_EQ(Top(false), (TDoubleRect{(10 * 2 + double(0.1f)) * rx, 30 * 2 * ry,
                                       (100 * 2 + double(0.1f)) * rx, 1024}));
}

} // namespace
