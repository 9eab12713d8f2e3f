// A host object started in-process in a temporary program folder, with a log of its own; the
// process's values of the host and every layer below start and end each test as at start.
#pragma once

#include "common/QuietEvents.h"
#include "common/TempFolder.h"
#include "common/TestLog.h"
#include "host/ProcessState.h"
#include "host/main.h"
#include "platform/fs/Path.h"
#include "script/MyLua.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHostState();
        savedFolder = fsys::CurrentDirectory();
        folder = testfs::MakeTempFolder("hosttest");
        host.ProgramDir = folder;
    }
    void TearDown() override {
        fsys::SetCurrentDirectory(savedFolder);
        testfs::RemoveTempFolder(folder);
        ResetHostState();
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::filesystem::path file = std::filesystem::path(folder) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) {
        std::string bytes;
        fsys::ReadWholeFile(folder + "/" + name, bytes);
        return bytes;
    }
    // Starts the host on a bundle made of the quiet events and `extra`.
    void Start(const std::string& extra = "") {
        Write("data/AllLua.lua", kQuietEvents + extra);
        host.FormCreate(nullptr);
        host.CreateResources_Testing();
    }
    // Runs a chunk in the host's state and gives its results as text.
    std::string Eval(const std::string& chunk) {
        lua_State* L = host.ScriptEngine->L;
        int top = lua_gettop(L);
        if (host.ScriptEngine->DoString(chunk) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_settop(L, top);
            return "error: " + error;
        }
        std::string out;
        for (int i = top + 1; i <= lua_gettop(L); ++i) {
            const char* text = lua_isboolean(L, i) ? (lua_toboolean(L, i) ? "true" : "false")
                               : lua_isnil(L, i)   ? "nil"
                                                   : lua_tostring(L, i);
            out += (i > top + 1 ? "," : "") + std::string(text ? text : luaL_typename(L, i));
        }
        lua_settop(L, top);
        return out;
    }

    TestLog log;
    std::string savedFolder, folder;
    TMainForm host;
};
