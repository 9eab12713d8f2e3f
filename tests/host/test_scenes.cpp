// Scenes the scripts compose, drawn by the OpenGL device headless, against the colours expected
// at chosen pixels.
#include "DrawingFixture.h"

#include "platform/test_d3d9_support.h"

namespace {

using d3d9test::Near;

constexpr int kWidth = 160, kHeight = 120;
constexpr D3DCOLOR kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

uint32_t Halves(int x, int) {
    return x < 16 ? 0xFFFF0000 : 0xFF0000FF;
}
uint32_t Stacked(int, int y) {
    return y < 16 ? 0xFFFF0000 : 0xFF0000FF;
}
// Opaque white in the middle 16 by 16, transparent around it.
uint32_t Shape(int x, int y) {
    return x >= 8 && x < 24 && y >= 8 && y < 24 ? 0xFFFFFFFF : 0;
}

// A host whose renderer has an OpenGL device of 160 by 120 pixels on a hidden window, with
// the pictures "white", "halves" (red left, blue right), "shape" and "turned" (stored
// turned: red on top, blue below in its texture), all 32 by 32 as drawn.
class Scenes : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        SetDirect3DFactory(nullptr); // the scenes draw on the OpenGL device
        Texture("white.png", 32, 32, OpaqueWhite);
        Texture("halves.png", 32, 32, Halves);
        Texture("shape.png", 32, 32, Shape);
        Texture("turned.png", 16, 32, Stacked);
        Start();
        window_ = d3d9test::MakeWindow(kWidth, kHeight);
        ASSERT_NE(window_, nullptr);
        host.SurfaceEngine = std::make_unique<TKelSurfaceEngine3D>(kWidth, kHeight, false, 0, 0,
                                                                   kWidth, kHeight, "data\\");
        bool windowed = false;
        ASSERT_EQ(Engine().InitD3D(window_, kWidth, kHeight, windowed), S_OK);
        Surface("white", "white.png", {0, 0, 32, 32});
        Surface("halves", "halves.png", {0, 0, 32, 32});
        Surface("shape", "shape.png", {0, 0, 32, 32});
        Surface("turned", "turned.png", {0, 0, 16, 32}, true);
    }
    void TearDown() override {
        DrawingFixture::TearDown(); // the renderer and its device go before the window
        DestroyWindow(window_);
    }
    // Draws one frame on black and reads it back.
    void Frame(const std::string& chunk) {
        IDirect3DDevice9* device = Engine().g_pd3dDevice.get();
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0), D3D_OK);
        Run(chunk);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        UINT width = 0, height = 0;
        ASSERT_EQ(device->ReadBackBuffer(&pixels_, &width, &height), D3D_OK);
        ASSERT_EQ(width, UINT(kWidth));
        ASSERT_EQ(height, UINT(kHeight));
    }
    D3DCOLOR Pixel(int x, int y) const { return pixels_.at(size_t(y * kWidth + x)); }
    struct Expected {
        int x, y;
        D3DCOLOR color;
    };
    void ExpectPixels(std::initializer_list<Expected> expected) {
        for (const Expected& e : expected)
            EXPECT_TRUE(Near(Pixel(e.x, e.y), e.color))
                << e.x << "," << e.y << ": " << std::hex << Pixel(e.x, e.y) << " not " << e.color;
    }
    size_t Count(const std::function<bool(int, int, D3DCOLOR)>& match) const {
        size_t n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += match(x, y, Pixel(x, y));
        return n;
    }

private:
    HWND window_ = nullptr;
    std::vector<D3DCOLOR> pixels_;
};

TEST_F(Scenes, GroupsClipsAndAlphas) {
    Frame(R"(
        DrawPicture('src', 'white', 'color', 0x00FF00)
        GroupBegin('g', 40, 0, 2, 2, 0.5)
        DrawPicture('src', 'white')
        GroupEnd('g')
        ClipRectBegin('c', 110, 0, 126, 120)
        DrawPicture('src', 'white', 'x', 110, 'color', 0xFF0000)
        ClipRectEnd('c')
    )");
    ExpectPixels({
        {0, 0, kBlack}, // the quad is inset by half a pixel
        {1, 1, kGreen},
        {31, 31, kGreen},
        {36, 10, kBlack},
        {41, 41, 0xFF808080}, // twice the size, half the alpha
        {102, 62, 0xFF808080},
        {104, 30, kBlack},
        {111, 10, kRed},
        {125, 31, kRed},
        {126, 10, kBlack}, // cut by the clip rectangle
        {140, 10, kBlack},
    });
}

TEST_F(Scenes, ColourPowerAndOutputModes) {
    Frame(R"(
        DrawPicture('src', 'shape', 'colorpower', 128, 'color', 0xFF8000)
        DrawPicture('src', 'white', 'x', 40, 'color', 0x404040, 'outputmode', 1)
        DrawPicture('src', 'white', 'x', 40, 'color', 0x404040, 'outputmode', 1)
        DrawPicture('src', 'white', 'x', 80, 'colorpower', 128, 'color', 0xFF8000,
                    'outputmode', 2)
        DrawPicture('src', 'white', 'x', 120, 'alpha', 0)
    )");
    ExpectPixels({
        {16, 16, 0xFF7F4000}, // the flat colour in the picture's shape
        {4, 4, kBlack},
        {56, 16, 0xFF808080}, // added twice
        {96, 16, 0xFF804000}, // the texture times the weakened colour
        {136, 16, kBlack},
    });
}

TEST_F(Scenes, TurnedPictures) {
    Frame(R"(
        DrawPicture('src', 'halves', 'angle', math.pi / 2)
        DrawPicture('src', 'turned', 'x', 40)
    )");
    ExpectPixels({
        {16, 6, kRed}, // the left half turned clockwise to the top
        {16, 26, kBlue},
        {46, 8, kRed}, // stored turned, drawn upright: 32 wide, 16 tall
        {66, 8, kBlue},
        {56, 20, kBlack},
    });
}

TEST_F(Scenes, Triangles) {
    Frame(R"(
        DrawTriangle(0, 0, 60, 0, 0, 60, 0xFF0000, 255, true)
        DrawTriangle(70, 0, 130, 0, 70, 60, 0xFFFFFF, 255, true, 0xFFFFFF, 255, 0xFFFFFF, 255,
                     'halves', 0, 0, 32, 0, 0, 32)
        DrawPicture('src', 'white', 'y', 70, 'color', 0x00FF00)
        DrawTriangle(0, 70, 40, 70, 0, 110, 0xFF0000, 0, true)
        DrawTriangle(0, 70, 40, 70, 0, 110, 0xFF0000, 0, true, 0xFF0000, 0, 0xFF0000, 0, '',
                     0, 0, 0, 0, 0, 0, 1)
        DrawPicture('src', 'white', 'x', 60, 'y', 70, 'color', 0x404040)
        DrawTriangle(60, 70, 100, 70, 60, 110, 0x404040, 255, true, 0x404040, 255, 0x404040, 255,
                     '', 0, 0, 0, 0, 0, 0, 1)
    )");
    ExpectPixels({
        {10, 10, kRed},
        {50, 50, kBlack},
        {75, 5, kRed}, // the texture's left half
        {110, 5, kBlue},
        {10, 80, kGreen},     // alpha 0 changes nothing, in either blend
        {70, 80, 0xFF808080}, // added to the grey
        {90, 100, 0xFF404040},
    });
}

// Rectangles and triangles bind no texture: under the stage a sprite left they show their own
// colours, as on Direct3D 9.
TEST_F(Scenes, UntexturedDrawsAfterTintedSpritesKeepTheirColours) {
    Frame(R"(
        DrawPicture('src', 'white', 'colorpower', 128, 'color', 0xFF8000)
        DrawLine(40, 0, 70, 30, 0x0000FF, 255, true)
        DrawTriangle(80, 0, 120, 0, 80, 40, 0x00FF00, 255, true)
        DrawPicture('src', 'white', 'y', 60, 'colorpower', 128, 'color', 0xFF8000,
                    'outputmode', 2)
        DrawLine(40, 60, 70, 90, 0xFF0000, 255, true)
    )");
    ExpectPixels({
        {16, 16, 0xFF7F4000}, // the sprite's flat colour
        {55, 15, kBlue},
        {90, 10, kGreen},
        {16, 76, 0xFF804000},
        {55, 75, kRed},
    });
}

TEST_F(Scenes, AnEmptyClipIntersectionDrawsNothing) {
    Frame(R"(
        ClipRectBegin('a', 0, 0, 20, 20)
        DrawPicture('src', 'white', 'color', 0x00FF00)
        ClipRectBegin('b', 40, 40, 60, 60)
        DrawPicture('src', 'white', 'color', 0xFF0000)
        DrawPicture('src', 'white', 'x', 40, 'y', 40, 'color', 0xFF0000)
        DrawLine(0, 0, 100, 100, 0xFF0000, 255, true)
        DrawLine(0, 0, 100, 100, 0xFF0000)
        DrawTriangle(0, 0, 100, 0, 0, 100, 0xFF0000, 255, true)
        ClipRectEnd('b')
        ClipRectEnd('a')
        DrawPicture('src', 'white', 'x', 80, 'y', 80, 'color', 0x0000FF)
    )");
    ExpectPixels({{10, 10, kGreen}, {25, 10, kBlack}, {50, 50, kBlack}, {100, 100, kBlue}});
    EXPECT_EQ(Count([](int, int, D3DCOLOR c) { return c == kRed; }), 0u);
}

TEST_F(Scenes, TextIgnoresGroupsAndClips) {
    Frame(R"(
        GroupBegin('g', 100, 50, 2, 2, 0.5)
        ClipRectBegin('c', 0, 0, 1, 1)
        DrawText('MMMM', 10, 10, 255)
        ClipRectEnd('c')
        GroupEnd('g')
    )");
    auto inside = [](int x, int y) { return x >= 8 && x < 90 && y >= 8 && y < 34; };
    EXPECT_GT(
        Count([&](int x, int y, D3DCOLOR c) { return inside(x, y) && (c & 0xFF0000) > 0xC80000; }),
        20u);
    // Red in the low byte of the script's colour: every glyph pixel is a shade of red.
    EXPECT_EQ(Count([&](int x, int y, D3DCOLOR c) {
                  return c != kBlack && (!inside(x, y) || (c & 0xFFFF) != 0);
              }),
              0u);
}

} // namespace
