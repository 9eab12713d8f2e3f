// The font: text laid out as glyph quads on any device, and its pixels on OpenGL.
#include "test_d3d9_support.h"

#include "platform/d3d9/record/RecordingDevice.h"

#include <cmath>

using namespace d3d9test;

namespace {

ComPtr<ID3DXFont> MakeFont(IDirect3DDevice9* device) {
    ID3DXFont* font = nullptr;
    EXPECT_EQ(D3DXCreateFontW(device, 20, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, 0, u"", &font),
              D3D_OK);
    return ComPtr<ID3DXFont>::Adopt(font);
}

int Draw(ID3DXFont* font, const char* text, int x, int y, D3DCOLOR color) {
    RECT at{x, y, 0, 0};
    return font->DrawTextA(nullptr, text, -1, &at, DT_NOCLIP, color);
}

class FontTest : public ::testing::Test {
protected:
    RecordingDevice device_;
    ComPtr<ID3DXFont> font_ = MakeFont(&device_);
    d3d9::record::Recording& log_ = device_.recording();
};

} // namespace

TEST_F(FontTest, DrawsGlyphQuadsInItsColourFromTheGivenCorner) {
    device_.BeginScene();
    EXPECT_EQ(Draw(font_.get(), "Hi", 20, 10, 0x80FF0000), 20);
    ASSERT_EQ(log_.texts.size(), 1u);
    const auto& text = log_.texts[0];
    EXPECT_EQ(text.text, "Hi");
    EXPECT_EQ(text.color, 0x80FF0000u);
    ASSERT_EQ(text.quads.size(), 2u);
    const GlyphQuad &h = text.quads[0], &i = text.quads[1];
    EXPECT_GE(h.left, 19.5f);
    EXPECT_LT(h.left, 23.5f);
    EXPECT_GE(h.top, 9.5f); // inside the line of 20 pixels
    EXPECT_LE(h.bottom, 30.5f);
    EXPECT_GT(i.left, h.right - 1); // the pen moves on
    EXPECT_EQ(h.bottom, i.bottom);  // on one baseline
    // Whole texels onto whole pixels.
    EXPECT_EQ(h.right - h.left, (h.u1 - h.u0) * 512);
    EXPECT_EQ(h.left - std::floor(h.left), 0.5f);
    EXPECT_NE(h.page, nullptr);
    EXPECT_EQ(Draw(font_.get(), "", 20, 10, 0xFFFFFFFF), 0);
}

TEST_F(FontTest, BreaksLinesAtNewLines) {
    device_.BeginScene();
    EXPECT_EQ(Draw(font_.get(), "A\nA", 5, 5, 0xFFFFFFFF), 40);
    const auto& quads = log_.texts.at(0).quads;
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[1].left, quads[0].left);
    EXPECT_EQ(quads[1].top, quads[0].top + 20);
}

TEST_F(FontTest, LaysOutTextFromCornersAtTheIntegerLimits) {
    struct Case {
        const char* text;
        int x, y;
    };
    const Case cases[] = {{"AB", INT32_MAX, 0},
                          {"A\nB", 0, INT32_MAX},
                          {"AB", INT32_MIN, INT32_MIN},
                          {"A\nB", INT32_MAX, INT32_MAX}};
    device_.BeginScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log_.texts.clear();
        Draw(font_.get(), c.text, c.x, c.y, 0xFFFFFFFF);
        const auto& quads = log_.texts.at(0).quads;
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_NEAR(quads[0].left, float(c.x), 1024.0f); // floats step by 256 there
        EXPECT_GE(quads[1].left + quads[1].top, quads[0].left + quads[0].top);
    }
}

TEST_F(FontTest, ReadsTextInTheCodePage) {
    device_.BeginScene();
    Draw(font_.get(), "\x80 \x01", 0, 0, 0xFFFFFFFF); // the euro sign in code page 1252
    EXPECT_EQ(log_.texts.at(0).quads.size(), 1u);
}

TEST_F(FontTest, RasterisesEachGlyphOnce) {
    device_.BeginScene();
    Draw(font_.get(), "Hello", 0, 0, 0xFFFFFFFF);
    const size_t locks = log_.Count("LockRect"), pages = log_.Count("CreateTexture");
    EXPECT_EQ(locks, 4u); // H, e, l, o
    EXPECT_EQ(pages, 1u);
    Draw(font_.get(), "hole", 0, 30, 0xFFFFFFFF);
    EXPECT_EQ(log_.Count("LockRect"), locks + 1); // only h
    EXPECT_EQ(log_.texts[1].quads[1].page, log_.texts[0].quads[4].page);
}

TEST_F(FontTest, DrawsNothingOutsideAScene) {
    EXPECT_EQ(Draw(font_.get(), "Hi", 0, 0, 0xFFFFFFFF), 0);
    EXPECT_TRUE(log_.texts.empty());
    RECT at{};
    EXPECT_EQ(font_->DrawTextA(nullptr, nullptr, -1, &at, DT_NOCLIP, 0), 0);
}

TEST_F(GlDeviceTest, TextLandsInItsColourAtItsPosition) {
    ComPtr<ID3DXFont> font = MakeFont(device_.get());
    auto draw = [&] {
        Fill(0xFF000000);
        device_->BeginScene();
        Draw(font.get(), "H", 20, 10, 0xFFFF0000);
        device_->EndScene();
        return Pixels();
    };
    std::vector<D3DCOLOR> clean = draw();
    RECT ink{kWidth, kHeight, 0, 0};
    int full = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            D3DCOLOR c = clean[y * kWidth + x];
            if (c == 0xFF000000) continue;
            EXPECT_EQ(c & 0x0000FFFF, 0u) << "only red at " << x << "," << y;
            full += c == 0xFFFF0000;
            ink = {std::min(ink.left, LONG(x)), std::min(ink.top, LONG(y)),
                   std::max(ink.right, LONG(x) + 1), std::max(ink.bottom, LONG(y) + 1)};
        }
    EXPECT_GT(full, 20);
    EXPECT_GE(ink.left, 20);
    EXPECT_LT(ink.right, 20 + 16);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 30);

    // The device's own transforms, scissor and states play no part.
    D3DXMATRIX move;
    device_->SetTransform(D3DTS_WORLD, D3DXMatrixTranslation(&move, 50, 40, 0));
    device_->SetTransform(D3DTS_VIEW, &move);
    RECT elsewhere{100, 100, 120, 110};
    device_->SetScissorRect(&elsewhere);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FF);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    Fill(0xFF000000);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device_->BeginScene();
    Draw(font.get(), "H", 20, 10, 0xFFFF0000);
    device_->EndScene();
    EXPECT_TRUE(Pixels() == clean);
}
