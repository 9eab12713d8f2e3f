// A host started in-process whose Direct3D object is a recording one, so the scripts can set a
// resolution and load pictures without a window.
#pragma once

#include "HostFixture.h"
#include "common/ImageFiles.h"
#include "platform/d3d9/record/RecordingDirect3D.h"
#include "renderer/KelTextureEngine3D.h"

#include <memory>

class DeviceHost : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        recording = std::make_shared<d3d9::record::Recording>();
        recording->desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
        recording->modes = {recording->desktop};
        SetDirect3DFactory([this](UINT) { return new d3d9::record::RecordingDirect3D(recording); });
    }
    void TearDown() override {
        host.SurfaceEngine.reset();
        HostFixture::TearDown();
    }
    // Starts on the bundle with a 640 by 480 window made in "A_Init".
    void StartWithDevice(const std::string& extra = "") {
        Start("function A_Init() SetSystemResolution(640, 480, 640, 480) end\n" + extra);
        ASSERT_TRUE(host.SurfaceEngine && host.SurfaceEngine->g_pd3dDevice);
    }
    // A PNG in the data folder's "Textures", pixel (x, y) 0xAARRGGBB of `pixel`.
    void Texture(const std::string& name, int width, int height,
                 const std::function<uint32_t(int, int)>& pixel) {
        Write("data/Textures/" + name,
              images.Make(name, width, height, d3dxtest::ImageFolder::kPngWithAlpha, pixel));
    }
    TKelSurfaceEngine3D& Engine() { return *host.SurfaceEngine; }

    std::shared_ptr<d3d9::record::Recording> recording;
    d3dxtest::ImageFolder images;
};
