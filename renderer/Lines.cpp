#include "renderer/KelTextureEngine3D.h"

#include "renderer/Matrices.h"
#include "renderer/Stacks.h"

#include <cmath>
#include <cstring>

namespace {

// Lines kept at most; beyond it the least recently drawn goes, so that an animated line
// cannot grow memory or slow frames without end.
constexpr size_t kMaxLines = 1024;

// The exact arguments of a draw, as the bytes of their values.
std::string LineKey(uint8_t alpha, int32_t color, double x1, double y1, double x2, double y2,
                    bool filled) {
    char bytes[4 * sizeof(double) + sizeof(int32_t) + 2];
    // Adding 0 makes -0 into 0, which compares equal to it.
    double coordinates[4] = {x1 + 0.0, y1 + 0.0, x2 + 0.0, y2 + 0.0};
    std::memcpy(bytes, coordinates, sizeof coordinates);
    std::memcpy(bytes + sizeof coordinates, &color, sizeof color);
    bytes[sizeof coordinates + sizeof color] = char(alpha);
    bytes[sizeof coordinates + sizeof color + 1] = filled ? 1 : 0;
    return std::string(bytes, sizeof bytes);
}

} // namespace

void TKelSurfaceEngine3D::DrawLine(uint8_t Alpha, int32_t Color, double X1, double Y1, double X2,
                                   double Y2, bool Filled) {
    if (!g_pd3dDevice) {
        WarnOnce("DrawLine", "TKelSurfaceEngine3D.DrawLine without a device");
        return;
    }
    Stacks.SetClipScissor(*g_pd3dDevice.get());
    int32_t index = FindLine(Alpha, Color, X1, Y1, X2, Y2, Filled);
    if (index == -1) {
        CreateLine(Alpha, Color, X1, Y1, X2, Y2, Filled);
        index = FindLine(Alpha, Color, X1, Y1, X2, Y2, Filled);
    }
    if (index != -1) {
        TLine& line = Lines[size_t(index)];
        line.LastUse = ++lineUses_;
        // Lines and rectangles scale about a group's centre.
        D3DXMATRIX world = Stacks.World(TWorldMatrix(FlatIdentity()), true);
        g_pd3dDevice->SetTransform(D3DTS_WORLD, &world);
        g_pd3dDevice->SetTexture(0, nullptr);
        g_pd3dDevice->SetStreamSource(0, line.VB.get(), 0, sizeof(TVertex));
        g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        g_pd3dDevice->SetFVF(kVertexFvf);
        if (Filled) {
            g_pd3dDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            g_pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            g_pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            g_pd3dDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            g_pd3dDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
        } else {
            g_pd3dDevice->DrawPrimitive(D3DPT_LINESTRIP, 0, 1);
        }
    }
    D3DXMATRIX identity = Identity();
    g_pd3dDevice->SetTransform(D3DTS_WORLD, &identity);
    g_pd3dDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
}

int32_t TKelSurfaceEngine3D::FindLine(uint8_t Alpha, int32_t Color, double X1, double Y1, double X2,
                                      double Y2, bool Filled) {
    auto found = LineIndex.find(LineKey(Alpha, Color, X1, Y1, X2, Y2, Filled));
    return found == LineIndex.end() ? -1 : found->second;
}

void TKelSurfaceEngine3D::CreateLine(uint8_t Alpha, int32_t Color, double X1, double Y1, double X2,
                                     double Y2, bool Filled) {
    if (!g_pd3dDevice) return;
    UINT count = Filled ? 4 : 2;
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(g_pd3dDevice->CreateVertexBuffer(count * sizeof(TVertex), 0, kVertexFvf,
                                                D3DPOOL_MANAGED, &buffer, nullptr)) ||
        !buffer)
        return;
    TLine line{
        X1,     Y1, X2, Y2, Alpha, Color, d3d9::ComPtr<IDirect3DVertexBuffer9>::Adopt(buffer),
        Filled, 0};
    void* data = nullptr;
    if (FAILED(line.VB->Lock(0, 0, &data, 0)) || !data) return; // the entry is not kept
    uint32_t color = uint32_t(Alpha) << 24 | (uint32_t(Color) & 0xFFFFFF);
    TVertex* v = static_cast<TVertex*>(data);
    auto at = [&](double x, double y) { return TVertex{float(x), float(y), 1.0f, color, 0, 0}; };
    if (Filled) {
        v[0] = at(X1, Y1);
        v[1] = at(X2, Y1);
        v[2] = at(X2, Y2);
        v[3] = at(X1, Y2);
    } else {
        v[0] = at(X1, Y1);
        v[1] = at(X2, Y2);
    }
    if (FAILED(line.VB->Unlock())) return;

    if (Lines.size() >= kMaxLines) {
        // The least recently drawn line makes room; the last entry moves into its place.
        size_t oldest = 0;
        for (size_t i = 1; i < Lines.size(); ++i)
            if (Lines[i].LastUse < Lines[oldest].LastUse) oldest = i;
        const TLine& gone = Lines[oldest];
        LineIndex.erase(
            LineKey(gone.Alpha, gone.Color, gone.X1, gone.Y1, gone.X2, gone.Y2, gone.Filled));
        if (oldest + 1 != Lines.size()) {
            Lines[oldest] = std::move(Lines.back());
            const TLine& moved = Lines[oldest];
            LineIndex[LineKey(moved.Alpha, moved.Color, moved.X1, moved.Y1, moved.X2, moved.Y2,
                              moved.Filled)] = int32_t(oldest);
        }
        Lines.pop_back();
    }
    Lines.push_back(std::move(line));
    LineIndex[LineKey(Alpha, Color, X1, Y1, X2, Y2, Filled)] = int32_t(Lines.size()) - 1;
}
