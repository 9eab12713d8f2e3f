#include "script/StringMemo.h"

TStringMemo::TStringMemo(lua_State* L, size_t Slots) : L_(L), mask_(Slots - 1), entries_(Slots) {
    lua_newtable(L);
    table_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

void TStringMemo::Store(int Index, const char* Text, int32_t Value, uint64_t Stamp) {
    if (Index < 0) Index = lua_gettop(L_) + 1 + Index;
    const size_t slot = SlotOf(Text);
    lua_rawgeti(L_, LUA_REGISTRYINDEX, table_);
    lua_pushvalue(L_, Index);
    lua_rawseti(L_, -2, int(slot) + 1); // the string held before in this slot may go
    lua_pop(L_, 1);
    entries_[slot] = {Text, Stamp, Value};
}
