// What both devices share: Direct3D 9's state machine with its defaults, its scene rules, the
// checks of every call, and the bindings with their references. A backend adds the back
// buffer: what a draw, a clear and a present do with it.
#pragma once

#include "platform/d3d9/state/DeviceState.h"
#include "platform/d3d9/state/Resources.h"

#include <cstring>

namespace d3d9 {

// The vertices a draw reads from the stream, checked to lie inside the buffer.
struct VertexRange {
    const BYTE* base = nullptr;
    UINT stride = 0;
    UINT count = 0;

    FvfVertex operator[](UINT i) const {
        FvfVertex v;
        std::memcpy(&v, base + size_t(i) * stride, sizeof v);
        return v;
    }
};

// The vertices that `primitives` primitives of a type take; 0 for an unknown type.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives);

// Fills in what Direct3D 9 fills in (a windowed back buffer of size 0 takes the window's
// client size, UNKNOWN the desktop format, a count of 0 one buffer) and refuses what the
// devices lack: depth buffers, multisampling, back-buffer formats other than 32 or 16 bits.
HRESULT CompletePresentParameters(D3DPRESENT_PARAMETERS& params, HWND window,
                                  D3DFORMAT desktopFormat);

class DeviceBase : public RefCounted<IDirect3DDevice9> {
public:
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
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
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT EvictManagedResources() override { return D3D_OK; }
    HRESULT DrawGlyphs(std::string_view text, D3DCOLOR color, const GlyphQuad* quads,
                       UINT count) override;
    HRESULT ReadBackBuffer(std::vector<D3DCOLOR>*, UINT*, UINT*) override {
        return D3DERR_NOTAVAILABLE;
    }

    const DeviceState& State() const { return state_; }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return params_; }
    bool InScene() const { return inScene_; }

protected:
    // `params` have been completed.
    DeviceBase(HWND window, D3DFORMAT desktopFormat, const D3DPRESENT_PARAMETERS& params);

    // A back buffer for completed parameters; on failure the old one stays.
    virtual HRESULT ResetTarget(const D3DPRESENT_PARAMETERS& params) = 0;
    virtual void Draw(D3DPRIMITIVETYPE type, const VertexRange& vertices) = 0;
    virtual void DrawText(std::string_view text, D3DCOLOR color, const GlyphQuad* quads,
                          UINT count) = 0;
    // A non-empty part of the back buffer.
    virtual void ClearTarget(const RECT& area, D3DCOLOR color) = 0;
    virtual HRESULT PresentFrame() = 0;
    virtual void SceneEnded() {}
    // Whether a texture can be bound to this device.
    virtual bool Accepts(IDirect3DBaseTexture9* texture) const;
    // The width and height that no texture may exceed.
    virtual UINT LargestTexture() const = 0;
    // Null when the resource cannot be made.
    virtual IDirect3DTexture9* MakeTexture(UINT width, UINT height, D3DFORMAT format, DWORD usage,
                                           D3DPOOL pool) = 0;
    virtual IDirect3DVertexBuffer9* MakeVertexBuffer(UINT length) {
        return new CpuVertexBuffer(length);
    }

private:
    void Unbind();

    HWND window_;
    D3DFORMAT desktopFormat_;
    D3DPRESENT_PARAMETERS params_;
    DeviceState state_;
    std::array<ComPtr<IDirect3DBaseTexture9>, kStageCount> textures_;
    ComPtr<IDirect3DVertexBuffer9> streamReference_;
    CpuVertexBuffer* stream_ = nullptr; // the same object
    bool inScene_ = false;
};

} // namespace d3d9
