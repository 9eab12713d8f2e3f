// Helpers of the device tests: hidden windows, devices on them, quads drawn as the renderer
// draws them, and pixels read back.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/state/RefCounted.h"
#include "platform/d3dx/D3DX9.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace d3d9test {

using d3d9::ComPtr;

inline LRESULT QuietProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProc(window, message, w, l);
}

// A hidden window whose client area is width by height.
inline HWND MakeWindow(int width, int height) {
    RegisterClass("d3d9 test", QuietProc);
    return CreateWindow("d3d9 test", "", 0, 0, 0, width, height);
}

inline D3DPRESENT_PARAMETERS Windowed(HWND window, UINT width, UINT height,
                                      D3DFORMAT format = D3DFMT_X8R8G8B8) {
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = format;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    return params;
}

// Logical pixels onto the back buffer, origin top left, as the renderer projects.
inline D3DMATRIX PixelProjection(float width, float height) {
    D3DXMATRIX m;
    D3DXMatrixOrthoOffCenterLH(&m, 0, width, height, 0, -1, 1);
    return m;
}

inline ComPtr<IDirect3DVertexBuffer9> Buffer(IDirect3DDevice9* device,
                                             const std::vector<FvfVertex>& vertices) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    const UINT bytes = UINT(vertices.size() * sizeof(FvfVertex));
    EXPECT_EQ(device->CreateVertexBuffer(bytes, 0, kVertexFvf, D3DPOOL_MANAGED, &buffer, nullptr),
              D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), bytes);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    return ComPtr<IDirect3DVertexBuffer9>::Adopt(buffer);
}

// A quad's four vertices in the renderer's order: top left, bottom left, top right, bottom
// right, for a triangle strip.
inline std::vector<FvfVertex> Quad(float left, float top, float right, float bottom, D3DCOLOR color,
                                   float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    return {{left, top, 1, color, u0, v0},
            {left, bottom, 1, color, u0, v1},
            {right, top, 1, color, u1, v0},
            {right, bottom, 1, color, u1, v1}};
}

// Binds the vertices and draws them as one strip, as every sprite is drawn.
inline void DrawStrip(IDirect3DDevice9* device, const std::vector<FvfVertex>& vertices) {
    ComPtr<IDirect3DVertexBuffer9> buffer = Buffer(device, vertices);
    device->SetFVF(kVertexFvf);
    device->SetStreamSource(0, buffer.get(), 0, sizeof(FvfVertex));
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, UINT(vertices.size() - 2)), D3D_OK);
}

// A texture of the given A8R8G8B8 pixels, rows from the top.
inline ComPtr<IDirect3DTexture9> Texture(IDirect3DDevice9* device, UINT width, UINT height,
                                         const std::vector<D3DCOLOR>& pixels,
                                         D3DFORMAT format = D3DFMT_A8R8G8B8) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(
        device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &pixels[y * width],
                    width * 4);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return ComPtr<IDirect3DTexture9>::Adopt(texture);
}

// An OpenGL device on a hidden window of the given size, drawing in logical pixels.
class GlDeviceTest : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 128, kHeight = 120;

    void SetUp() override { Open(kWidth, kHeight, D3DFMT_X8R8G8B8); }

    void Open(UINT width, UINT height, D3DFORMAT format) {
        window_ = MakeWindow(int(width), int(height));
        ASSERT_NE(window_, nullptr);
        d3d_ = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
        ASSERT_TRUE(d3d_);
        D3DPRESENT_PARAMETERS params = Windowed(window_, width, height, format);
        IDirect3DDevice9* device = nullptr;
        ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
        device_ = ComPtr<IDirect3DDevice9>::Adopt(device);
        D3DMATRIX projection = PixelProjection(float(width), float(height));
        device_->SetTransform(D3DTS_PROJECTION, &projection);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    std::vector<D3DCOLOR> Pixels() {
        std::vector<D3DCOLOR> pixels;
        UINT width = 0, height = 0;
        EXPECT_EQ(device_->ReadBackBuffer(&pixels, &width, &height), D3D_OK);
        width_ = width;
        return pixels;
    }
    D3DCOLOR Pixel(int x, int y) { return Pixels()[size_t(y) * width_ + x]; }

    void Fill(D3DCOLOR color) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1, 0), D3D_OK);
    }

    HWND window_ = nullptr;
    ComPtr<IDirect3D9> d3d_;
    ComPtr<IDirect3DDevice9> device_;
    UINT width_ = 0;
};

// Colour channels within one step of each other (GL and Direct3D round differently).
inline bool Near(D3DCOLOR a, D3DCOLOR b, int tolerance = 1) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

} // namespace d3d9test
