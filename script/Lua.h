// The layer between Lua 5.1 and the host's objects: a state with the standard libraries that
// runs script text, and the publishing of an object's methods as Lua global functions.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPublishing;

// A published method as scripts call it: it reads its arguments from the stack, pushes its
// results and returns their count.
using TPublishedCall = int32_t (*)(TPublishing* Obj, lua_State* L);

struct TPublishedMethod {
    const char* Name;
    TPublishedCall Exec;
    // The results of a call that fails (out of memory, say), one letter each: "b" false, "n"
    // 0, "s" the empty text, "t" an empty table; none when null.
    const char* Failure = nullptr;
};

// The ordered table of the methods a class itself publishes, with the table of its base
// class (or nullptr).
struct TPublishedTable {
    const TPublishedTable* Base;
    const TPublishedMethod* Methods;
    size_t Count;
};

// An object whose class publishes methods to scripts.
class TPublishing {
public:
    virtual ~TPublishing() = default;
    // The table of the object's own class.
    virtual const TPublishedTable* PublishedMethods() const = 0;
};

// The entry of a table for a member function `int32_t Method(lua_State*)`.
template <typename Class, int32_t (Class::*Method)(lua_State*)>
int32_t Publish(TPublishing* Obj, lua_State* L) {
    return (static_cast<Class*>(Obj)->*Method)(L);
}

// The entry of a table for a method that does nothing when a script calls it.
int32_t NoResults(TPublishing* Obj, lua_State* L);

class TCallback {
public:
    TPublishing* Object = nullptr;
    const TPublishedMethod* Method = nullptr; // null when the object has no method of the name
};

class TLua : public TPublishing {
public:
    explicit TLua(bool AutoRegister);
    ~TLua() override;
    TLua(const TLua&) = delete;
    TLua& operator=(const TLua&) = delete;

    bool AutoRegister;
    std::vector<std::unique_ptr<TCallback>> CallbackList;
    lua_State* L = nullptr;

    virtual int32_t DoFile(const std::string& FileName);
    // Compiles and runs a text whose chunk name is the text itself; 0 on success, else a
    // Lua error code with the message on top of the stack.
    virtual int32_t DoString(const std::string& Text);
    // Makes the global FuncName call Obj's published method MethodName (FuncName when
    // empty; the state object itself when Obj is null).
    virtual void RegisterFunction(const std::string& FuncName, const std::string& MethodName = "",
                                  TPublishing* Obj = nullptr);
    void AutoRegisterFunctions(TPublishing* Obj);
    void UnregisterFunctions(TPublishing* Obj);

    const TPublishedTable* PublishedMethods() const override;
};

// The C function of every registered closure.
int LuaCallBack(lua_State* L);
