#include "host/main.h"

#include "core/Base.h"
#include "core/CUnit.h"
#include "core/HostSettings.h"
#include "core/KelLogEngine.h"
#include "core/KelParser.h"
#include "core/Random.h"
#include "core/SFunctions.h"
#include "host/Clock.h"
#include "host/ProcessState.h"
#include "platform/fs/Path.h"
#include "platform/win/CodePage.h"
#include "renderer/KelTextureEngine3D.h"
#include "renderer/Stacks.h"
#include "script/MyLua.h"
#include "script/StringMemo.h"

#include <algorithm>
#include <strings.h>

namespace {

const char* const kBundleFile = "AllLua.lua";
const char* const kScrambledBundleFile = "AllLua.luac";

std::vector<std::string> ReadLines(const std::string& name, bool& ok) {
    std::string bytes;
    ok = fsys::ReadWholeFile(name, bytes);
    return TextToLines(bytes);
}

bool EndsWithLua(const std::string& name) {
    return name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".lua") == 0;
}

// A bundle that is there but cannot be run ends the start.
[[noreturn]] void StopOnBundleError(const std::string& Problem) {
    std::string error = "TMainForm.CreateResources_Testing " + Problem;
    LogEngine->AddError(error);
    HaltAfterError(error);
}

} // namespace

TMainForm::TMainForm() = default;
TMainForm::~TMainForm() {
    // Workers still under way stop before the script engine their replies would reach goes,
    // whatever the order of the members; what holds strings of its state goes before it.
    OnlineRequests.reset();
    PictureKeys.reset();
    PictureNames.reset();
    ScriptEngine.reset();
}

void TMainForm::FormCreate(THostFrame*) {
    if (!GetTaskbarRect(&TaskbarRect)) TaskbarRect = RECT{};
    SurveyOpened = false;
    SystemCursorShown = 1;
    Paused = false;
    LastPauseLength = 0;
    LoadingProgress = 0;
    Loading = false;
    FPSMax = 0;
    FirstPictureTime = 0;
    ShowOverlay = false;
    BaseTick = GetTickCount();
    LoadingStartTick = 0;
    Stacks.CurrentGroup = -1;
    Stacks.ResetCurrentGroup();
    FullScreenMode = StartFullScreen;
    ShowSystemCursor(true);
    ShowSystemCursor(false);
    GameTickCount();
    GameTickCount();
    Randomize();
    ViewerSettings.Effects.clear();

    fsys::SetCurrentDirectory(ProgramDir);
    LoadHostSettings(ProgramDir);
    DataPath = "data\\";
    if (!fsys::DirectoryExists("data\\") && fsys::DirectoryExists("..\\bin\\data\\"))
        DataPath = "..\\bin\\data\\";
    SurfaceEngine = std::make_unique<TKelSurfaceEngine3D>(
        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), FullScreenMode, 0, 0, 1280,
        1024, DataPath);
}

void TMainForm::CreateResources_Testing() {
    base::SetDecimalSeparator();
    Stacks.ResetCurrentGroup();
    Stacks.GroupAlpha = 1;

    std::string previous = fsys::CurrentDirectory();
    fsys::SetCurrentDirectory(ProgramDir);
    PictureKeys.reset();
    PictureNames.reset();
    ScriptEngine = std::make_unique<TMyLua>(false);
    PictureKeys = std::make_unique<TStringMemo>(ScriptEngine->L, 32);
    PictureNames = std::make_unique<TStringMemo>(ScriptEngine->L, 256);
    fsys::SetCurrentDirectory(previous);
    ScriptEngine->AutoRegisterFunctions(this);

    std::vector<std::string> bundle = ReadBundle();
    ReadGameTitle();
    AppendSoundLines(bundle);
    ParseTextureTable(bundle);
    ScriptEngine->Start(bundle);

    uint32_t wall = WallClockMs; // as it stood when the call was prepared
    ScriptEngine->StartEngine(int32_t(GameTickCount()), StartEffects, StartScene, wall);
}

std::vector<std::string> TMainForm::ReadBundle() {
    std::string plain = DataPath + kBundleFile, scrambled = DataPath + kScrambledBundleFile;
    const std::string& key = HostSettings().BundleKey;
    if (fsys::FileExists(plain)) {
        bool ok = false;
        std::vector<std::string> lines = ReadLines(plain, ok);
        if (!ok) StopOnBundleError("cannot read " + plain);
        if (!fsys::WriteWholeFile(scrambled, ScrambleStream(LinesToText(lines), key)))
            LogEngine->AddWarning("TMainForm.CreateResources_Testing cannot write " + scrambled);
        return lines;
    }
    if (fsys::FileExists(scrambled)) {
        std::string bytes;
        if (!fsys::ReadWholeFile(scrambled, bytes)) StopOnBundleError("cannot read " + scrambled);
        std::string text = ScrambleStream(bytes, key);
        // The copy holds lines each ended by CR LF, and a line may hold any control byte. A
        // wrong key gives the text with every 8 bytes XORed by one pattern, which breaks that
        // form.
        std::vector<std::string> lines = TextToLines(text);
        if (LinesToText(lines) != text)
            StopOnBundleError(scrambled + " does not unscramble to text (wrong BundleKey?)");
        return lines;
    }
    LogEngine->AddHint("data\\AllLua.lua not exist ");
    HaltAfterError("no script bundle: neither " + plain + " nor " + scrambled + " exists");
}

void TMainForm::ReadGameTitle() {
    GameTitleText.clear();
    std::string name = DataPath + "Game title.txt";
    if (!fsys::FileExists(name)) return;
    TKelParser parser;
    try {
        parser.LoadFromFile(name);
    } catch (const EFileOpenError&) {
        LogEngine->AddWarning("TMainForm.CreateResources_Testing cannot read " + name);
        return;
    }
    if (parser.Tags.empty()) return;
    if (TKelXMLTag* title = parser.Tags.front()->FindTag("GameTitle"))
        GameTitleText = codepage::Utf8ToUtf16(title->Text);
}

void TMainForm::AppendSoundLines(std::vector<std::string>& Bundle) {
    std::string name = DataPath + "sounds\\soundsID.lua";
    if (!fsys::DirectoryExists(DataPath) || !fsys::DirectoryExists(DataPath + "sounds") ||
        !fsys::FileExists(name))
        return;
    bool ok = false;
    std::vector<std::string> lines = ReadLines(name, ok);
    if (!ok) LogEngine->AddWarning("TMainForm.CreateResources_Testing cannot read " + name);
    Bundle.insert(Bundle.end(), lines.begin(), lines.end());
}

int32_t TMainForm::ReLoadLua(lua_State*) {
    std::vector<std::string> names{"KelInterfaceTemplatesEngine.lua"};
    for (const std::string& name : fsys::ListDirectory(".", fsys::TEntries::Files)) {
        if (!EndsWithLua(name) || name == kBundleFile || name == kScrambledBundleFile) continue;
        bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& other) {
            return ::strcasecmp(other.c_str(), name.c_str()) == 0;
        });
        if (!listed) names.push_back(name);
    }

    std::vector<std::string> combined;
    for (const std::string& name : names) {
        bool ok = false;
        std::vector<std::string> lines = ReadLines(name, ok);
        if (!ok) {
            LogEngine->AddWarning("TMainForm.ReLoadLua cannot read " + name);
            continue;
        }
        combined.insert(combined.end(), lines.begin(), lines.end());
        LogEngine->AddHint("LoadFromFile " + name);
    }
    std::string text = LinesToText(combined);
    if (!fsys::WriteWholeFile(kBundleFile, text))
        LogEngine->AddWarning(std::string("TMainForm.ReLoadLua cannot write ") + kBundleFile);
    lua_State* state = ScriptEngine->L;
    int top = lua_gettop(state);
    ScriptEngine->DoString(text); // errors of the reloaded text are not reported
    lua_settop(state, top);
    ScriptEngine->SendKeyDown(116, 0);
    return 0;
}

void TMainForm::SaveGameBeforeGame() {
    if (ScriptEngine) ScriptEngine->SendEvent("G_EndGame", TErrorPolicy::LogAndExit);
}

void TMainForm::ShowSystemCursor(bool Show) {
    if (Show && SystemCursorShown == 0) {
        ::ShowCursor(true);
        SystemCursorShown = 1;
    } else if (!Show && SystemCursorShown == 1) {
        ::ShowCursor(false);
        SystemCursorShown = 0;
    }
}
