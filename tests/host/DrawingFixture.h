// A started host whose scripts draw: picture files made by the test in its data folder, a
// picture table naming them, and stacks emptied around every test.
#pragma once

#include "HostFixture.h"

#include "host/Groups.h"
#include "platform/test_d3dx_support.h"
#include "renderer/KelTextureEngine3D.h"
#include "renderer/Stacks.h"

#include <functional>

class DrawingFixture : public HostFixture {
protected:
    static uint32_t OpaqueWhite(int, int) { return 0xFFFFFFFF; }

    void SetUp() override {
        HostFixture::SetUp();
        GroupStack.clear();
        ClipStack.clear();
    }
    void TearDown() override {
        GroupStack.clear();
        ClipStack.clear();
        HostFixture::TearDown();
    }
    // The picture file <folder>/<name> of width by height pixels.
    void PictureFile(const std::string& name, int width, int height,
                     const std::function<uint32_t(int, int)>& pixel = OpaqueWhite) {
        Write(name, images_.Make("picture.png", width, height, d3dxtest::ImageFolder::kPngWithAlpha,
                                 pixel));
    }
    // A surface of the renderer, made as resource loading makes them.
    void Surface(const std::string& name, const std::string& texture, TRect source,
                 bool rotated = false) {
        TKelSurfaceEngine3D& engine = *host.SurfaceEngine;
        engine.CreateSufaceFromTexture(name, texture, source, true, rotated, D3DFMT_UNKNOWN, false);
        ASSERT_NE(engine.FindSurface(name), -1) << name;
    }
    const TKelSurface& SurfaceNamed(const std::string& name) {
        TKelSurfaceEngine3D& engine = *host.SurfaceEngine;
        return engine.Surfaces.at(size_t(engine.FindSurface(name)));
    }
    // Runs a chunk that gives no results and raises no error.
    void Run(const std::string& chunk) { EXPECT_EQ(Eval(chunk), "") << chunk; }

private:
    d3dxtest::ImageFolder images_;
};
