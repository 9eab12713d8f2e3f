// A renderer on a recording device, inside a scene, in a temporary current folder that holds
// the picture files a test makes; with a log of its own and empty stacks.
#pragma once

#include "common/ImageFiles.h"
#include "common/TestLog.h"
#include "platform/d3d9/record/RecordingDevice.h"
#include "platform/fs/Path.h"
#include "renderer/KelTextureEngine3D.h"
#include "renderer/ProcessState.h"
#include "renderer/Stacks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

class RecordedRenderer : public ::testing::Test {
protected:
    static uint32_t OpaqueWhite(int, int) { return 0xFFFFFFFF; }

    void SetUp() override {
        saved_ = fsys::CurrentDirectory();
        fsys::SetCurrentDirectory(images_.Path().string());
        device = new RecordingDevice();
        engine.g_pd3dDevice = d3d9::ComPtr<IDirect3DDevice9>::Adopt(device);
        device->BeginScene();
    }
    void TearDown() override {
        ResetRendererState();
        fsys::SetCurrentDirectory(saved_);
    }

    // The file data/Textures/<name> of width by height pixels.
    void TextureFile(const std::string& name, int width, int height,
                     const std::function<uint32_t(int, int)>& pixel = OpaqueWhite) {
        images_.Make("data/Textures/" + name, width, height, d3dxtest::ImageFolder::kPngWithAlpha,
                     pixel);
    }
    // The file data/Textures/<name> holding these bytes.
    void TextureBytes(const std::string& name, const std::string& bytes) {
        fsys::WriteWholeFile((images_.Path() / "data/Textures" / name).string(), bytes);
    }
    std::string MakeImage(const std::string& name, d3dxtest::ImageFolder::Kind kind) {
        return images_.Make(name, 16, 16, kind, OpaqueWhite);
    }
    // A surface cut from a texture file made before (or missing).
    void Surface(const std::string& name, const std::string& texture, TRect source,
                 bool rotated = false, bool loadNow = true) {
        engine.CreateSufaceFromTexture(name, texture, source, loadNow, rotated, D3DFMT_UNKNOWN,
                                       false);
        ASSERT_NE(engine.FindSurface(name), -1) << name;
    }
    TKelSurface& SurfaceNamed(const std::string& name) {
        return engine.Surfaces.at(size_t(engine.FindSurface(name)));
    }
    // A sprite draw with the defaults of a script's picture: everything but these arguments
    // neutral.
    struct Sprite {
        std::string name;
        double x = 0, y = 0, angle = 0, scaleX = 1, scaleY = 1;
        int32_t color = 0xFFFFFF;
        uint8_t alpha = 255, colorPower = 0, outputMode = 0;
        const TFloatRect* clip = nullptr;
        double pivotX = -1, pivotY = -1;
        bool filter = false;
    };
    void Draw(const Sprite& s) {
        engine.Draw(s.name, s.alpha, s.x, s.y, s.angle, s.scaleX, s.scaleY, s.color, s.colorPower,
                    s.outputMode, s.clip, 0, 0, 1, 1, s.pivotX, s.pivotY, s.filter, -1, -1);
    }

    d3d9::record::Recording& Log() { return device->recording(); }
    const d3d9::DeviceState& State() { return device->State(); }
    size_t Draws() { return Log().draws.size(); }
    const d3d9::record::Snapshot& LastDraw() {
        static const d3d9::record::Snapshot none;
        EXPECT_FALSE(Log().draws.empty());
        return Log().draws.empty() ? none : Log().draws.back();
    }
    // The calls recorded from index `from` on, by name.
    std::vector<const d3d9::record::Call*> CallsNamed(const std::string& name, size_t from = 0) {
        std::vector<const d3d9::record::Call*> found;
        for (size_t i = from; i < Log().calls.size(); ++i)
            if (Log().calls[i].name == name) found.push_back(&Log().calls[i]);
        return found;
    }

    TestLog log;
    TKelSurfaceEngine3D engine{800, 600, false, 0, 0, 800, 600, "data\\"};
    RecordingDevice* device = nullptr; // owned by the renderer

private:
    d3dxtest::ImageFolder images_;
    std::string saved_;
};
