#include "renderer/KelTextureEngine3D.h"

#include "core/KelLogEngine.h"
#include "platform/d3d9/DDraw.h"
#include "platform/d3d9/Reports.h"
#include "renderer/Matrices.h"

#include <cmath>
#include <exception>

namespace {

// The SDK version with the high bit that asks for the debug runtime.
constexpr UINT kSdkVersion = 0x8000001F;

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

std::string Str(int64_t value) {
    return std::to_string(value);
}

int64_t RoundHalfEven(double value) {
    return int64_t(std::nearbyint(value));
}

uint32_t TotalVideoMemory() {
    IDirectDraw7* directDraw = nullptr;
    if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&directDraw), IID_IDirectDraw7,
                                  nullptr)))
        return 0;
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    DWORD total = 0, free = 0;
    directDraw->GetAvailableVidMem(&caps, &total, &free);
    directDraw->Release();
    return total;
}

} // namespace

TKelSurfaceEngine3D::TKelSurfaceEngine3D(int32_t, int32_t, TFullScreenFlag FullScreen,
                                         int32_t OverrideWidth, int32_t OverrideHeight,
                                         int32_t WindowedWidth, int32_t WindowedHeight,
                                         const std::string& DataPath)
    : OverrideWidth(OverrideWidth), OverrideHeight(OverrideHeight), WindowedWidth(WindowedWidth),
      WindowedHeight(WindowedHeight), FullScreen(FullScreen), DataPath(DataPath) {
    // What the device and the texture decoders lose without a result code reaches the log.
    d3d9::SetReportSink([](d3d9::TReportKind kind, const std::string& text) {
        if (!LogEngine) return;
        if (kind == d3d9::TReportKind::Error)
            LogEngine->AddError(text);
        else
            LogEngine->AddWarning(text);
    });
    if (OverrideWidth != 0 && OverrideHeight != 0) {
        this->WindowedWidth = OverrideWidth;
        this->WindowedHeight = OverrideHeight;
    }
}

TKelSurfaceEngine3D::~TKelSurfaceEngine3D() {
    // Everything made on the device goes before the device itself.
    Surfaces.clear();
    Textures.clear();
    Font = {};
    Lines.clear();
    LineIndex.clear();
    Triangles.clear();
    g_pd3dDevice = {};
    pD3D = {};
}

std::string TKelSurfaceEngine3D::D3DFormatToString(uint32_t Format) {
    switch (Format) {
    case 0: return "UNKNOWN";
    case 20: return "R8G8B8";
    case 21: return "A8R8G8B8";
    case 22: return "X8R8G8B8";
    case 23: return "R5G6B5";
    case 24: return "X1R5G5B5";
    case 25: return "A1R5G5B5";
    case 26: return "A4R4G4B4";
    case 27: return "R3G3B2";
    case 28: return "A8";
    case 29: return "A8R3G3B2";
    case 30: return "X4R4G4B4";
    case 31: return "A2B10G10R10";
    case 34: return "G16R16";
    case 70: return "D3DFMT_D16_LOCKABLE";
    case 71: return "D3DFMT_D32";
    case 73: return "D3DFMT_D15S1";
    case 75: return "D3DFMT_D24S8";
    case 77: return "D3DFMT_D24X8";
    case 79: return "D3DFMT_D24X4S4";
    case 80: return "D3DFMT_D16";
    default: return "";
    }
}

HRESULT TKelSurfaceEngine3D::InitD3D(HWND Window, int32_t Width, int32_t Height, bool& Windowed) {
    uint32_t videoMemory = TotalVideoMemory();
    VidMem = int32_t(std::min<uint32_t>(videoMemory, INT32_MAX));
    LogEngine->AddHint(" TKelSurfaceEngine3D.InitD3D VidMem=" + Str(videoMemory));
    LogEngine->AddHint(std::string("InitD3D start FullScreen=") + BoolText(FullScreen) +
                       " width=" + Str(Width) + " height=" + Str(Height));

    RequestedWidth = Width;
    RequestedHeight = Height;
    DeviceWindow = Window;
    if (FullScreenSize.Width == 0)
        FullScreenSize = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};

    Windowed = !FullScreen;
    int32_t w = Windowed ? WindowedWidth : FullScreenSize.Width;
    int32_t h = Windowed ? WindowedHeight : FullScreenSize.Height;
    ScreenWidth = w;
    ScreenHeight = h;

    pD3D = d3d9::ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(kSdkVersion));
    LogEngine->AddHint("Direct3DCreate9 width=" + Str(w) + " height=" + Str(h));
    LogEngine->AddHint("Direct3DCreate9 FullScreenSize.width=" + Str(FullScreenSize.Width) +
                       " FullScreenSize.height=" + Str(FullScreenSize.Height));
    if (!pD3D) return E_FAIL;

    BuildDeviceList();
    bool found = ChooseDisplayMode(Windowed, w, h);
    LogEngine->AddLog("d3ddm.Format=" + D3DFormatToString(d3ddm.Format));
    if (!found) return E_FAIL;

    PresentParams = D3DPRESENT_PARAMETERS{};
    PresentParams.BackBufferCount = 1;
    PresentParams.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    PresentParams.BackBufferFormat = d3ddm.Format;
    PresentParams.hDeviceWindow = Window;
    PresentParams.EnableAutoDepthStencil = FALSE;
    if (Windowed) {
        PresentParams.Windowed = TRUE;
        PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
        PresentParams.BackBufferWidth = UINT(WindowedWidth);
        PresentParams.BackBufferHeight = UINT(WindowedHeight);
    } else {
        PresentParams.Windowed = FALSE;
        PresentParams.SwapEffect = D3DSWAPEFFECT_FLIP;
        PresentParams.BackBufferWidth = UINT(GetSystemMetrics(SM_CXSCREEN));
        PresentParams.BackBufferHeight = UINT(GetSystemMetrics(SM_CYSCREEN));
        PresentParams.FullScreen_RefreshRateInHz = d3ddm.RefreshRate;
        PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    }

    if (g_pd3dDevice) {
        ReleaseDeviceResources();
        HRESULT hr = g_pd3dDevice->Reset(&PresentParams);
        LogEngine->AddHint("Reset hr=" + Str(hr));
        if (hr != 0) return E_FAIL;
    }
    g_pd3dDevice = {};
    IDirect3DDevice9* device = nullptr;
    if (FAILED(pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, Window,
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &PresentParams, &device)) ||
        !device)
        return E_FAIL;
    g_pd3dDevice = d3d9::ComPtr<IDirect3DDevice9>::Adopt(device);

    SetDeviceParams(ScreenWidth, ScreenHeight);
    for (TKelSurface& surface : Surfaces)
        if (CreateQuadBuffer(surface)) SetVBForSurfaces(surface, nullptr);

    ID3DXFont* font = nullptr;
    D3DXCreateFontW(g_pd3dDevice.get(), 20, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, u"", &font);
    Font = d3d9::ComPtr<ID3DXFont>::Adopt(font);
    return S_OK;
}

bool TKelSurfaceEngine3D::ChooseDisplayMode(bool Windowed, int32_t W, int32_t H) {
    if (Windowed) {
        D3DDISPLAYMODE desktop;
        pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
        d3ddm = {UINT(WindowedWidth), UINT(WindowedHeight), 0, desktop.Format};
        return true;
    }
    // Every pass runs: a hit of a later factor replaces the hit of an earlier one.
    bool found = false;
    for (double factor : {1.0, 1.25, 1.5}) {
        int64_t w = RoundHalfEven(W * factor), h = RoundHalfEven(H * factor);
        for (const D3DDISPLAYMODE& mode : DisplayModes) {
            if (int64_t(mode.Width) == w && int64_t(mode.Height) == h) {
                d3ddm = mode;
                found = true;
                break;
            }
        }
    }
    return found;
}

void TKelSurfaceEngine3D::ReleaseDeviceResources() {
    Font = {};
    Lines.clear();
    LineIndex.clear();
    Triangles.clear();
    for (TKelSurface& surface : Surfaces) surface.VB = {};
    for (TTexture& texture : Textures) {
        texture.Texture = {};
        texture.Loaded = false;
    }
}

HRESULT TKelSurfaceEngine3D::BuildDeviceList() {
    LogEngine->AddHint("BuildDeviceList");
    LogEngine->AddHint("BuildDeviceList AdapterCount=" + Str(pD3D->GetAdapterCount()));
    D3DDISPLAYMODE desktop;
    pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    LogEngine->AddLog("pAdapter^.d3ddmDesktop=" + D3DFormatToString(desktop.Format));

    DisplayModes.clear();
    UINT count = pD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, desktop.Format);
    for (UINT m = 0; m < count; ++m) {
        D3DDISPLAYMODE mode;
        pD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, desktop.Format, m, &mode);
        if (mode.Width < 640 || mode.Height < 400) continue;
        bool listed = false;
        for (const D3DDISPLAYMODE& other : DisplayModes)
            listed = listed || (other.Width == mode.Width && other.Height == mode.Height &&
                                other.Format == mode.Format);
        if (!listed) DisplayModes.push_back({mode.Width, mode.Height, 0, mode.Format});
    }
    return 0;
}

TSize TKelSurfaceEngine3D::ProjectionSize() const {
    TSize size =
        FullScreen ? TSize{RequestedWidth, RequestedHeight} : TSize{WindowedWidth, WindowedHeight};
    // A size of 0 (the scripts gave none) projects the back buffer itself, so neither the
    // projection nor the scale factors divide by 0.
    if (size.Width == 0) size.Width = int32_t(PresentParams.BackBufferWidth);
    if (size.Height == 0) size.Height = int32_t(PresentParams.BackBufferHeight);
    return size;
}

void TKelSurfaceEngine3D::SetDeviceParams(int32_t Width, int32_t Height) {
    try {
        LogEngine->AddHint("SetDeviceParams 0 " + Str(Width) + " " + Str(Height) +
                           " FullScreen=" + (FullScreen ? "-1" : "0"));
        if (!g_pd3dDevice) return;
        g_pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        g_pd3dDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        D3DXMATRIX identity = Identity();
        g_pd3dDevice->SetTransform(D3DTS_WORLD, &identity);
        g_pd3dDevice->SetTransform(D3DTS_VIEW, &identity);

        if (FullScreen)
            LogEngine->AddHint("SetDeviceParams FullScreenSize.Width=" + Str(FullScreenSize.Width) +
                               " FullScreenSize.Height=" + Str(FullScreenSize.Height) +
                               " FullScreen");
        TSize projected = ProjectionSize();
        int32_t pw = projected.Width, ph = projected.Height;
        int screenWidth = GetSystemMetrics(SM_CXSCREEN),
            screenHeight = GetSystemMetrics(SM_CYSCREEN);
        if (pw != 0 && ph != 0 && screenWidth > 0 && screenHeight > 0) {
            ScreenScaleX = double(pw) / screenWidth;
            ScreenScaleY = double(ph) / screenHeight;
        }
        LogEngine->AddHint("SetDeviceParams " + Str(pw) + " " + Str(ph));
        // Still 0 only when no back-buffer size is known: the device keeps its projection.
        if (pw != 0 && ph != 0) {
            D3DXMATRIX projection;
            D3DXMatrixOrthoOffCenterLH(&projection, 0, float(pw), float(ph), 0, -1, 1);
            g_pd3dDevice->SetTransform(D3DTS_PROJECTION, &projection);
        }
    } catch (const std::exception&) {
        // The rest of the call is skipped.
    }
}
