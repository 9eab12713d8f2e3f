// The scripts' drawing functions on a recording device: how their arguments are read and what
// reaches the device.
#include "DrawingFixture.h"

#include "platform/d3d9/record/RecordingDevice.h"

#include <algorithm>
#include <cmath>

namespace {

using d3d9::record::Snapshot;

const char* const kTable = R"(
-- START Textures.lua
Pictures = {
{Name="pic";Texture="pic";PosX=0;PosY=0;Width=100;Height=50;},
}
-- END Textures.lua
)";

struct Point {
    float x, y;
};

// A host with a 640 by 480 window on a recording device, the picture "pic" (100 by 50 of a
// 128 by 64 texture) loaded, inside a scene.
class Drawing : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        Texture("pic.png", 128, 64, OpaqueWhite);
        StartWithDevice(kTable);
        device = static_cast<RecordingDevice*>(Engine().g_pd3dDevice.get());
        Engine().ForceFilter = false; // the filter as the draws ask for it
        Surface("pic", "pic.png", {0, 0, 100, 50});
        device->BeginScene();
    }
    d3d9::record::Recording& Log() { return device->recording(); }
    // The draws that a chunk makes.
    std::vector<Snapshot> DrawsOf(const std::string& chunk) {
        size_t before = Log().draws.size();
        Run(chunk);
        return {Log().draws.begin() + ptrdiff_t(before), Log().draws.end()};
    }
    static Point At(const Snapshot& draw, size_t vertex) {
        d3d9::Float4 p = draw.WorldPosition(vertex);
        return {p.x, p.y};
    }

    RecordingDevice* device = nullptr; // the renderer's
};

TEST_F(Drawing, PictureArgumentsArePairsOfKeyAndValue) {
    struct Case {
        const char* args;
        D3DCOLOR color; // of the vertices; 0: nothing is drawn
        Point first = {0.5f, 0.5f}, last = {99.5f, 49.5f};
        DWORD filter = D3DTEXF_NONE;
    };
    const Case cases[] = {
        {"'src', 'pic'", 0xFFFFFFFF},
        {"'SRC', 'pic', 'X', 10, 'Y', 20, 'ALPHA', 128",
         0x80FFFFFF,
         {10.5f, 20.5f},
         {109.5f, 69.5f}},
        {"'src', 'pic', 'alpha', -1", 0xFFFFFFFF},
        {"'src', 'pic', 'alpha', 300", 0x2CFFFFFF},
        {"'src', 'pic', 'alpha', 126.5", 0x7EFFFFFF}, // halves to the even neighbour
        {"'src', 'pic', 'alpha', 100, 'alpha', 255", 0xFFFFFFFF},
        // Keys match ignoring case and end at a zero byte.
        {"'src', 'pic', 'TransX', 0, 'sCaLeX', 2",
         0xFFFFFFFF,
         {1, 0.5f},
         {199, 49.5f},
         D3DTEXF_LINEAR},
        {"'src', 'pic', 'x\\0y', 4", 0xFFFFFFFF, {4.5f, 0.5f}, {103.5f, 49.5f}},
        {"'src', 'pic', 'xx', 4, 'x ', 4", 0xFFFFFFFF},
        {"'src', 'pic', 'dest', 'd', 'bump', 'b', 'what', 1, 'x', 3",
         0xFFFFFFFF,
         {3.5f, 0.5f},
         {102.5f, 49.5f}},
        {"'src', 'pic', 'color', 0xFF8000", 0xFFFF8000},
        {"'src', 'pic', 'color', 255.5", 0xFF000100},
        {"'src', 'pic', 'color', -1", 0xFFFFFFFF},
        {"'src', 'pic', 'angle', math.pi",
         0xFFFFFFFF,
         {99.5f, 49.5f},
         {0.5f, 0.5f},
         D3DTEXF_LINEAR},
        {"'src', 'pic', 'angle', 0, 'scalex', 1, 'scaley', 1", 0xFFFFFFFF},
        {"'src', 'pic', 'filter', true", 0xFFFFFFFF, {0.5f, 0.5f}, {99.5f, 49.5f}, D3DTEXF_LINEAR},
        {"'src', 'pic', 'scalex', 2", 0xFFFFFFFF, {-49, 0.5f}, {149, 49.5f}, D3DTEXF_LINEAR},
        {"'src', 'pic', 'transx', 0, 'transy', 0, 'scaley', 2",
         0xFFFFFFFF,
         {0.5f, 1},
         {99.5f, 99},
         D3DTEXF_LINEAR},
        {"'src', 'pic', 'rect', 10, 20", 0xFFFFFFFF, {0.5f, 0.5f}, {-10.5f, -20.5f}},
        {"'src', 'pic', 'rect', 0, 0, 10, 10, 'x', 7", 0xFFFFFFFF, {7.5f, 0.5f}, {16.5f, 9.5f}},
        {"'src', 'pic', 'alpha', 256", 0},
        {"'src', 'pic', 'alpha'", 0}, // a key without its value
        {"'src', 'pic', 'alpha', 0.4", 0},
        {"'src', 'pic', 'alpha', 0/0", 0},
        {"'src', ''", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        std::vector<Snapshot> draws = DrawsOf(std::string("DrawPicture(") + c.args + ")");
        if (c.color == 0) {
            EXPECT_TRUE(draws.empty()) << c.args;
            continue;
        }
        ASSERT_EQ(draws.size(), 1u) << c.args;
        const Snapshot& draw = draws[0];
        EXPECT_EQ(draw.vertices.at(0).color, c.color) << c.args;
        Point first = At(draw, 0), last = At(draw, 3);
        EXPECT_NEAR(first.x, c.first.x, 1e-3) << c.args;
        EXPECT_NEAR(first.y, c.first.y, 1e-3) << c.args;
        EXPECT_NEAR(last.x, c.last.x, 1e-3) << c.args;
        EXPECT_NEAR(last.y, c.last.y, 1e-3) << c.args;
        EXPECT_EQ(draw.state.SamplerState(0, D3DSAMP_MAGFILTER), c.filter) << c.args;
    }
}

TEST_F(Drawing, ColourPowerAndOutputModeAreEightBit) {
    constexpr DWORD kFactor = 0x12345678;
    struct Case {
        const char* args;
        DWORD op, factor, destBlend;
    };
    const Case cases[] = {
        {"'colorpower', 255", D3DTOP_ADD, 0x00FDFDFD, D3DBLEND_INVSRCALPHA}, // passed as 254
        {"'colorpower', 511", D3DTOP_ADD, 0x00FDFDFD, D3DBLEND_INVSRCALPHA},
        {"'colorpower', 256", D3DTOP_MODULATE, kFactor, D3DBLEND_INVSRCALPHA},
        {"'colorpower', 127.5, 'color', 0xFF8000", D3DTOP_ADD, 0x007F4000, D3DBLEND_INVSRCALPHA},
        {"'outputmode', 257", D3DTOP_MODULATE, kFactor, D3DBLEND_ONE},
    };
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
        std::vector<Snapshot> draws =
            DrawsOf(std::string("DrawPicture('src', 'pic', ") + c.args + ")");
        ASSERT_EQ(draws.size(), 1u) << c.args;
        const d3d9::DeviceState& s = draws[0].state;
        EXPECT_EQ(s.StageState(0, D3DTSS_COLOROP), c.op) << c.args;
        EXPECT_EQ(s.RenderState(D3DRS_TEXTUREFACTOR), c.factor) << c.args;
        EXPECT_EQ(s.RenderState(D3DRS_DESTBLEND), c.destBlend) << c.args;
    }
}

TEST_F(Drawing, PicturesInGroups) {
    Run("GroupBegin('g', 100, 0, 2, 2, 0.5)");
    struct Case {
        const char* chunk;
        uint8_t alpha;
        double groupScale; // the current group's, handed to the renderer
    };
    const Case cases[] = {
        {"DrawPicture('src', 'pic', 'x', 10, 'y', 20)", 128, 2}, // 127.5 to the even 128
        {"DrawPicture('src', 'pic', 'x', 10, 'y', 20, 'alpha', 101)", 50, 2}, // 50.5 to 50
        {"GroupBegin('h', 0, 0, 1, 1, 0.5) DrawPicture('src', 'pic', 'x', 10, 'y', 20) "
         "GroupEnd('h')",
         64, 1},
    };
    for (const Case& c : cases) {
        std::vector<Snapshot> draws = DrawsOf(c.chunk);
        ASSERT_EQ(draws.size(), 1u) << c.chunk;
        EXPECT_EQ(draws[0].vertices.at(0).color >> 24, c.alpha) << c.chunk;
        // The renderer applies the groups: the host hands it only the current scale.
        Point first = At(draws[0], 0);
        EXPECT_FLOAT_EQ(first.x, 121) << c.chunk;
        EXPECT_FLOAT_EQ(first.y, 41) << c.chunk;
        EXPECT_EQ(draws[0].state.SamplerState(0, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
        EXPECT_EQ(SurfaceNamed("pic").GroupScaleX, c.groupScale) << c.chunk;
    }
}

TEST_F(Drawing, DuplicatesDrawThePictureTheyCopy) {
    Run("DublicateSurface('copy', 'pic') DublicateSurface('copy2', 'copy')");
    std::vector<Snapshot> draws = DrawsOf("DrawPicture('src', 'copy')");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].state.stream, SurfaceNamed("pic").VB.get());
    // A duplicate of a duplicate names the one it copies, which has no surface of its own.
    EXPECT_TRUE(DrawsOf("DrawPicture('src', 'copy2')").empty());
    std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        ".Warning! TKelSurfaceEngine3D.Draw(copy,...) - Src Surface does not "
                        "exists!"),
              lines.end());
}

TEST_F(Drawing, SplashPicturesFillTheScreenAndCloseEveryGroup) {
    Write("Splash/splash.png",
          images.Make("splash.png", 256, 192, d3dxtest::ImageFolder::kPngWithAlpha, OpaqueWhite));
    Surface("splash.png", "splash.png", {0, 0, 1, 1}); // takes the texture's size
    Surface("lost.png", "lost.png", {0, 0, 1, 1});     // no file: no texture
    TKelSurfaceEngine3D& engine = Engine();
    struct Case {
        bool fullScreen;
        int32_t gameWidth, gameHeight;
        double scale;
    };
    const Case cases[] = {
        {true, 800, 600, 4},       // sized for 1024 by 768
        {true, 1280, 960, 5},      // for the game size
        {false, 1280, 960, 3.125}, // for the window, 800 by 600
    };
    engine.SplashWidth = 800;
    engine.SplashHeight = 600;
    for (const Case& c : cases) {
        engine.FullScreen = c.fullScreen;
        engine.GameWidth = c.gameWidth;
        engine.GameHeight = c.gameHeight;
        std::vector<Snapshot> draws = DrawsOf("GroupBegin('a', 50, 50, 3, 3) GroupBegin('b', 1, 1) "
                                              "DrawPicture('src', 'splash.png', 'splash', true)");
        ASSERT_EQ(draws.size(), 1u) << c.scale;
        Point last = At(draws[0], 3);
        EXPECT_FLOAT_EQ(last.x, float(255.5 * c.scale)) << c.scale;
        EXPECT_FLOAT_EQ(last.y, float(191.5 * c.scale)) << c.scale;
        EXPECT_EQ(SurfaceNamed("splash.png").GroupScaleY, c.scale);
        EXPECT_TRUE(Stacks.GroupStack.empty());
        EXPECT_EQ(Stacks.CurrentGroup, 0);
    }
    // The groups' alpha, taken before the groups were closed, applies and stays.
    std::vector<Snapshot> draws = DrawsOf("GroupBegin('a', 0, 0, 1, 1, 0.5) "
                                          "DrawPicture('src', 'splash.png', 'splash', true)");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices.at(0).color >> 24, 128u);
    EXPECT_TRUE(Stacks.GroupStack.empty());
    EXPECT_EQ(Stacks.GroupAlpha, 0.5);
    // A splash picture whose texture did not load (no file, a file that does not decode: a
    // texture of size 0) is not drawn, and still closes the groups; the renderer says why.
    Write("Splash/broken.png", "no picture");
    Surface("broken.png", "broken.png", {0, 0, 1, 1});
    for (const std::string name : {"lost.png", "broken.png"}) {
        draws = DrawsOf("GroupBegin('a', 40, 30) DrawPicture('src', '" + name +
                        "', 'splash', true) DrawLine(1, 2, 3, 4)");
        ASSERT_EQ(draws.size(), 1u) << name; // the line alone
        Point first = At(draws[0], 0);
        EXPECT_EQ(first.x, 1) << name; // outside the group
        EXPECT_EQ(first.y, 2) << name;
        EXPECT_TRUE(Stacks.GroupStack.empty()) << name;
        EXPECT_EQ(Stacks.CurrentGroup, 0) << name;
        std::vector<std::string> lines = log.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            ".Warning! TKelSurfaceEngine3D.Draw(" + name +
                                ",...) - Texture not load! " + name),
                  lines.end())
            << name;
    }
}

TEST_F(Drawing, OverlayNotesEveryTextureOnce) {
    Surface("pic2", "pic.png", {0, 50, 10, 60});
    host.ShowOverlay = true;
    Run("DrawPicture('src', 'pic') DrawPicture('src', 'pic2') DrawPicture('src', 'pic')");
    EXPECT_EQ(host.DrawnTextures, (std::vector<int32_t>{SurfaceNamed("pic").TextureIndex}));
}

TEST_F(Drawing, TextColoursAndAlphas) {
    // Neither groups nor clips apply to text.
    Run("GroupBegin('g', 100, 100, 2, 2, 0.5) ClipRectBegin('c', 0, 0, 1, 1)");
    struct Case {
        const char* chunk;
        D3DCOLOR color;
        int x, y;
    };
    const Case cases[] = {
        {"DrawText('Hi', 5, 6)", 0xFFFFFFFF, 5, 6},
        {"DrawText('Hi', 5, 6, 255)", 0xFFFF0000, 5, 6}, // red in the low byte
        {"DrawText('Hi', 5.4, 6, 0x123456, 128)", 0x80563412, 5, 6},
        {"DrawText('Hi', 5, 6, 0, 300)", 0xFF000000, 5, 6},
        {"DrawText('Hi', 5, 6, 0, -5)", 0x00000000, 5, 6},
        {"OutTextXY('Hi')", 0xFFFFFFFF, 0, 0},
        {"OutTextXY('Hi', 30)", 0xFFFFFFFF, 30, 0},
    };
    for (const Case& c : cases) {
        size_t before = Log().texts.size();
        Run(c.chunk);
        ASSERT_EQ(Log().texts.size(), before + 1) << c.chunk;
        const auto& text = Log().texts.back();
        EXPECT_EQ(text.text, "Hi") << c.chunk;
        EXPECT_EQ(text.color, c.color) << c.chunk;
        ASSERT_FALSE(text.quads.empty());
        EXPECT_GE(text.quads[0].left, c.x - 0.5f) << c.chunk;
        EXPECT_LT(text.quads[0].left, c.x + 3.5f) << c.chunk;
        EXPECT_GE(text.quads[0].top, c.y - 0.5f) << c.chunk;
        EXPECT_LE(text.quads[0].bottom, c.y + 20.5f) << c.chunk;
    }
    // The request keeps the fractions as they were computed, before the limits.
    Run("DrawText('Hi', 5, 6, 0x123456, 300)");
    ASSERT_EQ(host.DrawTexts.size(), 1u);
    const TDrawText& request = host.DrawTexts[0];
    EXPECT_EQ(request.Color, 0x123456);
    EXPECT_DOUBLE_EQ(request.R, 0x56 / 255.0);
    EXPECT_DOUBLE_EQ(request.B, 0x12 / 255.0);
    EXPECT_DOUBLE_EQ(request.A, 300 / 255.0);
}

TEST_F(Drawing, LinesAndPolygons) {
    struct Segment {
        float x1, y1, x2, y2;
    };
    struct Case {
        const char* chunk;
        D3DCOLOR color;
        D3DPRIMITIVETYPE type;
        std::vector<Segment> segments; // from the first two vertices of each draw
    };
    const Case cases[] = {
        {"DrawLine(1, 2, 3, 4)", 0xFF0000FF, D3DPT_LINESTRIP, {{1, 2, 3, 4}}}, // blue
        {"DrawLine(1, 2, 3, 4, 0xFF0000, 128)", 0x80FF0000, D3DPT_LINESTRIP, {{1, 2, 3, 4}}},
        {"DrawLine(1, 2, 3, 4, 255, 256)", 0x000000FF, D3DPT_LINESTRIP, {{1, 2, 3, 4}}},
        {"DrawLine(1, 2, 3, 4, 255, 255, true)", 0xFF0000FF, D3DPT_TRIANGLEFAN, {{1, 2, 3, 2}}},
        {"GroupBegin('g', 0, 0, 1, 1, 0.5) DrawLine(1, 2, 3, 4) GroupEnd('g')",
         0x800000FF,
         D3DPT_LINESTRIP,
         {{1, 2, 3, 4}}},
        {"DrawPoligon('(10,10)(50,10)(30,40)')",
         0xFF0000FF,
         D3DPT_LINESTRIP,
         {{10, 10, 50, 10}, {50, 10, 30, 40}, {10, 10, 30, 40}}},
        {"DrawPoligon('(1,2)(3,4)', 0xFF0000)",
         0xFFFF0000,
         D3DPT_LINESTRIP,
         {{1, 2, 3, 4}, {1, 2, 3, 4}}}, // the closing edge draws it again
        {"GroupBegin('g', 0, 0, 1, 1, 0.5) DrawPoligon('(1,2)(3,4)') GroupEnd('g')",
         0xFF0000FF,
         D3DPT_LINESTRIP,
         {{1, 2, 3, 4}, {1, 2, 3, 4}}}, // opaque whatever the groups' alpha
        {"DrawPoligon('(1,2)')", 0, D3DPT_LINESTRIP, {}},
        {"DrawPoligon('')", 0, D3DPT_LINESTRIP, {}},
    };
    for (const Case& c : cases) {
        std::vector<Snapshot> draws = DrawsOf(c.chunk);
        ASSERT_EQ(draws.size(), c.segments.size()) << c.chunk;
        for (size_t i = 0; i < draws.size(); ++i) {
            const auto& v = draws[i].vertices;
            EXPECT_EQ(draws[i].type, c.type) << c.chunk;
            EXPECT_EQ(v.at(0).color, c.color) << c.chunk;
            const Segment& s = c.segments[i];
            EXPECT_EQ((std::vector<float>{v.at(0).x, v.at(0).y, v.at(1).x, v.at(1).y}),
                      (std::vector<float>{s.x1, s.y1, s.x2, s.y2}))
                << c.chunk << " " << i;
        }
    }
}

TEST_F(Drawing, TriangleArgumentsByCount) {
    const std::string white = "0xFFFFFF, 255, true, 0xFFFFFF, 255, 0xFFFFFF, 255";
    struct Case {
        std::string args;
        D3DPRIMITIVETYPE type;
        std::vector<D3DCOLOR> colors;
        bool textured = false;
        DWORD destBlend = D3DBLEND_INVSRCALPHA;
    };
    const Case cases[] = {
        {"1, 2, 3, 4, 5, 6", D3DPT_LINESTRIP, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF}},
        {"1, 2, 3, 4, 5, 6, 0xFF0000, 100, true",
         D3DPT_TRIANGLEFAN,
         {0x64FF0000, 0x64FF0000, 0x64FF0000}},
        {"1, 2, 3, 4, 5, 6, 0xFF0000, 100, true, 0x00FF00, 200",
         D3DPT_TRIANGLEFAN,
         {0x64FF0000, 0xC800FF00, 0x64FF0000}},
        {"1, 2, 3, 4, 5, 6, 0xFF0000, 100, true, 0x00FF00, 200, 0x0000FF, 0",
         D3DPT_TRIANGLEFAN,
         {0x64FF0000, 0xC800FF00, 0x000000FF}},
        {"1, 2, 3, 4, 5, 6, 255, 256, true",
         D3DPT_TRIANGLEFAN,
         {0x000000FF, 0x000000FF, 0x000000FF}},
        {"1, 2, 3, 4, 5, 6, " + white + ", 'pic', 64, 32, 0, 0, 0",
         D3DPT_TRIANGLEFAN,
         {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}}, // 19 arguments: no texture
        {"1, 2, 3, 4, 5, 6, " + white + ", 'pic', 64, 32, 0, 0, 0, 0",
         D3DPT_TRIANGLEFAN,
         {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
         true},
        {"1, 2, 3, 4, 5, 6, " + white + ", 'pic', 64, 32, 0, 0, 0, 0, 1",
         D3DPT_TRIANGLEFAN,
         {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
         true,
         D3DBLEND_ONE},
    };
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        std::vector<Snapshot> draws = DrawsOf("DrawTriangle(" + c.args + ")");
        ASSERT_EQ(draws.size(), 1u) << c.args;
        const Snapshot& draw = draws[0];
        EXPECT_EQ(draw.type, c.type) << c.args;
        // An unfilled triangle draws the edge from its first vertex to its second.
        ASSERT_EQ(draw.vertices.size(), c.type == D3DPT_LINESTRIP ? 2u : 3u) << c.args;
        for (size_t i = 0; i < draw.vertices.size(); ++i) {
            EXPECT_EQ(draw.vertices.at(i).color, c.colors[i]) << c.args << " " << i;
            EXPECT_EQ(draw.vertices[i].x, float(2 * i + 1)) << c.args;
            EXPECT_EQ(draw.vertices[i].y, float(2 * i + 2)) << c.args;
        }
        EXPECT_EQ(draw.state.textures[0] != nullptr, c.textured) << c.args;
        if (c.textured) {
            EXPECT_FLOAT_EQ(draw.vertices[0].u, 0.5f) << c.args;
            EXPECT_FLOAT_EQ(draw.vertices[0].v, 0.5f) << c.args;
        }
        EXPECT_EQ(draw.state.RenderState(D3DRS_DESTBLEND), c.destBlend) << c.args;
    }
    // Nothing passed: every coordinate 0, blue, opaque, unfilled.
    std::vector<Snapshot> draws =
        DrawsOf("GroupBegin('g', 0, 0, 1, 1, 0.5) DrawTriangle() "
                "DrawTriangle(0, 0, 0, 0, 0, 0, 255, 255, true, 255, 101, 255, 0) GroupEnd('g')");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertices.at(1).x, 0);
    EXPECT_EQ(draws[0].vertices.at(1).color, 0x800000FFu);
    // The groups' alpha applies to each of the three alphas.
    EXPECT_EQ(draws[1].vertices.at(0).color >> 24, 128u);
    EXPECT_EQ(draws[1].vertices.at(1).color >> 24, 50u);
    EXPECT_EQ(draws[1].vertices.at(2).color >> 24, 0u);
}

TEST_F(Drawing, NonNumbersAndHugeNumbersAreHarmless) {
    const char* const chunks[] = {
        "DrawPicture('src', 'pic', 'alpha', 1/0, 'color', -1/0, 'colorpower', 0/0, "
        "'outputmode', 1e300, 'angle', 1/0)",
        "DrawPicture('src', 'pic', 'color', 0/0, 'angle', 0/0, 'x', 1e300, 'scalex', -1/0, "
        "'colorpower', -1e300, 'outputmode', 0/0)",
        "DrawTriangle(0, 0, 1, 1, 0, 1, 0/0, 1/0, true, 1e300, -1e300, -1/0, 0/0, 'pic', 0/0, 0, "
        "0, 0, 0, 0, 0/0)",
        "DrawLine(0, 0, 1/0, 1, 1/0, 0/0, true)",
        "DrawPoligon('(1,2)(3,4)', 0/0)",
        "DrawText('x', 1e300, -1/0, 0/0, 1/0) DrawText('x', 0, 0, 1e300, -1e300)",
        "OutTextXY('x', 0/0, 1e300)",
        "GroupBegin('g', 0/0, 1/0, 1e300, 0/0, 0/0) DrawPicture('src', 'pic', 'alpha', 9) "
        "DrawLine(0, 0, 1, 1) DrawTriangle(0, 0, 1, 1, 0, 1) GroupEnd('g')",
        "ClipRectBegin('c', 0/0, 0, 1e300, 1/0) DrawPicture('src', 'pic') ClipRectEnd('c')",
    };
    for (const char* chunk : chunks) Run(chunk);
}

} // namespace
