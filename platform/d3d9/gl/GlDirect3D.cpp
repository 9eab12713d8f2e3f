#include "platform/d3d9/gl/GlDirect3D.h"

#include "platform/d3d9/gl/GlDevice.h"
#include "platform/d3d9/state/Direct3DBase.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace d3d9::gl {

namespace {

D3DFORMAT FormatOf(Uint32 sdlFormat) {
    switch (SDL_BITSPERPIXEL(sdlFormat)) {
    case 16: return D3DFMT_R5G6B5;
    case 15: return D3DFMT_X1R5G5B5;
    default: return D3DFMT_X8R8G8B8;
    }
}

D3DDISPLAYMODE ModeOf(const SDL_DisplayMode& mode) {
    return {UINT(mode.w), UINT(mode.h), UINT(mode.refresh_rate), FormatOf(mode.format)};
}

class GlDirect3D : public Direct3DBase {
protected:
    UINT AdapterCount() override { return UINT(std::max(0, SDL_GetNumVideoDisplays())); }

    D3DDISPLAYMODE DesktopMode(UINT adapter) override {
        SDL_DisplayMode mode{};
        SDL_GetDesktopDisplayMode(int(adapter), &mode);
        return ModeOf(mode);
    }

    // SDL's list, with the desktop mode added when SDL leaves it out (some drivers list none).
    std::vector<D3DDISPLAYMODE> Modes(UINT adapter) override {
        std::vector<D3DDISPLAYMODE> modes;
        const int count = SDL_GetNumDisplayModes(int(adapter));
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(int(adapter), i, &mode) == 0 && mode.w > 0 && mode.h > 0)
                modes.push_back(ModeOf(mode));
        }
        D3DDISPLAYMODE desktop = DesktopMode(adapter);
        if (std::find(modes.begin(), modes.end(), desktop) == modes.end()) modes.push_back(desktop);
        return modes;
    }

    HRESULT MakeDevice(HWND window, D3DFORMAT desktopFormat, const D3DPRESENT_PARAMETERS& params,
                       IDirect3DDevice9** device) override {
        return GlDevice::Create(window, desktopFormat, params, device);
    }
};

} // namespace

IDirect3D9* CreateDirect3D() {
    // SDL's video stays up for the process, as the window layer keeps it.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    return new GlDirect3D;
}

} // namespace d3d9::gl
