// What both Direct3D objects share: the checks of the adapter calls, the mode list of a
// format, and the completion of the present parameters before a device is made.
#pragma once

#include "platform/d3d9/state/RefCounted.h"

#include <vector>

namespace d3d9 {

class Direct3DBase : public RefCounted<IDirect3D9> {
public:
    UINT GetAdapterCount() override { return AdapterCount(); }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                             D3DDISPLAYMODE* out) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

protected:
    virtual UINT AdapterCount() = 0;
    // For an adapter below the count.
    virtual D3DDISPLAYMODE DesktopMode(UINT adapter) = 0;
    virtual std::vector<D3DDISPLAYMODE> Modes(UINT adapter) = 0; // of every format
    // `params` have been completed.
    virtual HRESULT MakeDevice(HWND window, D3DFORMAT desktopFormat,
                               const D3DPRESENT_PARAMETERS& params, IDirect3DDevice9** device) = 0;

private:
    std::vector<D3DDISPLAYMODE> ModesOf(UINT adapter, D3DFORMAT format);
};

} // namespace d3d9
