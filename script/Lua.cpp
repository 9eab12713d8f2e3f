#include "script/Lua.h"

#include "core/KelLogEngine.h"

#include <exception>
#include <string_view>
#include <strings.h>

int32_t NoResults(TPublishing*, lua_State*) {
    return 0;
}

namespace {

// Names compare without regard to ASCII case, on at most their first 255 characters.
bool SameName(const std::string& a, const char* b) {
    return ::strncasecmp(a.c_str(), b, 255) == 0;
}

const TPublishedMethod* FindMethod(const TPublishedTable* table, const std::string& name) {
    for (; table; table = table->Base)
        for (size_t i = 0; i < table->Count; ++i)
            if (SameName(name, table->Methods[i].Name)) return &table->Methods[i];
    return nullptr;
}

// A host failure never reaches the script as an error: it is logged, and the call gives the
// method's ordinary failure results in place of whatever it had pushed.
int FailedCall(lua_State* L, const TPublishedMethod& Method, const std::exception& Error) {
    try {
        LogEngine->AddError(std::string("LuaCallBack ") + Method.Name + " failed: " + Error.what());
    } catch (const std::exception&) {
        // Not even the line fits in memory: the results still go back.
    }
    lua_settop(L, 0);
    std::string_view results = Method.Failure ? Method.Failure : "";
    for (char kind : results) {
        if (kind == 'b') lua_pushboolean(L, 0);
        if (kind == 'n') lua_pushinteger(L, 0);
        if (kind == 's') lua_pushliteral(L, "");
        if (kind == 't') lua_newtable(L);
    }
    return int(results.size());
}

} // namespace

TLua::TLua(bool AutoRegister) : AutoRegister(AutoRegister) {
    L = luaL_newstate();
    luaL_openlibs(L);
    if (AutoRegister) AutoRegisterFunctions(this);
}

TLua::~TLua() {
    if (AutoRegister) UnregisterFunctions(this);
    // The state goes first: no closure can run once its callbacks are freed.
    lua_close(L);
    CallbackList.clear();
}

int32_t TLua::DoFile(const std::string& FileName) {
    int32_t result = luaL_loadfile(L, FileName.c_str());
    if (result != 0) return result;
    return lua_pcall(L, 0, LUA_MULTRET, 0);
}

int32_t TLua::DoString(const std::string& Text) {
    int32_t result = luaL_loadstring(L, Text.c_str());
    if (result != 0) return result;
    return lua_pcall(L, 0, LUA_MULTRET, 0);
}

void TLua::RegisterFunction(const std::string& FuncName, const std::string& MethodName,
                            TPublishing* Obj) {
    const std::string& method = MethodName.empty() ? FuncName : MethodName;
    TPublishing* object = Obj ? Obj : this;
    auto callback = std::make_unique<TCallback>();
    callback->Object = object;
    callback->Method = FindMethod(object->PublishedMethods(), method);
    TCallback* raw = callback.get();
    CallbackList.push_back(std::move(callback));

    lua_pushstring(L, FuncName.c_str());
    lua_pushlightuserdata(L, raw);
    lua_pushcclosure(L, LuaCallBack, 1);
    lua_settable(L, LUA_GLOBALSINDEX);
}

void TLua::AutoRegisterFunctions(TPublishing* Obj) {
    const TPublishedTable* table = Obj->PublishedMethods();
    if (!table) return;
    for (size_t i = 0; i < table->Count; ++i)
        RegisterFunction(table->Methods[i].Name, table->Methods[i].Name, Obj);
}

void TLua::UnregisterFunctions(TPublishing* Obj) {
    for (size_t i = CallbackList.size(); i-- > 0;)
        if (CallbackList[i]->Object == Obj) CallbackList.erase(CallbackList.begin() + long(i));
}

const TPublishedTable* TLua::PublishedMethods() const {
    return nullptr;
}

int LuaCallBack(lua_State* L) {
    auto* callback = static_cast<const TCallback*>(lua_topointer(L, lua_upvalueindex(1)));
    if (!callback || !callback->Method) return 0;
    int32_t count = 0;
    try {
        count = callback->Method->Exec(callback->Object, L);
    } catch (const std::exception& error) {
        // Lua's own errors are not std::exception and pass on to Lua.
        return FailedCall(L, *callback->Method, error);
    }
    // Lua takes `count` values from the top: never more than the stack holds.
    int top = lua_gettop(L);
    return count < 0 ? 0 : count > top ? top : count;
}
