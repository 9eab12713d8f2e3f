// Pixels of the OpenGL device, read back from its back buffer, against what Direct3D 9 draws.
#include "test_d3d9_support.h"

#include "platform/d3d9/gl/GlDevice.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

using namespace d3d9test;

namespace {

constexpr D3DCOLOR kBlack = 0xFF000000, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Columns (or rows) that a span of a quad covers, as [first, last]; -1, -1 for none.
std::pair<int, int> Covered(const std::vector<D3DCOLOR>& row, D3DCOLOR color) {
    int first = -1, last = -1;
    for (int i = 0; i < int(row.size()); ++i)
        if (row[size_t(i)] == color) {
            if (first < 0) first = i;
            last = i;
        }
    return {first, last};
}

std::vector<D3DCOLOR> Row(const std::vector<D3DCOLOR>& pixels, UINT width, int y) {
    return {pixels.begin() + ptrdiff_t(y) * width, pixels.begin() + ptrdiff_t(y + 1) * width};
}

std::vector<D3DCOLOR> Column(const std::vector<D3DCOLOR>& pixels, UINT width, int x) {
    std::vector<D3DCOLOR> column;
    for (size_t i = size_t(x); i < pixels.size(); i += width) column.push_back(pixels[i]);
    return column;
}

} // namespace

// Direct3D 9 puts pixel centres at integer coordinates and fills the pixels whose centres lie
// inside, with the left and top edges inside and the right and bottom edges outside.
TEST_F(GlDeviceTest, CoversThePixelsDirect3DCovers) {
    struct Case {
        float from, to;
        int first, last;
    } cases[] = {
        {10.5f, 109.5f, 11, 109}, // a sprite's quad, inset by half a pixel
        {10, 20, 10, 19},         // edges through pixel centres
        {9.9f, 10.1f, 10, 10},    // a sliver around one centre
        {10.2f, 10.8f, -1, -1},   // a sliver between two centres
    };
    for (const Case& c : cases) {
        Fill(kBlack);
        device_->BeginScene();
        DrawStrip(device_.get(), Quad(c.from, c.from - 5, c.to, c.to - 5, kRed));
        device_->EndScene();
        std::vector<D3DCOLOR> pixels = Pixels();
        int middle = int((c.from + c.to) / 2);
        EXPECT_EQ(Covered(Row(pixels, kWidth, middle - 5), kRed), std::make_pair(c.first, c.last))
            << "across " << c.from << " to " << c.to;
        EXPECT_EQ(Covered(Column(pixels, kWidth, middle), kRed),
                  std::make_pair(c.first < 0 ? -1 : c.first - 5, c.last < 0 ? -1 : c.last - 5))
            << "down " << c.from << " to " << c.to;
    }
}

// Lines follow the diamond-exit rule; Direct3D draws their last pixel too unless told not to.
TEST_F(GlDeviceTest, LinesReachTheirLastPixel) {
    struct Case {
        std::vector<POINT> points; // a strip
        BOOL lastPixel;
        std::vector<POINT> expected;
    } cases[] = {
        {{{2, 5}, {6, 5}}, TRUE, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {{{2, 5}, {6, 5}}, FALSE, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        {{{6, 5}, {2, 5}}, TRUE, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {{{3, 2}, {3, 5}}, TRUE, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {{{3, 2}, {9, 5}}, TRUE, {{3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 5}}},
        {{{2, 2}, {4, 2}, {4, 4}}, TRUE, {{2, 2}, {3, 2}, {4, 2}, {4, 3}, {4, 4}}},
    };
    // Added at half strength, a pixel drawn twice would show brighter.
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    for (const Case& c : cases) {
        device_->SetRenderState(D3DRS_LASTPIXEL, c.lastPixel);
        std::vector<FvfVertex> strip;
        for (POINT p : c.points) strip.push_back({float(p.x), float(p.y), 1, 0x80FFFFFF});
        ComPtr<IDirect3DVertexBuffer9> buffer = Buffer(device_.get(), strip);
        Fill(kBlack);
        device_->BeginScene();
        device_->SetFVF(kVertexFvf);
        device_->SetStreamSource(0, buffer.get(), 0, sizeof(FvfVertex));
        device_->DrawPrimitive(D3DPT_LINESTRIP, 0, UINT(strip.size() - 1));
        device_->EndScene();
        std::vector<D3DCOLOR> pixels = Pixels();
        std::vector<std::pair<int, int>> drawn, expected;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                D3DCOLOR pixel = pixels[size_t(y) * kWidth + size_t(x)];
                if (pixel == kBlack) continue;
                drawn.emplace_back(x, y);
                EXPECT_TRUE(Near(pixel, 0xFF808080)) << x << "," << y;
            }
        for (POINT p : c.expected) expected.emplace_back(p.x, p.y);
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
            return std::tie(a.second, a.first) < std::tie(b.second, b.first);
        });
        EXPECT_EQ(drawn, expected) << "from " << c.points[0].x << "," << c.points[0].y;
    }
}

TEST_F(GlDeviceTest, VertexColoursKeepTheirByteOrder) {
    Fill(kBlack);
    device_->BeginScene();
    DrawStrip(device_.get(), Quad(0, 0, 10, 10, 0xFF102030));
    device_->EndScene();
    EXPECT_EQ(Pixel(5, 5), 0xFF102030u); // red 0x10, green 0x20, blue 0x30
}

// The stage-0 set-ups the renderer uses, with Direct3D's arithmetic: texture (200, 100, 50)
// at alpha 0x80, vertex colour (128, 255, 64) at alpha 255.
TEST_F(GlDeviceTest, TextureStagesCombineAsDirect3D) {
    ComPtr<IDirect3DTexture9> texture =
        Texture(device_.get(), 2, 2, std::vector<D3DCOLOR>(4, 0x80C86432));
    auto stage = [](DWORD colorOp, DWORD arg1, DWORD arg2, DWORD alphaOp) {
        return [=](IDirect3DDevice9* d) {
            d->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
            d->SetTextureStageState(0, D3DTSS_COLORARG1, arg1);
            d->SetTextureStageState(0, D3DTSS_COLORARG2, arg2);
            d->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
        };
    };
    auto blend = [](DWORD source, DWORD dest) {
        return [=](IDirect3DDevice9* d) {
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            d->SetRenderState(D3DRS_SRCBLEND, source);
            d->SetRenderState(D3DRS_DESTBLEND, dest);
        };
    };
    using Setup = std::function<void(IDirect3DDevice9*)>;
    struct Case {
        const char* name;
        std::vector<Setup> setup;
        D3DCOLOR background, vertex;
        int draws;
        D3DCOLOR expected;
    } cases[] = {
        {.name = "the device's own stage: texture, alpha of the texture",
         .setup = {},
         .background = kBlack,
         .vertex = 0xFF80FF40,
         .draws = 1,
         .expected = 0xFF64640D},
        {.name = "texture times vertex colour",
         .setup = {stage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE)},
         .background = kBlack,
         .vertex = 0xFF80FF40,
         .draws = 1,
         .expected = 0xFF64640D},
        {.name = "vertex colour times texture",
         .setup = {stage(D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_MODULATE)},
         .background = kBlack,
         .vertex = 0xFF80FF40,
         .draws = 1,
         .expected = 0xFF64640D},
        {.name = "texture factor in the texture's shape",
         .setup = {stage(D3DTOP_ADD, D3DTA_TEMP, D3DTA_TFACTOR, D3DTOP_MODULATE),
                   [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x00204080); },
                   blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA)},
         .background = kBlack,
         .vertex = 0xFFFFFFFF,
         .draws = 1,
         .expected = 0xFF102040},
        {.name = "alpha blending",
         .setup = {blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA)},
         .background = kBlue,
         .vertex = 0xFFFFFFFF,
         .draws = 1,
         .expected = 0xFF643298},
        {.name = "additive blending, twice",
         .setup = {stage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE),
                   blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE)},
         .background = 0xFF404040,
         .vertex = 0xFFFFFFFF,
         .draws = 2,
         .expected = 0xFFFFA472},
        {.name = "alpha 0 leaves the target",
         .setup = {stage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE),
                   blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA)},
         .background = kBlue,
         .vertex = 0x00FFFFFF,
         .draws = 1,
         .expected = kBlue},
    };
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS params = Windowed(window_, kWidth, kHeight);
        ASSERT_EQ(device_->Reset(&params), D3D_OK);
        D3DMATRIX projection = PixelProjection(kWidth, kHeight);
        device_->SetTransform(D3DTS_PROJECTION, &projection);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetTexture(0, texture.get());
        for (const Setup& setup : c.setup) setup(device_.get());
        Fill(c.background);
        device_->BeginScene();
        for (int i = 0; i < c.draws; ++i) DrawStrip(device_.get(), Quad(0, 0, 10, 10, c.vertex));
        device_->EndScene();
        EXPECT_TRUE(Near(Pixel(5, 5), c.expected)) << c.name << ": " << std::hex << Pixel(5, 5);
    }
}

// Every operation with every argument in either place, on colour and on alpha, with and
// without a texture: each set-up computes Direct3D's stage-0 arithmetic.
TEST_F(GlDeviceTest, EveryStageSetUpComputesItsOwnArithmetic) {
    constexpr D3DCOLOR kTexel = 0x80C86432, kDiffuse = 0xC040A0E0, kFactor = 0x6020F010;
    const DWORD ops[] = {D3DTOP_DISABLE, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, D3DTOP_MODULATE,
                         D3DTOP_ADD};
    const DWORD args[] = {D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_TEMP};
    struct Case {
        bool textured, alpha; // which stage the operation is on; the other selects the texture
        DWORD op, arg1, arg2;
    };
    std::vector<Case> cases;
    for (bool textured : {true, false})
        for (bool alpha : {false, true})
            for (DWORD op : ops)
                for (DWORD arg : args) {
                    cases.push_back({textured, alpha, op, arg, D3DTA_TFACTOR});
                    cases.push_back({textured, alpha, op, D3DTA_DIFFUSE, arg});
                }
    auto channel = [](D3DCOLOR c, int shift) { return double((c >> shift) & 0xFF) / 255; };
    // What the stage gives on one channel, in [0, 1].
    auto expected = [&](const Case& c, int shift) {
        auto argument = [&](DWORD a) {
            if (a == D3DTA_DIFFUSE || a == D3DTA_CURRENT) return channel(kDiffuse, shift);
            if (a == D3DTA_TEXTURE) return channel(kTexel, shift);
            if (a == D3DTA_TFACTOR) return channel(kFactor, shift);
            return 0.0;
        };
        bool here = c.alpha == (shift == 24);
        // A disabled colour operation disables the whole stage; without a texture the other
        // operation, which selects the texture, selects the current colour.
        if (!here)
            return (c.op == D3DTOP_DISABLE && !c.alpha) || !c.textured ? channel(kDiffuse, shift)
                                                                       : argument(D3DTA_TEXTURE);
        bool readsTexture = (c.arg1 == D3DTA_TEXTURE && c.op != D3DTOP_SELECTARG2) ||
                            (c.arg2 == D3DTA_TEXTURE && c.op != D3DTOP_SELECTARG1);
        if (!c.textured && readsTexture) return channel(kDiffuse, shift);
        double a = argument(c.arg1), b = argument(c.arg2);
        switch (c.op) {
        case D3DTOP_SELECTARG1: return a;
        case D3DTOP_SELECTARG2: return b;
        case D3DTOP_MODULATE: return a * b;
        case D3DTOP_ADD: return std::min(a + b, 1.0);
        }
        return channel(kDiffuse, shift); // a disabled stage passes the diffuse colour
    };
    Open(kWidth, kHeight, D3DFMT_A8R8G8B8);
    ComPtr<IDirect3DTexture9> texture = Texture(device_.get(), 1, 1, {kTexel});
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    Fill(kBlack);
    device_->BeginScene();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        device_->SetTexture(0, c.textured ? texture.get() : nullptr);
        DWORD on = c.alpha ? D3DTSS_ALPHAOP : D3DTSS_COLOROP;
        DWORD off = c.alpha ? D3DTSS_COLOROP : D3DTSS_ALPHAOP;
        device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(on), c.op);
        device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(on + 1), c.arg1);
        device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(on + 2), c.arg2);
        device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(off), D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(off + 1), D3DTA_TEXTURE);
        float x = float(i % 32) * 4, y = float(i / 32) * 4;
        DrawStrip(device_.get(), Quad(x, y, x + 4, y + 4, kDiffuse));
    }
    device_->EndScene();
    std::vector<D3DCOLOR> pixels = Pixels();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        D3DCOLOR want = 0;
        for (int shift : {0, 8, 16, 24})
            want |= D3DCOLOR(std::lround(expected(c, shift) * 255)) << shift;
        D3DCOLOR got = pixels[(i / 32 * 4 + 1) * kWidth + i % 32 * 4 + 1];
        EXPECT_TRUE(Near(got, want))
            << (c.textured ? "textured" : "untextured") << (c.alpha ? " alpha" : " colour")
            << " op " << c.op << " args " << c.arg1 << ", " << c.arg2 << ": " << std::hex << got
            << " for " << want;
    }
}

// Without a texture, a stage whose operation reads it shows the current colour, as Direct3D 9
// does: the set-ups that sprites and textured triangles leave behind, under a draw that binds
// no texture, with the vertex colour 0x80306090 and the texture factor 0x40204080.
TEST_F(GlDeviceTest, AStageThatReadsAMissingTextureShowsTheCurrentColour) {
    constexpr D3DCOLOR kVertex = 0x80306090, kFactor = 0x40204080;
    struct Case {
        const char* name;
        DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
        D3DCOLOR expected;
    } cases[] = {
        {"texture times vertex colour", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, kVertex},
        {"vertex colour times texture", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE,
         D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, kVertex},
        {"texture times texture", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTOP_MODULATE,
         D3DTA_TEXTURE, D3DTA_CURRENT, kVertex},
        {"temporary plus factor: no texture read", D3DTOP_ADD, D3DTA_TEMP, D3DTA_TFACTOR,
         D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, 0x80204080},
        {"texture plus factor", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_ADD, D3DTA_TEXTURE,
         D3DTA_TFACTOR, kVertex},
        {"the texture as argument 1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR,
         D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR, kVertex},
        {"the texture as argument 2", D3DTOP_SELECTARG2, D3DTA_TFACTOR, D3DTA_TEXTURE,
         D3DTOP_SELECTARG2, D3DTA_TFACTOR, D3DTA_TEXTURE, kVertex},
        {"the other argument than the texture", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_TEXTURE,
         D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, kFactor},
        {"disabled", D3DTOP_DISABLE, D3DTA_TFACTOR, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
         D3DTA_TFACTOR, kVertex},
    };
    Open(kWidth, kHeight, D3DFMT_A8R8G8B8);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    Fill(kBlack);
    device_->BeginScene();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        device_->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
        const float x = float(i) * 8;
        DrawStrip(device_.get(), Quad(x, 0, x + 8, 8, kVertex));
    }
    device_->EndScene();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(Near(Pixel(int(i) * 8 + 4, 4), cases[i].expected))
            << cases[i].name << ": " << std::hex << Pixel(int(i) * 8 + 4, 4);
}

TEST_F(GlDeviceTest, LightingAndCullingKeepTheirDefaults) {
    D3DPRESENT_PARAMETERS params = Windowed(window_, kWidth, kHeight);
    ASSERT_EQ(device_->Reset(&params), D3D_OK); // lighting on, counter-clockwise culled
    D3DMATRIX projection = PixelProjection(kWidth, kHeight);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    Fill(kBlue);
    device_->BeginScene();
    // On the screen (Y down) the first runs clockwise, the second counter-clockwise.
    ComPtr<IDirect3DVertexBuffer9> triangles = Buffer(device_.get(), {{0, 0, 1, 0xFFFFFFFF},
                                                                      {20, 0, 1, 0xFFFFFFFF},
                                                                      {0, 20, 1, 0xFFFFFFFF},
                                                                      {40, 0, 1, 0xFFFFFFFF},
                                                                      {40, 20, 1, 0xFFFFFFFF},
                                                                      {60, 0, 1, 0xFFFFFFFF}});
    device_->SetFVF(kVertexFvf);
    device_->SetStreamSource(0, triangles.get(), 0, sizeof(FvfVertex));
    device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    device_->EndScene();
    EXPECT_EQ(Pixel(5, 5), kBlack); // lit without lights: black
    EXPECT_EQ(Pixel(45, 5), kBlue); // culled
}

TEST_F(GlDeviceTest, ScissorKeepsLeftAndTopAndDropsRightAndBottom) {
    Fill(kBlack);
    RECT scissor{10, 20, 30, 40};
    device_->SetScissorRect(&scissor);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device_->BeginScene();
    DrawStrip(device_.get(), Quad(0, 0, float(kWidth), float(kHeight), kRed));
    device_->EndScene();
    std::vector<D3DCOLOR> pixels = Pixels();
    EXPECT_EQ(Covered(Row(pixels, kWidth, 25), kRed), std::make_pair(10, 29));
    EXPECT_EQ(Covered(Column(pixels, kWidth, 15), kRed), std::make_pair(20, 39));

    // Clear keeps to the scissor rectangle too; an inverted one lets nothing through.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1, 0);
    RECT inverted{30, 40, 10, 20};
    device_->SetScissorRect(&inverted);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
    device_->BeginScene();
    DrawStrip(device_.get(), Quad(0, 0, float(kWidth), float(kHeight), kBlack));
    device_->EndScene();
    pixels = Pixels();
    EXPECT_EQ(Covered(Row(pixels, kWidth, 25), kBlue), std::make_pair(10, 29));
    EXPECT_EQ(Covered(Column(pixels, kWidth, 15), kBlue), std::make_pair(20, 39));
}

// Clear without a list clears the whole target, inside the scissor rectangle when the test is
// on, whatever the count; a count of 0 with a list clears nothing. Both succeed.
TEST_F(GlDeviceTest, ClearTakesTheListOverTheCount) {
    const D3DRECT list[] = {{0, 0, 5, 5}};
    const RECT scissor{10, 20, 30, 40};
    struct Case {
        const char* name;
        DWORD count;
        const D3DRECT* rects;
        BOOL scissorTest;
        std::pair<int, int> row; // what row 25 shows of the clear
    } cases[] = {
        {"a count of 0 with a list", 0, list, FALSE, {-1, -1}},
        {"a count with no list", 2, nullptr, FALSE, {0, int(kWidth) - 1}},
        {"a count with no list, scissored", 1, nullptr, TRUE, {10, 29}},
    };
    device_->SetScissorRect(&scissor);
    for (const Case& c : cases) {
        Fill(kBlue);
        device_->SetRenderState(D3DRS_SCISSORTESTENABLE, c.scissorTest);
        EXPECT_EQ(device_->Clear(c.count, c.rects, D3DCLEAR_TARGET, kRed, 1, 0), D3D_OK) << c.name;
        device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        std::vector<D3DCOLOR> pixels = Pixels();
        EXPECT_EQ(Covered(Row(pixels, kWidth, 25), kRed), c.row) << c.name;
        EXPECT_EQ(Pixel(2, 2), c.row.first == 0 ? kRed : kBlue) << c.name;
    }
}

// A texture of two texels, black and white, over 8 pixels at twice its width: each pixel
// centre samples a quarter or three quarters into a texel.
TEST_F(GlDeviceTest, FiltersAndAddressesAsSet) {
    ComPtr<IDirect3DTexture9> texture = Texture(device_.get(), 2, 1, {0xFF000000, 0xFFFFFFFF});
    struct Case {
        DWORD filter, address;
        std::vector<int> grey; // green channel of pixels 0 to 7
    } cases[] = {
        {D3DTEXF_POINT, D3DTADDRESS_WRAP, {0, 0, 255, 255, 0, 0, 255, 255}},
        {D3DTEXF_NONE, D3DTADDRESS_CLAMP, {0, 0, 255, 255, 255, 255, 255, 255}},
        {D3DTEXF_LINEAR, D3DTADDRESS_WRAP, {64, 64, 191, 191, 64, 64, 191, 191}},
        {D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, {0, 64, 191, 255, 255, 255, 255, 255}},
        {D3DTEXF_POINT, D3DTADDRESS_MIRROR, {0, 0, 255, 255, 255, 255, 0, 0}},
    };
    for (const Case& c : cases) {
        device_->SetTexture(0, texture.get());
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        Fill(kBlue);
        device_->BeginScene();
        DrawStrip(device_.get(), Quad(-0.5f, -0.5f, 7.5f, 0.5f, 0xFFFFFFFF, 0, 0, 2, 1));
        device_->EndScene();
        std::vector<D3DCOLOR> pixels = Pixels();
        std::vector<int> grey;
        for (int x = 0; x < 8; ++x) grey.push_back(int((pixels[size_t(x)] >> 8) & 0xFF));
        for (int x = 0; x < 8; ++x)
            EXPECT_NEAR(grey[size_t(x)], c.grey[size_t(x)], 1)
                << "filter " << c.filter << " address " << c.address << " pixel " << x;
    }
}

// Draws queued for a batch show a texture and a vertex buffer as they were at the draw.
TEST_F(GlDeviceTest, DrawsKeepWhatTheyReadWhenItChangesLater) {
    ComPtr<IDirect3DTexture9> texture = Texture(device_.get(), 1, 1, {kRed});
    ComPtr<IDirect3DVertexBuffer9> buffer = Buffer(device_.get(), Quad(0, 0, 10, 10, 0xFFFFFFFF));
    device_->SetTexture(0, texture.get());
    device_->SetFVF(kVertexFvf);
    device_->SetStreamSource(0, buffer.get(), 0, sizeof(FvfVertex));
    Fill(kBlack);
    device_->BeginScene();
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    std::vector<FvfVertex> moved = Quad(20, 0, 30, 10, 0xFFFFFFFF);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, moved.data(), 96);
    buffer->Unlock();
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<D3DCOLOR*>(locked.pBits) = kBlue;
    texture->UnlockRect(0);
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device_->EndScene();
    EXPECT_EQ(Pixel(5, 5), kRed);
    EXPECT_EQ(Pixel(25, 5), kBlue);
}

// A scene of every kind of draw and state change, drawn batched and one draw at a time.
namespace {

// Sprites of two textures, turned, blended, filtered and clipped in many ways, with text and
// lines between them: most of what the renderer sends, as one scene.
class MixedSceneTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        Load();
    }
    void Load() {
        a = Texture(device_.get(), 2, 2, {kRed, kBlue, 0x80FFFFFF, 0x00000000});
        b = Texture(device_.get(), 1, 1, {0xC000FF00});
        {
            ID3DXFont* made = nullptr;
            ASSERT_EQ(D3DXCreateFontW(device_.get(), 20, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET,
                                      OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, u"", &made),
                      D3D_OK);
            font = ComPtr<ID3DXFont>::Adopt(made);
        }
        sprite = Buffer(device_.get(), Quad(0.5f, 0.5f, 15.5f, 11.5f, 0));
    }
    void Scene() {
        Fill(0xFF202020);
        device_->BeginScene();
        device_->SetFVF(kVertexFvf);
        device_->SetStreamSource(0, sprite.get(), 0, sizeof(FvfVertex));
        for (int i = 0; i < 40; ++i) {
            // One buffer refilled for every sprite, as the renderer does.
            std::vector<FvfVertex> quad =
                Quad(0.5f, 0.5f, 15.5f, 11.5f, D3DCOLOR_ARGB(255 - i * 5, 255, 128 + i, 64));
            void* data = nullptr;
            sprite->Lock(0, 0, &data, 0);
            std::memcpy(data, quad.data(), 96);
            sprite->Unlock();
            D3DXMATRIX world, turn;
            D3DXMatrixRotationZ(&turn, float(i) * 0.3f);
            D3DXMatrixTranslation(&world, float(i % 8) * 15, float(i / 8) * 17, 0);
            D3DXMatrixMultiply(&world, &turn, &world);
            device_->SetTransform(D3DTS_WORLD, &world);
            device_->SetTexture(0, i % 7 == 3 ? b.get() : a.get());
            device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device_->SetRenderState(D3DRS_DESTBLEND,
                                    i % 5 == 1 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
            device_->SetTextureStageState(0, D3DTSS_COLOROP,
                                          i % 6 == 2 ? D3DTOP_ADD : D3DTOP_MODULATE);
            device_->SetTextureStageState(0, D3DTSS_COLORARG1,
                                          i % 6 == 2 ? D3DTA_TEMP : D3DTA_TEXTURE);
            device_->SetTextureStageState(0, D3DTSS_COLORARG2,
                                          i % 6 == 2 ? D3DTA_TFACTOR : D3DTA_DIFFUSE);
            device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x00FF8000);
            device_->SetSamplerState(0, D3DSAMP_MAGFILTER,
                                     i % 4 == 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
            RECT clip{i, 0, 100, 80};
            device_->SetScissorRect(&clip);
            device_->SetRenderState(D3DRS_SCISSORTESTENABLE, i % 9 == 4);
            device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
            device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
            D3DXMATRIX identity;
            device_->SetTransform(D3DTS_WORLD, D3DXMatrixIdentity(&identity));
            if (i % 10 == 9) {
                RECT at{2, 60 + i / 10, 0, 0};
                font->DrawTextA(nullptr, "Batch", -1, &at, DT_NOCLIP, 0xC0FFFF00);
                ComPtr<IDirect3DVertexBuffer9> line =
                    Buffer(device_.get(), {{0, float(i), 1, kBlue}, {float(kWidth), 90, 1, kRed}});
                device_->SetTexture(0, nullptr);
                device_->SetStreamSource(0, line.get(), 0, sizeof(FvfVertex));
                device_->DrawPrimitive(D3DPT_LINESTRIP, 0, 1);
                device_->SetStreamSource(0, sprite.get(), 0, sizeof(FvfVertex));
            }
        }
        device_->EndScene();
    }

    ComPtr<IDirect3DTexture9> a, b;
    ComPtr<ID3DXFont> font;
    ComPtr<IDirect3DVertexBuffer9> sprite;
};

} // namespace

TEST_F(MixedSceneTest, BatchingDrawsTheSamePixelsWithFewerDraws) {
    auto* gl = static_cast<d3d9::gl::GlDevice*>(device_.get());
    uint64_t start = gl->DrawCalls();
    Scene();
    std::vector<D3DCOLOR> batched = Pixels();
    uint64_t batchedDraws = gl->DrawCalls() - start;

    gl->SetBatching(false);
    start = gl->DrawCalls();
    Scene();
    std::vector<D3DCOLOR> oneByOne = Pixels();
    uint64_t oneByOneDraws = gl->DrawCalls() - start;

    EXPECT_TRUE(batched == oneByOne);
    EXPECT_LT(batchedDraws, oneByOneDraws);
    EXPECT_NE(std::count(batched.begin(), batched.end(), 0xFF202020u), ptrdiff_t(batched.size()));
}

// Batches of white quads go to GL as two floats of position and texture each with shared
// indices; a batch with one other vertex goes in full. Both give the same pixels.
TEST_F(MixedSceneTest, LeanBatchesDrawAsFullOnes) {
    auto scene = [&](const std::vector<FvfVertex>& extra) {
        Fill(0xFF202020);
        device_->BeginScene();
        device_->SetTexture(0, a.get());
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        for (int i = 0; i < 30; ++i) {
            D3DXMATRIX world, turn;
            D3DXMatrixRotationZ(&turn, float(i) * 0.37f);
            D3DXMatrixTranslation(&world, float(i % 6) * 20 + 9, float(i / 6) * 21 + 7, 0);
            D3DXMatrixMultiply(&world, &turn, &world);
            device_->SetTransform(D3DTS_WORLD, &world);
            DrawStrip(device_.get(), Quad(-8.3f, -6.1f, 8.7f + float(i % 3), 6.9f, 0xFFFFFFFF));
        }
        D3DXMATRIX identity;
        device_->SetTransform(D3DTS_WORLD, D3DXMatrixIdentity(&identity));
        // Fully transparent: it changes no pixel, only how the batch goes to GL.
        if (!extra.empty()) DrawStrip(device_.get(), extra);
        device_->EndScene();
        return Pixels();
    };
    auto* gl = static_cast<d3d9::gl::GlDevice*>(device_.get());
    uint64_t start = gl->DrawCalls();
    const std::vector<D3DCOLOR> lean = scene({});
    EXPECT_EQ(gl->DrawCalls(), start + 1);
    const std::vector<std::vector<FvfVertex>> others = {
        Quad(1, 1, 5, 5, 0x00FFFFFF),                                          // quads, colours
        {{1, 1, 1, 0x00FFFFFF}, {5, 1, 1, 0x00FFFFFF}, {1, 5, 1, 0x00FFFFFF}}, // a triangle
    };
    for (const std::vector<FvfVertex>& extra : others) {
        start = gl->DrawCalls();
        EXPECT_TRUE(scene(extra) == lean);
        EXPECT_EQ(gl->DrawCalls(), start + 1);
    }
}

TEST_F(GlDeviceTest, OneStateGivesOneDrawPerScene) {
    ComPtr<IDirect3DTexture9> texture = Texture(device_.get(), 1, 1, {kRed});
    device_->SetTexture(0, texture.get());
    auto* gl = static_cast<d3d9::gl::GlDevice*>(device_.get());
    device_->BeginScene();
    uint64_t start = gl->DrawCalls();
    for (int i = 0; i < 100; ++i)
        DrawStrip(device_.get(), Quad(float(i), 0, float(i) + 5, 5, kRed));
    EXPECT_EQ(gl->DrawCalls(), start); // still queued
    device_->EndScene();
    EXPECT_EQ(gl->DrawCalls(), start + 1);
}

// Draws of one batch with state set between them, back and forth and again to the same value:
// each draws in the state it was given.
TEST_F(GlDeviceTest, StateSetBetweenBatchedDrawsReachesEachDraw) {
    constexpr D3DCOLOR kGreen = 0xFF00FF00;
    ComPtr<IDirect3DTexture9> red = Texture(device_.get(), 2, 1, {kRed, kBlue});
    ComPtr<IDirect3DTexture9> green = Texture(device_.get(), 2, 1, {kGreen, kBlue});
    auto stage = [&](DWORD arg) {
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, arg);
    };
    const struct {
        const char* name;
        std::function<void(bool)> set; // before every second draw with true
        D3DCOLOR first, second;        // at 5/8 across the quad
    } cases[] = {
        {"render state",
         [&](bool on) {
             stage(D3DTA_TFACTOR);
             device_->SetRenderState(D3DRS_TEXTUREFACTOR, on ? kGreen : kRed);
         },
         kRed, kGreen},
        {"stage", [&](bool on) { stage(on ? D3DTA_DIFFUSE : D3DTA_TFACTOR); }, kRed, kBlue},
        {"texture",
         [&](bool on) {
             stage(D3DTA_TEXTURE);
             device_->SetTexture(0, on ? green.get() : red.get());
         },
         kRed, kGreen},
        {"sampler",
         [&](bool on) {
             stage(D3DTA_TEXTURE);
             device_->SetTexture(0, red.get());
             device_->SetSamplerState(0, D3DSAMP_ADDRESSU,
                                      on ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
         },
         kRed, kBlue},
        {"scissor",
         [&](bool on) {
             stage(D3DTA_TFACTOR);
             device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
             RECT all{0, 0, LONG(kWidth), LONG(kHeight)}, none{0, 0, 0, 0};
             device_->SetScissorRect(on ? &none : &all);
         },
         kRed, kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device_->SetRenderState(D3DRS_TEXTUREFACTOR, kRed);
        device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        Fill(kBlack);
        device_->BeginScene();
        for (int i = 0; i < 6; ++i) {
            c.set(i % 2 == 1);
            c.set(i % 2 == 1); // the same values again change nothing
            const float left = float(i) * 20;
            DrawStrip(device_.get(), Quad(left, 0, left + 16, 16, kBlue, 0, 0, 2, 1));
        }
        device_->EndScene();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Pixel(i * 20 + 10, 8), i % 2 ? c.second : c.first) << i;
    }
}

// A culled draw inside a batch leaves nothing behind in it.
TEST_F(GlDeviceTest, CulledDrawsAmongBatchedOnesDrawNothing) {
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Fill(kBlue);
    auto* gl = static_cast<d3d9::gl::GlDevice*>(device_.get());
    device_->BeginScene();
    uint64_t start = gl->DrawCalls();
    DrawStrip(device_.get(), Quad(12, 0, 2, 10, kRed));  // clockwise on the screen
    DrawStrip(device_.get(), Quad(20, 0, 30, 10, kRed)); // counter-clockwise
    DrawStrip(device_.get(), Quad(42, 0, 32, 10, kRed));
    device_->EndScene();
    EXPECT_EQ(gl->DrawCalls(), start + 1);
    EXPECT_EQ(Pixel(7, 5), kRed);
    EXPECT_EQ(Pixel(25, 5), kBlue);
    EXPECT_EQ(Pixel(37, 5), kRed);
}

TEST_F(GlDeviceTest, ResetMakesANewBackBuffer) {
    Fill(kRed);
    D3DPRESENT_PARAMETERS params = Windowed(window_, 40, 30);
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    std::vector<D3DCOLOR> pixels;
    UINT width = 0, height = 0;
    ASSERT_EQ(device_->ReadBackBuffer(&pixels, &width, &height), D3D_OK);
    EXPECT_EQ(width, 40u);
    EXPECT_EQ(height, 30u);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kBlack), 40 * 30);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GlDeviceTest, BackBufferWithoutAlphaStaysOpaque) {
    Fill(0x20FF0000);
    EXPECT_EQ(Pixel(0, 0), kRed);
    Open(16, 16, D3DFMT_A8R8G8B8);
    Fill(0x20FF0000);
    EXPECT_EQ(Pixel(0, 0), 0x20FF0000u);
}

TEST_F(GlDeviceTest, FullScreenTakesTheBackBufferAsked) {
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop), D3D_OK);
    D3DPRESENT_PARAMETERS params = Windowed(window_, desktop.Width, desktop.Height, desktop.Format);
    params.Windowed = FALSE;
    params.SwapEffect = D3DSWAPEFFECT_FLIP;
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    std::vector<D3DCOLOR> pixels;
    UINT width = 0, height = 0;
    ASSERT_EQ(device_->ReadBackBuffer(&pixels, &width, &height), D3D_OK);
    EXPECT_EQ(width, desktop.Width);
    EXPECT_EQ(height, desktop.Height);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Each window has a context of its own; calls on one device never land in another's.
TEST_F(GlDeviceTest, DevicesOnTwoWindowsKeepApart) {
    ComPtr<IDirect3DDevice9> first = device_;
    ComPtr<IDirect3DTexture9> texture = Texture(first.get(), 1, 1, {kRed});
    Open(kWidth, kHeight, D3DFMT_X8R8G8B8); // a second window, now current
    ComPtr<IDirect3DDevice9> second = device_;
    first->SetTexture(0, texture.get());
    EXPECT_EQ(second->SetTexture(0, texture.get()), D3DERR_INVALIDCALL); // another context's
    for (IDirect3DDevice9* device : {first.get(), second.get()}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1, 0);
        device->BeginScene();
    }
    DrawStrip(first.get(), Quad(0, 0, 10, 10, 0xFFFFFFFF));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
    first->EndScene();
    second->EndScene();
    EXPECT_EQ(Pixel(5, 5), kBlack);
    device_ = first;
    EXPECT_EQ(Pixel(5, 5), kRed);
    EXPECT_EQ(Pixel(50, 50), kBlue);
}

TEST(GlDirect3D, ListsTheDesktopModeAmongItsModes) {
    ComPtr<IDirect3D9> d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(0x8000001F));
    ASSERT_TRUE(d3d);
    EXPECT_GE(d3d->GetAdapterCount(), 1u);
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop), D3D_OK);
    EXPECT_GT(desktop.Width, 0u);
    bool listed = false;
    for (UINT i = 0; i < d3d->GetAdapterModeCount(0, desktop.Format); ++i) {
        D3DDISPLAYMODE mode;
        ASSERT_EQ(d3d->EnumAdapterModes(0, desktop.Format, i, &mode), D3D_OK);
        listed = listed || mode == desktop;
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(Direct3DCreate9(30), nullptr);
}
