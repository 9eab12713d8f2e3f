// The host object: the one object the scripts talk to. Its published methods are the
// scripts' library; it owns the renderer, the script engine and the settings stores.
#pragma once

#include "core/WindowMode.h"
#include "host/HostFrame.h"
#include "host/Pictures.h"
#include "platform/win/Win.h"
#include "script/Lua.h"
#include "settings/AssArray.h"
#include "settings/ViewerSettings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TKelSurfaceEngine3D;
class TMyLua;
class TStringMemo;
struct TPictureItem;

using TShiftState = uint8_t; // the frame always passes the empty set

// One text request of DrawText.
struct TDrawText {
    std::string Text;
    int32_t X = 0, Y = 0, Color = 0;
    double R = 0, G = 0, B = 0, A = 0;
};

class TMainForm : public TPublishing {
public:
    TMainForm();
    ~TMainForm() override;

    // Links and folders.
    THostFrame* Frame = nullptr;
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

    // Frame step and clock.
    double FPSMax = 0;
    bool Loading = false;
    int32_t LoadingProgress = 0;
    std::string SceneName, PrevSceneName;
    uint32_t SceneChangeTime = 0, PrevFrameTime = 0;

    // Display.
    TFullScreenMode FullScreenMode = 0; // the window mode; the renderer and the frame read it

    // Input and cursor.
    RECT TaskbarRect;
    int32_t SystemCursorShown = 1;
    double PrevMouseX = 0, PrevMouseY = 0;
    int32_t OffsetX = 0, OffsetY = 0;
    bool ShowOverlay = false;
    bool CustomCursor = false;
    bool DebugMode = false;

    // Pause.
    bool Paused = false;
    uint32_t LastPauseLength = 0;

    // Pictures and drawing.
    std::vector<TDrawText> DrawTexts;
    std::vector<int32_t> DrawnTextures; // texture indices drawn this frame, for the overlay
    uint32_t FirstPictureTime = 0;
    double GroupMouseX = 0, GroupMouseY = 0;

    // Settings and player data.
    std::string ProgramFolder; // with its separator; empty until the per-user set-up
    bool SurveyOpened = false;

    // Start-up and end.
    virtual void FormCreate(THostFrame* Sender);
    virtual void CreateResources_Testing();
    virtual void SaveGameBeforeGame();
    virtual void OpenUrlByString(const std::string& Path);
    int32_t ReLoadLua(lua_State* L);

    // Picture table.
    std::vector<tTexSurface> TexSurfaces;
    void ParseTextureTable(const std::vector<std::string>& Lines);
    int32_t IndexOfSurface(const std::string& Name) const;
    // Whether an entry of the table copies another.
    bool AnyCopiedSurface() const;
    int32_t DublicateSurface(lua_State* L);

    // Frame step.
    virtual void AppIdle(THostFrame* Sender, bool& Done);
    void Draw();
    int32_t LoadingTrue(lua_State* L);
    int32_t LoadingFalse(lua_State* L);

    // Display modes.
    int32_t SetSystemResolution(lua_State* L);
    int32_t GetSystemResolution(lua_State* L);
    int32_t GetWindowSize(lua_State* L);
    virtual void ChangeWindowMode();
    int32_t ChangeWindowMode(lua_State* L);
    int32_t AppChangeWindowMode(lua_State* L);
    virtual void Call_A_ChangeResolution();
    bool LowBitsInHistory();
    int32_t LowBitsInHistoryForLua(lua_State* L);
    int32_t SetCurrentBack(lua_State* L);
    int32_t SetPreLoadInMemory(lua_State* L);
    int32_t EvictManagedResources(lua_State* L);
    [[noreturn]] void ErrorGraphicsMode();

    // Drawing.
    int32_t DrawPicture(lua_State* L);
    int32_t DrawText(lua_State* L);
    int32_t OutTextXY(lua_State* L);
    int32_t DrawLine(lua_State* L);
    int32_t DrawPoligon(lua_State* L);
    int32_t DrawTriangle(lua_State* L);

    // Resource loading.
    std::optional<std::vector<std::string>> SplashNames;
    int32_t LoadTextures(lua_State* L);
    int32_t ReLoadTextures(lua_State* L);
    int32_t LoadPictures(lua_State* L);
    int32_t ReLoadPictures(lua_State* L);
    int32_t LoadSplash(lua_State* L);
    int32_t ReLoadSplash(lua_State* L);
    int32_t LoadAllTextures(lua_State* L);
    int32_t SaveCurrentSurfaces(lua_State* L);

    // Hit tests and picture sizes.
    bool GetAlphaFromSurf(const std::string& Name, int32_t X, int32_t Y, int32_t Radius,
                          int32_t Threshold);
    int32_t InsideRect(lua_State* L);
    int32_t InsidePicture(lua_State* L);
    int32_t GetPictureSize(lua_State* L);
    int32_t GetMassCenter(lua_State* L);
    int32_t SetPictureWidth(lua_State* L);
    int32_t GetPictureWidth(lua_State* L);

    // Group and clip stacks.
    int32_t GroupBegin(lua_State* L);
    int32_t GroupEnd(lua_State* L);
    int32_t ClipRectBegin(lua_State* L);
    int32_t ClipRectEnd(lua_State* L);

    // Cursor.
    void ShowSystemCursor(bool Show);

    // Input and focus.
    virtual void FormMouseMove(THostFrame* Sender, TShiftState Shift, int32_t X, int32_t Y);
    virtual void FormMouseDown(THostFrame* Sender, int32_t Button, TShiftState Shift, int32_t X,
                               int32_t Y);
    virtual void FormMouseUp(THostFrame* Sender, int32_t Button, TShiftState Shift, int32_t X,
                             int32_t Y);
    virtual void FormMouseWheel(THostFrame* Sender, TShiftState Shift, int32_t WheelValue,
                                int32_t Y);
    virtual void FormKeyDown(THostFrame* Sender, uint16_t Key, TShiftState Shift, char16_t Char);
    void FormKeyPress(THostFrame* Sender, char& Key);
    void FormKeyUp(THostFrame* Sender, uint16_t& Key, TShiftState Shift);
    int32_t SetoffsetXY(lua_State* L);
    int32_t SetCursor(lua_State* L);
    virtual void WOptions_OK_MouseUp_fromCode();
    virtual void Pause();
    virtual void RePause();

    const TPublishedTable* PublishedMethods() const override;

    // Sound.
    int32_t InitSound(lua_State* L);
    int32_t LoadSound(lua_State* L);
    int32_t SetVolumeSound(lua_State* L);
    int32_t PlaySound(lua_State* L);
    int32_t StopSound(lua_State* L);
    int32_t FreeSounds(lua_State* L);

    // Pause, quit and error alert.
    uint32_t PauseStartTime = 0;
    std::string FormCaption; // stored only
    void Call_Pause();
    void Call_RePause();
    [[noreturn]] void QuitGame();
    int32_t QuitGame(lua_State* L);
    int32_t ShowErrorAlert(lua_State* L);
    int32_t SetFormCaption(lua_State* L);
    std::string GetMyDoc();

    // Settings, player data and the scripts' file, link, date and text helpers.
    std::string ProjectName;
    std::string DataFolder;       // the per-user folder, with its separator
    std::string DocumentsFolder;  // without a trailing separator
    int32_t CodeA = 0, CodeB = 0; // the numbers of the developer marker file
    // The stores exist from the scripts' CreateAppDataFolder on.
    std::unique_ptr<tAssArray> GameParams, ProgramGameParams, PlayerProfile;
    std::string ScriptLogFile; // the scripts' own log; empty until InitLogFile
    TViewerSettings ViewerSettings;

    int32_t CreateAppDataFolder(lua_State* L);
    int32_t LoadLuas(lua_State* L);
    void ApplyProjectConfig(const std::string& Config);
    int32_t GetParamsFromCode(lua_State* L);
    int32_t SetParamsToCode(lua_State* L);
    int32_t GetProfileFromCode(lua_State* L);
    int32_t SetProfileToCode(lua_State* L);
    int32_t SetProfileParam(lua_State* L);
    void SaveGameParams(); // into the per-user "GameParams.txt"
    void SaveProfile();    // into both profile files
    int32_t InitLogFile(lua_State* L);
    int32_t WriteToLogFile(lua_State* L);
    int32_t GetCurrentLanguage(lua_State* L);
    int32_t GetDialogList(lua_State* L);
    int32_t OpenUrl(lua_State* L);
    int32_t WSurvey_BOk(lua_State* L);
    int32_t JumpUrl(lua_State* L);
    int32_t SaveFile(lua_State* L);
    int32_t NumberToDate(lua_State* L);
    int32_t DateToNumber(lua_State* L);
    int32_t CodesToUTF8(lua_State* L);
    int32_t UTF8ToCodes(lua_State* L);
    int32_t DataFromFile(lua_State* L);
    int32_t DataToFile(lua_State* L);
    int32_t ParseParameters(lua_State* L);
    int32_t ParseParametersFromConfig(lua_State* L);
    int32_t ParseParametersFromParamStr(lua_State* L);

    // Online exchange.
    int32_t PostUrl(lua_State* L);
    int32_t CryptStr(lua_State* L);
    int32_t DecryptStr(lua_State* L);
    int32_t CryptPOST(lua_State* L);
    int32_t DecryptPOST(lua_State* L);
    int32_t DepostNZip(lua_State* L);
    int32_t GetMD5(lua_State* L);
    int32_t GetDeviceID(lua_State* L);
    // Background requests still under way when the host goes end unreported: the destructor
    // stops them before it frees the script engine.
    std::shared_ptr<class TOnlineRequests> OnlineRequests;

private:
    // A table entry's picture, or the item's own fields.
    bool ReadPictureItem(const std::string& Item, TPictureItem& Picture);
    // Window-client pixels to the game's logical pixels.
    void GameCoordinates(int32_t X, int32_t Y, double& GameX, double& GameY) const;
    void ProgressFrame(int32_t Percentage, int32_t& Last, int32_t Step);
    // TexSurfaces' names to their first entry, for the entries indexed so far.
    mutable std::unordered_map<std::string, int32_t> SurfaceIndex;
    mutable size_t IndexedSurfaces = 0;
    mutable bool CopiedIndexed = false; // whether an entry indexed so far copies another
    void IndexNewSurfaces() const;
    uint64_t TableStamp = 0; // new at every parse of the picture table
    // DrawPicture's keys, and its names with the surfaces they draw, found again by their
    // strings in the script engine's state; made and gone with the engine.
    std::unique_ptr<TStringMemo> PictureKeys, PictureNames;
    // What the surface of a name depends on, and the stamp of that state.
    struct TNamesState {
        uint64_t Surfaces = 0, Table = 0;
        size_t Pictures = 0;
        uint64_t Stamp = 0;
    } NamesState;
    uint64_t NamesStamp();
    // The name DrawPicture draws for a picture: a copy draws the picture it copies.
    std::string_view DrawnName(std::string_view Picture) const;
    // The renderer's surface that DrawPicture draws for the name at the stack index, whose
    // bytes are at Text; -1 when there is none.
    int32_t SurfaceToDraw(lua_State* L, int Index, const char* Text);
    void DrawBackdrop();
    void DrawOverlay();
    void SendFrameEvent();
    void MakeRenderer(int32_t Width, int32_t Height, int32_t WindowedWidth, int32_t WindowedHeight);
    std::vector<std::string> ReadBundle();
    void ReadGameTitle();
    void AppendSoundLines(std::vector<std::string>& Bundle);
};
