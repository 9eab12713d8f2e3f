// A renderer whose Direct3D object is a recording one, in a program folder of its own and
// with a log of its own.
#pragma once

#include "common/ImageFiles.h"
#include "common/TestLog.h"
#include "platform/d3d9/record/RecordingDevice.h"
#include "platform/d3d9/record/RecordingDirect3D.h"
#include "platform/fs/Path.h"
#include "renderer/KelTextureEngine3D.h"
#include "renderer/ProcessState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A rectangle's edges, comparable in expectations.
inline std::vector<int32_t> Edges(const TRect& r) {
    return {r.Left, r.Top, r.Right, r.Bottom};
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder_ = fsys::CurrentDirectory();
        fsys::SetCurrentDirectory(images_.Path().string());
        SetDirect3DFactory(
            [log = recording](UINT) { return new d3d9::record::RecordingDirect3D(log); });
    }
    void TearDown() override {
        engine.reset();
        ResetRendererState();
        fsys::SetCurrentDirectory(savedFolder_);
    }

    // A renderer as the scripts' resolution call makes it, without a device yet.
    TKelSurfaceEngine3D& Make(bool fullScreen, int32_t windowedWidth = 1280,
                              int32_t windowedHeight = 1024) {
        engine.reset();
        engine = std::make_unique<TKelSurfaceEngine3D>(1024, 768, fullScreen, 0, 0, windowedWidth,
                                                       windowedHeight, "data\\");
        return *engine;
    }
    HRESULT Init(int32_t width, int32_t height) {
        bool windowed = false;
        HRESULT hr = engine->InitD3D(nullptr, width, height, windowed);
        EXPECT_EQ(windowed, !engine->FullScreen);
        return hr;
    }
    // A windowed renderer with a device, its projection 1280 by 1024.
    TKelSurfaceEngine3D& MakeWithDevice() {
        Make(false);
        EXPECT_EQ(Init(1024, 768), S_OK);
        return *engine;
    }
    RecordingDevice& Device() const {
        return *static_cast<RecordingDevice*>(engine->g_pd3dDevice.get());
    }

    // A plain draw of a surface at (10, 10).
    void DrawSprite(const std::string& name) {
        engine->Draw(name, 255, 10, 10, 0, 1, 1, 0xFFFFFF, 0, 0, nullptr, 0, 0, 1, 1, -1, -1, false,
                     -1, -1);
    }

    // A PNG of one colour (0xAARRGGBB) in the program folder.
    void WritePng(const std::string& name, int width, int height, uint32_t color = 0xFF336699) {
        images_.Make(name, width, height, d3dxtest::ImageFolder::kPngWithAlpha,
                     [color](int, int) { return color; });
    }
    void WriteFile(const std::string& name, const std::string& bytes) {
        std::filesystem::path file = images_.Path() / name;
        std::filesystem::create_directories(file.parent_path());
        fsys::WriteWholeFile(file.string(), bytes);
    }

    // The four vertices in a surface's buffer.
    static std::vector<TVertex> Quad(const TKelSurface& surface) {
        const auto* buffer = static_cast<const d3d9::CpuVertexBuffer*>(surface.VB.get());
        const auto* vertices = reinterpret_cast<const TVertex*>(buffer->Data());
        return {vertices, vertices + 4};
    }

    bool Logged(const std::string& line) const {
        std::vector<std::string> lines = log.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    size_t CountLogged(const std::string& line) const {
        std::vector<std::string> lines = log.Lines();
        return size_t(std::count(lines.begin(), lines.end(), line));
    }

    TestLog log;
    std::shared_ptr<d3d9::record::Recording> recording =
        std::make_shared<d3d9::record::Recording>();
    std::unique_ptr<TKelSurfaceEngine3D> engine;

private:
    d3dxtest::ImageFolder images_; // the current folder while a test runs
    std::string savedFolder_;
};
