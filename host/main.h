// The host object: the one object the scripts talk to. Its published methods are the
// scripts' library; it owns the renderer, the script engine and the settings stores.
#pragma once

#include "platform/win/Win.h"
#include "script/Lua.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CD3DApplication;
class TKelSurfaceEngine3D;
class TMyLua;

using TShiftState = uint8_t; // the frame always passes the empty set

class TMainForm : public TPublishing {
public:
    TMainForm();
    ~TMainForm() override;

    // Links and folders.
    CD3DApplication* Frame = nullptr;
    HWND WindowHandle = nullptr;
    std::unique_ptr<TKelSurfaceEngine3D> SurfaceEngine;
    std::unique_ptr<TMyLua> ScriptEngine;
    std::string ProgramDir; // without a trailing separator; the current folder from start-up
    std::string DataPath;   // "data\" or "..\bin\data\"
    std::u16string GameTitleText;

    // Command line.
    std::string StartEffects;
    std::string StartScene;
    int32_t OverrideWidth = 0;
    int32_t OverrideHeight = 0;

    // Display, input, settings.
    int32_t FullScreenMode = 0;
    RECT TaskbarRect;
    bool SurveyOpened = false;

    // Start-up and end.
    virtual void FormCreate(CD3DApplication* Sender);
    virtual void CreateResources_Testing();
    virtual void SaveGameBeforeGame();
    virtual void OpenUrlByString(const std::string& Path);
    int32_t ReLoadLua(lua_State* L);

    // Pictures.
    void ParseTextureTable(const std::vector<std::string>& Lines);

    // Frame step and display modes.
    virtual void AppIdle(CD3DApplication* Sender, bool& Done);
    virtual void Call_A_ChangeResolution();
    virtual void ChangeWindowMode();

    // Input and focus.
    virtual void FormMouseMove(CD3DApplication* Sender, TShiftState Shift, int32_t X, int32_t Y);
    virtual void FormMouseDown(CD3DApplication* Sender, int32_t Button, TShiftState Shift,
                               int32_t X, int32_t Y);
    virtual void FormMouseUp(CD3DApplication* Sender, int32_t Button, TShiftState Shift,
                             int32_t X, int32_t Y);
    virtual void FormMouseWheel(CD3DApplication* Sender, TShiftState Shift, int32_t WheelValue,
                                int32_t Y);
    virtual void FormKeyDown(CD3DApplication* Sender, uint16_t Key, TShiftState Shift,
                             char16_t Char);
    virtual void WOptions_OK_MouseUp_fromCode();
    virtual void Pause();
    virtual void RePause();

    const TPublishedTable* PublishedMethods() const override;

private:
    std::vector<std::string> ReadBundle();
    void ReadGameTitle();
    void AppendSoundLines(std::vector<std::string>& Bundle);
};

// 1 when the frame starts in full screen, 0 when windowed; FormCreate copies it.
extern int32_t StartFullScreen;
