// The scripts' own log, data files, language, dialog list, links, bonus files, dates and
// UTF-8 conversions.
#include "core/KelLogEngine.h"
#include "core/SFunctions.h"
#include "host/main.h"
#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"
#include "platform/win/Shell.h"
#include "script/ScriptArgs.h"
#include "settings/CodeUnits.h"
#include "settings/DateText.h"
#include "settings/FileNames.h"

#include <cstdio>

namespace {

// A script's file name that would lead out of the folder it is meant for is refused.
bool Confined(const std::string& Operation, const std::string& Name) {
    if (StaysInside(Name)) return true;
    LogEngine->AddError(Operation + " refuses the file name " + Name);
    return false;
}

void PushString(lua_State* L, const std::string& Text) {
    lua_pushlstring(L, Text.data(), Text.size());
}

// A game's file name (with "\" and any letter case) opens as the file it names, by its full
// path so that the opener cannot take it for an option; anything else is a link. The scripts
// write both in the code page, the opener takes UTF-8 like the file system.
void OpenThroughShell(const std::string& Text) {
    std::string name = fsys::DiskName(Text);
    if (!fsys::FileExists(name)) {
        ShellOpen(name);
        return;
    }
    std::string path = fsys::ResolvePath(name);
    ShellOpen(path[0] == '/' ? path : fsys::CurrentDirectory() + "/" + path);
}

bool AppendLine(const std::string& Name, const std::string& Text) {
    FILE* f = fsys::OpenRegularFile(Name, "ab");
    if (!f) return false;
    std::string line = Text + "\r\n";
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    ok = std::fflush(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

// Empties an existing file where it is, for when no new file can be made in its place (no
// free inode); false when there is no such file or it cannot be emptied.
bool EmptyInPlace(const std::string& Name) {
    if (!fsys::FileExists(Name)) return false;
    FILE* f = fsys::OpenRegularFile(Name, "wb");
    return f && std::fclose(f) == 0;
}

// The last line that is neither empty nor a comment.
std::string LanguageOf(const std::string& Bytes) {
    std::string language;
    for (const std::string& line : TextToLines(Bytes))
        if (!line.empty() && line.compare(0, 2, "--") != 0) language = line;
    return language;
}

} // namespace

void TMainForm::OpenUrlByString(const std::string& Path) {
    OpenThroughShell(Path);
}

int32_t TMainForm::InitLogFile(lua_State* L) {
    std::string name = ArgString(L, 1);
    ScriptLogFile.clear();
    if (!Confined("TMainForm.InitLogFile", name)) return 0;
    ScriptLogFile = DataFolder + fsys::DiskName(name);
    if (!fsys::WriteWholeFile(ScriptLogFile, "") && !EmptyInPlace(ScriptLogFile))
        LogEngine->AddWarning("TMainForm.InitLogFile cannot create " + ScriptLogFile);
    return 0;
}

int32_t TMainForm::WriteToLogFile(lua_State* L) {
    if (ScriptLogFile.empty())
        LogEngine->AddWarning("TMainForm.WriteToLogFile without a log file from InitLogFile");
    else if (!AppendLine(ScriptLogFile, ArgString(L, 1)))
        LogEngine->AddWarning("TMainForm.WriteToLogFile cannot write " + ScriptLogFile);
    return 0;
}

int32_t TMainForm::GetCurrentLanguage(lua_State* L) {
    std::string bytes;
    fsys::ReadWholeFile(ProgramDir + "/lng.cfg", bytes);
    PushString(L, LanguageOf(bytes));
    return 1;
}

int32_t TMainForm::GetDialogList(lua_State* L) {
    std::string list;
    for (const std::string& name :
         GameNames(PlainSubfolders(ProgramFolder + "History"), "TMainForm.GetDialogList"))
        list += name + ";";
    PushString(L, list);
    return 1;
}

int32_t TMainForm::OpenUrl(lua_State* L) {
    OpenUrlByString(ArgString(L, 1));
    return 0;
}

int32_t TMainForm::WSurvey_BOk(lua_State*) {
    if (!fsys::FileExists("survey.url")) return 0;
    OpenUrlByString("survey.url");
    SurveyOpened = true;
    return 0;
}

int32_t TMainForm::JumpUrl(lua_State* L) {
    std::string url = ArgString(L, 1);
    lua_settop(L, 0);
    OpenThroughShell(url);
    return 0;
}

int32_t TMainForm::SaveFile(lua_State* L) {
    std::string file = ArgString(L, 1);
    std::string folder = lua_gettop(L) >= 3 ? ArgString(L, 3) : "QuillmossMarbleOrchard";
    if (!Confined("TMainForm.SaveFile", file) || !Confined("TMainForm.SaveFile", folder)) return 0;
    std::string source = ProgramFolder + fsys::DiskName("data\\BonusContent\\" + file);
    if (!fsys::FileExists(source)) return 0;
    // Without a documents folder the copy would land in the file system's root.
    if (DocumentsFolder.empty()) {
        LogEngine->AddError("TMainForm.SaveFile without a documents folder");
        return 0;
    }
    std::string target = DocumentsFolder + "/Brightfen/" + fsys::DiskName(folder) + "/";
    std::string bytes;
    if (fsys::ForceDirectories(target) && fsys::ReadWholeFile(source, bytes))
        fsys::WriteWholeFile(target + fsys::DiskName(file), bytes);
    return 0;
}

int32_t TMainForm::NumberToDate(lua_State* L) {
    std::string seconds = ArgString(L, 1);
    lua_settop(L, 0);
    std::optional<std::string> date = SecondsToDateText(seconds);
    if (!date) LogEngine->AddWarning("TMainForm.NumberToDate " + seconds + " is no number");
    PushString(L, date.value_or(""));
    return 1;
}

int32_t TMainForm::DateToNumber(lua_State* L) {
    uint16_t part[7];
    for (int i = 0; i < 7; ++i) part[i] = uint16_t(ArgInt(L, i + 1));
    lua_settop(L, 0);
    lua_pushnumber(L, DateToSeconds(part[0], part[1], part[2], part[3], part[4], part[5], part[6]));
    return 1;
}

int32_t TMainForm::CodesToUTF8(lua_State* L) {
    std::vector<uint16_t> units;
    if (lua_istable(L, 1)) {
        for (lua_pushnil(L); lua_next(L, 1) != 0; lua_pop(L, 1))
            units.push_back(uint16_t(ToInt32(lua_tonumber(L, -1))));
    }
    lua_settop(L, 0);
    PushString(L, EncodeCodeUnits(units));
    return 1;
}

int32_t TMainForm::UTF8ToCodes(lua_State* L) {
    std::vector<uint16_t> units = DecodeCodeUnits(ArgString(L, 1));
    lua_settop(L, 0);
    lua_createtable(L, int(units.size()), 0);
    for (size_t i = 0; i < units.size(); ++i) {
        lua_pushinteger(L, units[i]);
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

int32_t TMainForm::DataFromFile(lua_State* L) {
    std::string name = ArgString(L, 1), bytes;
    std::string path = DataFolder + fsys::DiskName(name);
    if (Confined("TMainForm.DataFromFile", name) && fsys::FileExists(path) &&
        !fsys::ReadWholeFile(path, bytes))
        LogEngine->AddWarning("TMainForm.DataFromFile cannot read " + path);
    std::string text = LinesToText(TextToLines(bytes));
    if (text.size() >= 2) text.resize(text.size() - 2);
    PushString(L, text);
    return 1;
}

int32_t TMainForm::DataToFile(lua_State* L) {
    std::string name = ArgString(L, 1);
    bool written = Confined("TMainForm.DataToFile", name) &&
                   fsys::WriteWholeFile(fsys::DiskName(name), ArgString(L, 2));
    if (!written && StaysInside(name))
        LogEngine->AddWarning("TMainForm.DataToFile cannot write " + name);
    lua_pushboolean(L, written);
    return 1;
}
