#include "platform/d3d9/record/RecordingDevice.h"

#include "platform/d3d9/record/RecordingResources.h"

namespace d3d9::record {

namespace {

D3DPRESENT_PARAMETERS WindowedParameters() {
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 800;
    params.BackBufferHeight = 600;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    return params;
}

} // namespace

RecordingDevice::RecordingDevice()
    : RecordingDevice(std::make_shared<Recording>(), nullptr, D3DFMT_X8R8G8B8,
                      WindowedParameters()) {}

RecordingDevice::RecordingDevice(std::shared_ptr<Recording> log, HWND window,
                                 D3DFORMAT desktopFormat, const D3DPRESENT_PARAMETERS& params)
    : DeviceBase(window, desktopFormat, params), log_(std::move(log)) {
    ++log_->live.devices;
}

RecordingDevice::~RecordingDevice() {
    --log_->live.devices;
}

HRESULT RecordingDevice::TestCooperativeLevel() {
    ++cooperativeLevelTests;
    HRESULT result = D3D_OK;
    if (!cooperativeLevels.empty()) {
        result = cooperativeLevels.front();
        cooperativeLevels.pop_front();
    }
    return log_->Run({"TestCooperativeLevel"}, [&] { return result; });
}

HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    std::vector<int64_t> args;
    if (params)
        args = {params->Windowed, params->BackBufferWidth, params->BackBufferHeight,
                params->BackBufferFormat};
    return log_->Run({"Reset", args}, [&] { return DeviceBase::Reset(params); });
}

HRESULT RecordingDevice::Present(const RECT* source, const RECT* dest, HWND override,
                                 const RGNDATA* dirty) {
    return log_->Run({"Present"},
                     [&] { return DeviceBase::Present(source, dest, override, dirty); });
}

HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                               float z, DWORD stencil) {
    return log_->Run({"Clear", {count, flags, color}},
                     [&] { return DeviceBase::Clear(count, rects, flags, color, z, stencil); });
}

HRESULT RecordingDevice::BeginScene() {
    return log_->Run({"BeginScene"}, [&] { return DeviceBase::BeginScene(); });
}

HRESULT RecordingDevice::EndScene() {
    return log_->Run({"EndScene"}, [&] { return DeviceBase::EndScene(); });
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    return log_->Run({"SetRenderState", {state, value}},
                     [&] { return DeviceBase::SetRenderState(state, value); });
}

HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                              DWORD value) {
    return log_->Run({"SetTextureStageState", {stage, type, value}},
                     [&] { return DeviceBase::SetTextureStageState(stage, type, value); });
}

HRESULT RecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    return log_->Run({"SetSamplerState", {sampler, type, value}},
                     [&] { return DeviceBase::SetSamplerState(sampler, type, value); });
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    Call call{"SetTransform", {state}};
    if (matrix) call.matrix = *matrix;
    return log_->Run(call, [&] { return DeviceBase::SetTransform(state, matrix); });
}

HRESULT RecordingDevice::SetScissorRect(const RECT* rect) {
    std::vector<int64_t> args;
    if (rect) args = {rect->left, rect->top, rect->right, rect->bottom};
    return log_->Run({"SetScissorRect", args}, [&] { return DeviceBase::SetScissorRect(rect); });
}

HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    return log_->Run({"SetTexture", {stage}, texture},
                     [&] { return DeviceBase::SetTexture(stage, texture); });
}

HRESULT RecordingDevice::SetFVF(DWORD fvf) {
    return log_->Run({"SetFVF", {fvf}}, [&] { return DeviceBase::SetFVF(fvf); });
}

HRESULT RecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                         UINT stride) {
    return log_->Run({"SetStreamSource", {stream, offset, stride}, buffer},
                     [&] { return DeviceBase::SetStreamSource(stream, buffer, offset, stride); });
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitives) {
    return log_->Run({"DrawPrimitive", {type, startVertex, primitives}},
                     [&] { return DeviceBase::DrawPrimitive(type, startVertex, primitives); });
}

HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
    if (buffer) *buffer = nullptr;
    Call call{"CreateVertexBuffer", {length, usage, fvf, pool}};
    HRESULT hr = log_->Run(call, [&] {
        return DeviceBase::CreateVertexBuffer(length, usage, fvf, pool, buffer, shared);
    });
    if (buffer) log_->calls.back().object = *buffer;
    return hr;
}

HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                       D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                                       HANDLE* shared) {
    if (texture) *texture = nullptr;
    Call call{"CreateTexture", {width, height, levels, usage, format, pool}};
    HRESULT hr = log_->Run(call, [&] {
        return DeviceBase::CreateTexture(width, height, levels, usage, format, pool, texture,
                                         shared);
    });
    if (texture) log_->calls.back().object = *texture;
    return hr;
}

HRESULT RecordingDevice::EvictManagedResources() {
    return log_->Run({"EvictManagedResources"},
                     [&] { return DeviceBase::EvictManagedResources(); });
}

HRESULT RecordingDevice::DrawGlyphs(std::string_view text, D3DCOLOR color, const GlyphQuad* quads,
                                    UINT count) {
    return log_->Run({"DrawGlyphs", {color, count}},
                     [&] { return DeviceBase::DrawGlyphs(text, color, quads, count); });
}

void RecordingDevice::Draw(D3DPRIMITIVETYPE type, const VertexRange& vertices) {
    Snapshot draw{log_->calls.size(), type, {}, State()};
    for (UINT i = 0; i < vertices.count; ++i) draw.vertices.push_back(vertices[i]);
    log_->draws.push_back(std::move(draw));
}

void RecordingDevice::DrawText(std::string_view text, D3DCOLOR color, const GlyphQuad* quads,
                               UINT count) {
    log_->texts.push_back({std::string(text), color, {quads, quads + count}});
}

IDirect3DTexture9* RecordingDevice::MakeTexture(UINT width, UINT height, D3DFORMAT format,
                                                DWORD usage, D3DPOOL pool) {
    return new RecordingTexture(log_, width, height, format, usage, pool);
}

IDirect3DVertexBuffer9* RecordingDevice::MakeVertexBuffer(UINT length) {
    return new RecordingVertexBuffer(log_, length);
}

} // namespace d3d9::record
