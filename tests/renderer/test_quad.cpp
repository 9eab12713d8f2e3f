// The four vertices of a surface's quad.
#include "RendererFixture.h"

#include <cstring>
#include <optional>

namespace {

constexpr UINT kTextureWidth = 512, kTextureHeight = 256;

class QuadTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        MakeWithDevice();
    }

    // A surface with a buffer of its own on a new texture record, with a texture object of
    // 512 by 256 or none.
    TKelSurface Surface(const std::string& name, TRect src, bool rotated = false,
                        bool withTexture = true) {
        TTexture texture;
        if (withTexture) {
            IDirect3DTexture9* made = nullptr;
            Device().CreateTexture(kTextureWidth, kTextureHeight, 1, 0, D3DFMT_A8R8G8B8,
                                   D3DPOOL_MANAGED, &made, nullptr);
            texture.Texture = d3d9::ComPtr<IDirect3DTexture9>::Adopt(made);
        }
        engine->Textures.push_back(std::move(texture));
        TKelSurface surface;
        surface.Name = name;
        surface.SrcRect = src;
        surface.Rotated = rotated;
        surface.TextureIndex = int32_t(engine->Textures.size()) - 1;
        surface.GroupScaleX = surface.GroupScaleY = 1;
        IDirect3DVertexBuffer9* buffer = nullptr;
        Device().CreateVertexBuffer(96, 0, kVertexFvf, D3DPOOL_MANAGED, &buffer, nullptr);
        surface.VB = d3d9::ComPtr<IDirect3DVertexBuffer9>::Adopt(buffer);
        return surface;
    }
};

TEST_F(QuadTest, Vertices) {
    struct Case {
        const char* name;
        std::string surface;
        TRect src;
        bool rotated = false;
        std::optional<TFloatRect> clip;
        double groupScaleX = 1, groupScaleY = 1;
        float x[4], y[4];
        double u[4], v[4]; // in texels
    };
    const TRect wide{100, 200, 300, 400}, turned{100, 200, 150, 300};
    const TFloatRect inside{10, 20, 30, 40}, turnedInside{10, 5, 40, 25};
    const Case cases[] = {
        {.name = "plain",
         .surface = "p",
         .src = {0, 0, 100, 50},
         .x = {0.5, 0.5, 99.5, 99.5},
         .y = {0.5, 49.5, 0.5, 49.5},
         .u = {0.5, 0.5, 99.5, 99.5},
         .v = {0.5, 49.5, 0.5, 49.5}},
        {.name = "a clip over the whole picture",
         .surface = "p",
         .src = {0, 0, 100, 50},
         .clip = TFloatRect{0, 0, 100, 50},
         .x = {0.5, 0.5, 99.5, 99.5},
         .y = {0.5, 49.5, 0.5, 49.5},
         .u = {0.5, 0.5, 99.5, 99.5},
         .v = {0.5, 49.5, 0.5, 49.5}},
        {.name = "clipped",
         .surface = "p",
         .src = wide,
         .clip = inside,
         .x = {0.5, 0.5, 19.5, 19.5},
         .y = {0.5, 19.5, 0.5, 19.5},
         .u = {110.5, 110.5, 129.5, 129.5},
         .v = {220.5, 239.5, 220.5, 239.5}},
        {.name = "rotated",
         .surface = "p",
         .src = turned,
         .rotated = true,
         .x = {0, 0, 100, 100},
         .y = {0, 50, 0, 50},
         .u = {149.5, 100.5, 149.5, 100.5},
         .v = {200.5, 200.5, 299.5, 299.5}},
        {.name = "rotated, a clip over the whole picture",
         .surface = "p",
         .src = turned,
         .rotated = true,
         .clip = TFloatRect{0, 0, 100, 50},
         .x = {0, 0, 100, 100},
         .y = {0, 50, 0, 50},
         .u = {149.5, 100.5, 149.5, 100.5},
         .v = {200.5, 200.5, 299.5, 299.5}},
        {.name = "rotated and clipped",
         .surface = "p",
         .src = turned,
         .rotated = true,
         .clip = turnedInside,
         .x = {0, 0, 30, 30},
         .y = {0, 20, 0, 20},
         .u = {144.5, 125.5, 144.5, 125.5},
         .v = {210.5, 210.5, 239.5, 239.5}},
        {.name = "the first font atlas, clipped",
         .surface = "GentiumBasic29.png",
         .src = wide,
         .clip = inside,
         .x = {0.5, 0.5, 20, 20},
         .y = {0.5, 20, 0.5, 20},
         .u = {110.5, 110.5, 130, 130},
         .v = {220.5, 240, 220.5, 240}},
        {.name = "the second font atlas, clipped",
         .surface = "KelBookAntiqua23.png",
         .src = wide,
         .clip = inside,
         .x = {0, 0, 20.5, 20.5},
         .y = {0, 20.5, 0, 20.5},
         .u = {110, 110, 130.5, 130.5},
         .v = {220, 240.5, 220, 240.5}},
        {.name = "the first font atlas under a group scale",
         .surface = "GentiumBasic29.png",
         .src = wide,
         .clip = inside,
         .groupScaleX = 2,
         .groupScaleY = 2,
         .x = {-0.5, -0.5, 19.5, 19.5},
         .y = {-0.5, 19.5, -0.5, 19.5},
         .u = {109.5, 109.5, 129.5, 129.5},
         .v = {219.5, 239.5, 219.5, 239.5}},
        {.name = "the second font atlas under a vertical group scale",
         .surface = "KelBookAntiqua23.png",
         .src = wide,
         .clip = inside,
         .groupScaleY = 2,
         .x = {-0.5, -0.5, 19.5, 19.5},
         .y = {-0.5, 19.5, -0.5, 19.5},
         .u = {109.5, 109.5, 129.5, 129.5},
         .v = {219.5, 239.5, 219.5, 239.5}},
        {.name = "a font atlas without a clip",
         .surface = "GentiumBasic29.png",
         .src = wide,
         .groupScaleX = 2,
         .groupScaleY = 2,
         .x = {0.5, 0.5, 199.5, 199.5},
         .y = {0.5, 199.5, 0.5, 199.5},
         .u = {100.5, 100.5, 299.5, 299.5},
         .v = {200.5, 399.5, 200.5, 399.5}},
        {.name = "a font atlas name in other letters",
         .surface = "gentiumbasic29.png",
         .src = wide,
         .clip = inside,
         .x = {0.5, 0.5, 19.5, 19.5},
         .y = {0.5, 19.5, 0.5, 19.5},
         .u = {110.5, 110.5, 129.5, 129.5},
         .v = {220.5, 239.5, 220.5, 239.5}},
        {.name = "a rotated font atlas, clipped",
         .surface = "GentiumBasic29.png",
         .src = turned,
         .rotated = true,
         .clip = turnedInside,
         .x = {0, 0, 30, 30},
         .y = {0, 20, 0, 20},
         .u = {145, 125.5, 145, 125.5},
         .v = {210.5, 210.5, 240, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKelSurface surface = Surface(c.surface, c.src, c.rotated);
        surface.GroupScaleX = c.groupScaleX;
        surface.GroupScaleY = c.groupScaleY;
        ASSERT_TRUE(engine->SetVBForSurfaces(surface, c.clip ? &*c.clip : nullptr));
        EXPECT_TRUE(surface.VBReady);
        std::vector<TVertex> quad = Quad(surface);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(quad[i].X, c.x[i]);
            EXPECT_FLOAT_EQ(quad[i].Y, c.y[i]);
            EXPECT_EQ(quad[i].Z, 1.0f);
            EXPECT_FLOAT_EQ(quad[i].U, float(c.u[i] / kTextureWidth));
            EXPECT_FLOAT_EQ(quad[i].V, float(c.v[i] / kTextureHeight));
        }
        EXPECT_EQ(engine->Textures.back().Width, int32_t(kTextureWidth));
        EXPECT_EQ(engine->Textures.back().Height, int32_t(kTextureHeight));
    }
}

TEST_F(QuadTest, ColourWeightedByItsPower) {
    struct Case {
        bool rotated;
        uint8_t power, blue, green, red, alpha;
        uint32_t color;
    };
    // A rotated surface drops the remainder; the others round.
    const Case cases[] = {
        {.rotated = false,
         .power = 0,
         .blue = 1,
         .green = 128,
         .red = 255,
         .alpha = 255,
         .color = 0xFFFF8001},
        {.rotated = true,
         .power = 0,
         .blue = 1,
         .green = 128,
         .red = 255,
         .alpha = 200,
         .color = 0xC8FF8001},
        {.rotated = false,
         .power = 128,
         .blue = 1,
         .green = 255,
         .red = 3,
         .alpha = 77,
         .color = 0x4D028001},
        {.rotated = true,
         .power = 128,
         .blue = 1,
         .green = 255,
         .red = 3,
         .alpha = 77,
         .color = 0x4D018000},
        {.rotated = false,
         .power = 255,
         .blue = 9,
         .green = 8,
         .red = 7,
         .alpha = 0,
         .color = 0x00070809},
    };
    for (const Case& c : cases) {
        TKelSurface surface = Surface("p", {0, 0, 10, 10}, c.rotated);
        surface.ColorPower = c.power;
        surface.ColorB = c.blue;
        surface.ColorG = c.green;
        surface.ColorR = c.red;
        surface.Alpha = c.alpha;
        ASSERT_TRUE(engine->SetVBForSurfaces(surface, nullptr));
        for (const TVertex& vertex : Quad(surface))
            EXPECT_EQ(vertex.Color, c.color) << c.rotated << " " << int(c.power);
    }
}

TEST_F(QuadTest, WithoutATextureTheCoordinatesAreTexels) {
    TKelSurface surface = Surface("p", {0, 0, 100, 50}, false, false);
    engine->Textures.back().Width = 64;
    engine->Textures.back().Height = 32;
    ASSERT_TRUE(engine->SetVBForSurfaces(surface, nullptr));
    EXPECT_EQ(Quad(surface)[0].U, 0.5f);
    EXPECT_EQ(Quad(surface)[3].V, 49.5f);
    EXPECT_EQ(engine->Textures.back().Width, 64);
    EXPECT_EQ(engine->Textures.back().Height, 32);
}

TEST_F(QuadTest, FailedLockLeavesTheBufferAsItWas) {
    TKelSurface surface = Surface("p", {0, 0, 100, 50});
    recording->results["Lock"] = {E_FAIL};
    EXPECT_FALSE(engine->SetVBForSurfaces(surface, nullptr));
    EXPECT_FALSE(surface.VBReady);
    EXPECT_EQ(Quad(surface)[3].X, 0);
    EXPECT_EQ(log.Lines().back(),
              ".ERROR !!! TKelSurfaceEngine3D.SetVBForSurfaces FAILED Surface.VB.Lockp");
}

TEST_F(QuadTest, FailedUnlockHasWrittenTheVertices) {
    TKelSurface surface = Surface("p", {0, 0, 100, 50});
    recording->results["Unlock"] = {E_FAIL};
    EXPECT_FALSE(engine->SetVBForSurfaces(surface, nullptr));
    EXPECT_TRUE(surface.VBReady);
    EXPECT_EQ(Quad(surface)[3].X, 99.5f);
    EXPECT_EQ(log.Lines().back(), ".ERROR !!! Surface.VB.Unlock p");
}

TEST_F(QuadTest, NoBufferWarnsOnce) {
    TKelSurface surface = Surface("p", {0, 0, 100, 50});
    surface.VB = {};
    EXPECT_FALSE(engine->SetVBForSurfaces(surface, nullptr));
    EXPECT_FALSE(engine->SetVBForSurfaces(surface, nullptr));
    EXPECT_FALSE(surface.VBReady);
    EXPECT_EQ(CountLogged(".Warning! TKelSurfaceEngine3D.SetVBForSurfaces no vertex buffer for p"),
              1u);
}

} // namespace

namespace {

// Each step changes what the quad is made of, or nothing; the buffer is refilled only after a
// change and always holds what a refill gives.
TEST_F(QuadTest, RefilledOnlyWhenWhatItIsMadeOfChanged) {
    struct Step {
        const char* name;
        void (*change)(TKelSurface&, TTexture&);
        std::optional<TFloatRect> clip;
        bool refilled;
    };
    const TFloatRect clip{1, 2, 30, 40}, other{1, 2, 30, 41};
    auto none = [](TKelSurface&, TTexture&) {};
    const Step steps[] = {
        {"first", none, {}, true},
        {"same", none, {}, false},
        {"alpha", [](TKelSurface& s, TTexture&) { s.Alpha = 7; }, {}, true},
        {"red", [](TKelSurface& s, TTexture&) { s.ColorR = 9; }, {}, true},
        {"green", [](TKelSurface& s, TTexture&) { s.ColorG = 9; }, {}, true},
        {"blue", [](TKelSurface& s, TTexture&) { s.ColorB = 9; }, {}, true},
        {"power", [](TKelSurface& s, TTexture&) { s.ColorPower = 100; }, {}, true},
        {"source", [](TKelSurface& s, TTexture&) { s.SrcRect.Right = 90; }, {}, true},
        {"turned", [](TKelSurface& s, TTexture&) { s.Rotated = true; }, {}, true},
        {"clipped", none, clip, true},
        {"same clip", none, clip, false},
        {"group scale with a clip", [](TKelSurface& s, TTexture&) { s.GroupScaleX = 2; }, clip,
         true},
        {"another clip", none, other, true},
        {"unclipped", none, {}, true},
        {"group scale without a clip",
         [](TKelSurface& s, TTexture&) { s.GroupScaleY = 3; },
         {},
         false},
        {"no texture object", [](TKelSurface&, TTexture& t) { t.Texture = {}; }, {}, true},
    };
    TKelSurface surface = Surface("GentiumBasic29.png", {0, 0, 100, 50});
    for (const Step& step : steps) {
        step.change(surface, engine->Textures.back());
        size_t locks = recording->Count("Lock");
        const TFloatRect* clip = step.clip ? &*step.clip : nullptr;
        ASSERT_TRUE(engine->SetVBForSurfaces(surface, clip)) << step.name;
        EXPECT_EQ(recording->Count("Lock") - locks, step.refilled ? 1u : 0u) << step.name;

        TKelSurface fresh = surface;
        IDirect3DVertexBuffer9* buffer = nullptr;
        Device().CreateVertexBuffer(96, 0, kVertexFvf, D3DPOOL_MANAGED, &buffer, nullptr);
        fresh.VB = d3d9::ComPtr<IDirect3DVertexBuffer9>::Adopt(buffer);
        fresh.Filled.reset();
        ASSERT_TRUE(engine->SetVBForSurfaces(fresh, clip)) << step.name;
        std::vector<TVertex> held = Quad(surface), refill = Quad(fresh);
        EXPECT_EQ(std::memcmp(held.data(), refill.data(), 4 * sizeof(TVertex)), 0) << step.name;
    }
}

} // namespace
