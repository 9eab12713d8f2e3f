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
        if (s.Rotated) std::swap(d.L, d.R);
    }
    return d;
}

uint32_t VertexColor(const TKelSurface& s) {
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

bool TQuadSource::operator==(const TQuadSource& o) const {
    // The clip's edges only reach the vertices added to whole numbers: a zero's sign is lost.
    return Clipped == o.Clipped && Clip.Left == o.Clip.Left && Clip.Top == o.Clip.Top &&
           Clip.Right == o.Clip.Right && Clip.Bottom == o.Clip.Bottom && Src.Left == o.Src.Left &&
           Src.Top == o.Src.Top && Src.Right == o.Src.Right && Src.Bottom == o.Src.Bottom &&
           TextureWidth == o.TextureWidth && TextureHeight == o.TextureHeight &&
           Rotated == o.Rotated && GroupScaled == o.GroupScaled && Alpha == o.Alpha &&
           ColorR == o.ColorR && ColorG == o.ColorG && ColorB == o.ColorB &&
           ColorPower == o.ColorPower;
}

bool TKelSurfaceEngine3D::SetVBForSurfaces(TKelSurface& Surface, const TFloatRect* Clip) {
    if (!Surface.VB) {
        WarnOnce("Buffer " + Surface.Name,
                 "TKelSurfaceEngine3D.SetVBForSurfaces no vertex buffer for " + Surface.Name);
        return false;
    }
    // The divisors are the texture's level-0 size; without a texture object they are 1, and
    // the record keeps the size it had.
    TQuadSource source;
    if (TTexture* texture = TextureOf(Surface);
        texture && LevelSize(*texture, texture->Width, texture->Height)) {
        source.TextureWidth = texture->Width;
        source.TextureHeight = texture->Height;
    }
    source.Clipped = Clip != nullptr;
    if (Clip) source.Clip = *Clip;
    source.Src = Surface.SrcRect;
    source.Rotated = Surface.Rotated;
    source.GroupScaled = Surface.GroupScaleX != 1 || Surface.GroupScaleY != 1;
    source.Alpha = Surface.Alpha;
    source.ColorR = Surface.ColorR;
    source.ColorG = Surface.ColorG;
    source.ColorB = Surface.ColorB;
    source.ColorPower = Surface.ColorPower;
    if (Surface.Filled == source) return true; // the buffer holds this quad already
    Surface.Filled.reset();

    void* data = nullptr;
    if (FAILED(Surface.VB->Lock(0, 0, &data, 0)) || !data) {
        LogEngine->AddError("TKelSurfaceEngine3D.SetVBForSurfaces FAILED Surface.VB.Lock" +
                            Surface.Name);
        return false;
    }

    long double tw = source.TextureWidth, th = source.TextureHeight;
    const TRect& src = Surface.SrcRect;
    long double l = src.Left, t = src.Top, r = src.Right, b = src.Bottom;
    if (Clip && !Surface.Rotated) {
        l = src.Left + Clip->Left;
        t = src.Top + Clip->Top;
        r = src.Left + Clip->Right;
        b = src.Top + Clip->Bottom;
    } else if (Clip) {
        l = src.Right - Clip->Top;
        t = src.Top + Clip->Left;
        r = src.Right - Clip->Bottom;
        b = src.Top + Clip->Right;
    }
    Offsets d = EdgeOffsets(Surface, Clip != nullptr);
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
    if (unlocked) Surface.Filled = source;
    return unlocked;
}
