// A Direct3D object without GL that offers the adapter a test describes in its recording,
// logs its calls and makes recording devices.
#pragma once

#include "platform/d3d9/record/Recording.h"
#include "platform/d3d9/state/Direct3DBase.h"

#include <memory>

namespace d3d9::record {

class RecordingDirect3D : public Direct3DBase {
public:
    explicit RecordingDirect3D(std::shared_ptr<Recording> log);
    ~RecordingDirect3D() override;

    Recording& recording() const { return *log_; }

    UINT GetAdapterCount() override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                             D3DDISPLAYMODE* out) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

protected:
    UINT AdapterCount() override { return log_->adapterCount; }
    D3DDISPLAYMODE DesktopMode(UINT) override { return log_->desktop; }
    std::vector<D3DDISPLAYMODE> Modes(UINT) override { return log_->modes; }
    HRESULT MakeDevice(HWND window, D3DFORMAT desktopFormat, const D3DPRESENT_PARAMETERS& params,
                       IDirect3DDevice9** device) override;

private:
    std::shared_ptr<Recording> log_;
};

} // namespace d3d9::record
