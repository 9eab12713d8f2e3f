// The renderer object: the device, its display modes, the sizes the rest of the host reads,
// and the textures, surfaces, lines and triangles drawn through it.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <string>

struct TSize {
    int32_t Width = 0;
    int32_t Height = 0;
};

class TKelSurfaceEngine3D {
public:
    TKelSurfaceEngine3D(int32_t Width, int32_t Height, bool FullScreen, int32_t OverrideWidth,
                        int32_t OverrideHeight, int32_t WindowedWidth, int32_t WindowedHeight,
                        const std::string& DataPath);
    virtual ~TKelSurfaceEngine3D();

    int32_t OverrideWidth = 0, OverrideHeight = 0;
    int32_t WindowedWidth = 0, WindowedHeight = 0;
    TSize FullScreenSize;
    int32_t SplashWidth = 0, SplashHeight = 0;
    int32_t GameWidth = 0, GameHeight = 0;
    int32_t RequestedWidth = 0, RequestedHeight = 0;
    int32_t ScreenWidth = 0, ScreenHeight = 0;
    IDirect3DDevice9* g_pd3dDevice = nullptr;
    HWND DeviceWindow = nullptr;
    bool FullScreen = false;
    double ScreenScaleX = 0, ScreenScaleY = 0;
    std::string DataPath;

    // Creates or re-creates the device for the logical size wanted in full screen; S_OK when
    // the device exists and is set up, E_FAIL otherwise.
    virtual HRESULT InitD3D(HWND Window, int32_t Width, int32_t Height, bool& Windowed);
    // The fixed render states, the transforms and the scale factors.
    virtual void SetDeviceParams(int32_t Width, int32_t Height);
};
