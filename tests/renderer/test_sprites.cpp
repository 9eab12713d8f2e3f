// Sprite draws on the recording device: where the quad lands, the states at the draw and
// after it, and what a draw that cannot happen does.
#include "RecordedRenderer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

using d3d9::record::Snapshot;

struct Point {
    float x, y;
};

class Sprites : public RecordedRenderer {
protected:
    void SetUp() override {
        RecordedRenderer::SetUp();
        TextureFile("t.png", 256, 256);
        Surface("wide", "t.png", {0, 0, 100, 50});
        Surface("odd", "t.png", {0, 0, 75, 50});
        Surface("turned", "t.png", {0, 0, 40, 100}, true);
    }
    Point At(const Snapshot& draw, size_t vertex) {
        d3d9::Float4 p = draw.WorldPosition(vertex);
        EXPECT_EQ(p.z, 0) << "every vertex lands at Z = 0";
        return {p.x, p.y};
    }
};

tGroup Group(double offsetX, double offsetY, double scaleX, double scaleY, double centreX = -1,
             double centreY = -1) {
    tGroup g;
    g.OffsetX = offsetX;
    g.OffsetY = offsetY;
    g.ScaleX = scaleX;
    g.ScaleY = scaleY;
    g.CenterX = centreX;
    g.CenterY = centreY;
    return g;
}

TEST_F(Sprites, TransformsPlaceTheQuad) {
    struct Case {
        const char* what;
        Sprite sprite;
        std::vector<tGroup> groups;
        Point first, last; // vertices 0 and 3 after the world transform
    };
    const Case cases[] = {
        {"position", {.name = "wide", .x = 10, .y = 20}, {}, {10.5f, 20.5f}, {109.5f, 69.5f}},
        {"scale about the centre (60, 45)",
         {.name = "wide", .x = 10, .y = 20, .scaleX = 2, .scaleY = 2},
         {},
         {-39, -4},
         {159, 94}},
        {"a centre with a fraction: 37.5",
         {.name = "odd", .scaleX = 2, .scaleY = 2},
         {},
         {-36.5f, -24},
         {111.5f, 74}},
        {"angle 90 about (0, 0) turns clockwise",
         {.name = "wide", .angle = 90, .pivotX = 0, .pivotY = 0},
         {},
         {-0.5f, 0.5f},
         {-49.5f, 99.5f}},
        {"scaling after the rotation shears",
         {.name = "wide", .angle = 90, .scaleX = 2, .scaleY = 1, .pivotX = 0, .pivotY = 0},
         {},
         {-1, 0.5f},
         {-99, 99.5f}},
        {"a pivot of (-1, 0) is a real pivot",
         {.name = "wide", .scaleX = 2, .scaleY = 2, .pivotX = -1, .pivotY = 0},
         {},
         {2, 1},
         {200, 99}},
        {"a turned surface is drawn 100 wide and 40 tall about (50, 20)",
         {.name = "turned", .scaleX = 2, .scaleY = 2},
         {},
         {-50, -20},
         {150, 60}},
        {"a group scales about the origin, then moves",
         {.name = "wide", .x = 10, .y = 20},
         {Group(100, 0, 2, 2)},
         {121, 41},
         {319, 139}},
        {"a group's centre plays no part",
         {.name = "wide", .x = 10, .y = 20},
         {Group(100, 0, 2, 2, 50, 50)},
         {121, 41},
         {319, 139}},
        {"the last group acts first",
         {.name = "wide", .x = 10, .y = 20},
         {Group(100, 0, 1, 1), Group(0, 0, 2, 2)},
         {121, 41},
         {319, 139}},
        {"the first group acts last",
         {.name = "wide", .x = 10, .y = 20},
         {Group(0, 0, 2, 2), Group(100, 0, 1, 1)},
         {221, 41},
         {419, 139}},
    };
    for (const Case& c : cases) {
        Stacks.GroupStack = c.groups;
        Draw(c.sprite);
        const Snapshot& draw = LastDraw();
        EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP) << c.what;
        Point first = At(draw, 0), last = At(draw, 3);
        EXPECT_NEAR(first.x, c.first.x, 1e-3) << c.what;
        EXPECT_NEAR(first.y, c.first.y, 1e-3) << c.what;
        EXPECT_NEAR(last.x, c.last.x, 1e-3) << c.what;
        EXPECT_NEAR(last.y, c.last.y, 1e-3) << c.what;
    }
}

TEST_F(Sprites, FilterFollowsTheArgumentGroupsAndForceFilter) {
    struct Case {
        const char* what;
        bool filter;
        std::vector<tGroup> groups;
        bool force;
        DWORD expected;
    };
    const Case cases[] = {
        {"default", false, {}, false, D3DTEXF_NONE},
        {"asked for", true, {}, false, D3DTEXF_LINEAR},
        {"a group that only moves", false, {Group(5, 5, 1, 1)}, false, D3DTEXF_NONE},
        {"a group that scales", false, {Group(0, 0, 1, 2)}, false, D3DTEXF_LINEAR},
        {"forced", false, {}, true, D3DTEXF_LINEAR},
    };
    for (const Case& c : cases) {
        Stacks.GroupStack = c.groups;
        engine.ForceFilter = c.force;
        Draw({.name = "wide", .filter = c.filter});
        const d3d9::DeviceState& s = LastDraw().state;
        EXPECT_EQ(s.SamplerState(0, D3DSAMP_MAGFILTER), c.expected) << c.what;
        EXPECT_EQ(s.SamplerState(0, D3DSAMP_MINFILTER), c.expected) << c.what;
    }
}

TEST_F(Sprites, ColourPowerAndOutputModeChooseTheColourStage) {
    // Values no draw sets: what a draw leaves alone shows through.
    constexpr DWORD kOp = D3DTOP_SELECTARG2, kArg = D3DTA_CURRENT, kFactor = 0x12345678;
    struct Case {
        uint8_t power, mode;
        int32_t color;
        DWORD op, arg1, arg2, factor, destBlend;
        D3DCOLOR vertex;
    };
    const Case cases[] = {
        {0, 0, 0xFFFFFF, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, kFactor,
         D3DBLEND_INVSRCALPHA, 0xFFFFFFFF},
        {0, 1, 0x102030, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, kFactor, D3DBLEND_ONE,
         0xFF102030},
        {0, 0, int32_t(0x7F102030), D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, kFactor,
         D3DBLEND_INVSRCALPHA, 0xFF102030}, // the top byte plays no part
        {128, 0, 0xFF8000, D3DTOP_ADD, D3DTA_TEMP, D3DTA_TFACTOR, 0x007F4000, D3DBLEND_INVSRCALPHA,
         0xFF804000},
        {128, 2, 0xFF8000, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0x007F4000,
         D3DBLEND_INVSRCALPHA, 0xFF804000},
        {128, 1, 0xFF8000, kOp, kArg, kArg, 0x007F4000, D3DBLEND_ONE, 0xFF804000},
        {128, 3, 0xFF8000, kOp, kArg, kArg, 0x007F4000, D3DBLEND_INVSRCALPHA, 0xFF804000},
        {254, 0, 0xFFFFFF, D3DTOP_ADD, D3DTA_TEMP, D3DTA_TFACTOR, 0x00FDFDFD, D3DBLEND_INVSRCALPHA,
         0xFFFEFEFE},
    };
    for (const Case& c : cases) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, kOp);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, kArg);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, kArg);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
        Draw({.name = "wide", .color = c.color, .colorPower = c.power, .outputMode = c.mode});
        const Snapshot& draw = LastDraw();
        const d3d9::DeviceState& s = draw.state;
        std::string what = std::to_string(c.power) + " " + std::to_string(c.mode);
        EXPECT_EQ(s.StageState(0, D3DTSS_COLOROP), c.op) << what;
        EXPECT_EQ(s.StageState(0, D3DTSS_COLORARG1), c.arg1) << what;
        EXPECT_EQ(s.StageState(0, D3DTSS_COLORARG2), c.arg2) << what;
        EXPECT_EQ(s.RenderState(D3DRS_TEXTUREFACTOR), c.factor) << what;
        EXPECT_EQ(s.RenderState(D3DRS_DESTBLEND), c.destBlend) << what;
        EXPECT_EQ(s.RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA)) << what;
        EXPECT_EQ(s.RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE)) << what;
        EXPECT_EQ(s.StageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_MODULATE)) << what;
        EXPECT_EQ(draw.vertices.at(0).color, c.vertex) << what;
    }
}

TEST_F(Sprites, ScissorComesFromTheTopClipEntry) {
    auto clip = [](TDoubleRect effective) {
        tClipRect r;
        r.EffectiveRect = effective;
        return r;
    };
    struct Case {
        std::vector<tClipRect> stack;
        std::vector<int64_t> scissor; // empty: none set
    };
    const Case cases[] = {
        {{}, {}},
        {{clip({10.5, 20.5, 100.5, 201.5})}, {10, 20, 100, 202}},
        {{clip({0, 0, 50, 50}), clip({1.5, 2.5, 3.49, 4.51})}, {2, 2, 3, 5}},
        {{clip({20, 20, 10, 10})}, {20, 20, 10, 10}}, // an empty intersection lets nothing through
    };
    for (const Case& c : cases) {
        Stacks.ClipStack = c.stack;
        size_t from = Log().calls.size();
        Draw({.name = "wide"});
        auto set = CallsNamed("SetScissorRect", from);
        const d3d9::DeviceState& s = LastDraw().state;
        if (c.scissor.empty()) {
            EXPECT_TRUE(set.empty());
            EXPECT_EQ(s.RenderState(D3DRS_SCISSORTESTENABLE), DWORD(FALSE));
        } else {
            ASSERT_EQ(set.size(), 1u);
            EXPECT_EQ(set[0]->args, c.scissor);
            EXPECT_EQ(s.RenderState(D3DRS_SCISSORTESTENABLE), DWORD(TRUE));
        }
        EXPECT_EQ(State().RenderState(D3DRS_SCISSORTESTENABLE), DWORD(FALSE));
    }
}

TEST_F(Sprites, LeavesOnlyFourStatesSwitchedBack) {
    tClipRect clip;
    clip.EffectiveRect = {0, 0, 10, 10};
    Stacks.ClipStack = {clip};
    Draw({.name = "wide",
          .x = 5,
          .color = 0xFF8000,
          .colorPower = 128,
          .outputMode = 1,
          .filter = true});
    size_t n = Log().calls.size();
    ASSERT_GE(n, 4u);
    const auto& calls = Log().calls;
    EXPECT_EQ(calls[n - 5].name, "DrawPrimitive");
    EXPECT_EQ(calls[n - 4].args, (std::vector<int64_t>{D3DRS_ALPHABLENDENABLE, FALSE}));
    EXPECT_EQ(calls[n - 3].args, (std::vector<int64_t>{0, D3DTSS_COLORARG1, D3DTA_TEXTURE}));
    EXPECT_EQ(calls[n - 2].name, "SetTransform");
    EXPECT_EQ(calls[n - 1].args, (std::vector<int64_t>{D3DRS_SCISSORTESTENABLE, FALSE}));

    const d3d9::DeviceState& s = State();
    const TKelSurface& wide = SurfaceNamed("wide");
    EXPECT_EQ(s.world, d3d9::IdentityMatrix());
    EXPECT_EQ(s.RenderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    EXPECT_EQ(s.RenderState(D3DRS_SCISSORTESTENABLE), DWORD(FALSE));
    EXPECT_EQ(s.StageState(0, D3DTSS_COLORARG1), D3DTA_TEXTURE);
    // Everything else stays as the draw set it.
    EXPECT_EQ(s.RenderState(D3DRS_LIGHTING), DWORD(FALSE));
    EXPECT_EQ(s.RenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_ONE));
    EXPECT_EQ(s.RenderState(D3DRS_TEXTUREFACTOR), 0x007F4000u);
    EXPECT_EQ(s.StageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(s.SamplerState(0, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(s.fvf, kVertexFvf);
    EXPECT_EQ(s.stream, wide.VB.get());
    EXPECT_EQ(s.streamStride, sizeof(TVertex));
    EXPECT_EQ(s.textures[0], engine.Textures.at(size_t(wide.TextureIndex)).Texture.get());
}

// A tinted sprite leaves stage 0 adding the factor to the texture; the filled rectangle after
// it binds no texture, so it shades with the current colour, and so does its alpha.
TEST_F(Sprites, AnUntexturedDrawAfterATintedSpriteShadesWithTheCurrentColour) {
    const d3d9::StageOp current{D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT};
    Draw({.name = "wide", .color = 0xFF8000, .colorPower = 128});
    const d3d9::Stage sprite = LastDraw().EffectiveStage();
    EXPECT_EQ(sprite.color, (d3d9::StageOp{D3DTOP_ADD, D3DTA_TEMP, D3DTA_TFACTOR}));
    EXPECT_EQ(sprite.alpha, (d3d9::StageOp{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT}));
    engine.DrawLine(255, 0x0000FF, 0, 0, 10, 10, true);
    const Snapshot& rectangle = LastDraw();
    EXPECT_EQ(rectangle.state.textures[0], nullptr);
    EXPECT_EQ(rectangle.state.StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_ADD));
    EXPECT_EQ(rectangle.state.StageState(0, D3DTSS_COLORARG1), D3DTA_TEXTURE);
    EXPECT_EQ(rectangle.EffectiveStage(), (d3d9::Stage{current, current}));
}

TEST_F(Sprites, AClippedPieceTurnsAboutTheWholePicturesCentre) {
    TFloatRect piece{10, 20, 30, 40};
    Draw({.name = "wide", .scaleX = 2, .scaleY = 2, .clip = &piece});
    const Snapshot& clipped = LastDraw();
    EXPECT_EQ(clipped.vertices.at(3).x, 19.5f); // a piece 20 by 20
    EXPECT_EQ(clipped.vertices.at(3).y, 19.5f);
    Point first = At(clipped, 0); // (0.5, 0.5) about (50, 25)
    EXPECT_FLOAT_EQ(first.x, -49);
    EXPECT_FLOAT_EQ(first.y, -24);
    // The next draw without a clip has the whole quad again.
    Draw({.name = "wide"});
    EXPECT_EQ(LastDraw().vertices.at(3).x, 99.5f);
}

TEST_F(Sprites, EachDrawShowsItsOwnColourAndKeepsItInTheSurface) {
    Draw({.name = "wide", .color = 0xFF0000, .alpha = 100});
    engine.Draw("wide", 200, 0, 0, 0, 1, 1, 0x00FF00, 0, 0, nullptr, 7, 8, 3, 4, -1, -1, false, 5,
                6);
    ASSERT_EQ(Draws(), 2u);
    EXPECT_EQ(Log().draws[0].vertices.at(0).color, 0x64FF0000u);
    EXPECT_EQ(Log().draws[1].vertices.at(0).color, 0xC800FF00u);
    const TKelSurface& wide = SurfaceNamed("wide");
    EXPECT_EQ(wide.Alpha, 200);
    EXPECT_EQ(wide.ColorR, 0);
    EXPECT_EQ(wide.ColorG, 255);
    EXPECT_EQ(wide.LastColor, 0x00FF00u);
    EXPECT_EQ(wide.GroupScaleX, 3);
    EXPECT_EQ(wide.GroupScaleY, 4);
    // The group offsets and centre handed in are not used.
    EXPECT_FLOAT_EQ(LastDraw().WorldPosition(0).x, 0.5f);
}

// A missing picture and one without its texture, drawn every frame: their warnings
// alternate, which the log does not fold, so each is logged once until something loads.
TEST_F(Sprites, DrawsThatCannotHappenWarnOnceUntilSomethingLoads) {
    TextureFile("later.png", 8, 8);
    Surface("lost", "missing.png", {0, 0, 10, 10});
    Surface("unmade", "later.png", {0, 0, 8, 8}, false, false); // its texture made by a draw
    TLogFile& main = *log.Engine().MainLog;
    int32_t warnings = main.WarningsCount;
    Draw({.name = ""});
    EXPECT_EQ(main.WarningsCount, warnings);
    auto frames = [&] {
        for (int frame = 0; frame < 3; ++frame) {
            Draw({.name = "nothing"});
            Draw({.name = "lost", .color = 0x123456, .alpha = 9});
        }
    };
    auto logged = [&](const std::string& line) {
        std::vector<std::string> lines = log.Lines();
        return std::count(lines.begin(), lines.end(), ".Warning! " + line);
    };
    const std::string missing =
        "TKelSurfaceEngine3D.Draw(nothing,...) - Src Surface does not exists!";
    const std::string unloaded =
        "TKelSurfaceEngine3D.Draw(lost,...) - Texture not load! missing.png";
    frames();
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(logged(missing), 1);
    EXPECT_EQ(logged(unloaded), 1);
    EXPECT_EQ(main.WarningsCount, warnings + 2);

    const std::pair<const char*, std::function<void()>> loads[] = {
        {"a surface is made",
         [&] {
             Surface("made", "t.png", {0, 0, 1, 1});
         }},
        {"a draw makes a texture", [&] { Draw({.name = "unmade"}); }},
        {"the texture files are registered again", [&] { engine.ReplaceTextures({}); }},
    };
    int times = 1;
    for (const auto& [what, load] : loads) {
        Draw({.name = "wide"}); // loads nothing
        frames();
        EXPECT_EQ(logged(missing), times) << what;
        load();
        frames();
        ++times;
        EXPECT_EQ(logged(missing), times) << what;
        EXPECT_EQ(logged(unloaded), times) << what;
    }
}

TEST_F(Sprites, BrokenTextureFilesFailAtEveryDrawAndWarnOnce) {
    using d3dxtest::ImageFolder;
    const std::string jpeg = MakeImage("a.jpg", ImageFolder::kJpeg);
    const std::string png = MakeImage("a.png", ImageFolder::kPngWithAlpha);
    const std::string rows = d3dxtest::PngRows(1, 4, [](int, int) { return 0; });
    const std::string cutText =
        d3dxtest::PngChunk("tEXt", std::string("Comment\0cut short", 18)).substr(0, 9);
    // Each draw tries again; the first warns, after the decoder's own warning if it has one,
    // and the decoder warns again at every try.
    struct File {
        const char* name;
        std::string bytes;
        int decoderWarnings = 0;
    } files[] = {
        {"cut.png", d3dxtest::kPngSignature + d3dxtest::PngHeader(16, 16, 8, 6) + cutText},
        {"huge.png", d3dxtest::PngFile(30000, 30000, 8, 6, rows)},
        {"empty.png", d3dxtest::PngFile(0, 0, 8, 6, "")},
        {"no pixels.png", png.substr(0, png.find("IDAT") + 20)},
        {"cut jpeg.png", jpeg.substr(0, jpeg.size() - 2), 1},
    };
    TLogFile& main = *log.Engine().MainLog;
    for (const File& file : files) {
        TextureBytes(file.name, file.bytes);
        Surface(file.name, file.name, {0, 0, 10, 10});
        const size_t calls = Log().calls.size();
        const int32_t warnings = main.WarningsCount;
        Draw({.name = file.name});
        Draw({.name = file.name});
        EXPECT_EQ(CallsNamed("CreateTexture", calls).size(), 0u) << file.name;
        EXPECT_EQ(main.WarningsCount - warnings, 1 + 2 * file.decoderWarnings) << file.name;
        const std::string warning = ".Warning! TKelSurfaceEngine3D.Draw(" + std::string(file.name) +
                                    ",...) - Texture not load! " + file.name;
        std::vector<std::string> lines = log.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), warning), lines.end()) << file.name;
    }
    EXPECT_EQ(Draws(), 0u);
    std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), ".Warning! Premature end of JPEG file"),
              lines.end());

    // The bytes tell the kind, not the name.
    TextureBytes("photo.png", jpeg);
    Surface("photo", "photo.png", {0, 0, 16, 16});
    Draw({.name = "photo"});
    EXPECT_EQ(Draws(), 1u);
}

TEST_F(Sprites, TheFirstDrawLoadsTheTexture) {
    TextureFile("later.png", 16, 16);
    Surface("later", "later.png", {0, 0, 16, 16}, false, false);
    TTexture& texture = engine.Textures.at(size_t(engine.FindTexture("later.png")));
    ASSERT_FALSE(texture.Loaded);
    Draw({.name = "later"});
    EXPECT_TRUE(texture.Loaded);
    ASSERT_EQ(Draws(), 1u);
    EXPECT_EQ(LastDraw().state.textures[0], texture.Texture.get());
    EXPECT_FLOAT_EQ(LastDraw().vertices.at(3).u, 15.5f / 16); // the quad knows the size now
}

TEST_F(Sprites, WithoutADeviceDrawsAreSkippedWithOneWarning) {
    // As after a failed re-creation of the device: textures and buffers are gone.
    for (TTexture& t : engine.Textures) {
        t.Texture = {};
        t.Loaded = false;
    }
    for (TKelSurface& s : engine.Surfaces) s.VB = {};
    engine.g_pd3dDevice = {};
    Draw({.name = "wide", .color = 0x010203, .alpha = 7});
    Draw({.name = "wide"});
    std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         ".Warning! TKelSurfaceEngine3D.Draw(wide,...) - no device"),
              1);
}

TEST_F(Sprites, AQuadThatCannotBeWrittenIsNotDrawn) {
    Draw({.name = "wide", .x = 1});
    Log().results["Lock"] = {D3DERR_INVALIDCALL, D3DERR_INVALIDCALL};
    TFloatRect piece{0, 0, 10, 10};
    Draw({.name = "wide", .color = 0xFF0000});                 // its unclipped quad fails
    Draw({.name = "wide", .color = 0xFF0000, .clip = &piece}); // its clipped quad fails
    EXPECT_EQ(Draws(), 1u);
    std::vector<std::string> lines = log.Lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(),
                  ".ERROR !!! TKelSurfaceEngine3D.SetVBForSurfaces FAILED Surface.VB.Lockwide"),
        lines.end());
}

} // namespace
