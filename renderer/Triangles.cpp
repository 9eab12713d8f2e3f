#include "renderer/KelTextureEngine3D.h"

#include "renderer/Matrices.h"
#include "renderer/Stacks.h"

namespace {

uint32_t VertexColor(uint8_t alpha, int32_t color) {
    return uint32_t(alpha) << 24 | (uint32_t(color) & 0xFFFFFF);
}

} // namespace

void TKelSurfaceEngine3D::CreateTriangle(uint8_t Alpha1, int32_t Color1, double X1, double Y1,
                                         double X2, double Y2, double X3, double Y3, bool Filled,
                                         uint8_t Alpha2, uint8_t Alpha3, int32_t Color2,
                                         int32_t Color3, const std::string& SurfaceName, double U1,
                                         double V1, double U2, double V2, double U3, double V3) {
    if (!g_pd3dDevice) return;
    double tw = 1, th = 1;
    const TKelSurface* surface = nullptr;
    if (!SurfaceName.empty()) {
        int32_t i = FindSurface(SurfaceName);
        if (i != -1) surface = &Surfaces[size_t(i)];
    }
    int32_t width = 0, height = 0;
    if (const TTexture* texture = surface ? TextureOf(*surface) : nullptr;
        texture && LevelSize(*texture, width, height)) {
        tw = width;
        th = height;
    }
    double u[3] = {U1, U2, U3}, v[3] = {V1, V2, V3};
    if (surface) {
        const TRect& src = surface->SrcRect;
        for (int k = 0; k < 3; ++k) {
            double pu = u[k], pv = v[k];
            u[k] = surface->Rotated ? (src.Right - pv) / tw : (src.Left + pu) / tw;
            v[k] = surface->Rotated ? (src.Top + pu) / th : (src.Top + pv) / th;
        }
    }

    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(g_pd3dDevice->CreateVertexBuffer(3 * sizeof(TVertex), 0, kVertexFvf, D3DPOOL_MANAGED,
                                                &buffer, nullptr)) ||
        !buffer)
        return;
    TTriangle triangle{X1,
                       Y1,
                       X2,
                       Y2,
                       X3,
                       Y3,
                       Alpha1,
                       Alpha2,
                       Alpha3,
                       Color1,
                       Color2,
                       Color3,
                       d3d9::ComPtr<IDirect3DVertexBuffer9>::Adopt(buffer),
                       Filled};
    void* data = nullptr;
    if (FAILED(triangle.VB->Lock(0, 0, &data, 0)) || !data) return;
    TVertex* out = static_cast<TVertex*>(data);
    out[0] = {float(X1), float(Y1), 1.0f, VertexColor(Alpha1, Color1), float(u[0]), float(v[0])};
    out[1] = {float(X2), float(Y2), 1.0f, VertexColor(Alpha2, Color2), float(u[1]), float(v[1])};
    out[2] = {float(X3), float(Y3), 1.0f, VertexColor(Alpha3, Color3), float(u[2]), float(v[2])};
    if (FAILED(triangle.VB->Unlock())) return;
    Triangles.push_back(std::move(triangle));
}

void TKelSurfaceEngine3D::DrawTriangle(uint8_t Alpha1, int32_t Color1, double X1, double Y1,
                                       double X2, double Y2, double X3, double Y3, bool Filled,
                                       uint8_t Alpha2, uint8_t Alpha3, int32_t Color2,
                                       int32_t Color3, const std::string& SurfaceName, double U1,
                                       double V1, double U2, double V2, double U3, double V3,
                                       int32_t OutputMode) {
    if (!g_pd3dDevice) {
        WarnOnce("DrawTriangle", "TKelSurfaceEngine3D.DrawTriangle without a device");
        return;
    }
    IDirect3DDevice9* device = g_pd3dDevice.get();
    Stacks.SetClipScissor(*g_pd3dDevice.get());
    CreateTriangle(Alpha1, Color1, X1, Y1, X2, Y2, X3, Y3, Filled, Alpha2, Alpha3, Color2, Color3,
                   SurfaceName, U1, V1, U2, V2, U3, V3);
    bool textured = !SurfaceName.empty();
    if (!Triangles.empty()) {
        // Triangles scale about the origin.
        D3DXMATRIX world = Stacks.World(TWorldMatrix(FlatIdentity()), false);
        device->SetTransform(D3DTS_WORLD, &world);
        // A name that names no surface binds no texture, like the empty name.
        IDirect3DTexture9* texture = nullptr;
        int32_t i = textured ? FindSurface(SurfaceName) : -1;
        if (const TTexture* record = i != -1 ? TextureOf(Surfaces[size_t(i)]) : nullptr)
            texture = record->Texture.get();
        device->SetTexture(0, texture);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetFVF(kVertexFvf);
        device->SetStreamSource(0, Triangles.back().VB.get(), 0, sizeof(TVertex));
        if (Filled) {
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            if (textured) {
                device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
                device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
                device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            }
            if (OutputMode == 1) {
                device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            }
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 1);
        } else {
            // One segment of the strip: the edge from the first vertex to the second.
            device->DrawPrimitive(D3DPT_LINESTRIP, 0, 1);
        }
        if (textured) {
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        }
    }
    D3DXMATRIX identity = Identity();
    device->SetTransform(D3DTS_WORLD, &identity);
    Triangles.clear();
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
}
