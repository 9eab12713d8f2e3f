#include "platform/d3d9/state/DeviceBase.h"

#include <algorithm>

namespace d3d9 {

namespace {

bool IsBackBufferFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5;
}

RECT Intersection(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

} // namespace

UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
    if (primitives == 0) return 0;
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return 2 * primitives;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return 3 * primitives;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    }
    return 0;
}

HRESULT CompletePresentParameters(D3DPRESENT_PARAMETERS& params, HWND window,
                                  D3DFORMAT desktopFormat) {
    if (params.EnableAutoDepthStencil || params.MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_NOTAVAILABLE;
    if (params.Windowed) {
        if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
            RECT client;
            if (!GetClientRect(window, &client)) return D3DERR_INVALIDCALL;
            if (params.BackBufferWidth == 0) params.BackBufferWidth = UINT(client.right);
            if (params.BackBufferHeight == 0) params.BackBufferHeight = UINT(client.bottom);
        }
        if (params.BackBufferFormat == D3DFMT_UNKNOWN) params.BackBufferFormat = desktopFormat;
    } else if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
        return D3DERR_INVALIDCALL;
    }
    if (!IsBackBufferFormat(params.BackBufferFormat)) return D3DERR_NOTAVAILABLE;
    if (params.BackBufferCount == 0) params.BackBufferCount = 1;
    return D3D_OK;
}

DeviceBase::DeviceBase(HWND window, D3DFORMAT desktopFormat, const D3DPRESENT_PARAMETERS& params)
    : window_(window), desktopFormat_(desktopFormat), params_(params),
      state_(DefaultState(params)) {}

HRESULT DeviceBase::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    D3DPRESENT_PARAMETERS completed = *params;
    HRESULT hr = CompletePresentParameters(completed, window_, desktopFormat_);
    if (SUCCEEDED(hr)) hr = ResetTarget(completed);
    if (FAILED(hr)) return hr;
    *params = params_ = completed;
    Unbind();
    state_ = DefaultState(completed);
    inScene_ = false;
    return D3D_OK;
}

void DeviceBase::Unbind() {
    for (auto& texture : textures_) texture = {};
    streamReference_ = {};
    stream_ = nullptr;
}

HRESULT DeviceBase::Present(const RECT* source, const RECT* dest, HWND override,
                            const RGNDATA* dirty) {
    if (source || dest || override || dirty) return D3DERR_INVALIDCALL;
    return PresentFrame();
}

HRESULT DeviceBase::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float,
                          DWORD) {
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL; // no depth buffer
    if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
    RECT bounds{0, 0, LONG(params_.BackBufferWidth), LONG(params_.BackBufferHeight)};
    if (state_.RenderState(D3DRS_SCISSORTESTENABLE)) bounds = Intersection(bounds, state_.scissor);
    // Without a list the count plays no part; an empty list clears nothing.
    if (!rects) {
        if (!IsEmpty(bounds)) ClearTarget(bounds, color);
        return D3D_OK;
    }
    for (DWORD i = 0; i < count; ++i) {
        RECT area = Intersection(bounds, {rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
        if (!IsEmpty(area)) ClearTarget(area, color);
    }
    return D3D_OK;
}

HRESULT DeviceBase::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT DeviceBase::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    SceneEnded();
    return D3D_OK;
}

HRESULT DeviceBase::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    state_.renderStates[state] = value;
    return D3D_OK;
}

HRESULT DeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= kStageCount || type >= kStageStateCount) return D3DERR_INVALIDCALL;
    state_.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT DeviceBase::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= kSamplerCount || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
    state_.samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT DeviceBase::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
    D3DMATRIX* target = state_.Transform(type);
    if (!matrix || !target) return D3DERR_INVALIDCALL;
    *target = *matrix;
    return D3D_OK;
}

// Any rectangle is kept as given; an inverted one lets nothing through.
HRESULT DeviceBase::SetScissorRect(const RECT* rect) {
    if (!rect) return D3DERR_INVALIDCALL;
    state_.scissor = *rect;
    return D3D_OK;
}

bool DeviceBase::Accepts(IDirect3DBaseTexture9* texture) const {
    return dynamic_cast<CpuTexture*>(texture) != nullptr;
}

HRESULT DeviceBase::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (stage >= kStageCount) return D3DERR_INVALIDCALL;
    if (texture == state_.textures[stage]) return D3D_OK; // accepted and held already
    if (texture && !Accepts(texture)) return D3DERR_INVALIDCALL;
    textures_[stage] = ComPtr<IDirect3DBaseTexture9>::Share(texture);
    state_.textures[stage] = texture;
    return D3D_OK;
}

HRESULT DeviceBase::SetFVF(DWORD fvf) {
    state_.fvf = fvf;
    return D3D_OK;
}

HRESULT DeviceBase::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                    UINT stride) {
    if (stream != 0) return D3DERR_INVALIDCALL;
    if (buffer != state_.stream) { // a buffer bound already was checked and is held
        auto* cpu = dynamic_cast<CpuVertexBuffer*>(buffer);
        if (buffer && !cpu) return D3DERR_INVALIDCALL;
        streamReference_ = ComPtr<IDirect3DVertexBuffer9>::Share(buffer);
        stream_ = cpu;
    }
    state_.stream = buffer;
    state_.streamOffset = offset;
    state_.streamStride = stride;
    return D3D_OK;
}

HRESULT DeviceBase::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitives) {
    UINT count = VertexCount(type, primitives);
    if (!inScene_ || count == 0 || state_.fvf != kVertexFvf || !stream_ ||
        state_.streamStride < sizeof(FvfVertex))
        return D3DERR_INVALIDCALL;
    uint64_t first = state_.streamOffset + uint64_t(startVertex) * state_.streamStride;
    uint64_t end = first + uint64_t(count - 1) * state_.streamStride + sizeof(FvfVertex);
    if (end > stream_->Length()) return D3DERR_INVALIDCALL;
    Draw(type, {stream_->Data() + first, state_.streamStride, count});
    return D3D_OK;
}

HRESULT DeviceBase::CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL,
                                       IDirect3DVertexBuffer9** buffer, HANDLE*) {
    if (!buffer || length == 0) return D3DERR_INVALIDCALL;
    *buffer = MakeVertexBuffer(length);
    return *buffer ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT DeviceBase::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    caps->MaxTextureWidth = caps->MaxTextureHeight = LargestTexture();
    return D3D_OK;
}

HRESULT DeviceBase::CreateTexture(UINT width, UINT height, UINT, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, HANDLE*) {
    if (!texture || width == 0 || height == 0 || BytesPerPixel(format) == 0 ||
        width > LargestTexture() || height > LargestTexture())
        return D3DERR_INVALIDCALL;
    *texture = MakeTexture(width, height, format, usage, pool);
    return *texture ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT DeviceBase::DrawGlyphs(std::string_view text, D3DCOLOR color, const GlyphQuad* quads,
                               UINT count) {
    if (!inScene_ || (count > 0 && !quads)) return D3DERR_INVALIDCALL;
    for (UINT i = 0; i < count; ++i)
        if (!Accepts(quads[i].page)) return D3DERR_INVALIDCALL;
    DrawText(text, color, quads, count);
    return D3D_OK;
}

} // namespace d3d9
