// A started-in-process host whose renderers get recording devices and whose tick count the
// test drives.
#pragma once

#include "HostFixture.h"
#include "common/Png.h"
#include "common/Screen.h"
#include "platform/d3d9/record/RecordingDevice.h"
#include "platform/d3d9/record/RecordingDirect3D.h"
#include "renderer/KelTextureEngine3D.h"

#include <algorithm>
#include <memory>

// The tick count the host reads; scripts move it on with AdvanceClock(ms).
inline uint32_t TestTick = 0;

class DeviceHostFixture : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        TestTick = 1000;
        SetTickSource([] { return TestTick; });
        SetDirect3DFactory(
            [log = recording](UINT) { return new d3d9::record::RecordingDirect3D(log); });
        recording->modes = {{UINT(ScreenWidth()), UINT(ScreenHeight()), 60, D3DFMT_X8R8G8B8}};
    }
    void TearDown() override {
        host.SurfaceEngine.reset();
        SetDirect3DFactory({});
        SetTickSource({});
        HostFixture::TearDown();
    }

    // Starts the host on the quiet events and `extra`, with AdvanceClock for its scripts.
    void Start(const std::string& extra = "") {
        HostFixture::Start(extra);
        lua_register(host.ScriptEngine->L, "AdvanceClock", [](lua_State* L) {
            TestTick += uint32_t(lua_tointeger(L, 1));
            return 0;
        });
    }

    TKelSurfaceEngine3D& Engine() { return *host.SurfaceEngine; }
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
        return {lines.begin() + std::min(from, lines.size()), lines.end()};
    }
    bool LoggedSince(size_t from, const std::string& line) const {
        std::vector<std::string> lines = LinesSince(from);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::shared_ptr<d3d9::record::Recording> recording =
        std::make_shared<d3d9::record::Recording>();
};
