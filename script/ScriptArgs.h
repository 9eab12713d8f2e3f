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

int32_t ArgInt(lua_State* L, int Index);
double ArgNumber(lua_State* L, int Index);
std::string ArgString(lua_State* L, int Index);
// The text without a copy; it lasts while the argument stays on the stack.
std::string_view ArgText(lua_State* L, int Index);
bool ArgBool(lua_State* L, int Index);
