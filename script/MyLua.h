// The game's script engine: runs the bundle once, then calls the scripts' event functions in
// protected mode and reports their errors with the script lines around them.
#pragma once

#include "script/Lua.h"

#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

// What an event's failure leads to.
enum class TErrorPolicy {
    LogAndExit,     // the error and its lines are logged, the process ends with code 0
    LogAndGoOn,     // the error and its lines are logged, the game goes on
    Ignore,         // nothing is logged, the game goes on
    ExitWithoutLog, // the process ends with code 0 at once
};

// One argument of an event: an integer, a number, a text or a Boolean.
using TEventArg = std::variant<int32_t, double, std::string, bool>;

class TMyLua : public TLua {
public:
    explicit TMyLua(bool AutoRegister);

    bool Started = false;
    std::vector<std::string> Script; // the lines that Start ran

    void Start(const std::vector<std::string>& Lines);
    void StartEngine(int32_t Time, const std::string& StartEffects, const std::string& StartScene,
                     uint32_t Wall);
    void Loading(int32_t Time, int32_t Progress);
    void Update(int32_t Time, uint32_t Wall);
    void MouseMove(double X1, double Y1, double X2, double Y2, double A, double B, double C,
                   double D);
    void SendMouseDown(double X, double Y, double A, double B);
    void SendMouseUp(double X, double Y, double A, double B);
    void SendMouseWhell(int32_t Delta, int32_t Sign);
    void SendKeyDown(uint16_t Key, uint16_t Code);
    void SendKeyUp(uint16_t Key);
    void SendKeyPress(char Ch);
    void WriteErrorLines(const std::string& Msg);

    // Calls the global function `Name` with the arguments and applies the policy when it
    // fails; a missing function fails like any script error. Returns whether it succeeded.
    bool SendEvent(const std::string& Name, TErrorPolicy Policy,
                   std::initializer_list<TEventArg> Args = {});
    bool SendEvent(const std::string& Name, TErrorPolicy Policy,
                   const std::vector<TEventArg>& Args);
};
