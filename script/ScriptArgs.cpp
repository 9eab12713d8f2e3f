#include "script/ScriptArgs.h"

#include <cmath>
#include <cstring>

int32_t ToInt32(double Value) {
    if (!std::isfinite(Value)) return 0;
    double rounded = std::nearbyint(Value); // the default rounding: to nearest, halves to even
    double wrapped = std::fmod(rounded, 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return int32_t(uint32_t(wrapped));
}

int32_t ArgInt(lua_State* L, int Index) {
    return TCallArgs(L).Int(Index);
}

double ArgNumber(lua_State* L, int Index) {
    return TCallArgs(L).Number(Index);
}

std::string ArgString(lua_State* L, int Index) {
    return std::string(ArgText(L, Index));
}

std::string_view ArgText(lua_State* L, int Index) {
    if (Index > lua_gettop(L)) return {};
    const char* text = lua_tostring(L, Index);
    return text ? std::string_view(text) : std::string_view(); // up to the first zero byte
}

bool ArgBool(lua_State* L, int Index) {
    return TCallArgs(L).Bool(Index);
}
