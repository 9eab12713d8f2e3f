#include "platform/d3dx/D3DX9.h"

#include "platform/d3d9/state/RefCounted.h"
#include "platform/d3dx/SdlSurface.h"
#include "platform/win/CodePage.h"
#include "platform/win/Fonts.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

using d3d9::ComPtr;

constexpr UINT kPageSize = 512; // glyph atlas pages, square
constexpr int kGap = 1;         // empty texels between glyphs

// A glyph as drawn: its picture in an atlas page (none for blank glyphs), where the picture's
// top-left lies from the pen on the top of the line, and how far the pen moves on.
struct Glyph {
    IDirect3DTexture9* page = nullptr;
    RECT box;
    int left = 0, top = 0;
    int advance = 0;
};

// The alpha of a rendered glyph and the box around its visible pixels.
struct Coverage {
    int width = 0, height = 0;
    std::vector<BYTE> alpha;
    RECT ink{INT32_MAX, INT32_MAX, -1, -1};

    explicit Coverage(SDL_Surface* surface) : width(surface->w), height(surface->h) {
        alpha.resize(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel,
                            static_cast<BYTE*>(surface->pixels) + y * surface->pitch + 4 * x, 4);
                BYTE a = BYTE(pixel >> 24);
                alpha[size_t(y) * width + x] = a;
                if (a == 0) continue;
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
            }
    }
    bool Blank() const { return ink.right < 0; }
};

class Font : public d3d9::RefCounted<ID3DXFont> {
public:
    Font(IDirect3DDevice9* device, TTF_Font* font)
        : device_(ComPtr<IDirect3DDevice9>::Share(device)), font_(font),
          lineHeight_(TTF_FontHeight(font)), ascent_(TTF_FontAscent(font)) {}

    ~Font() override {
        TTF_CloseFont(font_);
        TTF_Quit();
    }

    int DrawTextA(ID3DXSprite* sprite, const char* text, int count, RECT* rect, DWORD,
                  D3DCOLOR color) override {
        if (sprite || !text || !rect) return 0;
        std::string_view bytes(text, count < 0 ? std::strlen(text) : size_t(count));
        if (bytes.empty()) return 0;
        std::vector<GlyphQuad> quads;
        int lines = Layout(codepage::ToUtf16(bytes), rect->left, rect->top, quads);
        HRESULT hr = device_->DrawGlyphs(bytes, color, quads.data(), UINT(quads.size()));
        return SUCCEEDED(hr) ? lines * lineHeight_ : 0;
    }

private:
    // Quads for the glyphs of a text whose first line's top-left is (x, y); the number of
    // lines. The pen runs in 64 bits: a corner near the 32-bit limit moves beyond it.
    int Layout(const std::u16string& text, int x, int y, std::vector<GlyphQuad>& quads) {
        int lines = 1;
        int64_t penX = x, penY = y;
        for (char16_t c : text) {
            if (c == u'\n') {
                ++lines;
                penX = x;
                penY += lineHeight_;
                continue;
            }
            if (c < 0x20) continue;
            const Glyph& glyph = GlyphOf(c);
            if (glyph.page) quads.push_back(QuadOf(glyph, penX, penY));
            penX += glyph.advance;
        }
        return lines;
    }

    // Texel (i, j) of the glyph lands on the pixel (left + i, top + j): the quad reaches half a
    // pixel beyond those pixel centres.
    static GlyphQuad QuadOf(const Glyph& glyph, int64_t penX, int64_t penY) {
        const float left = float(penX + glyph.left) - 0.5f, top = float(penY + glyph.top) - 0.5f;
        const float size = float(kPageSize);
        return {glyph.page,
                left,
                top,
                left + float(glyph.box.right - glyph.box.left),
                top + float(glyph.box.bottom - glyph.box.top),
                float(glyph.box.left) / size,
                float(glyph.box.top) / size,
                float(glyph.box.right) / size,
                float(glyph.box.bottom) / size};
    }

    const Glyph& GlyphOf(char16_t c) {
        auto found = glyphs_.find(c);
        if (found != glyphs_.end()) return found->second;
        return glyphs_[c] = Rasterize(c);
    }

    Glyph Rasterize(char16_t c) {
        Glyph glyph;
        int minX = 0, maxX = 0, minY = 0, maxY = 0;
        TTF_GlyphMetrics32(font_, c, &minX, &maxX, &minY, &maxY, &glyph.advance);
        SdlSurface rendered(TTF_RenderGlyph32_Blended(font_, c, SDL_Color{255, 255, 255, 255}));
        if (!rendered) return glyph;
        Coverage coverage(rendered.get());
        if (coverage.Blank() || !Place(coverage, glyph)) return glyph;
        // The rendering puts the pen where it keeps a left overhang visible, and the top of
        // the line where it keeps a glyph taller than the ascent visible.
        glyph.left = coverage.ink.left - std::max(0, -minX);
        glyph.top = coverage.ink.top - std::max(0, maxY - ascent_);
        return glyph;
    }

    // Copies the visible part of a glyph into an atlas page.
    bool Place(const Coverage& coverage, Glyph& glyph) {
        const RECT& ink = coverage.ink;
        const int width = ink.right - ink.left, height = ink.bottom - ink.top;
        if (width + kGap > int(kPageSize) || height + kGap > int(kPageSize)) return false;
        if (shelfX_ + width + kGap > int(kPageSize)) {
            shelfX_ = 0;
            shelfY_ += shelfHeight_;
            shelfHeight_ = 0;
        }
        if (pages_.empty() || shelfY_ + height + kGap > int(kPageSize)) {
            IDirect3DTexture9* page = nullptr;
            if (FAILED(device_->CreateTexture(kPageSize, kPageSize, 1, 0, D3DFMT_A8R8G8B8,
                                              D3DPOOL_MANAGED, &page, nullptr)))
                return false;
            pages_.push_back(ComPtr<IDirect3DTexture9>::Adopt(page));
            shelfX_ = shelfY_ = shelfHeight_ = 0;
        }
        glyph.page = pages_.back().get();
        glyph.box = {shelfX_, shelfY_, shelfX_ + width, shelfY_ + height};
        D3DLOCKED_RECT locked;
        if (FAILED(glyph.page->LockRect(0, &locked, &glyph.box, 0))) return false;
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<BYTE*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch;
            for (int x = 0; x < width; ++x) {
                const BYTE alpha =
                    coverage.alpha[size_t(ink.top + y) * coverage.width + ink.left + x];
                const BYTE white[4] = {0xFF, 0xFF, 0xFF, alpha};
                std::memcpy(row + 4 * x, white, 4);
            }
        }
        if (FAILED(glyph.page->UnlockRect(0))) return false;
        shelfX_ += width + kGap;
        shelfHeight_ = std::max(shelfHeight_, height + kGap);
        return true;
    }

    ComPtr<IDirect3DDevice9> device_;
    TTF_Font* font_;
    int lineHeight_, ascent_;
    std::unordered_map<char16_t, Glyph> glyphs_;
    std::vector<ComPtr<IDirect3DTexture9>> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

// The largest size whose lines are at most `height` pixels high.
TTF_Font* OpenFont(const char* face, int height) {
    const int cell = height > 0 ? height : 0;
    int size = height > 0 ? height : height < 0 ? -height : 16;
    TTF_Font* font = TTF_OpenFont(face, size);
    while (font && cell > 0 && size > 1 && TTF_FontHeight(font) > cell)
        TTF_SetFontSize(font, --size);
    return font;
}

} // namespace

HRESULT D3DXCreateFontW(IDirect3DDevice9* device, int height, UINT, UINT weight, UINT, BOOL, DWORD,
                        DWORD, DWORD, DWORD, const char16_t*, ID3DXFont** font) {
    if (!device || !font) return D3DERR_INVALIDCALL;
    if (TTF_Init() != 0) return D3DERR_NOTAVAILABLE;
    TTF_Font* opened = OpenFont(weight >= 600 ? win::kBoldFace : win::kRegularFace, height);
    if (!opened) {
        TTF_Quit();
        return D3DERR_NOTAVAILABLE;
    }
    *font = new Font(device, opened);
    return D3D_OK;
}
