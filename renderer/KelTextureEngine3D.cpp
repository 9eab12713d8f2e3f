#include "renderer/KelTextureEngine3D.h"

TKelSurfaceEngine3D::TKelSurfaceEngine3D(int32_t Width, int32_t Height, bool FullScreen,
                                         int32_t OverrideWidth, int32_t OverrideHeight,
                                         int32_t WindowedWidth, int32_t WindowedHeight,
                                         const std::string& DataPath)
    : OverrideWidth(OverrideWidth), OverrideHeight(OverrideHeight), WindowedWidth(WindowedWidth),
      WindowedHeight(WindowedHeight), FullScreen(FullScreen), DataPath(DataPath) {
    if (OverrideWidth != 0 && OverrideHeight != 0) {
        this->WindowedWidth = OverrideWidth;
        this->WindowedHeight = OverrideHeight;
    }
}

TKelSurfaceEngine3D::~TKelSurfaceEngine3D() = default;

HRESULT TKelSurfaceEngine3D::InitD3D(HWND Window, int32_t Width, int32_t Height, bool& Windowed) {
    RequestedWidth = Width;
    RequestedHeight = Height;
    DeviceWindow = Window;
    Windowed = !FullScreen;
    return E_FAIL;
}

void TKelSurfaceEngine3D::SetDeviceParams(int32_t, int32_t) {}
