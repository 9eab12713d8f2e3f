// Triangle draws on the recording device: texture coordinates, vertex colours, blending and
// the buffer of every call.
#include "RecordedRenderer.h"

namespace {

using d3d9::record::Snapshot;

// The surfaces share the rectangle left 64, top 32, right 128, bottom 96. In the 256 by 128
// texture its edges are round fractions: u runs from 64/256 = 0.25 to 128/256 = 0.5, and v from
// 32/128 = 0.25 to 96/128 = 0.75.
class Triangles : public RecordedRenderer {
protected:
    void SetUp() override {
        RecordedRenderer::SetUp();
        TextureFile("t.png", 256, 128);
        Surface("plain", "t.png", {64, 32, 128, 96});
        // Turned by a quarter: the texture's u comes from 128 minus the given v, its v from 32
        // plus the given u. So (0, 64) gives (128 - 64)/256 = 0.25 and 32/128 = 0.25.
        Surface("turned", "t.png", {64, 32, 128, 96}, true);
        TextureFile("u.png", 4, 4);
        // The texture pointer is still null when this surface is drawn, so its coordinates stay in
        // pixels: (10, 20) becomes 64 + 10 = 74 and 32 + 20 = 52.
        Surface("unloaded", "u.png", {64, 32, 128, 96}, false, false);
    }
    // The defaults make an opaque white, filled, untextured triangle with legs of 10, so a test
    // names only the fields it cares about. Designated initializers must follow the order of
    // declaration here.
    struct Triangle {
        double x1 = 0, y1 = 0, x2 = 10, y2 = 0, x3 = 0, y3 = 10;
        uint8_t alpha1 = 255, alpha2 = 255, alpha3 = 255;
        int32_t color1 = 0xFFFFFF, color2 = 0xFFFFFF, color3 = 0xFFFFFF;
        bool filled = true;
        std::string name;
        double uv[6] = {};
        int32_t mode = 0;
    };
    // DrawTriangle takes the first corner's alpha and colour before the positions and those of the
    // other two after the fill flag. Keeping the call here saves the tests from mixing them up.
    void Draw(const Triangle& t) {
        engine.DrawTriangle(t.alpha1, t.color1, t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, t.filled,
                            t.alpha2, t.alpha3, t.color2, t.color3, t.name, t.uv[0], t.uv[1],
                            t.uv[2], t.uv[3], t.uv[4], t.uv[5], t.mode);
    }
    // Returns a pointer the caller does not own, null while the texture is not loaded. A
    // TextureIndex outside the list, a negative one included, makes at() throw and fails the test.
    IDirect3DTexture9* TextureOf(const std::string& surface) {
        return engine.Textures.at(size_t(SurfaceNamed(surface).TextureIndex)).Texture.get();
    }
};

TEST_F(Triangles, TextureCoordinatesAreInTheSurfacesPixels) {
    struct Case {
        const char* surface;
        double uv[6];
        float expected[6];
    };
    const Case cases[] = {
        {"plain", {0, 0, 64, 64, 10, 0}, {0.25f, 0.25f, 0.5f, 0.75f, 74 / 256.0f, 0.25f}},
        {"turned", {0, 0, 0, 64, 64, 0}, {0.5f, 0.25f, 0.25f, 0.25f, 0.5f, 0.75f}},
        {"unloaded", {0, 0, 10, 20, 64, 64}, {64, 32, 74, 52, 128, 96}}, // not divided
    };
    for (const Case& c : cases) {
        Triangle t{.name = c.surface};
        std::copy(std::begin(c.uv), std::end(c.uv), t.uv);
        Draw(t);
        const Snapshot& draw = LastDraw();
        // Both arrays hold u and v in turn, so corner i has its pair at 2 * i and 2 * i + 1.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(draw.vertices.at(i).u, c.expected[2 * i]) << c.surface << " " << i;
            EXPECT_FLOAT_EQ(draw.vertices.at(i).v, c.expected[2 * i + 1]) << c.surface << " " << i;
        }
        EXPECT_EQ(draw.state.textures[0], TextureOf(c.surface)) << c.surface;
    }
    EXPECT_EQ(TextureOf("unloaded"), nullptr); // the draw loads nothing
}

TEST_F(Triangles, EveryVertexHasItsOwnColourAndAlpha) {
    // The alphas come only from the alpha arguments. The second colour carries 0x7F in its top
    // byte, which must be dropped: with alpha 128 it becomes 0x8000FF00, not 0x7F00FF00.
    Draw({.x1 = 1.5,
          .y1 = 2.25,
          .x2 = 30,
          .y2 = 4,
          .x3 = 5,
          .y3 = 60,
          .alpha1 = 255,
          .alpha2 = 128,
          .alpha3 = 0,
          .color1 = 0xFF0000,
          .color2 = int32_t(0x7F00FF00),
          .color3 = 0x0000FF});
    const Snapshot& draw = LastDraw();
    ASSERT_EQ(draw.vertices.size(), 3u);
    EXPECT_EQ(draw.type, D3DPT_TRIANGLEFAN);
    const D3DCOLOR colors[] = {0xFFFF0000, 0x8000FF00, 0x000000FF};
    const float positions[] = {1.5f, 2.25f, 30, 4, 5, 60};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(draw.vertices[i].color, colors[i]) << i;
        EXPECT_EQ(draw.vertices[i].x, positions[2 * i]) << i;
        EXPECT_EQ(draw.vertices[i].y, positions[2 * i + 1]) << i;
        // The vertices are stored with z 1, and the world matrix of the draw flattens that to 0.
        EXPECT_EQ(draw.vertices[i].z, 1);
        EXPECT_EQ(draw.WorldPosition(i).z, 0);
    }
}

TEST_F(Triangles, FillTextureAndModeChooseTheStates) {
    // Values no triangle sets: what a draw leaves alone shows through.
    constexpr DWORD kOp = D3DTOP_SELECTARG2, kArg = D3DTA_CURRENT, kBlend = D3DBLEND_ZERO;
    // Filled draws turn blending on, and mode 1 alone makes the destination factor ONE. Only a
    // filled draw with a texture sets the stage to modulate and turns blending off again
    // afterwards. An outline is drawn with the blend and stage values it finds, whatever its mode
    // or texture.
    struct Case {
        bool filled;
        const char* name;
        int32_t mode;
        D3DPRIMITIVETYPE type;
        DWORD blend, destBlend, op, arg1, arg2; // at the draw
        DWORD blendAfter;
    };
    const Case cases[] = {
        {true, "", 0, D3DPT_TRIANGLEFAN, TRUE, D3DBLEND_INVSRCALPHA, kOp, kArg, kArg, TRUE},
        {true, "", 1, D3DPT_TRIANGLEFAN, TRUE, D3DBLEND_ONE, kOp, kArg, kArg, TRUE},
        {true, "", 2, D3DPT_TRIANGLEFAN, TRUE, D3DBLEND_INVSRCALPHA, kOp, kArg, kArg, TRUE},
        {true, "plain", 0, D3DPT_TRIANGLEFAN, TRUE, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE,
         D3DTA_TEXTURE, D3DTA_DIFFUSE, FALSE},
        {true, "plain", 1, D3DPT_TRIANGLEFAN, TRUE, D3DBLEND_ONE, D3DTOP_MODULATE, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, FALSE},
        {false, "", 1, D3DPT_LINESTRIP, FALSE, kBlend, kOp, kArg, kArg, FALSE},
        {false, "plain", 1, D3DPT_LINESTRIP, FALSE, kBlend, kOp, kArg, kArg, FALSE},
    };
    // The states are put back before each case, because a draw leaves some of them changed and the
    // next case would otherwise pass on leftovers.
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_DESTBLEND, kBlend);
        device->SetTextureStageState(0, D3DTSS_COLOROP, kOp);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, kArg);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, kArg);
        size_t from = Log().calls.size();
        Draw({.filled = c.filled, .name = c.name, .mode = c.mode});
        std::string what =
            std::string(c.filled ? "filled " : "") + c.name + " " + std::to_string(c.mode);
        const Snapshot& draw = LastDraw();
        const d3d9::DeviceState& s = draw.state;
        EXPECT_EQ(draw.type, c.type) << what;
        EXPECT_EQ(CallsNamed("DrawPrimitive", from).at(0)->args.at(2), 1) << what;
        EXPECT_EQ(s.RenderState(D3DRS_ALPHABLENDENABLE), c.blend) << what;
        EXPECT_EQ(s.RenderState(D3DRS_DESTBLEND), c.destBlend) << what;
        EXPECT_EQ(s.StageState(0, D3DTSS_COLOROP), c.op) << what;
        EXPECT_EQ(s.StageState(0, D3DTSS_COLORARG1), c.arg1) << what;
        EXPECT_EQ(s.StageState(0, D3DTSS_COLORARG2), c.arg2) << what;
        // The loop sets no starting value for the alpha operation, so an outline would only show
        // what an earlier draw left there.
        if (c.filled) {
            EXPECT_EQ(s.StageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_MODULATE)) << what;
        }
        EXPECT_EQ(s.SamplerState(0, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR)) << what;
        EXPECT_EQ(s.SamplerState(0, D3DSAMP_MINFILTER), DWORD(D3DTEXF_LINEAR)) << what;
        EXPECT_EQ(s.RenderState(D3DRS_LIGHTING), DWORD(FALSE)) << what;
        EXPECT_EQ(s.fvf, kVertexFvf) << what;

        bool textured = *c.name != 0;
        EXPECT_EQ(s.textures[0], textured ? TextureOf(c.name) : nullptr) << what;
        // The snapshot holds the states at the moment of the draw, State() those after the whole
        // call. For the outlined "plain" case the first colour argument is still kArg at the draw
        // but D3DTA_TEXTURE here, so it is set after drawing.
        EXPECT_EQ(State().RenderState(D3DRS_ALPHABLENDENABLE), c.blendAfter) << what;
        EXPECT_EQ(State().StageState(0, D3DTSS_COLORARG1), textured ? D3DTA_TEXTURE : kArg) << what;
        EXPECT_EQ(State().textures[0], s.textures[0]) << what; // stays bound
    }
}

TEST_F(Triangles, EveryCallMakesAndReleasesItsOwnBuffer) {
    int live = Log().live.vertexBuffers;
    size_t from = Log().calls.size();
    Draw({});
    Draw({});
    auto made = CallsNamed("CreateVertexBuffer", from);
    ASSERT_EQ(made.size(), 2u);
    // 72 bytes are three vertices of 24: three floats of position, a four-byte colour and two
    // floats of texture coordinates.
    EXPECT_EQ(made[0]->args, (std::vector<int64_t>{72, 0, kVertexFvf, D3DPOOL_MANAGED}));
    EXPECT_NE(made[0]->object, nullptr);
    EXPECT_TRUE(engine.Triangles.empty());
    // Only the device still holds the last buffer, while it is bound.
    EXPECT_EQ(State().stream, made[1]->object);
    // Unbinding drops the device's reference, the last one, so the count must return to where it
    // began.
    device->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(Log().live.vertexBuffers, live);
}

TEST_F(Triangles, GroupsScaleAboutTheOriginAndTheClipRounds) {
    tGroup scale;
    scale.ScaleX = scale.ScaleY = 2;
    // The centre must have no effect. Scaling about (100, 100) would take 5 to 100 + 2 * (5 - 100)
    // = -90, while scaling about the origin gives 10.
    scale.CenterX = scale.CenterY = 100;
    tGroup move;
    move.OffsetX = 7;
    // The outer group comes first and the inner one last; the inner one is applied to the points
    // first.
    Stacks.GroupStack = {move, scale};
    tClipRect clip;
    clip.EffectiveRect = {10.5, 20.5, 100.5, 201.5};
    Stacks.ClipStack = {clip};
    size_t from = Log().calls.size();
    Draw({.x1 = 5, .y1 = 5});
    d3d9::Float4 p = LastDraw().WorldPosition(0);
    EXPECT_FLOAT_EQ(p.x, 17); // (5, 5) scaled by the inner group, then moved by the outer
    EXPECT_FLOAT_EQ(p.y, 10);
    // Halves round to the even neighbour: 10.5 to 10, 20.5 to 20, 100.5 to 100, but 201.5 to 202.
    EXPECT_EQ(CallsNamed("SetScissorRect", from).at(0)->args,
              (std::vector<int64_t>{10, 20, 100, 202}));
    EXPECT_EQ(LastDraw().state.RenderState(D3DRS_SCISSORTESTENABLE), DWORD(TRUE));
    // Scissor test and world matrix are set for the draw alone and put back before the call
    // returns.
    EXPECT_EQ(State().RenderState(D3DRS_SCISSORTESTENABLE), DWORD(FALSE));
    EXPECT_EQ(State().world, d3d9::IdentityMatrix());
}

} // namespace
