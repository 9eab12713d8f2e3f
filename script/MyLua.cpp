#include "script/MyLua.h"

#include "core/KelLogEngine.h"
#include "platform/win/Win.h"

namespace {

void Push(lua_State* L, const TEventArg& arg) {
    if (auto* i = std::get_if<int32_t>(&arg))
        lua_pushinteger(L, *i);
    else if (auto* n = std::get_if<double>(&arg))
        lua_pushnumber(L, *n);
    else if (auto* s = std::get_if<std::string>(&arg))
        lua_pushstring(L, s->c_str()); // up to its first zero byte
    else
        lua_pushboolean(L, std::get<bool>(arg));
}

std::string MessageOnTop(lua_State* L) {
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    return text ? std::string(text, length) : std::string();
}

// The mouse's further values follow only when they carry something.
std::vector<TEventArg> MouseArgs(double X, double Y, double A, double B) {
    if (A != 0 && B != 0) return {X, Y, A, B};
    return {X, Y};
}

// The line number written before the first ":" of a text; false when it is none.
bool ReadLineNumber(const std::string& Text, long& Line) {
    std::string digits = Text.substr(0, Text.find(':'));
    if (digits.empty() || digits.size() > 9) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    Line = std::stol(digits);
    return true;
}

} // namespace

TMyLua::TMyLua(bool AutoRegister) : TLua(AutoRegister) {}

bool TMyLua::SendEvent(const std::string& Name, TErrorPolicy Policy,
                       std::initializer_list<TEventArg> Args) {
    return SendEvent(Name, Policy, std::vector<TEventArg>(Args));
}

bool TMyLua::SendEvent(const std::string& Name, TErrorPolicy Policy,
                       const std::vector<TEventArg>& Args) {
    lua_getfield(L, LUA_GLOBALSINDEX, Name.c_str());
    bool missing = lua_isnil(L, -1);
    for (const TEventArg& arg : Args) Push(L, arg);
    if (lua_pcall(L, int(Args.size()), 0, 0) == 0) return true;
    std::string message = MessageOnTop(L);
    // Lua's message for calling nil does not say what was called.
    if (missing) message += " (missing event function " + Name + ")";
    switch (Policy) {
    case TErrorPolicy::LogAndExit: WriteErrorLines(message); HaltAfterError(message);
    case TErrorPolicy::LogAndGoOn: WriteErrorLines(message); break;
    case TErrorPolicy::Ignore: break;
    case TErrorPolicy::ExitWithoutLog: Halt(0);
    }
    lua_pop(L, 1);
    return false;
}

void TMyLua::Start(const std::vector<std::string>& Lines) {
    Script = Lines;
    std::string text;
    for (const std::string& line : Lines) text += line + "\r\n";
    if (DoString(text) != 0) {
        std::string message = MessageOnTop(L);
        WriteErrorLines(message);
        HaltAfterError(message);
    }
}

void TMyLua::StartEngine(int32_t Time, const std::string& StartEffects,
                         const std::string& StartScene, uint32_t Wall) {
    SendEvent("A_Init", TErrorPolicy::LogAndExit,
              {Time, 0, 2, 1, StartEffects, StartScene, double(Wall)});
    Started = true;
}

void TMyLua::Loading(int32_t Time, int32_t Progress) {
    SendEvent("A_Loading", TErrorPolicy::LogAndExit, {Time, Progress});
}

void TMyLua::Update(int32_t Time, uint32_t Wall) {
    SendEvent("A_Update", TErrorPolicy::LogAndExit, {Time, double(Wall)});
}

void TMyLua::MouseMove(double X1, double Y1, double X2, double Y2, double A, double B, double C,
                       double D) {
    std::vector<TEventArg> args{X1, Y1, X2, Y2};
    if (A != 0 || B != 0 || C != 0 || D != 0) args.insert(args.end(), {A, B, C, D});
    SendEvent("A_MouseMove", TErrorPolicy::LogAndExit, args);
}

void TMyLua::SendMouseDown(double X, double Y, double A, double B) {
    SendEvent("A_MouseDown", TErrorPolicy::LogAndExit, MouseArgs(X, Y, A, B));
}

void TMyLua::SendMouseUp(double X, double Y, double A, double B) {
    SendEvent("A_MouseUp", TErrorPolicy::LogAndExit, MouseArgs(X, Y, A, B));
}

void TMyLua::SendMouseWhell(int32_t Delta, int32_t Sign) {
    double delta = Sign < 0 ? -double(Delta) : double(Delta);
    SendEvent("A_MouseWhell", TErrorPolicy::LogAndExit, {delta});
}

void TMyLua::SendKeyDown(uint16_t Key, uint16_t Code) {
    SendEvent("A_KeyDown", TErrorPolicy::Ignore, {int32_t(Key), int32_t(Code)});
}

void TMyLua::SendKeyUp(uint16_t Key) {
    SendEvent("A_KeyUp", TErrorPolicy::LogAndExit, {int32_t(Key)});
}

void TMyLua::SendKeyPress(char Ch) {
    SendEvent("A_KeyPress", TErrorPolicy::LogAndExit, {std::string(1, Ch)});
}

void TMyLua::WriteErrorLines(const std::string& Msg) {
    LogEngine->AddError(Msg);
    size_t marker = Msg.find("]:");
    if (marker == std::string::npos) return;
    long line = 0;
    if (!ReadLineNumber(Msg.substr(marker + 2), line)) return;
    // Two lines before the failing one, the line itself and three after; the script's last
    // line is never listed.
    long listable = long(Script.size()) - 1;
    for (long i = std::max(line - 3, 0L); i <= line + 2 && i < listable; ++i) {
        std::string number = std::to_string(i + 1);
        int blanks = 6 - int(number.size());
        LogEngine->AddLog(std::string(blanks > 0 ? size_t(blanks) : 0, ' ') + "[" + number +
                          "]: " + Script[size_t(i)]);
    }
}
