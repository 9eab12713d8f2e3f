// A host whose scripts draw on a recording device: pictures made by the test become renderer
// surfaces.
#pragma once

#include "DeviceHost.h"

#include "renderer/Stacks.h"

class DrawingFixture : public DeviceHost {
protected:
    static uint32_t OpaqueWhite(int, int) { return 0xFFFFFFFF; }

    // A surface of the renderer, made as resource loading makes them.
    void Surface(const std::string& name, const std::string& texture, TRect source,
                 bool rotated = false) {
        Engine().CreateSufaceFromTexture(name, texture, source, true, rotated, D3DFMT_UNKNOWN,
                                         false);
        ASSERT_NE(Engine().FindSurface(name), -1) << name;
    }
    const TKelSurface& SurfaceNamed(const std::string& name) {
        return Engine().Surfaces.at(size_t(Engine().FindSurface(name)));
    }
    // Runs a chunk that gives no results and raises no error.
    void Run(const std::string& chunk) { EXPECT_EQ(Eval(chunk), "") << chunk; }
};
