// Reading the arguments of a script call. An argument the call did not pass reads as 0, the
// empty text or false; text ends at its first zero byte.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <string_view>

// A script number as a 32-bit integer: rounded to nearest with halves to even and wrapped to
// 32 bits; NaN and infinities give 0.
int32_t ToInt32(double Value);

// The arguments of one call, their count read once: a function that reads many reads them
// through this.
struct TCallArgs {
    lua_State* L;
    int Count;

    explicit TCallArgs(lua_State* L) : L(L), Count(lua_gettop(L)) {}
    double Number(int Index) const { return Index <= Count ? lua_tonumber(L, Index) : 0.0; }
    int32_t Int(int Index) const { return ToInt32(Number(Index)); }
    bool Bool(int Index) const { return Index <= Count && lua_toboolean(L, Index) != 0; }
};

int32_t ArgInt(lua_State* L, int Index);
double ArgNumber(lua_State* L, int Index);
std::string ArgString(lua_State* L, int Index);
// The text without a copy; it lasts while the argument stays on the stack.
std::string_view ArgText(lua_State* L, int Index);
bool ArgBool(lua_State* L, int Index);
