/*
 * Runs Lua chunks in real interpreter states and checks what passes between script and host:
 * results, failures, messages and event arguments. The first tests publish methods of small
 * classes, register them on an object and call them from chunks; Results turns what a chunk
 * returns into text. The Engine fixture goes the other way: it loads a script bundle, sends engine
 * events and reads back what the script stored in a global. Where log lines matter, the TestLog
 * exists before the action that writes them.
 */
#include "common/ExpectHalt.h"
#include "common/TestLog.h"
#include "script/Lua.h"
#include "script/MyLua.h"
#include "script/ScriptArgs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

// A class that publishes a few methods, and a subclass with one of its own.
class Sample : public TPublishing {
public:
    // The returned 2 is the number of results, counted from the top of the stack, so it has to
    // agree with the pushes. Arguments lying below them are not returned.
    int32_t Two(lua_State* L) {
        lua_pushinteger(L, 1);
        lua_pushstring(L, "two");
        return 2;
    }
    int32_t Throws(lua_State*) { throw std::runtime_error("host failure"); }
    // Pushes a value before throwing, which shows that a partial result is dropped: the script
    // gets the failure results of the table entry and not this string.
    int32_t RunsOutOfMemory(lua_State* L) {
        lua_pushstring(L, "half a result");
        throw std::bad_alloc();
    }
    // Claims 50 results after pushing one, more than the stack holds; called without arguments it
    // yields just the 7.
    int32_t Overcounts(lua_State* L) {
        lua_pushinteger(L, 7);
        return 50;
    }
    const TPublishedTable* PublishedMethods() const override;
};

// The optional third field lists what a failed call returns, one letter per value: "bnst" gives
// false, 0, an empty string and an empty table. An entry without it returns nothing on failure.
const TPublishedMethod kSampleMethods[] = {
    {"Two", Publish<Sample, &Sample::Two>},
    {"Throws", Publish<Sample, &Sample::Throws>},
    {"Overcounts", Publish<Sample, &Sample::Overcounts>},
    {"RunsOutOfMemory", Publish<Sample, &Sample::RunsOutOfMemory>, "bnst"},
};
// The count has to match the array, as the pointer carries no length. The null first field means
// there is no base class table to go on to.
const TPublishedTable kSampleTable{nullptr, kSampleMethods, 4};
const TPublishedTable* Sample::PublishedMethods() const {
    return &kSampleTable;
}

class Derived : public Sample {
public:
    int32_t Own(lua_State*) { return 0; }
    const TPublishedTable* PublishedMethods() const override;
};
const TPublishedMethod kDerivedMethods[] = {{"Own", Publish<Derived, &Derived::Own>}};
// The link to the Sample table lets a lookup by name continue from Own to the inherited methods.
const TPublishedTable kDerivedTable{&kSampleTable, kDerivedMethods, 1};
const TPublishedTable* Derived::PublishedMethods() const {
    return &kDerivedTable;
}

// The values a chunk returns, as text.
std::string Results(TLua& lua, const std::string& chunk) {
    // Remembering the height lets the helper work on a stack that already holds values; only
    // entries above it are results, and settop restores it at the end.
    int top = lua_gettop(lua.L);
    EXPECT_EQ(lua.DoString(chunk), 0) << lua_tostring(lua.L, -1);
    std::string out;
    for (int i = top + 1; i <= lua_gettop(lua.L); ++i) {
        // lua_tostring gives null for booleans, nil, tables and functions, so these appear as
        // their type name: a returned false reads "boolean", while 1 and "two" read "1,two".
        const char* text = lua_tostring(lua.L, i);
        out += (i > top + 1 ? "," : "") + std::string(text ? text : luaL_typename(lua.L, i));
    }
    lua_settop(lua.L, top);
    return out;
}

TEST(Lua, PublishesExactlyTheClassOwnMethods) {
    TLua lua(false);
    Derived object;
    lua.AutoRegisterFunctions(&object);
    EXPECT_EQ(Results(lua, "return type(Own), type(Two)"), "function,nil");
    // An explicit registration finds a base class's method, whatever the case of its name.
    lua.RegisterFunction("two", "tWO", &object);
    EXPECT_EQ(Results(lua, "return two()"), "1,two");
}

TEST(Lua, ResultsAreWhatTheMethodPushed) {
    TLua lua(false);
    Sample object;
    lua.AutoRegisterFunctions(&object);
    // The first call is the last argument of select, so all its results are counted: 2, without
    // the 9 and 8 passed in. The closing Two() expands to both of its values.
    EXPECT_EQ(Results(lua, "return select('#', Two(9, 8)), Two()"), "2,1,two");
    EXPECT_EQ(Results(lua, "return select('#', Throws())"), "0");
    EXPECT_EQ(Results(lua, "return select('#', Overcounts())"), "1"); // clamped to the stack
}

TEST(Lua, AFailedHostCallGivesItsFailureResultsAndIsLogged) {
    TestLog log;
    TLua lua(false);
    Sample object;
    lua.AutoRegisterFunctions(&object);
    // tostring and the brackets make the values readable: a bare false would show as "boolean" and
    // an empty string as nothing. next(t) is nil because the table is empty.
    EXPECT_EQ(Results(lua,
                      "local b, n, s, t = RunsOutOfMemory(1, 2) "
                      "return select('#', RunsOutOfMemory()), tostring(b), n, '[' .. s .. ']', "
                      "type(t), next(t)"),
              "4,false,0,[],table,nil");
    // A host exception does not turn into a Lua error: the chunk runs to its end and simply
    // returns nothing.
    EXPECT_EQ(Results(lua, "Throws()"), "");
    // RunsOutOfMemory fails twice above, so the log may hold more lines than the two named here; a
    // superset match allows that.
    EXPECT_THAT(log.Lines(), ::testing::IsSupersetOf(
                                 {".ERROR !!! LuaCallBack RunsOutOfMemory failed: std::bad_alloc",
                                  ".ERROR !!! LuaCallBack Throws failed: host failure"}));
}

TEST(Lua, UnknownMethodAndSecondRegistration) {
    TLua lua(false);
    Sample object;
    // Registering an unknown method still creates a callable global, which returns no results.
    lua.RegisterFunction("Missing", "", &object);
    EXPECT_EQ(Results(lua, "return select('#', Missing(1, 2))"), "0");
    lua.RegisterFunction("Twice", "Two", &object);
    lua.RegisterFunction("Twice", "Overcounts", &object);
    EXPECT_EQ(Results(lua, "return Twice()"), "7");
    // The later registration takes over the global, but the list keeps an entry for each call: one
    // for Missing and two for Twice. Unregistering by object then removes all three.
    EXPECT_EQ(lua.CallbackList.size(), 3u);
    lua.UnregisterFunctions(&object);
    EXPECT_TRUE(lua.CallbackList.empty());
}

TEST(Lua, SyntaxErrorNamesTheChunk) {
    TLua lua(false);
    EXPECT_NE(lua.DoString("x = = 1\nreturn"), 0);
    std::string message = lua_tostring(lua.L, -1);
    // rfind from position 0 can match only at the start, so this tests a prefix. Lua names a
    // string chunk after its first line and adds dots when more text follows, which is why the
    // chunk has a second line.
    EXPECT_EQ(message.rfind("[string \"x = = 1...\"]:1:", 0), 0u) << message;
}

TEST(Lua, EveryStandardLibrary) {
    TLua lua(false);
    // One member stands for each library. If a library were not loaded, indexing its nil global
    // would fail the whole chunk.
    EXPECT_EQ(Results(lua, "return type(io.open), type(os.time), type(debug.traceback), "
                           "type(string.format), type(table.insert), type(math.floor), "
                           "type(package.loaded), type(coroutine.create)"),
              "function,function,function,function,function,function,table,function");
}

TEST(Lua, ScriptErrorsInsideHostCallsStayLuaErrors) {
    // A Lua error raised while a published method runs (here by the script it calls) is not
    // swallowed by the trampoline: the script sees it.
    struct Caller : TPublishing {
        int32_t CallBack(lua_State* L) {
            // The script's function is on top of the stack, so a call with 0 arguments runs it
            // directly. When it raises an error, control leaves here and the return is not
            // reached.
            lua_call(L, 0, 0);
            return 0;
        }
        const TPublishedTable* PublishedMethods() const override { return &table; }
        TPublishedMethod method{"CallBack", Publish<Caller, &Caller::CallBack>};
        // Points at the member of this very object; a copied Caller would still refer to the first
        // one's method.
        TPublishedTable table{nullptr, &method, 1};
    } caller;
    TLua lua(false);
    lua.AutoRegisterFunctions(&caller);
    // pcall gives false, shown as "boolean", and then the message. This chunk is a single line,
    // but too long for a chunk name, so Lua shortens it.
    EXPECT_EQ(Results(lua, "return pcall(CallBack, function() error('boom') end)"),
              "boolean,[string \"return pcall(CallBack, function() error('bo...\"]:1: boom");
}

TEST(ScriptArgs, IntegerConversion) {
    struct Case {
        double value;
        int32_t result;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Larger values keep their low
    // 32 bits: 4294967301 is 2^32 + 5 and gives 5, and -2147483649 wraps to INT32_MAX. As a
    // double, 1e300 is a multiple of 2^32, so it gives 0.
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-0.5, 0},
        {1.4999, 1},
        {nan, 0},
        {inf, 0},
        {-inf, 0},
        {4294967301.0, 5},
        {2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MAX},
        {1e300, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ToInt32(c.value), c.result) << c.value;
}

TEST(ScriptArgs, MissingArgumentsAndText) {
    lua_State* L = luaL_newstate();
    lua_pushnumber(L, 7.5);
    // The explicit length carries the zero byte into Lua; lua_pushstring would already stop there.
    lua_pushlstring(L, "ab\0cd", 5);
    lua_pushboolean(L, 1);
    EXPECT_EQ(ArgInt(L, 1), 8);
    EXPECT_EQ(ArgString(L, 1), "7.5");
    EXPECT_EQ(ArgString(L, 2), "ab"); // text ends at its first zero byte
    EXPECT_TRUE(ArgBool(L, 3));
    // Index 4 lies past the last pushed value: a missing argument reads as 0, empty text or false.
    EXPECT_EQ(ArgInt(L, 4), 0);
    EXPECT_EQ(ArgString(L, 4), "");
    EXPECT_FALSE(ArgBool(L, 4));
    EXPECT_EQ(ArgInt(L, 2), 0);
    lua_close(L);
}

// ---------------------------------------------------------------- the game's engine

class Engine : public ::testing::Test {
protected:
    // Runs a bundle whose events record their arguments in the global "got".
    void Start(const std::vector<std::string>& lines) { lua.Start(lines); }
    // The text is copied before the pop, since Lua's pointer is only sure to be valid while the
    // value is on the stack. An unset global gives an empty string.
    std::string Got() {
        lua_getfield(lua.L, LUA_GLOBALSINDEX, "got");
        std::string got = lua_isstring(lua.L, -1) ? lua_tostring(lua.L, -1) : "";
        lua_pop(lua.L, 1);
        return got;
    }
    // Declared before the Lua object, so it is built first and destroyed last.
    TestLog log;
    TMyLua lua{false};
};

// Writes each argument as the first letter of its type and its text, so 12 becomes "n12". Counting
// with select('#', ...) includes nil arguments. Each event overwrites "got".
const std::vector<std::string> kRecorder = {
    "local function record(...)",
    "  local parts = {}",
    "  for i = 1, select('#', ...) do",
    "    local v = select(i, ...)",
    "    parts[#parts + 1] = type(v):sub(1, 1) .. tostring(v)",
    "  end",
    "  got = table.concat(parts, ' ')",
    "end",
    "A_Init, A_Loading, A_Update, A_MouseMove = record, record, record, record",
    "A_MouseDown, A_MouseUp, A_MouseWhell, A_KeyDown = record, record, record, record",
    "A_KeyUp, A_KeyPress = record, record",
    "",
};

TEST_F(Engine, EventArguments) {
    Start(kRecorder);
    struct Case {
        std::function<void()> send;
        const char* got;
    };
    // The optional mouse arguments are sent when the last one is not zero: 5 and 0 are left out, 5
    // and 7 both go along. The wheel event sends the product, 120 times -1. The unsigned
    // 4000000000 must arrive without turning negative.
    const Case cases[] = {
        {[&] { lua.StartEngine(12, "a;b;", "level", 4000000000u); },
         "n12 n0 n2 n1 sa;b; slevel n4000000000"},
        {[&] { lua.Loading(5, 40); }, "n5 n40"},
        {[&] { lua.Update(7, 123); }, "n7 n123"},
        {[&] { lua.MouseMove(1, 2, 3, 4, 0, 0, 0, 0); }, "n1 n2 n3 n4"},
        {[&] { lua.MouseMove(1, 2, 3, 4, 0, 0, 0, 9); }, "n1 n2 n3 n4 n0 n0 n0 n9"},
        {[&] { lua.SendMouseDown(10, 0, 5, 0); }, "n10 n0"},
        {[&] { lua.SendMouseDown(10, 0, 5, 7); }, "n10 n0 n5 n7"},
        {[&] { lua.SendMouseUp(1.5, 2, 0, 0); }, "n1.5 n2"},
        {[&] { lua.SendMouseWhell(120, -1); }, "n-120"},
        {[&] { lua.SendKeyDown(65535, 8364); }, "n65535 n8364"},
        {[&] { lua.SendKeyUp(13); }, "n13"},
        {[&] { lua.SendKeyPress('x'); }, "sx"},
    };
    for (const Case& c : cases) {
        c.send();
        EXPECT_EQ(Got(), c.got);
    }
    EXPECT_TRUE(lua.Started);
}

TEST_F(Engine, IgnoredAndLoggedFailuresKeepTheStack) {
    Start({"function A_KeyDown() error('key') end", "function G_PauseGame() error('p') end", ""});
    int top = lua_gettop(lua.L);
    lua.SendKeyDown(1, 2);
    EXPECT_EQ(lua_gettop(lua.L), top);
    EXPECT_TRUE(log.Lines().empty()); // "A_KeyDown" failures are not logged
    EXPECT_FALSE(lua.SendEvent("G_PauseGame", TErrorPolicy::LogAndGoOn));
    EXPECT_EQ(lua_gettop(lua.L), top);
    std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("ERROR !!! [string \"function A_KeyDown() error('key') end...\"]:2: p"),
              std::string::npos)
        << lines[0];
}

TEST_F(Engine, FatalEventsEndTheProcessWithCodeZero) {
    Start({"function A_Update() error('u') end", ""});
    EXPECT_HALT(lua.Update(1, 2), 0, "");
    // No such global exists; under either exit policy that ends the process just as an error
    // inside a handler does.
    EXPECT_HALT(lua.SendEvent("missing", TErrorPolicy::LogAndExit), 0, "");
    EXPECT_HALT(lua.SendEvent("missing", TErrorPolicy::ExitWithoutLog), 0, "");
}

TEST_F(Engine, BundleErrorEndsTheProcess) {
    EXPECT_HALT(lua.Start({"x = = 1"}), 0, "");
}

TEST(ErrorListing, LinesAroundTheFailingOne) {
    struct Case {
        size_t scriptLines;
        std::string message;
        std::vector<std::string> listed;
    };
    auto numbered = [](size_t count) {
        std::vector<std::string> lines;
        for (size_t i = 1; i <= count; ++i) lines.push_back("line" + std::to_string(i));
        return lines;
    };
    const Case cases[] = {
        {10,
         "[string \"x\"]:1: bad",
         {"     [1]: line1", "     [2]: line2", "     [3]: line3", "     [4]: line4"}},
        {10, "[string \"x\"]:10: bad", {"     [8]: line8", "     [9]: line9"}},
        {10,
         "[string \"x\"]:5: bad",
         {"     [3]: line3", "     [4]: line4", "     [5]: line5", "     [6]: line6",
          "     [7]: line7", "     [8]: line8"}},
        {10, "[string \"x\"]:abc: bad", {}},
        {10, "attempt to call a nil value", {}},
        {100002,
         "[string \"x\"]:100000: bad",
         {" [99998]: line99998", " [99999]: line99999", "[100000]: line100000",
          "[100001]: line100001"}},
    };
    for (const Case& c : cases) {
        TestLog log;
        TMyLua lua(false);
        lua.Script = numbered(c.scriptLines);
        lua.WriteErrorLines(c.message);
        std::vector<std::string> lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], ".ERROR !!! " + c.message);
        std::vector<std::string> listed;
        // Drops the one character the log puts before each text, seen as the dot in the first
        // line.
        for (size_t i = 1; i < lines.size(); ++i) listed.push_back(lines[i].substr(1));
        EXPECT_EQ(listed, c.listed) << c.message;
    }
}

} // namespace
