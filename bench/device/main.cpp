// 10,000 pictures of a 32 by 32 texture a frame through the device, at random positions and
// angles, each drawn with the calls and states a turned sprite makes (bilinear filter, alpha
// blended): with one texture and state, with the texture alternating every quad, and with
// batching off. Reports the GL draws a frame and the time a quad.
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/gl/GlDevice.h"
#include "platform/d3d9/state/RefCounted.h"
#include "platform/d3dx/D3DX9.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

using d3d9::ComPtr;

constexpr int kQuads = 10000;
constexpr UINT kWidth = 1024, kHeight = 768;
// Texture coordinates of a picture's edges, half a texel inside.
constexpr float kIn = 0.5f / 32, kOut = 31.5f / 32;

LRESULT Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProc(window, message, w, l);
}

struct Scene {
    ComPtr<IDirect3D9> d3d;
    ComPtr<IDirect3DDevice9> device;
    ComPtr<IDirect3DTexture9> textures[2];
    ComPtr<IDirect3DVertexBuffer9> quad;
    struct Placement {
        float x, y, angle;
    };
    std::vector<Placement> placements;

    bool Open() {
        RegisterClass("bench", Proc);
        HWND window = CreateWindow("bench", "", 0, 0, 0, kWidth, kHeight);
        d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
        if (!window || !d3d) return false;
        D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = kWidth;
        params.BackBufferHeight = kHeight;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = window;
        params.Windowed = TRUE;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE; // measure, not wait
        IDirect3DDevice9* made = nullptr;
        if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &params, &made)))
            return false;
        device = ComPtr<IDirect3DDevice9>::Adopt(made);
        for (auto& texture : textures) {
            IDirect3DTexture9* t = nullptr;
            device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
            texture = ComPtr<IDirect3DTexture9>::Adopt(t);
            Disc(texture.get());
        }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < kQuads; ++i)
            placements.push_back({unit(random) * (kWidth - 32), unit(random) * (kHeight - 32),
                                  unit(random) * 6.28f});
        IDirect3DVertexBuffer9* buffer = nullptr;
        device->CreateVertexBuffer(96, 0, kVertexFvf, D3DPOOL_MANAGED, &buffer, nullptr);
        quad = ComPtr<IDirect3DVertexBuffer9>::Adopt(buffer);
        D3DXMATRIX projection;
        D3DXMatrixOrthoOffCenterLH(&projection, 0, kWidth, kHeight, 0, -1, 1);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        return true;
    }

    // An opaque disc on transparent texels, as most pictures are.
    static void Disc(IDirect3DTexture9* texture) {
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                bool inside = std::hypot(float(x) - 15.5f, float(y) - 15.5f) < 14;
                static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] =
                    inside ? 0xFFF0F0FF : 0;
            }
        texture->UnlockRect(0);
    }

    // One sprite as the renderer draws it: the quad refilled, the world matrix, the states,
    // the draw, and the states switched back.
    void Sprite(int i, IDirect3DTexture9* texture) {
        FvfVertex vertices[4] = {{0.5f, 0.5f, 1, 0xFFFFFFFF, kIn, kIn},
                                 {0.5f, 31.5f, 1, 0xFFFFFFFF, kIn, kOut},
                                 {31.5f, 0.5f, 1, 0xFFFFFFFF, kOut, kIn},
                                 {31.5f, 31.5f, 1, 0xFFFFFFFF, kOut, kOut}};
        void* data = nullptr;
        quad->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices, sizeof vertices);
        quad->Unlock();
        // Turned about the picture's centre.
        const Placement& p = placements[size_t(i)];
        D3DXMATRIX world, turn, centre;
        D3DXMatrixTranslation(&centre, -16, -16, 0);
        D3DXMatrixRotationZ(&turn, p.angle);
        D3DXMatrixMultiply(&world, &centre, &turn);
        D3DXMatrixTranslation(&centre, p.x + 16, p.y + 16, 0);
        D3DXMatrixMultiply(&world, &world, &centre);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTexture(0, texture);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetFVF(kVertexFvf);
        device->SetStreamSource(0, quad.get(), 0, sizeof(FvfVertex));
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        D3DXMATRIX identity;
        device->SetTransform(D3DTS_WORLD, D3DXMatrixIdentity(&identity));
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    }

    void Frame(bool alternate) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
        device->BeginScene();
        for (int i = 0; i < kQuads; ++i) Sprite(i, textures[alternate ? i % 2 : 0].get());
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
};

Scene& TheScene() {
    static Scene scene;
    static bool opened = scene.Open();
    if (!opened) std::abort();
    return scene;
}

void Frames(benchmark::State& state, bool alternate, bool batching) {
    Scene& scene = TheScene();
    auto* gl = static_cast<d3d9::gl::GlDevice*>(scene.device.get());
    gl->SetBatching(batching);
    scene.Frame(alternate); // warm up
    uint64_t first = gl->DrawCalls();
    for (auto _ : state) scene.Frame(alternate);
    state.counters["GL draws/frame"] =
        benchmark::Counter(double(gl->DrawCalls() - first), benchmark::Counter::kAvgIterations);
    state.counters["time/quad"] =
        benchmark::Counter(double(state.iterations()) * kQuads,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void OneTextureAndState(benchmark::State& state) {
    Frames(state, false, true);
}
void StateAlternatingEveryQuad(benchmark::State& state) {
    Frames(state, true, true);
}
void OneTextureAndStateUnbatched(benchmark::State& state) {
    Frames(state, false, false);
}

BENCHMARK(OneTextureAndState)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StateAlternatingEveryQuad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneTextureAndStateUnbatched)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0); // headless unless a driver is named
    setenv("GAME_PACED_PRESENT", "0", 1);      // frames as fast as they draw
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
