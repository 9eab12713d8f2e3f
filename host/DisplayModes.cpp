#include "core/KelLogEngine.h"
#include "host/Clock.h"
#include "host/main.h"
#include "renderer/KelTextureEngine3D.h"
#include "script/MyLua.h"
#include "script/ScriptArgs.h"

#include <exception>

namespace {

constexpr int32_t kVideoMemoryThreshold = 64000000;

std::string Str(int64_t value) {
    return std::to_string(value);
}

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

bool DiffersFromScreen(int32_t width, int32_t height) {
    return width != GetSystemMetrics(SM_CXSCREEN) || height != GetSystemMetrics(SM_CYSCREEN);
}

std::string FormatName(const TKelSurfaceEngine3D& engine) {
    return TKelSurfaceEngine3D::D3DFormatToString(engine.d3ddm.Format);
}

} // namespace

void TMainForm::MakeRenderer(int32_t Width, int32_t Height, int32_t WindowedWidth,
                             int32_t WindowedHeight) {
    SurfaceEngine.reset();
    SurfaceEngine = std::make_unique<TKelSurfaceEngine3D>(Width, Height, FullScreenMode,
                                                          OverrideWidth, OverrideHeight,
                                                          WindowedWidth, WindowedHeight, DataPath);
}

int32_t TMainForm::SetSystemResolution(lua_State* L) {
    try {
        int32_t w = ArgInt(L, 1), h = ArgInt(L, 2), ww = 1024, wh = 768;
        if (lua_gettop(L) >= 4) {
            ww = ArgInt(L, 3);
            wh = ArgInt(L, 4);
        }
        LogEngine->AddHint("SetSystemResolution width=" + Str(w) + " height=" + Str(h) +
                           " FullScreenMode=" + Str(FullScreenMode) + " WSizeWidth=" + Str(ww) +
                           " WSizeHeight=" + Str(wh));
        MakeRenderer(w, h, ww, wh);
        SurfaceEngine->ForceFilter = DiffersFromScreen(w, h);
        SurfaceEngine->GameWidth = w;
        SurfaceEngine->GameHeight = h;
        SurfaceEngine->SplashWidth = SurfaceEngine->WindowedWidth;
        SurfaceEngine->SplashHeight = SurfaceEngine->WindowedHeight;
        LogEngine->AddLog("InitD3D width=" + Str(w) + " height = " + Str(h));
        bool windowed = false;
        bool success = SurfaceEngine->InitD3D(WindowHandle, w, h, windowed) == S_OK;
        if (success) {
            LogEngine->AddHint("d3ddm.Format=" + FormatName(*SurfaceEngine));
        } else {
            MakeRenderer(w, h, ww, wh);
            SurfaceEngine->GameWidth = w;
            SurfaceEngine->GameHeight = h;
            SurfaceEngine->SplashWidth = w;
            SurfaceEngine->SplashHeight = h;
            LogEngine->AddLog("InitD3D 2 width=" + Str(w) + " height = " + Str(h));
            success = SurfaceEngine->InitD3D(WindowHandle, w, h, windowed) == S_OK;
            if (!success) {
                w = 1024;
                h = 768;
                success = SurfaceEngine->InitD3D(WindowHandle, 1024, 768, windowed) == S_OK;
                SurfaceEngine->ScreenWidth = 1024;
                SurfaceEngine->ScreenHeight = 768;
                LogEngine->AddLog(std::string("SetSystemResolution 3 ") + BoolText(success));
            }
            LogEngine->AddHint("d3ddm.Format=" + FormatName(*SurfaceEngine));
            SurfaceEngine->ForceFilter = DiffersFromScreen(w, h);
            if (FullScreenMode == 1) SurfaceEngine->SetDeviceParams(w, h);
        }
        lua_pushboolean(L, success);
        lua_pushinteger(L, SurfaceEngine->ScreenWidth);
        lua_pushinteger(L, SurfaceEngine->ScreenHeight);
        LoadAllTextures(L);
        SceneChangeTime = 0;
        PrevFrameTime = GameTickCount();
        SceneName.clear();
        PrevSceneName.clear();
        return 3;
    } catch (const std::exception&) {
        ErrorGraphicsMode();
    }
}

void TMainForm::ChangeWindowMode() {
    try {
        TKelSurfaceEngine3D& engine = *SurfaceEngine;
        // One value: the renderer's FullScreen is the host's FullScreenMode.
        FullScreenMode = FullScreenMode == 0 ? 1 : 0;
        std::string flag = engine.FullScreen ? "true" : "false";
        LogEngine->AddLog("ChangeWindowMode KelSurfaceEngine3D.FullScreen=" + flag);
        if (GameParams) {
            GameParams->SetValue("Fullscreen", flag);
            SaveGameParams();
        }
        LogEngine->AddLog("InitD3D KelSurfaceEngine3D.ScreenWidth=" + Str(engine.ScreenWidth) +
                          " KelSurfaceEngine3D.ScreenHeight = " + Str(engine.ScreenHeight));
        bool windowed = false;
        if (engine.InitD3D(WindowHandle, engine.RequestedWidth, engine.RequestedHeight, windowed) ==
            S_OK) {
            LogEngine->AddHint("ChangeWindowMode d3ddm.Format=" + FormatName(engine));
        } else {
            int32_t sw = engine.ScreenWidth, sh = engine.ScreenHeight;
            LogEngine->AddLog("InitD3D Screen.width=" + Str(GetSystemMetrics(SM_CXSCREEN)) +
                              " Screen.height = " + Str(GetSystemMetrics(SM_CYSCREEN)));
            engine.InitD3D(WindowHandle, engine.RequestedWidth, engine.RequestedHeight, windowed);
            LogEngine->AddHint("d3ddm.Format=" + FormatName(engine));
            engine.ForceFilter = DiffersFromScreen(sw, sh);
            if (FullScreenMode == 1) engine.SetDeviceParams(sw, sh);
        }
        Call_A_ChangeResolution();
        // The scripts may have replaced the renderer in their event.
        if (SurfaceEngine)
            SurfaceEngine->SetDeviceParams(SurfaceEngine->GameWidth, SurfaceEngine->GameHeight);
    } catch (const std::exception&) {
        ErrorGraphicsMode();
    }
}

int32_t TMainForm::ChangeWindowMode(lua_State*) {
    ChangeWindowMode();
    return 0;
}

int32_t TMainForm::AppChangeWindowMode(lua_State*) {
    if (Frame) Frame->ToggleWindowMode();
    return 0;
}

void TMainForm::Call_A_ChangeResolution() {
    const TKelSurfaceEngine3D& engine = *SurfaceEngine;
    int32_t w = FullScreenMode != 0 ? engine.GameWidth : engine.WindowedWidth;
    int32_t h = FullScreenMode != 0 ? engine.GameHeight : engine.WindowedHeight;
    LogEngine->AddHint("Call_A_ChangeResolution " + Str(w) + " " + Str(h));
    if (ScriptEngine)
        ScriptEngine->SendEvent("A_ChangeResolution", TErrorPolicy::LogAndExit, {w, h, true});
}

int32_t TMainForm::GetSystemResolution(lua_State* L) {
    lua_pushinteger(L, GetSystemMetrics(SM_CXSCREEN));
    lua_pushinteger(L, GetSystemMetrics(SM_CYSCREEN));
    return 2;
}

int32_t TMainForm::GetWindowSize(lua_State* L) {
    lua_pushinteger(L, SurfaceEngine ? SurfaceEngine->WindowedWidth : 0);
    lua_pushinteger(L, SurfaceEngine ? SurfaceEngine->WindowedHeight : 0);
    return 2;
}

bool TMainForm::LowBitsInHistory() {
    return !SurfaceEngine || SurfaceEngine->VidMem < kVideoMemoryThreshold;
}

int32_t TMainForm::LowBitsInHistoryForLua(lua_State* L) {
    lua_pushboolean(L, LowBitsInHistory());
    return 1;
}

int32_t TMainForm::SetCurrentBack(lua_State* L) {
    if (lua_gettop(L) >= 1) SceneName = lua_isstring(L, 1) ? ArgString(L, 1) : "";
    return 0;
}

int32_t TMainForm::SetPreLoadInMemory(lua_State* L) {
    if (lua_gettop(L) >= 1 && SurfaceEngine)
        SurfaceEngine->PreLoadInMemory = lua_toboolean(L, 1) != 0;
    return 0;
}

int32_t TMainForm::EvictManagedResources(lua_State*) {
    if (SurfaceEngine && SurfaceEngine->g_pd3dDevice)
        SurfaceEngine->g_pd3dDevice->EvictManagedResources();
    return 0;
}

void TMainForm::ErrorGraphicsMode() {
    if (Frame) {
        RECT r = Frame->WindowBounds();
        SetWindowPos(Frame->Window(), HWND_NOTOPMOST, r.left, r.top, r.right - r.left,
                     r.bottom - r.top, SWP_SHOWWINDOW);
    }
    ShowSystemCursor(true);
    const char* text = ScreenPixelsPerInch() == 96
                           ? "The current graphics mode is not supported. Please "
                             "adjust the display settings and then relaunch the "
                             "game."
                           : "The current DPI setting is not supported.";
    MessageBox(nullptr, text, "Error message", MB_OK);
    Halt(0);
}
