#include "platform/d3d9/state/Direct3DBase.h"

#include "platform/d3d9/state/DeviceBase.h"

#include <algorithm>

namespace d3d9 {

HRESULT Direct3DBase::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter >= AdapterCount() || !mode) return D3DERR_INVALIDCALL;
    *mode = DesktopMode(adapter);
    return D3D_OK;
}

std::vector<D3DDISPLAYMODE> Direct3DBase::ModesOf(UINT adapter, D3DFORMAT format) {
    std::vector<D3DDISPLAYMODE> modes;
    if (adapter >= AdapterCount()) return modes;
    for (const D3DDISPLAYMODE& mode : Modes(adapter))
        if (mode.Format == format && std::find(modes.begin(), modes.end(), mode) == modes.end())
            modes.push_back(mode);
    return modes;
}

UINT Direct3DBase::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    return UINT(ModesOf(adapter, format).size());
}

HRESULT Direct3DBase::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                                       D3DDISPLAYMODE* out) {
    std::vector<D3DDISPLAYMODE> modes = ModesOf(adapter, format);
    if (!out || mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
}

HRESULT Direct3DBase::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD,
                                   D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    if (adapter >= AdapterCount() || !params || !device) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    HWND window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    D3DFORMAT desktopFormat = DesktopMode(adapter).Format;
    D3DPRESENT_PARAMETERS completed = *params;
    HRESULT hr = CompletePresentParameters(completed, window, desktopFormat);
    if (SUCCEEDED(hr)) hr = MakeDevice(window, desktopFormat, completed, device);
    if (SUCCEEDED(hr)) *params = completed;
    return hr;
}

} // namespace d3d9
