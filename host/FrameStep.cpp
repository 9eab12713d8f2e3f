#include "core/KelLogEngine.h"
#include "core/SFunctions.h"
#include "host/Clock.h"
#include "host/ProcessState.h"
#include "host/main.h"
#include "renderer/KelTextureEngine3D.h"
#include "script/MyLua.h"
#include "script/ScriptArgs.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

std::string Fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string Str(int64_t value) {
    return std::to_string(value);
}

} // namespace

void TMainForm::AppIdle(THostFrame*, bool& Done) {
    Done = false;
    ++FrameCounter;
    FpsClock = GameTickCount() - LastPauseLength;
    uint32_t window = FpsClock - FpsWindowStart;
    if (window > 1000) {
        FPS = double(FrameCounter) / window * 1000;
        FpsWindowStart = FpsClock;
        FrameCounter = 0;
    }
    if (FirstPictureTime != 0 && uint32_t(FpsClock - FirstPictureTime) < 5000 && FPS > FPSMax)
        FPSMax = FPS;
    if (!Paused) Draw();
}

void TMainForm::Draw() {
    if (CustomCursor && FullScreenMode == 0) {
        POINT cursor;
        RECT window;
        if (GetCursorPos(&cursor) && GetWindowRect(WindowHandle, &window))
            ShowSystemCursor(cursor.y <= window.top + 25); // over the title bar
    }
    TKelSurfaceEngine3D* engine = SurfaceEngine.get();
    if (!engine) return;
    if (!engine->g_pd3dDevice) {
        LogEngine->AddError("TMainForm.Draw g_pd3dDevice = nil " + Str(GameTickCount()));
        return;
    }
    engine->g_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f,
                                0);
    engine->g_pd3dDevice->BeginScene();
    DrawBackdrop();
    DrawnTextures.clear();
    DrawTexts.clear();
    SendFrameEvent();

    uint32_t now = GameTickCount();
    if (PrevSceneName != SceneName) {
        SceneChangeTime = now - PrevFrameTime;
        PrevSceneName = SceneName;
    }
    PrevFrameTime = GameTickCount();
    if (ShowOverlay) DrawOverlay();

    // The scripts may have replaced the renderer during their event.
    engine = SurfaceEngine.get();
    if (!engine || !engine->g_pd3dDevice) return;
    engine->g_pd3dDevice->EndScene();
    engine->g_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
    NotePresented();
}

void TMainForm::DrawBackdrop() {
    TKelSurfaceEngine3D* engine = SurfaceEngine.get();
    double w = std::max(engine->ScreenWidth, GetSystemMetrics(SM_CXSCREEN));
    double h = std::max(engine->ScreenHeight, GetSystemMetrics(SM_CYSCREEN));
    if (h <= 600) {
        w = 1024;
        h = 768;
    }
    engine->DrawLine(255, 0, 0, 0, 2 * w, 2 * h, true);
    engine->DrawLine(255, 0, 0, 0, 0, 2 * h, false);
    engine->DrawLine(255, 0, 0, 0, 2 * w, 0, false);
    engine->DrawLine(255, 0, 2 * w, 0, 2 * w, 2 * h, false);
    engine->DrawLine(255, 0, 0, 2 * h, 2 * w, 2 * h, false);
}

void TMainForm::SendFrameEvent() {
    if (!ScriptEngine) return;
    if (Loading) {
        ScriptEngine->Loading(int32_t(GameTickCount()), LoadingProgress);
        if (LoadingStartTick == 0) LoadingStartTick = GetTickCount();
        return;
    }
    // The first frame after a loading phase takes the phase out of the game time.
    if (LoadingStartTick != 0) {
        BaseTick += GetTickCount() - LoadingStartTick;
        LoadingStartTick = 0;
    }
    uint32_t time = GameTickCount();
    ScriptEngine->Update(int32_t(time), WallClockMs);
}

void TMainForm::DrawOverlay() {
    TKelSurfaceEngine3D* engine = SurfaceEngine.get();
    if (!engine) return;
    ID3DXFont* font = engine->Font.get();
    int k = 0;
    auto line = [&](const std::string& text) {
        engine->OutText(text, font, 10, 90 + 20 * k++, kWhite);
    };

    std::string text;
    uint32_t bytes = 0;
    for (size_t i = 0; i < DrawnTextures.size(); ++i) {
        if (const TTexture* texture = engine->TextureAt(DrawnTextures[i])) {
            text += texture->Name + "[" + Str(texture->Width) + "," + Str(texture->Height) + "] ";
            bytes += uint32_t(texture->Width) * uint32_t(texture->Height) * 4u;
        }
        if ((i + 1) % 5 == 0) {
            line(text);
            text.clear();
        }
    }
    if (!text.empty()) line(text);
    line(Str(int64_t(DrawnTextures.size())) + " " + Str(bytes) + " " + Fixed2(bytes / 16000000.0));

    std::string screen = "Screen=(" + Str(GetSystemMetrics(SM_CXSCREEN)) + ", " +
                         Str(GetSystemMetrics(SM_CYSCREEN)) + ") (" + Str(engine->ScreenWidth) +
                         ", " + Str(engine->ScreenHeight) + ") (" + Str(engine->GameWidth) + ", " +
                         Str(engine->GameHeight) + ")";
    engine->OutText(screen, font, 11, 11, kBlack);
    engine->OutText(screen, font, 10, 10, kWhite);
    std::string fps = "FPS=" + Fixed2(FPS) + " FPSMax=" + Fixed2(FPSMax);
    engine->OutText(fps, font, 11, 31, kBlack);
    engine->OutText(fps, font, 10, 30, kWhite);
    engine->OutText("(" + FloatToStr(PrevMouseX) + "," + FloatToStr(PrevMouseY) + ") (" +
                        Str(ToInt32(GroupMouseX)) + "," + Str(ToInt32(GroupMouseY)) + ") ",
                    font, 10, 50, kWhite);
}

int32_t TMainForm::LoadingTrue(lua_State*) {
    Loading = true;
    Draw();
    return 0;
}

int32_t TMainForm::LoadingFalse(lua_State*) {
    Loading = false;
    return 0;
}
