#include "renderer/KelTextureEngine3D.h"

#include "core/KelLogEngine.h"
#include "renderer/Matrices.h"
#include "renderer/Stacks.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The colour a power gives: each channel of the colour times the power, over 256.
uint32_t TextureFactor(int32_t Color, uint8_t Power) {
    uint32_t c = uint32_t(Color);
    auto channel = [&](int shift) { return (((c >> shift) & 0xFF) * Power) >> 8; };
    return channel(16) << 16 | channel(8) << 8 | channel(0);
}

} // namespace

void TKelSurfaceEngine3D::Draw(const std::string& SurfaceName, uint8_t Alpha, double X, double Y,
                               double Angle, double ScaleX, double ScaleY, int32_t Color,
                               uint8_t ColorPower, uint8_t OutputMode, const TFloatRect* Clip,
                               double GroupX, double GroupY, double GroupScaleX, double GroupScaleY,
                               double PivotX, double PivotY, bool Filter, double GroupPivotX,
                               double GroupPivotY) {
    if (SurfaceName.empty()) return;
    int32_t i = FindSurface(SurfaceName);
    if (i == -1) {
        WarnUntilLoad("TKelSurfaceEngine3D.Draw(" + SurfaceName +
                      ",...) - Src Surface does not exists!");
        return;
    }
    if (!g_pd3dDevice) {
        WarnOnce("Draw " + SurfaceName,
                 "TKelSurfaceEngine3D.Draw(" + SurfaceName + ",...) - no device");
        return;
    }
    TKelSurface& s = Surfaces[size_t(i)];
    s.Alpha = Alpha;
    if (ColorPower != s.ColorPower || uint32_t(Color) != s.LastColor) {
        s.ColorB = uint8_t(Color);
        s.ColorG = uint8_t(Color >> 8);
        s.ColorR = uint8_t(Color >> 16);
        s.ColorPower = ColorPower;
        s.LastColor = uint32_t(Color);
    }
    TTexture* record = TextureOf(s);
    if (!record) return;
    TTexture& t = *record;
    if (!t.Loaded && LoadTextureLazily(t)) warnedUntilLoad_.clear();
    if (!t.Loaded) {
        WarnUntilLoad("TKelSurfaceEngine3D.Draw(" + SurfaceName + ",...) - Texture not load! " +
                      t.Name);
        return;
    }
    s.GroupScaleX = GroupScaleX;
    s.GroupScaleY = GroupScaleY;
    // A quad that could not be written is not drawn.
    if (!SetVBForSurfaces(s, nullptr)) return;
    DrawSurface(s, Color, X, Y, Angle, ScaleX, ScaleY, ColorPower, OutputMode, Clip, GroupX, GroupY,
                GroupScaleX, GroupScaleY, PivotX, PivotY, Filter, GroupPivotX, GroupPivotY);
}

void TKelSurfaceEngine3D::DrawSurface(TKelSurface& Surface, int32_t Color, double X, double Y,
                                      double Angle, double ScaleX, double ScaleY,
                                      uint8_t ColorPower, uint8_t OutputMode,
                                      const TFloatRect* Clip, double, double, double, double,
                                      double PivotX, double PivotY, bool Filter, double, double) {
    IDirect3DDevice9* device = g_pd3dDevice.get();
    SetClipScissor();
    if (!Clip || SetVBForSurfaces(Surface, Clip)) {
        // The default pivot is the centre of the picture as drawn.
        bool centre = PivotX == -1 && PivotY == -1;
        double px = centre ? (Surface.Rotated ? Surface.Height : Surface.Width) / 2.0 : PivotX;
        double py = centre ? (Surface.Rotated ? Surface.Width : Surface.Height) / 2.0 : PivotY;

        // Every vertex lands at Z = 0.
        TWorldMatrix world = TWorldMatrix::FlatTranslation(-px, -py);
        if (Angle != 0) {
            D3DXMATRIX rotation;
            D3DXMatrixRotationZ(&rotation, float(double(float(Angle)) * (double(kPi) / 180)));
            world.Rotate(rotation);
        }
        if (ScaleX != 1 || ScaleY != 1) world.Scale(ScaleX, ScaleY);
        world.Translate(px, py);
        world.Translate(X, Y);
        D3DXMATRIX m = Stacks.World(world, false);
        if (Stacks.Scales()) Filter = true;

        device->SetTransform(D3DTS_WORLD, &m);
        device->SetTexture(0, TextureOf(Surface)->Texture.get());
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetFVF(kVertexFvf);
        device->SetStreamSource(0, Surface.VB.get(), 0, sizeof(TVertex));
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

        if (ColorPower == 0) {
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        } else {
            device->SetRenderState(D3DRS_TEXTUREFACTOR, TextureFactor(Color, ColorPower));
            if (OutputMode == 0) {
                // The temporary register holds 0: only the texture's alpha, the shape, stays.
                device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
                device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEMP);
                device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
            } else if (OutputMode == 2) {
                device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
                device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
                device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
            }
        }
        if (OutputMode == 1) {
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        }
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);

        int32_t filter = FilterMode;
        if (ForceFilter) Filter = true;
        if (Filter) filter = 2;
        static const D3DTEXTUREFILTERTYPE kFilters[] = {D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR,
                                                        D3DTEXF_ANISOTROPIC};
        if (filter >= 0 && filter <= 3) {
            device->SetSamplerState(0, D3DSAMP_MAGFILTER, kFilters[filter]);
            device->SetSamplerState(0, D3DSAMP_MINFILTER, kFilters[filter]);
            if (filter == 3)
                device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, DWORD(MaxAnisotropy));
        }
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    D3DXMATRIX identity = Identity();
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
}
