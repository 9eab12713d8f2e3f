#include "platform/d3d9/record/RecordingDirect3D.h"

#include "platform/d3d9/record/RecordingDevice.h"

namespace d3d9::record {

RecordingDirect3D::RecordingDirect3D(std::shared_ptr<Recording> log) : log_(std::move(log)) {
    ++log_->live.objects;
}

RecordingDirect3D::~RecordingDirect3D() {
    --log_->live.objects;
}

UINT RecordingDirect3D::GetAdapterCount() {
    log_->calls.push_back({"GetAdapterCount"});
    return Direct3DBase::GetAdapterCount();
}

HRESULT RecordingDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    return log_->Run({"GetAdapterDisplayMode", {adapter}},
                     [&] { return Direct3DBase::GetAdapterDisplayMode(adapter, mode); });
}

UINT RecordingDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    log_->calls.push_back({"GetAdapterModeCount", {adapter, format}});
    return Direct3DBase::GetAdapterModeCount(adapter, format);
}

HRESULT RecordingDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                                            D3DDISPLAYMODE* out) {
    return log_->Run({"EnumAdapterModes", {adapter, format, mode}},
                     [&] { return Direct3DBase::EnumAdapterModes(adapter, format, mode, out); });
}

HRESULT RecordingDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                        DWORD behavior, D3DPRESENT_PARAMETERS* params,
                                        IDirect3DDevice9** device) {
    if (device) *device = nullptr;
    std::vector<int64_t> args{adapter, type, behavior};
    if (params)
        args.insert(args.end(), {params->Windowed, params->BackBufferWidth,
                                 params->BackBufferHeight, params->BackBufferFormat});
    HRESULT hr = log_->Run({"CreateDevice", args}, [&] {
        return Direct3DBase::CreateDevice(adapter, type, focusWindow, behavior, params, device);
    });
    if (device) log_->calls.back().object = *device;
    return hr;
}

HRESULT RecordingDirect3D::MakeDevice(HWND window, D3DFORMAT desktopFormat,
                                      const D3DPRESENT_PARAMETERS& params,
                                      IDirect3DDevice9** device) {
    *device = new RecordingDevice(log_, window, desktopFormat, params);
    return D3D_OK;
}

} // namespace d3d9::record
