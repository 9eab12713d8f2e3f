/*
 * Turns a surface's source rectangle, clip and colours into the four vertices of its buffer.
 * SetVBForSurfaces finds the texture size and compares the inputs with those recorded in Filled;
 * on a difference WriteQuad locks the buffer, writes the vertices and records the new inputs. An
 * input newly used for the vertices must therefore join TQuadSource, its Of and the recording at
 * the end of WriteQuad, or a stale quad stays in use.
 */
#include "renderer/KelTextureEngine3D.h"

#include "core/KelLogEngine.h"

#include <cmath>

namespace {

// Half-texel offsets of the four edges (left, top, right, bottom).
struct Offsets {
    long double L, T, R, B;
};

// Every edge moves half a texel inward; the two font atlases have offsets of their own when
// clipped, and shift up and left while a group scale applies.
Offsets EdgeOffsets(const TKelSurface& s, bool clipped) {
    Offsets d{0.5, 0.5, -0.5, -0.5};
    if (clipped) {
        bool scaled = s.GroupScaleX != 1 || s.GroupScaleY != 1;
        if (s.Name == "GentiumBasic29.png")
            d = scaled ? Offsets{-0.5, -0.5, -0.5, -0.5} : Offsets{0.5, 0.5, 0, 0};
        if (s.Name == "KelBookAntiqua23.png")
            d = scaled ? Offsets{-0.5, -0.5, -0.5, -0.5} : Offsets{0, 0, 0.5, 0.5};
        // A clipped turned quad measures both l and r back from the source's right side, which
        // makes l the larger, so the two offsets trade places.
        if (s.Rotated) std::swap(d.L, d.R);
    }
    return d;
}

uint32_t VertexColor(const TKelSurface& s) {
    // Power 0 leaves the channels as they are. With power 100, channel 150 gives 15000 / 255 =
    // 58.8: 58 on a turned surface, 59 on another.
    unsigned k = s.ColorPower > 0 ? s.ColorPower : 255;
    // Turned surfaces weight their channels with the remainder dropped, the others round.
    auto weigh = [&](unsigned c) {
        return s.Rotated ? c * k / 255 : unsigned(std::lround(c * k / 255.0));
    };
    return uint32_t(s.Alpha) << 24 | weigh(s.ColorR) << 16 | weigh(s.ColorG) << 8 | weigh(s.ColorB);
}

TVertex Vertex(long double x, long double y, uint32_t color, long double u, long double v) {
    return {float(x), float(y), 1.0f, color, float(u), float(v)};
}

} // namespace

bool TQuadSource::Of(const TKelSurface& s, const TFloatRect* clip, int32_t Width,
                     int32_t Height) const {
    if (Clip.has_value() != (clip != nullptr)) return false;
    // The clip's edges only reach the vertices added to whole numbers: a zero's sign is lost.
    if (clip && (Clip->Left != clip->Left || Clip->Top != clip->Top || Clip->Right != clip->Right ||
                 Clip->Bottom != clip->Bottom))
        return false;
    // Only whether a group scale differs from 1 is compared, since EdgeOffsets asks no more: going
    // from 2 to 3 keeps the quad.
    return Src.Left == s.SrcRect.Left && Src.Top == s.SrcRect.Top && Src.Right == s.SrcRect.Right &&
           Src.Bottom == s.SrcRect.Bottom && TextureWidth == Width && TextureHeight == Height &&
           Rotated == s.Rotated && GroupScaled == (s.GroupScaleX != 1 || s.GroupScaleY != 1) &&
           Alpha == s.Alpha && ColorR == s.ColorR && ColorG == s.ColorG && ColorB == s.ColorB &&
           ColorPower == s.ColorPower;
}

bool TKelSurfaceEngine3D::SetVBForSurfaces(TKelSurface& Surface, const TFloatRect* Clip) {
    if (!Surface.VB) {
        WarnOnce("Buffer " + Surface.Name,
                 "TKelSurfaceEngine3D.SetVBForSurfaces no vertex buffer for " + Surface.Name);
        return false;
    }
    // The divisors are the texture's level-0 size; without a texture object they are 1, and
    // the record keeps the size it had.
    int32_t width = 1, height = 1;
    if (TTexture* texture = TextureOf(Surface)) {
        int32_t w = 0, h = 0;
        if (LevelSize(*texture, w, h)) {
            texture->Width = width = w;
            texture->Height = height = h;
        }
    }
    // Every draw asks; mostly the buffer holds this quad already.
    if (Surface.Filled && Surface.Filled->Of(Surface, Clip, width, height)) return true;
    // Forgotten before the write, so that a failed lock or unlock leaves no record and the next
    // call writes again.
    Surface.Filled.reset();
    return WriteQuad(Surface, Clip, width, height);
}

bool TKelSurfaceEngine3D::WriteQuad(TKelSurface& Surface, const TFloatRect* Clip,
                                    int32_t TextureWidth, int32_t TextureHeight) {
    void* data = nullptr;
    if (FAILED(Surface.VB->Lock(0, 0, &data, 0)) || !data) {
        LogEngine->AddError("TKelSurfaceEngine3D.SetVBForSurfaces FAILED Surface.VB.Lock" +
                            Surface.Name);
        return false;
    }

    const long double tw = TextureWidth, th = TextureHeight;
    const TRect& src = Surface.SrcRect;
    long double l = src.Left, t = src.Top, r = src.Right, b = src.Bottom;
    if (Clip && !Surface.Rotated) {
        // The clip counts from the source's top left corner: columns 64 to 96 clipped from 4 to 20
        // become 68 to 84.
        l = src.Left + Clip->Left;
        t = src.Top + Clip->Top;
        r = src.Left + Clip->Right;
        b = src.Top + Clip->Bottom;
    } else if (Clip) {
        // The turned picture's downward axis runs right to left in the source: with columns 64 to
        // 96, a clip from top 4 to bottom 20 gives l = 92 and r = 76.
        l = src.Right - Clip->Top;
        t = src.Top + Clip->Left;
        r = src.Right - Clip->Bottom;
        b = src.Top + Clip->Right;
    }
    Offsets d = EdgeOffsets(Surface, Clip != nullptr);
    // Unclipped columns 64 to 96 of a 256-wide texture give uL = 64.5 / 256 and uR = 95.5 / 256,
    // the centres of the outermost texels, which keeps linear filtering from blending in their
    // neighbours.
    long double uL = (l + d.L) / tw, vT = (t + d.T) / th, uR = (r + d.R) / tw, vB = (b + d.B) / th;
    uint32_t color = VertexColor(Surface);

    TVertex* v = static_cast<TVertex*>(data);
    if (!Surface.Rotated) {
        long double w = r - l, h = b - t;
        v[0] = Vertex(d.L, d.T, color, uL, vT);
        v[1] = Vertex(d.L, h + d.B, color, uL, vB);
        v[2] = Vertex(w + d.R, d.T, color, uR, vT);
        v[3] = Vertex(w + d.R, h + d.B, color, uR, vB);
    } else {
        // The source's height becomes the width. Clipped, l is the larger column and unclipped the
        // smaller, hence the two forms of h; either way u0 is the right-hand column, which lies at
        // the picture's top.
        long double w = b - t, h = Clip ? l - r : r - l;
        long double u0 = Clip ? uL : uR, u1 = Clip ? uR : uL;
        v[0] = Vertex(0, 0, color, u0, vT);
        v[1] = Vertex(0, h, color, u1, vT);
        v[2] = Vertex(w, 0, color, u0, vB);
        v[3] = Vertex(w, h, color, u1, vB);
    }

    bool unlocked = SUCCEEDED(Surface.VB->Unlock());
    if (!unlocked) LogEngine->AddError("Surface.VB.Unlock " + Surface.Name);
    Surface.VBReady = true;
    if (unlocked) {
        TQuadSource& filled = Surface.Filled.emplace();
        if (Clip) filled.Clip = *Clip;
        filled.Src = Surface.SrcRect;
        filled.TextureWidth = TextureWidth;
        filled.TextureHeight = TextureHeight;
        filled.Rotated = Surface.Rotated;
        filled.GroupScaled = Surface.GroupScaleX != 1 || Surface.GroupScaleY != 1;
        filled.Alpha = Surface.Alpha;
        filled.ColorR = Surface.ColorR;
        filled.ColorG = Surface.ColorG;
        filled.ColorB = Surface.ColorB;
        filled.ColorPower = Surface.ColorPower;
    }
    return unlocked;
}
