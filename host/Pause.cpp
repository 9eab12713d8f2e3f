// The game's pause on focus loss, the scripts' way out and their fatal-error box, and two
// small services: the documents folder and a stored caption.
#include "core/KelLogEngine.h"
#include "host/Clock.h"
#include "host/main.h"
#include "platform/audio/Bass.h"
#include "platform/fs/Path.h"
#include "platform/win/CodePage.h"
#include "platform/win/Shell.h"
#include "renderer/KelTextureEngine3D.h"
#include "script/MyLua.h"
#include "script/ScriptArgs.h"

#include <exception>

namespace {

// A table's values in traversal order, each taken as one UTF-16 code unit; anything but a
// table gives the empty text.
std::u16string CodeUnits(lua_State* L, int Index) {
    std::u16string text;
    if (!lua_istable(L, Index)) return text;
    lua_pushnil(L);
    while (lua_next(L, Index) != 0) {
        text += char16_t(ToInt32(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
    return text;
}

} // namespace

void TMainForm::Pause() {
    if (Paused) return;
    Paused = true;
    BASS_Pause();
    if (FullScreenMode == 0 && CustomCursor) ShowSystemCursor(true);
    PauseStartTime = GameTickCount();
    if (ScriptEngine) {
        Call_Pause();
        ScriptEngine->SendEvent("A_PauseGame", TErrorPolicy::LogAndGoOn);
    }
    Draw(); // the scripts' pause picture stays on the screen until RePause
}

void TMainForm::RePause() {
    if (!Paused) return;
    try {
        Paused = false;
        if (FullScreenMode == 0 && CustomCursor) ShowSystemCursor(false);
        BASS_Start();
        LastPauseLength = GameTickCount() - PauseStartTime;
        Call_RePause();
    } catch (const std::exception&) {
        LogEngine->AddError("TMainForm.RePause");
    }
}

void TMainForm::Call_Pause() {
    if (ScriptEngine) ScriptEngine->SendEvent("G_PauseGame", TErrorPolicy::LogAndGoOn);
}

void TMainForm::Call_RePause() {
    if (ScriptEngine)
        ScriptEngine->SendEvent("G_RePause", TErrorPolicy::LogAndGoOn, {int32_t(LastPauseLength)});
}

void TMainForm::QuitGame() {
    LogEngine->AddHint("TMainForm.QuitGame");
    // The survey link opens here even when the survey dialog opened it before.
    for (const char* link : {"Link.url", "survey.url"})
        if (fsys::FileExists(link)) OpenUrlByString(link);
    Halt(0);
}

int32_t TMainForm::QuitGame(lua_State*) {
    QuitGame();
}

int32_t TMainForm::ShowErrorAlert(lua_State* L) {
    // The box shows every character of the text, whatever the code page holds.
    std::string text = codepage::Utf16ToUtf8(CodeUnits(L, 2));
    std::string retry = ArgString(L, 4);
    bool fullScreen = SurfaceEngine && SurfaceEngine->FullScreen;
    if (fullScreen) ShowWindow(WindowHandle, SW_HIDE);
    if (MessageBoxUtf8(WindowHandle, text, "Error", MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY)
        QuitGame();
    if (fullScreen) ShowWindow(WindowHandle, SW_SHOW);
    ScriptEngine->SendEvent(retry, TErrorPolicy::LogAndExit);
    return 0;
}

int32_t TMainForm::SetFormCaption(lua_State* L) {
    FormCaption = ArgString(L, 1);
    return 0;
}

std::string TMainForm::GetMyDoc() {
    std::string path;
    SHGetSpecialFolderPath(Frame ? Frame->Window() : nullptr, path, CSIDL_PERSONAL);
    return path;
}
