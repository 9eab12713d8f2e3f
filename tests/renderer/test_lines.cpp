// Lines and filled rectangles: their cache, vertices, states, groups and scissor.
#include "RendererFixture.h"

#include "renderer/Stacks.h"

#include <cmath>

namespace {

using d3d9::record::Snapshot;

// Draws lines and filled rectangles through the engine on a recording device, then compares the
// recorded calls and draw snapshots with the engine's own list of lines. SetUp makes the device
// before it opens the scene, so each test can draw at once. A draw looks its arguments up in
// Lines, makes a vertex buffer when they are new, and takes groups and clip from the global Stacks
// at that moment. Tests therefore fill Stacks before the draw they check.
class LinesTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        MakeWithDevice();
        Device().BeginScene();
    }
    const Snapshot& LastDraw() const { return recording->draws.back(); }
    // The buffer the last draw came from.
    const void* LastStream() const {
        // Walks the calls from the newest back, so the first match belongs to the latest draw;
        // null means that no stream was ever set.
        for (auto call = recording->calls.rbegin(); call != recording->calls.rend(); ++call)
            if (call->name == "SetStreamSource") return call->object;
        return nullptr;
    }
};

TEST_F(LinesTest, IdenticalCallsReuseOneBuffer) {
    // Taken as a baseline, so buffers made during set-up do not enter the count.
    size_t buffers = recording->Count("CreateVertexBuffer");
    engine->DrawLine(255, 0x123456, 1, 2, 3, 4, false);
    const void* first = LastStream();
    engine->DrawLine(255, 0x123456, 1, 2, 3, 4, false);
    EXPECT_EQ(engine->Lines.size(), 1u);
    EXPECT_EQ(recording->Count("CreateVertexBuffer"), buffers + 1);
    EXPECT_EQ(LastStream(), first);
    EXPECT_EQ(recording->draws.size(), 2u);
}

TEST_F(LinesTest, AnyDifferenceMakesAnEntryOfItsOwn) {
    struct Case {
        const char* name;
        uint8_t alpha;
        int32_t color;
        double x1, y2;
        bool filled;
    };
    // The nextafter cases differ in the last bit of a double and give the same float vertex as 1.5
    // or 40. Entries therefore have to be compared by the doubles passed in, not by the vertices
    // made from them.
    const Case cases[] = {
        {"the first", 128, 0x123456, 1.5, 40, false},
        {"a coordinate by the smallest amount", 128, 0x123456, std::nextafter(1.5, 2.0), 40, false},
        {"another coordinate", 128, 0x123456, 1.5, std::nextafter(40.0, 0.0), false},
        {"the alpha", 129, 0x123456, 1.5, 40, false},
        {"the fill", 128, 0x123456, 1.5, 40, true},
        {"only the colour's top byte", 128, int32_t(0xFF123456), 1.5, 40, false},
    };
    size_t entries = 0;
    for (const Case& c : cases) {
        engine->DrawLine(c.alpha, c.color, c.x1, 2, 30, c.y2, c.filled);
        EXPECT_EQ(engine->Lines.size(), ++entries) << c.name;
    }
    // The top byte of the colour plays no part in the drawing.
    const std::vector<Snapshot>& draws = recording->draws;
    EXPECT_EQ(draws.back().vertices, draws.front().vertices);
}

TEST_F(LinesTest, VerticesAndStates) {
    // The alpha argument replaces the top byte of the colour: 128 is 0x80, so 0xFF102030 becomes
    // 0x80102030.
    engine->DrawLine(128, int32_t(0xFF102030), 1.5, 2.5, 30, 40, false);
    const Snapshot& line = LastDraw();
    EXPECT_EQ(line.type, D3DPT_LINESTRIP);
    EXPECT_EQ(line.vertices, (std::vector<FvfVertex>{{1.5f, 2.5f, 1, 0x80102030, 0, 0},
                                                     {30, 40, 1, 0x80102030, 0, 0}}));
    EXPECT_EQ(line.state.RenderState(D3DRS_ALPHABLENDENABLE), FALSE); // none of its own
    EXPECT_EQ(line.state.textures[0], nullptr);
    EXPECT_EQ(line.state.RenderState(D3DRS_LIGHTING), FALSE);
    EXPECT_EQ(line.state.fvf, kVertexFvf);
    EXPECT_EQ(line.state.streamStride, 24u);
    EXPECT_EQ(line.WorldPosition(1).z, 0); // every vertex lands at Z = 0

    // The corners keep the order of the arguments, (x1, y1), (x2, y1), (x2, y2), (x1, y2), even
    // when the second point lies above and to the left. Alpha 0 is drawn like the rest.
    engine->DrawLine(0, 0x0000FF, 30, 40, 1, 2, true);
    const Snapshot& rectangle = LastDraw();
    EXPECT_EQ(rectangle.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(rectangle.vertices, (std::vector<FvfVertex>{{30, 40, 1, 0x000000FF, 0, 0},
                                                          {1, 40, 1, 0x000000FF, 0, 0},
                                                          {1, 2, 1, 0x000000FF, 0, 0},
                                                          {30, 2, 1, 0x000000FF, 0, 0}}));
    EXPECT_EQ(rectangle.state.RenderState(D3DRS_ALPHABLENDENABLE), TRUE);
    EXPECT_EQ(rectangle.state.RenderState(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(rectangle.state.RenderState(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(rectangle.state.StageState(0, D3DTSS_ALPHAOP), D3DTOP_MODULATE);

    // A line after a rectangle blends as the rectangle left it; every draw ends unturned
    // and unclipped.
    engine->DrawLine(128, 0, 1, 2, 3, 4, false);
    EXPECT_EQ(LastDraw().state.RenderState(D3DRS_ALPHABLENDENABLE), TRUE);
    EXPECT_EQ(Device().State().world, d3d9::IdentityMatrix());
    EXPECT_EQ(Device().State().RenderState(D3DRS_SCISSORTESTENABLE), FALSE);
}

TEST_F(LinesTest, GroupsApplyFromTheInnermost) {
    auto group = [](double scale, double centerX, double centerY, double offsetX, double offsetY) {
        tGroup g;
        g.ScaleX = g.ScaleY = scale;
        g.CenterX = centerX;
        g.CenterY = centerY;
        g.OffsetX = offsetX;
        g.OffsetY = offsetY;
        return g;
    };
    struct Case {
        const char* name;
        std::vector<tGroup> groups;
        float x, y;
    };
    // A group maps p to centre + (p - centre) * scale + offset, and the pair (-1, -1) stands for
    // the origin. About (100, 100), x is 100 - 95 * 2 + 10 = -80. With the centre (-1, 100), x is
    // -1 + 6 * 2 = 11. In the last case the scale gives 10 and the offset then 110; the other
    // order would give 210.
    const Case cases[] = {
        {"no group", {}, 5, 5},
        {"scaled and offset", {group(2, -1, -1, 10, 0)}, 20, 10},
        {"scaled about a centre", {group(2, 100, 100, 10, 0)}, -80, -90},
        {"one centre coordinate of -1 is a centre", {group(2, -1, 100, 0, 0)}, 11, -90},
        {"a group that changes nothing", {group(1, 100, 100, 0, 0)}, 5, 5},
        {"the last group acts first", {group(1, -1, -1, 100, 0), group(2, -1, -1, 0, 0)}, 110, 10},
    };
    for (const Case& c : cases) {
        Stacks.GroupStack = c.groups;
        engine->DrawLine(255, 0, 5, 5, 6, 6, false);
        d3d9::Float4 p = LastDraw().WorldPosition(0);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.name;
        EXPECT_EQ(p.z, 0) << c.name;
    }
    EXPECT_EQ(engine->Lines.size(), 1u); // groups are not part of the line
}

TEST_F(LinesTest, TopClipEntryIsTheScissor) {
    engine->DrawLine(255, 0, 5, 5, 6, 6, false);
    EXPECT_EQ(recording->Count("SetScissorRect"), 0u);
    EXPECT_EQ(LastDraw().state.RenderState(D3DRS_SCISSORTESTENABLE), FALSE);

    // Two entries that differ, so using the bottom one would show. Halves go to the even
    // neighbour: 10.5 becomes 10 and 201.5 becomes 202.
    Stacks.ClipStack.resize(2);
    Stacks.ClipStack[0].EffectiveRect = {0, 0, 1, 1};
    Stacks.ClipStack[1].EffectiveRect = {10.5, 20.5, 100.5, 201.5};
    engine->DrawLine(255, 0, 5, 5, 6, 6, true);
    EXPECT_EQ(LastDraw().state.RenderState(D3DRS_SCISSORTESTENABLE), TRUE);
    EXPECT_EQ(LastDraw().state.scissor, (RECT{10, 20, 100, 202}));
    EXPECT_EQ(Device().State().RenderState(D3DRS_SCISSORTESTENABLE), FALSE);
}

TEST_F(LinesTest, CacheKeepsTheRecentlyDrawnLines) {
    auto line = [&](double x) { engine->DrawLine(255, 0, x, 0, x, 10, false); };
    // FindLine gives an index, or -1 for a line that is not held.
    auto cached = [&](double x) { return engine->FindLine(255, 0, x, 0, x, 10, false) != -1; };
    for (int i = 0; i < 1024; ++i) line(i);
    ASSERT_EQ(engine->Lines.size(), 1024u);
    line(0); // drawn again: now the most recent

    size_t buffers = recording->Count("CreateVertexBuffer");
    line(5000);
    EXPECT_EQ(engine->Lines.size(), 1024u);
    EXPECT_EQ(recording->Count("CreateVertexBuffer"), buffers + 1);
    EXPECT_TRUE(cached(5000));
    EXPECT_TRUE(cached(0));
    EXPECT_FALSE(cached(1)); // the least recently drawn went
    EXPECT_TRUE(cached(2));
    // As many live buffers as entries: the line that was dropped released its buffer too.
    EXPECT_EQ(recording->live.vertexBuffers, 1024);
    // Each entry must be found at its own index, which fails if dropping an entry leaves the
    // lookup pointing at old places.
    for (size_t i = 0; i < engine->Lines.size(); ++i) {
        const TLine& l = engine->Lines[i];
        EXPECT_EQ(engine->FindLine(l.Alpha, l.Color, l.X1, l.Y1, l.X2, l.Y2, l.Filled), int32_t(i));
    }

    line(1); // made again
    EXPECT_TRUE(cached(1));
    EXPECT_FALSE(cached(2));
    EXPECT_EQ(LastDraw().vertices[0].x, 1);
}

TEST_F(LinesTest, ABufferThatCannotBeMadeIsNotKept) {
    for (const char* failing : {"CreateVertexBuffer", "Lock", "Unlock"}) {
        SCOPED_TRACE(failing);
        // One failing result is queued, which the first draw uses up; the second draw then
        // succeeds.
        recording->results[failing] = {E_FAIL};
        size_t draws = recording->draws.size();
        engine->DrawLine(255, 0, 1, 2, 3, 4, false);
        EXPECT_TRUE(engine->Lines.empty());
        EXPECT_EQ(recording->draws.size(), draws);
        // The scissor test must be off on the failing path as well.
        EXPECT_EQ(Device().State().RenderState(D3DRS_SCISSORTESTENABLE), FALSE);
        engine->DrawLine(255, 0, 1, 2, 3, 4, false); // tried again
        EXPECT_EQ(engine->Lines.size(), 1u);
        EXPECT_EQ(recording->draws.size(), draws + 1);
        // A new engine with an empty cache, so the next failing call starts from the same state;
        // the scene has to be opened again as in SetUp.
        Make(false);
        ASSERT_EQ(Init(1024, 768), S_OK);
        Device().BeginScene();
    }
}

// Built on RendererTest because LinesTest would make a device. The two calls differ in their
// arguments, so the single warning does not depend on which line was asked for.
TEST_F(RendererTest, LinesWithoutADeviceWarnOnce) {
    Make(false);
    engine->DrawLine(255, 0, 1, 2, 3, 4, false);
    engine->DrawLine(255, 0, 1, 2, 3, 5, true);
    EXPECT_TRUE(engine->Lines.empty());
    EXPECT_EQ(CountLogged(".Warning! TKelSurfaceEngine3D.DrawLine without a device"), 1u);
}

} // namespace
