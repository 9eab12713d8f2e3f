// A host on a recording device whose tick count the test drives, with the frame's step and
// the log lines of one stretch at hand.
#pragma once

#include "DeviceHost.h"
#include "common/Screen.h"
#include "platform/d3d9/record/RecordingDevice.h"

#include <algorithm>

// The tick count the host reads; scripts move it on with AdvanceClock(ms).
inline uint32_t TestTick = 0;

class ClockedHost : public DeviceHost {
protected:
    void SetUp() override {
        DeviceHost::SetUp();
        TestTick = 1000;
        SetTickSource([] { return TestTick; });
        recording->modes = {{UINT(ScreenWidth()), UINT(ScreenHeight()), 60, D3DFMT_X8R8G8B8}};
    }

    // Starts the host on the quiet events and `extra`, with AdvanceClock for its scripts.
    void Start(const std::string& extra = "") {
        DeviceHost::Start(extra);
        lua_register(host.ScriptEngine->L, "AdvanceClock", [](lua_State* L) {
            TestTick += uint32_t(lua_tointeger(L, 1));
            return 0;
        });
    }
    static uint32_t Opaque(int, int) { return 0xFF336699; }

    RecordingDevice& Device() {
        return *static_cast<RecordingDevice*>(Engine().g_pd3dDevice.get());
    }
    // One pass of the frame's loop with a usable device.
    void Frame() {
        bool done = true;
        host.AppIdle(nullptr, done);
    }

    // The log lines written from line `from` on.
    std::vector<std::string> LinesSince(size_t from) const {
        std::vector<std::string> lines = log.Lines();
        return {lines.begin() + ptrdiff_t(std::min(from, lines.size())), lines.end()};
    }
    bool LoggedSince(size_t from, const std::string& line) const {
        std::vector<std::string> lines = LinesSince(from);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};
