// The per-user folder, its log and the stores of the game parameters and the player profile.
#include "core/Base.h"
#include "core/KelLogEngine.h"
#include "core/SFunctions.h"
#include "host/main.h"
#include "platform/fs/Descriptors.h"
#include "platform/fs/Path.h"
#include "platform/win/Shell.h"
#include "script/ScriptArgs.h"
#include "settings/FileNames.h"
#include "settings/GameParams.h"
#include "settings/ParamText.h"

#include <climits>

namespace {

const char* const kGameParamsFile = "GameParams.txt";

// A project name names one folder below "Brightfen" and must not lead out of it.
bool AcceptProjectName(const std::string& Operation, const std::string& Name) {
    if (StaysInside(Name)) return true;
    LogEngine->AddError(Operation + " refuses the project name " + Name);
    return false;
}

void LoadStore(tAssArray& Store, const std::string& FileName, int32_t Group) {
    if (!Store.LoadFromFile(FileName, Group))
        LogEngine->AddWarning("TMainForm.CreateAppDataFolder cannot read " + FileName);
}

// The detail level of the main log of this moment.
void SetDetalizationMode(const std::string& Operation, const std::string& Value) {
    int32_t level = 0;
    if (!ReadWholeInt(Value, level)) {
        LogEngine->AddWarning(Operation + " DetalizationMode=" + Value +
                              " is no whole number and is ignored");
        return;
    }
    if (LogEngine->MainLog) LogEngine->MainLog->DetalizationMode = uint8_t(level);
}

// The per-user folder lies below APPDATA; it is the program folder when APPDATA is empty or,
// with ReadMarker, when the developer marker holds the developer pair.
void SetUserFolders(TMainForm& Host, bool ReadMarker) {
    Host.ProgramFolder = Host.ProgramDir + "/";
    Host.DataFolder = Host.ProgramFolder;
    std::string appData = AppDataFolder();
    if (appData.empty()) return;
    std::string folder = appData + "/Brightfen/" + fsys::DiskName(Host.ProjectName);
    fsys::ForceDirectories(folder);
    Host.DataFolder = folder + "/";
    std::string marker;
    if (ReadMarker && fsys::ReadWholeFile(Host.ProgramFolder + "certificate.txt", marker) &&
        ReadDeveloperMarker(marker, Host.CodeA, Host.CodeB) &&
        IsDeveloperPair(Host.CodeA, Host.CodeB))
        Host.DataFolder = Host.ProgramFolder;
}

// The per-user log becomes the main log; when its folder could not be made, the log beside
// the program goes on receiving the lines, so that the failed saves are seen.
void OpenUserLog(const TMainForm& Host, const std::string& Operation) {
    if (!fsys::DirectoryExists(Host.DataFolder)) {
        LogEngine->MainLog = LogEngine->LogFiles.front().get();
        LogEngine->AddError(Operation + " cannot create the folder " +
                            Host.DataFolder.substr(0, Host.DataFolder.size() - 1));
        return;
    }
    LogEngine->MainLog =
        LogEngine->AddLogFile(Host.DataFolder + fsys::DiskName(Host.ProjectName) + ".log");
}

void LoadGameParams(TMainForm& Host) {
    Host.GameParams = std::make_unique<tAssArray>();
    tAssArray& params = *Host.GameParams;
    params.Plain = true;
    LoadStore(params, Host.DataFolder + kGameParamsFile, 0);
    params.UseExcluded = true;
    params.Excluded = ExcludedGameParams();

    Host.ProgramGameParams = std::make_unique<tAssArray>();
    Host.ProgramGameParams->Plain = true;
    if (fsys::FileExists(kGameParamsFile)) {
        LoadStore(*Host.ProgramGameParams, kGameParamsFile, 0);
        MergeOverrides(params, *Host.ProgramGameParams);
    } else {
        // Developer switches come from the program folder's file only.
        SetEvery(params, "DebugMode", "false");
        SetEvery(params, "cheatmode", "false");
    }
    FullscreenOnSmallScreen(params, GetSystemMetrics(SM_CYSCREEN));
}

void LoadProfile(TMainForm& Host) {
    Host.PlayerProfile = std::make_unique<tAssArray>();
    Host.PlayerProfile->CodeA = Host.CodeA;
    Host.PlayerProfile->CodeB = Host.CodeB;
    LoadStore(*Host.PlayerProfile, Host.DataFolder + "VornData.cfg", 0);
    LoadStore(*Host.PlayerProfile, Host.DataFolder + "Profile.txt", 1);
}

} // namespace

int32_t TMainForm::CreateAppDataFolder(lua_State* L) {
    if (lua_gettop(L) < 1) return 0;
    std::string name = ArgString(L, 1);
    if (!AcceptProjectName("TMainForm.CreateAppDataFolder", name)) return 0;
    ProjectName = name;
    DocumentsFolder = GetMyDoc();
    SetUserFolders(*this, true);
    OpenUserLog(*this, "TMainForm.CreateAppDataFolder");
    LoadGameParams(*this);
    LoadProfile(*this);
    if (lua_gettop(L) >= 2) {
        HWND window = Frame ? Frame->Window() : nullptr;
        if (!GameTitleText.empty())
            SetWindowTextW(window, GameTitleText);
        else
            SetWindowText(window, ArgString(L, 2));
    }
    return 0;
}

int32_t TMainForm::LoadLuas(lua_State* L) {
    if (lua_gettop(L) >= 3) ApplyProjectConfig(ArgString(L, 3));
    return 0;
}

void TMainForm::ApplyProjectConfig(const std::string& Config) {
    std::string project = ProjectName;
    for (const std::string& item : TextItems(Config)) {
        size_t equals = item.find('=');
        if (equals == std::string::npos) continue;
        std::string key = item.substr(0, equals), value = item.substr(equals + 1);
        if (key == "ProjectName") project = value;
        if (key == "DetalizationMode") SetDetalizationMode("TMainForm.ApplyProjectConfig", value);
    }
    base::SetDecimalSeparator();
    if (!AcceptProjectName("TMainForm.ApplyProjectConfig", project)) return;
    ProjectName = project;
    SetUserFolders(*this, false);
    OpenUserLog(*this, "TMainForm.ApplyProjectConfig");
}

int32_t TMainForm::GetParamsFromCode(lua_State* L) {
    size_t count = GameParams ? GameParams->Items.size() : 0;
    if (!GameParams) LogEngine->AddError("TMainForm.GetParamsFromCode before CreateAppDataFolder");
    // A script function is given 20 free stack places; the pairs may need more.
    if (count > 0 && (count > size_t(INT_MAX / 2) || !lua_checkstack(L, int(2 * count + 1)))) {
        LogEngine->AddError("TMainForm.GetParamsFromCode cannot return " + std::to_string(count) +
                            " pairs");
        count = 0;
    }
    lua_pushinteger(L, lua_Integer(count));
    for (size_t i = 0; i < count; ++i) {
        const tAssItem& item = GameParams->Items[i];
        lua_pushlstring(L, item.Key.data(), item.Key.size());
        lua_pushlstring(L, item.Value.data(), item.Value.size());
    }
    return int32_t(2 * count + 1);
}

int32_t TMainForm::SetParamsToCode(lua_State* L) {
    std::string text = ArgString(L, 1);
    LogEngine->AddHint("TMainForm.A_SetParamsToCode " + text);
    std::string lower = AsciiLower(text);

    std::string detail = ExtractParamValue("detalizationmode", lower);
    if (!detail.empty()) SetDetalizationMode("TMainForm.SetParamsToCode", detail);

    std::string fullscreen = ExtractParamValue("fullscreen", lower);
    if (!fullscreen.empty()) {
        FullScreenMode = fullscreen == "true" ? 1 : 0; // the frame's m_bWindowed reads it
    }

    std::string cursor = ExtractParamValue("customcursor", lower);
    if (!cursor.empty()) {
        bool custom = cursor == "true";
        LogEngine->AddHint("TMainForm.A_SetParamsToCode CustomCursor=" + BoolToText(CustomCursor));
        LogEngine->AddHint("TMainForm.A_SetParamsToCode CustomCursor_local=" + BoolToText(custom));
        CustomCursor = custom;
        LogEngine->AddHint("TMainForm.A_SetParamsToCode 3 CustomCursor=" +
                           BoolToText(CustomCursor));
        ShowSystemCursor(!CustomCursor);
    }

    DebugMode = ExtractParamValue("debugmode", lower) == "true";

    if (!GameParams) {
        LogEngine->AddError("TMainForm.SetParamsToCode before CreateAppDataFolder");
        return 0;
    }
    RebuildFromItems(*GameParams, text);
    SaveGameParams();
    return 0;
}

void TMainForm::SaveGameParams() {
    std::string name = DataFolder + kGameParamsFile;
    if (!GameParams->SaveToFile(name))
        LogEngine->AddError("TMainForm.SaveGameParams cannot write " + name);
}

int32_t TMainForm::GetProfileFromCode(lua_State* L) {
    if (!PlayerProfile)
        LogEngine->AddError("TMainForm.GetProfileFromCode before CreateAppDataFolder");
    std::string text = PlayerProfile ? ProfileText(*PlayerProfile) : "";
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int32_t TMainForm::SetProfileToCode(lua_State* L) {
    std::string text = ArgString(L, 1);
    LogEngine->AddHint("TMainForm.A_SetProfileToCode " + text);
    if (!PlayerProfile) {
        LogEngine->AddError("TMainForm.SetProfileToCode before CreateAppDataFolder");
        return 0;
    }
    RebuildFromItems(*PlayerProfile, text);
    SaveProfile();
    return 0;
}

int32_t TMainForm::SetProfileParam(lua_State* L) {
    std::string text = ArgString(L, 1);
    size_t equals = text.find('=');
    if (equals == std::string::npos) return 0;
    if (!PlayerProfile) {
        LogEngine->AddError("TMainForm.SetProfileParam before CreateAppDataFolder");
        return 0;
    }
    std::string key = text.substr(0, equals), value = text.substr(equals + 1);
    if (PlayerProfile->IndexOf(key) >= 0)
        PlayerProfile->SetValue(key, value);
    else
        PlayerProfile->Add(key, value);
    SaveProfile();
    return 0;
}

void TMainForm::SaveProfile() {
    // The two files of one save, replaced together. A failed save goes unreported, unless it
    // failed for want of descriptors, which costs every later save too.
    bool saved =
        fsys::WriteWholeFiles({{DataFolder + "VornData.cfg", PlayerProfile->GroupBytes(0)},
                               {DataFolder + "Profile.txt", PlayerProfile->GroupBytes(1)}});
    if (!saved && fsys::OutOfDescriptors())
        LogEngine->AddError("TMainForm.SaveProfile cannot write the profile: no file can be "
                            "opened");
}
