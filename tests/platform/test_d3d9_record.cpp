// The recording device and object: Direct3D 9's state machine, its scene rules and checks,
// and what a test can script.
#include "test_d3d9_support.h"

#include "platform/d3d9/record/RecordingDevice.h"
#include "platform/d3d9/record/RecordingDirect3D.h"

#include <functional>
#include <memory>

using namespace d3d9test;
using d3d9::record::Recording;
using d3d9::record::RecordingDirect3D;

namespace {

// A recording object and a windowed 64 by 48 device made through it.
class RecordingTest : public ::testing::Test {
protected:
    // ASSERT_EQ in SetUp is fatal, so when no device can be made the test body does not run and
    // never meets a null device_. CreateDevice hands back a raw pointer with one reference, and
    // Adopt takes that reference over without adding another.
    void SetUp() override {
        d3d_ = ComPtr<IDirect3D9>::Adopt(new RecordingDirect3D(log_));
        D3DPRESENT_PARAMETERS params = Windowed(nullptr, 64, 48);
        IDirect3DDevice9* device = nullptr;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &device), D3D_OK);
        device_ = ComPtr<IDirect3DDevice9>::Adopt(device);
        // An unchecked downcast that relies on RecordingDirect3D making RecordingDevice objects.
        // The pointer holds no reference and stays valid only while device_ does.
        recording_ = static_cast<RecordingDevice*>(device);
    }

    // A quad drawn from a buffer of its own, which the device keeps alive while bound.
    HRESULT DrawQuad(const std::vector<FvfVertex>& vertices) {
        // The local reference goes away on return. The result is the draw's alone, so a test sees
        // just whether DrawPrimitive was accepted. A strip of two triangles reads four vertices,
        // which is what Quad supplies.
        ComPtr<IDirect3DVertexBuffer9> buffer = Buffer(device_.get(), vertices);
        device_->SetFVF(kVertexFvf);
        device_->SetStreamSource(0, buffer.get(), 0, sizeof(FvfVertex));
        return device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }

    // Members are destroyed in reverse order, so the device is released first, then the object
    // that made it, and the test's hold on the log goes last.
    std::shared_ptr<Recording> log_ = std::make_shared<Recording>();
    ComPtr<IDirect3D9> d3d_;
    ComPtr<IDirect3DDevice9> device_;
    RecordingDevice* recording_ = nullptr;
};

} // namespace

// Reads the state of a device on which nothing has been set yet. The tables hold Direct3D's
// documented starting values, so code under test that forgets to set a state meets the same
// default here as on a real device.
TEST_F(RecordingTest, StartsWithDirect3DDefaults) {
    const d3d9::DeviceState& s = recording_->State();
    struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_FALSE},     {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ALPHABLENDENABLE, FALSE},  {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_LIGHTING, TRUE},           {D3DRS_SCISSORTESTENABLE, FALSE},
    };
    for (const auto& r : renderStates) EXPECT_EQ(s.RenderState(r.state), r.value) << r.state;
    struct {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    } stageStates[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {0, D3DTSS_COLORARG2, D3DTA_CURRENT}, {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
        {1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    };
    // Stage 0 modulates texture with current colour while stage 1 is disabled, which ends the
    // texture cascade after the first stage.
    for (const auto& t : stageStates)
        EXPECT_EQ(s.StageState(t.stage, t.type), t.value) << t.stage << " " << t.type;
    struct {
        D3DSAMPLERSTATETYPE type;
        DWORD value;
    } samplerStates[] = {
        {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
        {D3DSAMP_MAGFILTER, D3DTEXF_POINT},   {D3DSAMP_MINFILTER, D3DTEXF_POINT},
        {D3DSAMP_MIPFILTER, D3DTEXF_NONE},    {D3DSAMP_MAXANISOTROPY, 1},
    };
    for (const auto& t : samplerStates) EXPECT_EQ(s.SamplerState(0, t.type), t.value) << t.type;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(s.world, identity);
    EXPECT_EQ(s.view, identity);
    EXPECT_EQ(s.projection, identity);
    // The scissor rectangle has no fixed default: it covers the back buffer, here the 64 by 48
    // that SetUp asked for.
    EXPECT_EQ(s.scissor, (RECT{0, 0, 64, 48}));
    EXPECT_EQ(s.textures[0], nullptr);
    EXPECT_EQ(s.stream, nullptr);
}

// Each recorded draw must hold its own copy of the vertices and the state. The test draws, changes
// one vertex and one render state, draws again, and checks that the first record kept the old
// values while everything untouched carried over to the second.
TEST_F(RecordingTest, CarriesStateFromDrawToDraw) {
    ComPtr<IDirect3DTexture9> texture = Texture(device_.get(), 1, 1, {0xFFFFFFFF});
    D3DXMATRIX world;
    // D3DXMatrixTranslation fills world and returns its address, so the same matrix can be
    // compared with the recorded one below.
    device_->SetTransform(D3DTS_WORLD, D3DXMatrixTranslation(&world, 10, 20, 0));
    device_->SetTexture(0, texture.get());
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    // Draws are refused outside a scene, so both must fall between BeginScene and EndScene.
    device_->BeginScene();
    ComPtr<IDirect3DVertexBuffer9> buffer =
        Buffer(device_.get(), Quad(0.5f, 0.5f, 99.5f, 49.5f, 7));
    device_->SetFVF(kVertexFvf);
    device_->SetStreamSource(0, buffer.get(), 0, sizeof(FvfVertex));
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // The buffer is rewritten after the draw, and one state changes.
    void* data = nullptr;
    // Offset 0 and size 0 lock the whole buffer, so data points at vertex 0. Only that vertex's x
    // changes, from 0.5 to 42; the other three corners stay as they were.
    buffer->Lock(0, 0, &data, 0);
    static_cast<FvfVertex*>(data)->x = 42;
    buffer->Unlock();
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Nothing is bound again: the vertex format, stream, texture and transform must all persist
    // from the first draw.
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    device_->EndScene();

    ASSERT_EQ(log_->draws.size(), 2u);
    const auto& first = log_->draws[0];
    const auto& second = log_->draws[1];
    // A draw's call member is an index into the log's list of calls, which ties the draw to its
    // place among them.
    EXPECT_EQ(log_->calls[first.call].name, "DrawPrimitive");
    EXPECT_EQ(first.vertices.size(), 4u);
    EXPECT_EQ(first.vertices[0].x, 0.5f);
    EXPECT_EQ(second.vertices[0].x, 42);
    EXPECT_EQ(first.state.RenderState(D3DRS_ALPHABLENDENABLE), TRUE);
    EXPECT_EQ(second.state.RenderState(D3DRS_ALPHABLENDENABLE), FALSE);
    for (const auto* draw : {&first, &second}) {
        EXPECT_EQ(draw->state.StageState(0, D3DTSS_COLOROP), D3DTOP_ADD);
        // Compares addresses, so it must be the very texture that was bound, not one with equal
        // pixels.
        EXPECT_EQ(draw->state.textures[0], texture.get());
        EXPECT_EQ(draw->state.world, world);
    }
    // Vertex 3 is the corner at (99.5, 49.5). The world matrix moves it by (10, 20), which gives
    // (109.5, 69.5).
    d3d9::Float4 corner = second.WorldPosition(3);
    EXPECT_EQ(corner.x, 109.5f);
    EXPECT_EQ(corner.y, 69.5f);
}

// The frame's nested frame: a frame drawn from inside a script call of another frame.
TEST_F(RecordingTest, FollowsDirect3DSceneRules) {
    // Every result goes into one list in call order, so the expected list below reads as a trace
    // of the whole frame: eleven calls, with the nested frame in the middle.
    std::vector<FvfVertex> quad = Quad(0, 0, 1, 1, 0);
    std::vector<HRESULT> results;
    auto frameStart = [&] {
        results.push_back(
            device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1, 0));
        results.push_back(device_->BeginScene());
    };
    auto frameEnd = [&] {
        results.push_back(device_->EndScene());
        results.push_back(device_->Present(nullptr, nullptr, nullptr, nullptr));
    };
    frameStart();
    results.push_back(DrawQuad(quad));
    // The nested BeginScene is refused because a scene is already open, but that scene stays open,
    // so the nested draw still succeeds.
    frameStart(); // nested
    results.push_back(DrawQuad(quad));
    frameEnd();
    // The nested EndScene closed the only scene there was, since scenes do not count their
    // nesting. This draw is therefore refused, and so is the outer EndScene; Present still
    // succeeds.
    results.push_back(DrawQuad(quad)); // after the nested frame ended the scene
    frameEnd();
    EXPECT_EQ(results, (std::vector<HRESULT>{
                           D3DERR_INVALIDCALL, D3D_OK, D3D_OK,             // outer start, draw
                           D3DERR_INVALIDCALL, D3DERR_INVALIDCALL, D3D_OK, // nested start, draw
                           D3D_OK, D3D_OK,                                 // nested end
                           D3DERR_INVALIDCALL,                             // dropped
                           D3DERR_INVALIDCALL, D3D_OK}));                  // outer end
    // Three draws were tried and two accepted. A refused draw leaves no entry in draws.
    EXPECT_EQ(log_->draws.size(), 2u);
    // Clearing the colour target alone works. The refused clears above also asked for the depth
    // buffer, which this device was created without.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);
}

TEST_F(RecordingTest, RefusesDrawsItCannotRead) {
    ComPtr<IDirect3DVertexBuffer9> buffer = Buffer(device_.get(), Quad(0, 0, 1, 1, 0));
    // Each case spoils one thing about a draw that would otherwise be valid. The buffer holds four
    // vertices of 24 bytes. A strip of two triangles needs four, so starting at vertex 1 would
    // read vertices 1 to 4, one past the last, which is vertex 3.
    struct Case {
        const char* name;
        DWORD fvf;
        IDirect3DVertexBuffer9* stream;
        UINT stride;
        D3DPRIMITIVETYPE type;
        UINT start, primitives;
    } cases[] = {
        {"another vertex format", D3DFVF_XYZ, buffer.get(), 24, D3DPT_TRIANGLESTRIP, 0, 2},
        {"no stream", kVertexFvf, nullptr, 24, D3DPT_TRIANGLESTRIP, 0, 2},
        {"a stride below a vertex", kVertexFvf, buffer.get(), 20, D3DPT_TRIANGLESTRIP, 0, 2},
        {"past the buffer's end", kVertexFvf, buffer.get(), 24, D3DPT_TRIANGLESTRIP, 1, 2},
        {"no primitives", kVertexFvf, buffer.get(), 24, D3DPT_TRIANGLESTRIP, 0, 0},
        {"an unknown type", kVertexFvf, buffer.get(), 24, D3DPRIMITIVETYPE(7), 0, 1},
    };
    // With a scene open, a refusal below comes from the case itself and not from a missing
    // BeginScene.
    device_->BeginScene();
    for (const Case& c : cases) {
        // Format and stream are set anew for each case, so no bad value leaks into the next one.
        device_->SetFVF(c.fvf);
        device_->SetStreamSource(0, c.stream, 0, c.stride);
        EXPECT_EQ(device_->DrawPrimitive(c.type, c.start, c.primitives), D3DERR_INVALIDCALL)
            << c.name;
    }
    EXPECT_TRUE(log_->draws.empty());
    device_->SetFVF(kVertexFvf);
    device_->SetStreamSource(0, buffer.get(), 0, 24);
    // These two draws end exactly at the last vertex, so the range check must accept them: a list
    // triangle from vertex 1 uses 1, 2 and 3, and a single point from vertex 3 uses only that one.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3D_OK); // vertices 1 to 3
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 3, 1), D3D_OK);
}

TEST_F(RecordingTest, ResetBringsBackTheDefaultsAndReleasesBindings) {
    {
        // The inner scope drops the test's own reference, which leaves the device's binding as the
        // only thing keeping the texture alive.
        ComPtr<IDirect3DTexture9> texture = Texture(device_.get(), 1, 1, {0});
        device_->SetTexture(0, texture.get());
    }
    EXPECT_EQ(log_->live.textures, 1); // the device holds it
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    D3DPRESENT_PARAMETERS params = Windowed(nullptr, 32, 16);
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    // The count can fall to zero only if Reset let go of the bound texture, as the test holds no
    // reference any more.
    EXPECT_EQ(log_->live.textures, 0);
    EXPECT_EQ(recording_->State().RenderState(D3DRS_LIGHTING), TRUE);
    // The scissor follows the new back buffer size, 32 by 16, instead of keeping the old 64 by 48.
    EXPECT_EQ(recording_->State().scissor, (RECT{0, 0, 32, 16}));
    EXPECT_EQ(recording_->PresentParameters().BackBufferWidth, 32u);
    EXPECT_EQ(device_->Reset(nullptr), D3DERR_INVALIDCALL);
}

// No texture is made beyond the caps, in either direction; one of the caps' size is.
TEST_F(RecordingTest, TexturesStayWithinTheCaps) {
    D3DCAPS9 caps;
    ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
    const UINT largest = caps.MaxTextureWidth;
    EXPECT_EQ(caps.MaxTextureHeight, largest);
    // A limit of zero would turn the accepted cases below into requests for textures without any
    // size, so the test stops here.
    ASSERT_GT(largest, 0u);
    const struct {
        UINT width, height;
        HRESULT result;
    } cases[] = {
        {largest, 1, D3D_OK},
        {1, largest, D3D_OK},
        {largest + 1, 1, D3DERR_INVALIDCALL},
        {1, largest + 1, D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases) {
        // Starting from null lets the check below tell whether a texture was handed out: success
        // must give one, and a refusal must leave none.
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(c.width, c.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                         &texture, nullptr),
                  c.result)
            << c.width << "x" << c.height;
        EXPECT_EQ(texture != nullptr, SUCCEEDED(c.result)) << c.width << "x" << c.height;
        if (texture) texture->Release();
    }
    EXPECT_EQ(log_->live.textures, 0);
    EXPECT_EQ(device_->GetDeviceCaps(nullptr), D3DERR_INVALIDCALL);
}

// log_->results maps a call's name to a queue of results. Each call of that name takes the next
// one, and once the queue is empty the call answers for itself. The lambdas wrap every scriptable
// call so that one loop can drive them all, and each releases what it creates.
TEST_F(RecordingTest, PlaysTheResultsATestScripts) {
    using Call = std::function<HRESULT(IDirect3DDevice9*)>;
    Call reset = [](IDirect3DDevice9* d) {
        D3DPRESENT_PARAMETERS params = Windowed(nullptr, 32, 16);
        return d->Reset(&params);
    };
    Call createBuffer = [](IDirect3DDevice9* d) {
        // The pointer starts as a non-null dummy, so the check below proves that a failed creation
        // writes null to it. If the dummy were left in place, the Release that follows would go
        // through an invalid address.
        IDirect3DVertexBuffer9* buffer = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
        HRESULT hr = d->CreateVertexBuffer(96, 0, kVertexFvf, D3DPOOL_MANAGED, &buffer, nullptr);
        EXPECT_EQ(buffer == nullptr, FAILED(hr));
        if (buffer) buffer->Release();
        return hr;
    };
    Call createTexture = [](IDirect3DDevice9* d) {
        IDirect3DTexture9* texture = nullptr;
        HRESULT hr =
            d->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        if (texture) texture->Release();
        return hr;
    };
    // This buffer and the texture below are made before the loop fills any queue, so their
    // creation cannot use up a result meant for a case.
    ComPtr<IDirect3DVertexBuffer9> buffer = Buffer(device_.get(), Quad(0, 0, 1, 1, 0));
    Call lockAndUnlock = [&](IDirect3DDevice9*) {
        void* data = nullptr;
        HRESULT hr = buffer->Lock(0, 0, &data, 0);
        // Returns Lock's failure when there is one and otherwise Unlock's result, so D3D_OK means
        // that both succeeded and the buffer is unlocked again.
        return SUCCEEDED(hr) ? buffer->Unlock() : hr;
    };
    // A scripted unlock failure skips the unlock: the next call finds the object locked.
    Call unlock = [&](IDirect3DDevice9*) {
        void* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        return buffer->Unlock();
    };
    ComPtr<IDirect3DTexture9> texture = Texture(device_.get(), 2, 2, {0, 0, 0, 0});
    Call lockRect = [&](IDirect3DDevice9*) {
        D3DLOCKED_RECT locked;
        HRESULT hr = texture->LockRect(0, &locked, nullptr, 0);
        return SUCCEEDED(hr) ? texture->UnlockRect(0) : hr;
    };
    Call unlockRect = [&](IDirect3DDevice9*) {
        D3DLOCKED_RECT locked;
        // The result is ignored. After a scripted UnlockRect failure the texture is still locked,
        // so this LockRect can be refused, yet the lock left over is enough for the UnlockRect
        // below to succeed.
        texture->LockRect(0, &locked, nullptr, 0);
        return texture->UnlockRect(0);
    };
    struct Case {
        const char* name;
        Call call;
    } cases[] = {
        {"Reset", reset},
        {"CreateVertexBuffer", createBuffer},
        {"CreateTexture", createTexture},
        {"Lock", lockAndUnlock},
        {"Unlock", unlock},
        {"LockRect", lockRect},
        {"UnlockRect", unlockRect},
    };
    for (const Case& c : cases) {
        // Two results are queued for three calls: the first fails with D3DERR_DEVICELOST, the
        // second takes the scripted D3D_OK, and the third finds the queue empty. A scripted
        // success must still do the work, since createBuffer expects a real buffer with it.
        log_->results[c.name] = {D3DERR_DEVICELOST, D3D_OK};
        EXPECT_EQ(c.call(device_.get()), D3DERR_DEVICELOST) << c.name;
        EXPECT_EQ(c.call(device_.get()), D3D_OK) << c.name;
        EXPECT_EQ(c.call(device_.get()), D3D_OK) << c.name; // used up: the call's own result
    }
    // A failed reset changes nothing.
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    log_->results["Reset"] = {E_FAIL};
    EXPECT_EQ(reset(device_.get()), E_FAIL);
    // A successful Reset would have put lighting back to its default of TRUE, so FALSE shows that
    // the scripted failure left the state alone.
    EXPECT_EQ(recording_->State().RenderState(D3DRS_LIGHTING), FALSE);
    // Letting go of the test's own two resources must bring both counts to zero, which also shows
    // that the scripted failures above leaked nothing. The lambdas capture these handles by
    // reference and must not be called from here on.
    buffer = {};
    texture = {};
    EXPECT_EQ(log_->live.vertexBuffers, 0);
    EXPECT_EQ(log_->live.textures, 0);
}

// Made directly on the stack, the device works without a RecordingDirect3D and has a recording of
// its own. Queued levels are given out front to back, then D3D_OK; the counter and the recording
// both include the call answered by that default.
TEST(RecordingDevice, PlaysCooperativeLevelsInTurn) {
    RecordingDevice device;
    device.cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    EXPECT_EQ(device.TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device.TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device.TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device.cooperativeLevelTests, 3);
    EXPECT_EQ(device.recording().Count("TestCooperativeLevel"), 3u);
}

TEST(RecordingDirect3D, OffersExactlyTheModesItIsGiven) {
    auto log = std::make_shared<Recording>();
    log->desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
    // Four modes with one exact duplicate. In X8R8G8B8 that leaves two, 1280 by 960 at 60 and at
    // 75 Hz. The desktop's 1024 by 768 is not among them and must not be added to the count.
    log->modes = {{1280, 960, 60, D3DFMT_X8R8G8B8},
                  {640, 480, 60, D3DFMT_R5G6B5},
                  {1280, 960, 60, D3DFMT_X8R8G8B8},
                  {1280, 960, 75, D3DFMT_X8R8G8B8}};
    auto d3d = ComPtr<IDirect3D9>::Adopt(new RecordingDirect3D(log));
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode, log->desktop);
    ASSERT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 2u);
    // Indices run over the distinct modes of the requested format only: 0 is the 60 Hz mode, 1 the
    // 75 Hz one, and 2 is already out of range.
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &mode), D3D_OK);
    EXPECT_EQ(mode, (D3DDISPLAYMODE{1280, 960, 75, D3DFMT_X8R8G8B8}));
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 1u);
    // There is a single adapter, number 0. For any other, the count is zero and the display mode
    // call fails.
    EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_X8R8G8B8), 0u);
    EXPECT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
}

TEST(RecordingDirect3D, CompletesPresentParametersAndFailsWhenTold) {
    auto log = std::make_shared<Recording>();
    auto d3d = ComPtr<IDirect3D9>::Adopt(new RecordingDirect3D(log));
    // params is taken by value because CreateDevice writes the completed values into it. The
    // caller's struct stays as it was and can be used again; out gives back the completed copy
    // when a test wants to see it.
    auto create = [&](D3DPRESENT_PARAMETERS params, D3DPRESENT_PARAMETERS* out = nullptr) {
        IDirect3DDevice9* device = nullptr;
        HRESULT hr = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device);
        EXPECT_EQ(device == nullptr, FAILED(hr));
        if (device) device->Release();
        if (out) *out = params;
        return hr;
    };
    D3DPRESENT_PARAMETERS windowed = Windowed(nullptr, 64, 48, D3DFMT_UNKNOWN);
    D3DPRESENT_PARAMETERS completed;
    EXPECT_EQ(create(windowed, &completed), D3D_OK);
    // D3DFMT_UNKNOWN asks for the desktop's format, and the device must report the real one back.
    EXPECT_EQ(completed.BackBufferFormat, log->desktop.Format);

    D3DPRESENT_PARAMETERS noSize = Windowed(nullptr, 0, 0); // and no window to take it from
    D3DPRESENT_PARAMETERS fullScreen = Windowed(nullptr, 0, 0);
    fullScreen.Windowed = FALSE;
    D3DPRESENT_PARAMETERS depth = Windowed(nullptr, 64, 48);
    depth.EnableAutoDepthStencil = TRUE;
    EXPECT_EQ(create(noSize), D3DERR_INVALIDCALL);
    EXPECT_EQ(create(fullScreen), D3DERR_INVALIDCALL);
    EXPECT_EQ(create(depth), D3DERR_NOTAVAILABLE);

    // The same parameters succeeded above, so this failure can come only from the script. It is
    // used once, and the next call succeeds again.
    log->results["CreateDevice"] = {D3DERR_NOTAVAILABLE};
    EXPECT_EQ(create(windowed), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(create(windowed), D3D_OK);
    EXPECT_EQ(log->live.devices, 0);
    // One completed creation, three refused ones and the two around the script make six: calls
    // that fail are counted too.
    EXPECT_EQ(log->Count("CreateDevice"), 6u);
}

TEST(Direct3DCreate9, HandsOutTheObjectATestMakes) {
    auto log = std::make_shared<Recording>();
    SetDirect3DFactory([&](UINT) { return new RecordingDirect3D(log); });
    IDirect3D9* d3d = Direct3DCreate9(0x8000001F);
    // The factory is removed before the first assertion that could end the test. It captures the
    // local log by reference, so it must not outlive this function.
    SetDirect3DFactory({});
    ASSERT_NE(dynamic_cast<RecordingDirect3D*>(d3d), nullptr);
    EXPECT_EQ(log->live.objects, 1);
    // The caller gets the object's only reference, so a single Release returns 0 and destroys it.
    EXPECT_EQ(d3d->Release(), 0u);
    EXPECT_EQ(log->live.objects, 0);
}

TEST(CpuResources, LockWhatTheyHold) {
    d3d9::CpuTexture texture(4, 3, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(texture.LockRect(0, &whole, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture.LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    ASSERT_EQ(texture.UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture.UnlockRect(0), D3DERR_INVALIDCALL);
    // A rectangle moves pBits to its top left pixel, here x 1 and y 2. Rows are 4 pixels of 4
    // bytes, so the pitch is 16 and the offset is 2 * 16 + 1 * 4 = 36 bytes. The address from the
    // earlier lock serves only as a base for the subtraction.
    RECT rect{1, 2, 3, 3};
    ASSERT_EQ(texture.LockRect(0, &part, &rect, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(whole.Pitch, 16);
    EXPECT_EQ(static_cast<BYTE*>(part.pBits) - static_cast<BYTE*>(whole.pBits), 2 * 16 + 4);
    // The lock must be closed first, or the calls below would be refused for that and not for
    // their rectangles.
    texture.UnlockRect(0);
    // One rectangle reaches past the width of 4, one has no width, and one starts left of the
    // texture.
    for (RECT outside : {RECT{0, 0, 5, 1}, RECT{2, 2, 2, 3}, RECT{-1, 0, 1, 1}})
        EXPECT_EQ(texture.LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);

    d3d9::CpuVertexBuffer buffer(96);
    void* data = nullptr;
    EXPECT_EQ(buffer.Lock(48, 0, &data, 0), D3D_OK); // to the end
    EXPECT_EQ(static_cast<const BYTE*>(data) - buffer.Data(), 48);
    // 48 + 49 is 97, one byte more than the buffer's 96. The refused call adds no lock, so the
    // single Unlock below matches the lock at offset 48 and a second one fails.
    EXPECT_EQ(buffer.Lock(48, 49, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer.Unlock(), D3D_OK);
    EXPECT_EQ(buffer.Unlock(), D3DERR_INVALIDCALL);
}

// GetAlpha returns eight bits for each format. X8R8G8B8 has no alpha, so it reads as opaque
// whatever its unused byte holds. A4R4G4B4 is a little-endian word, so 0x21, 0x93 is 0x9321; its
// top four bits, 9, are repeated to give 0x99.
TEST(CpuResources, ReadAlphaWhateverTheFormat) {
    struct Case {
        D3DFORMAT format;
        std::vector<BYTE> pixel;
        BYTE alpha;
    } cases[] = {
        {D3DFMT_A8R8G8B8, {1, 2, 3, 0x67}, 0x67},
        {D3DFMT_X8R8G8B8, {1, 2, 3, 0x00}, 0xFF},
        {D3DFMT_A4R4G4B4, {0x21, 0x93}, 0x99},
    };
    for (const Case& c : cases) {
        d3d9::CpuTexture texture(2, 2, c.format, 0, D3DPOOL_MANAGED);
        D3DLOCKED_RECT locked;
        // Locks just the pixel at (1, 1), so pBits points straight at it and the copy writes one
        // pixel of two or four bytes.
        RECT last{1, 1, 2, 2};
        texture.LockRect(0, &locked, &last, 0);
        std::memcpy(locked.pBits, c.pixel.data(), c.pixel.size());
        texture.UnlockRect(0);
        EXPECT_EQ(texture.GetAlpha(1, 1), c.alpha) << c.format;
        // Column 2 lies outside a texture two pixels wide and reads as 0, even for X8R8G8B8, whose
        // own pixels read as 0xFF.
        EXPECT_EQ(texture.GetAlpha(2, 1), 0) << c.format; // outside
    }
}
