// A device without GL that records every call, and at every draw the state, vertices and
// transforms it drew with; a test scripts its results (see Recording).
#pragma once

#include "platform/d3d9/record/Recording.h"
#include "platform/d3d9/state/DeviceBase.h"

#include <deque>
#include <memory>

namespace d3d9::record {

class RecordingDevice : public DeviceBase {
public:
    // A windowed 800 by 600 device with a recording of its own.
    RecordingDevice();
    // `params` have been completed.
    RecordingDevice(std::shared_ptr<Recording> log, HWND window, D3DFORMAT desktopFormat,
                    const D3DPRESENT_PARAMETERS& params);
    ~RecordingDevice() override;

    // Results that TestCooperativeLevel gives in turn; D3D_OK once they are used up.
    std::deque<HRESULT> cooperativeLevels;
    int cooperativeLevelTests = 0;

    Recording& recording() const { return *log_; }

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND override,
                    const RGNDATA* dirty) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                            UINT stride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitives) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT EvictManagedResources() override;
    HRESULT DrawGlyphs(std::string_view text, D3DCOLOR color, const GlyphQuad* quads,
                       UINT count) override;

protected:
    HRESULT ResetTarget(const D3DPRESENT_PARAMETERS&) override { return D3D_OK; }
    void Draw(D3DPRIMITIVETYPE type, const VertexRange& vertices) override;
    void DrawText(std::string_view text, D3DCOLOR color, const GlyphQuad* quads,
                  UINT count) override;
    void ClearTarget(const RECT&, D3DCOLOR) override {}
    HRESULT PresentFrame() override { return D3D_OK; }
    // As the Direct3D 9 hardware of its day.
    UINT LargestTexture() const override { return 8192; }
    IDirect3DTexture9* MakeTexture(UINT width, UINT height, D3DFORMAT format, DWORD usage,
                                   D3DPOOL pool) override;
    IDirect3DVertexBuffer9* MakeVertexBuffer(UINT length) override;

private:
    std::shared_ptr<Recording> log_;
};

} // namespace d3d9::record

using d3d9::record::RecordingDevice;
