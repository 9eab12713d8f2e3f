// Device creation and re-creation, the display-mode search and the projection.
#include "RendererFixture.h"
#include "platform/d3d9/Reports.h"

#include "common/Projection.h"
#include "common/Screen.h"

namespace {

using d3d9::record::Call;

D3DDISPLAYMODE Mode(UINT width, UINT height, UINT refresh = 60) {
    return {width, height, refresh, D3DFMT_X8R8G8B8};
}

std::vector<Call> CallsOf(const d3d9::record::Recording& recording, const std::string& name) {
    std::vector<Call> calls;
    for (const Call& call : recording.calls)
        if (call.name == name) calls.push_back(call);
    return calls;
}

TEST_F(RendererTest, WindowedInitD3DLogsItsStepsAndMakesTheWindowedDevice) {
    recording->desktop.Format = D3DFMT_R5G6B5;
    Make(false, 1280, 1024);
    ASSERT_EQ(Init(1024, 768), S_OK);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "  TKelSurfaceEngine3D.InitD3D VidMem=" + Str(engine->VidMem),
                               " InitD3D start FullScreen=False width=1024 height=768",
                               " Direct3DCreate9 width=1280 height=1024",
                               " Direct3DCreate9 FullScreenSize.width=" + Str(ScreenWidth()) +
                                   " FullScreenSize.height=" + Str(ScreenHeight()),
                               " BuildDeviceList",
                               " BuildDeviceList AdapterCount=1",
                               " pAdapter^.d3ddmDesktop=R5G6B5",
                               " d3ddm.Format=R5G6B5",
                               " SetDeviceParams 0 1280 1024 FullScreen=0",
                               " SetDeviceParams 1280 1024",
                           }));
    EXPECT_GT(engine->VidMem, 0);
    EXPECT_EQ(engine->RequestedWidth, 1024);
    EXPECT_EQ(engine->RequestedHeight, 768);
    EXPECT_EQ(engine->ScreenWidth, 1280);
    EXPECT_EQ(engine->ScreenHeight, 1024);
    EXPECT_EQ(engine->d3ddm, (D3DDISPLAYMODE{1280, 1024, 0, D3DFMT_R5G6B5}));

    std::vector<Call> creations = CallsOf(*recording, "CreateDevice");
    ASSERT_EQ(creations.size(), 1u);
    EXPECT_EQ(creations[0].args,
              (std::vector<int64_t>{0, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, TRUE,
                                    1280, 1024, D3DFMT_R5G6B5}));
    const D3DPRESENT_PARAMETERS& params = Device().PresentParameters();
    EXPECT_EQ(params.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(params.BackBufferCount, 1u);
    EXPECT_EQ(params.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
    EXPECT_FALSE(params.EnableAutoDepthStencil);
    EXPECT_EQ(params.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);

    const d3d9::DeviceState& state = Device().State();
    EXPECT_EQ(state.RenderState(D3DRS_CULLMODE), D3DCULL_NONE);
    EXPECT_EQ(state.RenderState(D3DRS_LIGHTING), FALSE);
    EXPECT_EQ(state.RenderState(D3DRS_ZENABLE), D3DZB_TRUE);
    EXPECT_EQ(state.world, d3d9::IdentityMatrix());
    EXPECT_EQ(state.view, d3d9::IdentityMatrix());
    ExpectProjects(Device(), 1280, 1024);
    EXPECT_TRUE(engine->Font);
}

TEST_F(RendererTest, FullScreenInitD3DLogsItsStepsAndFlipsAtTheScreenSize) {
    recording->modes = {Mode(640, 480), Mode(UINT(ScreenWidth()), UINT(ScreenHeight()), 75)};
    Make(true);
    ASSERT_EQ(Init(800, 600), S_OK);
    std::string screen = Str(ScreenWidth()) + " FullScreenSize.height=" + Str(ScreenHeight());
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "  TKelSurfaceEngine3D.InitD3D VidMem=" + Str(engine->VidMem),
                  " InitD3D start FullScreen=True width=800 height=600",
                  " Direct3DCreate9 width=" + Str(ScreenWidth()) + " height=" + Str(ScreenHeight()),
                  " Direct3DCreate9 FullScreenSize.width=" + screen,
                  " BuildDeviceList",
                  " BuildDeviceList AdapterCount=1",
                  " pAdapter^.d3ddmDesktop=X8R8G8B8",
                  " d3ddm.Format=X8R8G8B8",
                  " SetDeviceParams 0 " + Str(ScreenWidth()) + " " + Str(ScreenHeight()) +
                      " FullScreen=-1",
                  " SetDeviceParams FullScreenSize.Width=" + Str(ScreenWidth()) +
                      " FullScreenSize.Height=" + Str(ScreenHeight()) + " FullScreen",
                  " SetDeviceParams 800 600",
              }));
    EXPECT_EQ(engine->ScreenWidth, ScreenWidth());
    EXPECT_EQ(engine->ScreenHeight, ScreenHeight());
    // The list keeps each size once, without its refresh rate.
    EXPECT_EQ(engine->d3ddm,
              (D3DDISPLAYMODE{UINT(ScreenWidth()), UINT(ScreenHeight()), 0, D3DFMT_X8R8G8B8}));
    std::vector<Call> creations = CallsOf(*recording, "CreateDevice");
    ASSERT_EQ(creations.size(), 1u);
    EXPECT_EQ(creations[0].args,
              (std::vector<int64_t>{0, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, FALSE,
                                    ScreenWidth(), ScreenHeight(), D3DFMT_X8R8G8B8}));
    EXPECT_EQ(Device().PresentParameters().SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(Device().PresentParameters().FullScreen_RefreshRateInHz, 0u);
    ExpectProjects(Device(), 800, 600);
}

TEST_F(RendererTest, FullScreenModeSearch) {
    struct Case {
        const char* name;
        TSize desktop;
        std::vector<D3DDISPLAYMODE> offered;
        bool found;
        UINT width, height;
    };
    const Case cases[] = {
        {"the desktop size", {1024, 768}, {Mode(800, 600), Mode(1024, 768)}, true, 1024, 768},
        {"1.25 times", {1024, 768}, {Mode(1280, 960)}, true, 1280, 960},
        {"1.5 times", {1366, 768}, {Mode(2049, 1152)}, true, 2049, 1152},
        {"a half rounds to the even neighbour", {1362, 768}, {Mode(1702, 960)}, true, 1702, 960},
        {"not away from zero", {1362, 768}, {Mode(1703, 960)}, false, 0, 0},
        {"a later factor replaces an earlier hit",
         {1024, 768},
         {Mode(1024, 768), Mode(1280, 960), Mode(1536, 1152)},
         true,
         1536,
         1152},
        {"whatever the list's order",
         {1024, 768},
         {Mode(1536, 1152), Mode(1024, 768)},
         true,
         1536,
         1152},
        {"none of the three sizes", {1024, 768}, {Mode(800, 600), Mode(1600, 1200)}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recording->modes = c.offered;
        Make(true);
        engine->FullScreenSize = c.desktop;
        size_t creations = recording->Count("CreateDevice");
        EXPECT_EQ(Init(c.desktop.Width, c.desktop.Height), c.found ? S_OK : E_FAIL);
        EXPECT_EQ(bool(engine->g_pd3dDevice), c.found);
        if (c.found) {
            EXPECT_EQ(engine->d3ddm, (D3DDISPLAYMODE{c.width, c.height, 0, D3DFMT_X8R8G8B8}));
            // The back buffer is the screen whatever mode the search found.
            EXPECT_EQ(Device().PresentParameters().BackBufferWidth, UINT(ScreenWidth()));
            continue;
        }
        EXPECT_EQ(recording->Count("CreateDevice"), creations);
        EXPECT_EQ(log.Lines().back(), " d3ddm.Format=UNKNOWN");
        // The same adapter gives a window.
        engine->FullScreen = false;
        EXPECT_EQ(Init(c.desktop.Width, c.desktop.Height), S_OK);
    }
}

TEST_F(RendererTest, ModeListKeepsEachLargeEnoughSizeOnce) {
    recording->modes = {Mode(639, 480),
                        Mode(640, 399),
                        Mode(640, 400),
                        Mode(800, 600, 60),
                        Mode(1024, 768, 60),
                        Mode(800, 600, 75),
                        {1280, 1024, 60, D3DFMT_R5G6B5}};
    MakeWithDevice();
    EXPECT_EQ(engine->DisplayModes, (std::vector<D3DDISPLAYMODE>{{640, 400, 0, D3DFMT_X8R8G8B8},
                                                                 {800, 600, 0, D3DFMT_X8R8G8B8},
                                                                 {1024, 768, 0, D3DFMT_X8R8G8B8}}));
}

TEST_F(RendererTest, RecreationKeepsSurfacesAndDropsLines) {
    WritePng("data/Textures/t.png", 64, 32);
    MakeWithDevice();
    engine->CreateSufaceFromTexture("one", "t.png", {0, 0, 16, 16}, true, false, D3DFMT_UNKNOWN,
                                    false);
    engine->CreateSufaceFromTexture("two", "t.png", {16, 0, 48, 32}, true, false, D3DFMT_UNKNOWN,
                                    false);
    engine->DrawLine(255, 0, 0, 0, 10, 10, false);
    ASSERT_TRUE(engine->Textures[0].Loaded);
    ASSERT_EQ(engine->Lines.size(), 1u);
    size_t buffers = recording->Count("CreateVertexBuffer");

    ASSERT_EQ(Init(1024, 768), S_OK);
    std::vector<Call> resets = CallsOf(*recording, "Reset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].args, (std::vector<int64_t>{TRUE, 1280, 1024, D3DFMT_X8R8G8B8}));
    EXPECT_TRUE(Logged(" Reset hr=0"));
    EXPECT_EQ(recording->Count("CreateDevice"), 2u); // a new device
    EXPECT_EQ(recording->live.devices, 1);           // and the first one gone

    EXPECT_TRUE(engine->Lines.empty());
    EXPECT_EQ(engine->FindLine(255, 0, 0, 0, 10, 10, false), -1);
    ASSERT_EQ(engine->Surfaces.size(), 2u);
    EXPECT_EQ(engine->FindSurface("two"), 1);
    EXPECT_EQ(Edges(engine->Surfaces[1].SrcRect), (std::vector<int32_t>{16, 0, 48, 32}));
    EXPECT_EQ(recording->Count("CreateVertexBuffer"), buffers + 2);
    for (const TKelSurface& surface : engine->Surfaces) {
        ASSERT_TRUE(surface.VB);
        EXPECT_EQ(Quad(surface)[3].X, float(surface.Width) - 0.5f); // filled without clip
    }
    EXPECT_EQ(recording->live.vertexBuffers, 2); // the line's buffer went with the old device
    const TTexture& texture = engine->Textures[0];
    EXPECT_FALSE(texture.Loaded);
    EXPECT_FALSE(texture.Texture);
    EXPECT_TRUE(texture.Stream);
    EXPECT_EQ(texture.Width, 64); // the size stays while there is no texture to divide by
    EXPECT_EQ(texture.Height, 32);
    EXPECT_TRUE(engine->Font);

    // Made again with nothing drawn between: the new buffers are filled all the same.
    ASSERT_EQ(Init(1024, 768), S_OK);
    for (const TKelSurface& surface : engine->Surfaces)
        EXPECT_EQ(Quad(surface)[3].X, float(surface.Width) - 0.5f) << surface.Name;
}

TEST_F(RendererTest, FailedResetKeepsTheOldDeviceWithoutBuffers) {
    WritePng("data/Textures/t.png", 64, 32);
    MakeWithDevice();
    engine->CreateSufaceFromTexture("one", "t.png", {0, 0, 16, 16}, true, false, D3DFMT_UNKNOWN,
                                    false);
    engine->DrawLine(255, 0, 0, 0, 10, 10, false);
    IDirect3DDevice9* device = engine->g_pd3dDevice.get();

    recording->results["Reset"] = {D3DERR_DEVICELOST};
    EXPECT_EQ(Init(1024, 768), E_FAIL);
    EXPECT_EQ(log.Lines().back(), " Reset hr=-2005530520");
    EXPECT_EQ(engine->g_pd3dDevice.get(), device);
    EXPECT_EQ(recording->Count("CreateDevice"), 1u);
    EXPECT_FALSE(engine->Font);
    EXPECT_TRUE(engine->Lines.empty());
    EXPECT_FALSE(engine->Surfaces[0].VB);

    // Its surfaces draw nothing, with one warning; lines are made again on the old device.
    Device().BeginScene();
    DrawSprite("one");
    DrawSprite("one");
    EXPECT_TRUE(recording->draws.empty());
    EXPECT_EQ(
        CountLogged(".Warning! TKelSurfaceEngine3D.SetVBForSurfaces no vertex buffer for one"), 1u);
    engine->DrawLine(255, 0, 0, 0, 10, 10, false);
    EXPECT_EQ(recording->draws.size(), 1u);

    ASSERT_EQ(Init(1024, 768), S_OK);
    EXPECT_TRUE(engine->Surfaces[0].VB);
    EXPECT_TRUE(engine->Font);
}

TEST_F(RendererTest, EveryEntryPointToleratesAFailedCreation) {
    WritePng("data/Textures/t.png", 64, 32);
    MakeWithDevice();
    engine->CreateSufaceFromTexture("one", "t.png", {0, 0, 16, 16}, true, false, D3DFMT_UNKNOWN,
                                    false);
    recording->results["CreateDevice"] = {D3DERR_NOTAVAILABLE};
    EXPECT_EQ(Init(1024, 768), E_FAIL);
    EXPECT_FALSE(engine->g_pd3dDevice);
    EXPECT_EQ(recording->live.devices, 0);

    for (int i = 0; i < 2; ++i) {
        DrawSprite("one");
        engine->DrawLine(255, 0, 0, 0, 10, 10, true);
        engine->DrawTriangle(255, 0, 0, 0, 10, 0, 0, 10, true, 255, 255, 0, 0, "", 0, 0, 0, 0, 0, 0,
                             0);
        engine->OutText("text", engine->Font.get(), 0, 0, 0xFFFFFFFF);
        engine->CreateSufaceFromTexture("two", "t.png", {0, 0, 16, 16}, true, false, D3DFMT_UNKNOWN,
                                        false);
    }
    EXPECT_EQ(CountLogged(".Warning! TKelSurfaceEngine3D.DrawLine without a device"), 1u);
    EXPECT_TRUE(engine->Lines.empty());
    engine->DeleteSurface("one");
    EXPECT_TRUE(engine->Surfaces.empty());

    size_t lines = log.Lines().size();
    engine->SetDeviceParams(640, 480);
    EXPECT_EQ(log.Lines().size(), lines + 1);
    EXPECT_EQ(log.Lines().back(), " SetDeviceParams 0 640 480 FullScreen=0");
}

TEST_F(RendererTest, ProjectionAndScaleFactors) {
    struct Case {
        const char* name;
        bool fullScreen;
        int32_t requestedWidth, requestedHeight, windowedWidth, windowedHeight;
        UINT backBufferWidth;                    // the device's width as the renderer knows it
        int32_t projectedWidth, projectedHeight; // 0: the projection stays
    };
    const Case cases[] = {
        {.name = "full screen projects the requested size",
         .fullScreen = true,
         .requestedWidth = 640,
         .requestedHeight = 480,
         .windowedWidth = 1280,
         .windowedHeight = 1024,
         .backBufferWidth = 1280,
         .projectedWidth = 640,
         .projectedHeight = 480},
        {.name = "a window projects its own size",
         .fullScreen = false,
         .requestedWidth = 640,
         .requestedHeight = 480,
         .windowedWidth = 1280,
         .windowedHeight = 1024,
         .backBufferWidth = 1280,
         .projectedWidth = 1280,
         .projectedHeight = 1024},
        {.name = "a windowed width of 0 takes the device's",
         .fullScreen = false,
         .requestedWidth = 640,
         .requestedHeight = 480,
         .windowedWidth = 0,
         .windowedHeight = 1024,
         .backBufferWidth = 1280,
         .projectedWidth = 1280,
         .projectedHeight = 1024},
        {.name = "a requested height of 0 takes the device's",
         .fullScreen = true,
         .requestedWidth = 640,
         .requestedHeight = 0,
         .windowedWidth = 1280,
         .windowedHeight = 1024,
         .backBufferWidth = 1280,
         .projectedWidth = 640,
         .projectedHeight = 1024},
        {.name = "no size requested projects the device",
         .fullScreen = true,
         .requestedWidth = 0,
         .requestedHeight = 0,
         .windowedWidth = 1280,
         .windowedHeight = 1024,
         .backBufferWidth = 1280,
         .projectedWidth = 1280,
         .projectedHeight = 1024},
        {.name = "no device width known",
         .fullScreen = true,
         .requestedWidth = 0,
         .requestedHeight = 480,
         .windowedWidth = 1280,
         .windowedHeight = 1024,
         .backBufferWidth = 0,
         .projectedWidth = 0,
         .projectedHeight = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWithDevice(); // projects 1280 by 1024
        engine->FullScreen = c.fullScreen;
        engine->RequestedWidth = c.requestedWidth;
        engine->RequestedHeight = c.requestedHeight;
        engine->WindowedWidth = c.windowedWidth;
        engine->WindowedHeight = c.windowedHeight;
        engine->PresentParams.BackBufferWidth = c.backBufferWidth;
        engine->ScreenScaleX = engine->ScreenScaleY = 7;
        engine->SetDeviceParams(320, 200);

        std::vector<std::string> lines = log.Lines();
        EXPECT_TRUE(Logged(std::string(" SetDeviceParams 0 320 200 FullScreen=") +
                           (c.fullScreen ? "-1" : "0")));
        if (c.projectedWidth == 0) {
            EXPECT_EQ(engine->ScreenScaleX, 7);
            EXPECT_EQ(engine->ScreenScaleY, 7);
            ExpectProjects(Device(), 1280, 1024);
            continue;
        }
        EXPECT_EQ(lines.back(),
                  " SetDeviceParams " + Str(c.projectedWidth) + " " + Str(c.projectedHeight));
        EXPECT_DOUBLE_EQ(engine->ScreenScaleX, double(c.projectedWidth) / ScreenWidth());
        EXPECT_DOUBLE_EQ(engine->ScreenScaleY, double(c.projectedHeight) / ScreenHeight());
        ExpectProjects(Device(), c.projectedWidth, c.projectedHeight);
    }
}

TEST_F(RendererTest, ARequestedSizeOfZeroStillMakesTheDevice) {
    struct Case {
        const char* name;
        bool fullScreen;
        int32_t width, height;
        int32_t projectedWidth, projectedHeight; // 0: the screen's
    };
    const Case cases[] = {
        {"full screen without a size", true, 0, 0, 0, 0},
        {"full screen without a width", true, 0, 768, 0, 768},
        {"full screen without a height", true, 1024, 0, 1024, 0},
        {"a window without a size", false, 0, 0, 1280, 1024},
    };
    recording->modes = {Mode(UINT(ScreenWidth()), UINT(ScreenHeight()))};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t creations = recording->Count("CreateDevice");
        Make(c.fullScreen);
        ASSERT_EQ(Init(c.width, c.height), S_OK);
        EXPECT_EQ(recording->Count("CreateDevice"), creations + 1);
        EXPECT_EQ(engine->RequestedWidth, c.width);
        EXPECT_EQ(engine->RequestedHeight, c.height);
        int32_t deviceWidth = c.fullScreen ? ScreenWidth() : 1280;
        int32_t deviceHeight = c.fullScreen ? ScreenHeight() : 1024;
        EXPECT_EQ(Device().PresentParameters().BackBufferWidth, UINT(deviceWidth));
        EXPECT_EQ(Device().PresentParameters().BackBufferHeight, UINT(deviceHeight));
        EXPECT_EQ(engine->ScreenWidth, deviceWidth);
        EXPECT_EQ(engine->ScreenHeight, deviceHeight);

        int32_t pw = c.projectedWidth != 0 ? c.projectedWidth : ScreenWidth();
        int32_t ph = c.projectedHeight != 0 ? c.projectedHeight : ScreenHeight();
        ExpectProjects(Device(), pw, ph);
        EXPECT_DOUBLE_EQ(engine->ScreenScaleX, double(pw) / ScreenWidth());
        EXPECT_DOUBLE_EQ(engine->ScreenScaleY, double(ph) / ScreenHeight());
    }
    EXPECT_EQ(log.Engine().MainLog->ErrorsCount, 0);
}

TEST(Renderer, CommandLineSizeReplacesTheWindowedSizeOnlyWhole) {
    struct Case {
        int32_t overrideWidth, overrideHeight, windowedWidth, windowedHeight;
    };
    const Case cases[] = {{800, 0, 1280, 1024}, {0, 600, 1280, 1024}, {800, 600, 800, 600}};
    for (const Case& c : cases) {
        TKelSurfaceEngine3D engine(1, 2, false, c.overrideWidth, c.overrideHeight, 1280, 1024,
                                   "data\\");
        EXPECT_EQ(engine.WindowedWidth, c.windowedWidth) << c.overrideWidth;
        EXPECT_EQ(engine.WindowedHeight, c.windowedHeight) << c.overrideHeight;
        EXPECT_FALSE(engine.g_pd3dDevice);
    }
}

TEST(Renderer, FormatNames) {
    EXPECT_EQ(TKelSurfaceEngine3D::D3DFormatToString(D3DFMT_UNKNOWN), "UNKNOWN");
    EXPECT_EQ(TKelSurfaceEngine3D::D3DFormatToString(D3DFMT_A4R4G4B4), "A4R4G4B4");
    EXPECT_EQ(TKelSurfaceEngine3D::D3DFormatToString(D3DFMT_D16_LOCKABLE), "D3DFMT_D16_LOCKABLE");
    EXPECT_EQ(TKelSurfaceEngine3D::D3DFormatToString(32), "");
    EXPECT_EQ(TKelSurfaceEngine3D::D3DFormatToString(81), "");
}

TEST_F(RendererTest, DeviceLayerErrorsReachTheLogAsErrors) {
    Make(false);
    d3d9::ReportError("GL stream buffer out of memory: a batch of draws is lost");
    EXPECT_TRUE(Logged(".ERROR !!! GL stream buffer out of memory: a batch of draws is lost"));
}

} // namespace
