// The texture and surface tables, texture loading and text output.
#include "RendererFixture.h"

namespace {

class SurfacesTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        MakeWithDevice();
    }
    void Create(const std::string& surface, const std::string& texture, TRect src = {0, 0, 8, 8},
                D3DFORMAT format = D3DFMT_UNKNOWN, bool freeStream = false) {
        engine->CreateSufaceFromTexture(surface, texture, src, true, false, format, freeStream);
    }
    D3DFORMAT FormatOf(const TTexture& texture) {
        D3DSURFACE_DESC desc;
        if (!texture.Texture || FAILED(texture.Texture->GetLevelDesc(0, &desc)))
            return D3DFMT_UNKNOWN;
        return desc.Format;
    }
};

TEST_F(SurfacesTest, SameNameTwiceKeepsTheFirstSurface) {
    WritePng("data/Textures/t.png", 64, 32);
    WritePng("data/Textures/u.png", 64, 32);
    Create("a", "t.png", {0, 0, 10, 10});
    Create("a", "u.png", {0, 0, 20, 30});
    ASSERT_EQ(engine->Surfaces.size(), 1u);
    EXPECT_EQ(Edges(engine->Surfaces[0].SrcRect), (std::vector<int32_t>{0, 0, 10, 10}));
    EXPECT_EQ(engine->Surfaces[0].TextureName, "t.png");
    EXPECT_EQ(engine->FindTexture("u.png"), -1);
    TPoint size{1, 2};
    engine->GetSurfaceSize("a", size);
    EXPECT_EQ(size.X, 10);
    engine->GetSurfaceSize("b", size);
    EXPECT_EQ(size.X, 10); // unchanged
}

TEST_F(SurfacesTest, EmptyTablesFindNothing) {
    EXPECT_EQ(engine->FindSurface(""), -1);
    EXPECT_EQ(engine->FindTexture(""), -1);
    engine->DeleteSurface("nothing");
    EXPECT_TRUE(engine->Surfaces.empty());
}

TEST_F(SurfacesTest, SurfacesShareTheirTexture) {
    WritePng("data/Textures/t.png", 64, 32);
    Create("one", "t.png");
    Create("two", "t.png", {8, 0, 16, 8});
    ASSERT_EQ(engine->Textures.size(), 1u);
    EXPECT_EQ(engine->Surfaces[1].TextureIndex, 0);

    engine->DeleteSurface("one");
    EXPECT_TRUE(engine->Textures[0].Loaded);
    EXPECT_TRUE(engine->Textures[0].Texture);

    engine->DeleteSurface("two");
    const TTexture& texture = engine->Textures[0];
    EXPECT_FALSE(texture.Loaded);
    EXPECT_FALSE(texture.Texture);
    EXPECT_EQ(recording->live.textures, 0);
    EXPECT_TRUE(texture.Stream);
    EXPECT_EQ(texture.Width, 64);
    EXPECT_EQ(engine->FindTexture("t.png"), 0);

    Create("three", "t.png"); // made again from the bytes
    EXPECT_TRUE(engine->Textures[0].Loaded);
    EXPECT_EQ(engine->Textures.size(), 1u);
}

TEST_F(SurfacesTest, DeletingMovesTheLastSurfaceIntoTheGap) {
    WritePng("data/Textures/t.png", 64, 32);
    Create("a", "t.png");
    Create("b", "t.png");
    Create("c", "t.png", {0, 0, 4, 2});
    IDirect3DVertexBuffer9* third = engine->Surfaces[2].VB.get();

    engine->DeleteSurface("b");
    ASSERT_EQ(engine->Surfaces.size(), 2u);
    EXPECT_EQ(engine->FindSurface("b"), -1);
    EXPECT_EQ(engine->FindSurface("c"), 1);
    EXPECT_EQ(engine->FindSurface("a"), 0);
    EXPECT_EQ(engine->Surfaces[1].VB.get(), third);
    EXPECT_EQ(engine->Surfaces[1].Width, 4);
    EXPECT_EQ(recording->live.vertexBuffers, 2);

    engine->DeleteSurface("c"); // the last one
    ASSERT_EQ(engine->Surfaces.size(), 1u);
    EXPECT_EQ(engine->FindSurface("c"), -1);
    EXPECT_EQ(engine->FindSurface("a"), 0);
    EXPECT_TRUE(engine->Textures[0].Loaded);
}

// A texture registered again under its name: each surface still owns its own record.
TEST_F(SurfacesTest, DeletingReleasesTheTextureTheSurfaceIsOn) {
    WritePng("data/Textures/t.png", 64, 32);
    WritePng("Textures/t.png", 64, 32);
    Create("a", "t.png");
    engine->AddTexture("t.png");
    ASSERT_EQ(engine->FindTexture("t.png"), 1);
    Create("b", "t.png");
    ASSERT_EQ(engine->Surfaces[1].TextureIndex, 1);
    ASSERT_TRUE(engine->Textures[0].Loaded);
    ASSERT_TRUE(engine->Textures[1].Loaded);

    engine->DeleteSurface("a");
    EXPECT_FALSE(engine->Textures[0].Loaded);
    EXPECT_FALSE(engine->Textures[0].Texture);
    EXPECT_TRUE(engine->Textures[1].Loaded);
    EXPECT_EQ(recording->live.textures, 1);
}

TEST_F(SurfacesTest, AddTextureTwiceGivesTwoRecords) {
    WritePng("Textures/t.png", 16, 16);
    engine->AddTexture("t.png");
    engine->AddTexture("t.png");
    engine->AddTexture("missing.png");
    ASSERT_EQ(engine->Textures.size(), 3u);
    EXPECT_EQ(engine->FindTexture("t.png"), 1);
    for (const TTexture& texture : engine->Textures) {
        EXPECT_FALSE(texture.Loaded);
        EXPECT_FALSE(texture.Texture);
        ASSERT_TRUE(texture.Stream);
    }
    EXPECT_FALSE(engine->Textures[1].Stream->empty());
    EXPECT_TRUE(engine->Textures[2].Stream->empty());
}

TEST_F(SurfacesTest, SplashPictureTakesTheWholeTexture) {
    WritePng("Splash/s.png", 40, 30);
    Create("s", "s.png", {5, 5, 10, 10}, D3DFMT_UNKNOWN, true);
    ASSERT_EQ(engine->Surfaces.size(), 1u);
    const TKelSurface& surface = engine->Surfaces[0];
    EXPECT_EQ(Edges(surface.SrcRect), (std::vector<int32_t>{0, 0, 40, 30}));
    EXPECT_EQ(surface.Width, 40);
    EXPECT_EQ(surface.Height, 30);
    const TTexture& texture = engine->Textures[0];
    EXPECT_TRUE(texture.Loaded);
    EXPECT_FALSE(texture.Stream); // freed after the load from it
    EXPECT_EQ(Quad(surface)[3].X, 39.5f);
}

TEST_F(SurfacesTest, MissingFileWarnsWithTheDataFolderOfTheText) {
    for (const char* dataPath : {"data\\", "..\\bin\\data\\"}) {
        engine->DataPath = dataPath;
        std::string name = std::string("x") + dataPath[0] + ".png";
        Create(name, name);
        EXPECT_EQ(log.Lines().back(),
                  ".Warning! CreateSufaceFromTexture file data\\Textures\\" + name + " not exists");
        int32_t s = engine->FindSurface(name);
        ASSERT_NE(s, -1) << dataPath;
        EXPECT_TRUE(engine->Surfaces[size_t(s)].VB);
        const TTexture& texture =
            engine->Textures[size_t(engine->Surfaces[size_t(s)].TextureIndex)];
        EXPECT_FALSE(texture.Loaded);
        ASSERT_TRUE(texture.Stream);
        EXPECT_TRUE(texture.Stream->empty());
    }
}

TEST_F(SurfacesTest, StreamIsFreedOnlyAfterASuccessfulLoad) {
    WritePng("data/Textures/t.png", 16, 16);
    WritePng("Splash/s.png", 16, 16);
    WriteFile("data/Textures/bad.png", "no picture");
    struct Case {
        const char* name;
        std::string texture;
        bool preload;
        D3DFORMAT format;
        bool freeStream, loaded, streamKept;
    };
    const Case cases[] = {
        {"from the file", "t.png", true, D3DFMT_UNKNOWN, true, true, false},
        {"from the bytes, 16-bit", "t.png", true, D3DFMT_A4R4G4B4, true, true, false},
        {"kept when asked to", "t.png", true, D3DFMT_UNKNOWN, false, true, true},
        {"kept without preloading", "t.png", false, D3DFMT_UNKNOWN, true, true, true},
        {"found only under Splash", "s.png", true, D3DFMT_UNKNOWN, true, true, false},
        {"a file that does not load", "bad.png", true, D3DFMT_UNKNOWN, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWithDevice();
        engine->PreLoadInMemory = c.preload;
        Create("s", c.texture, {0, 0, 8, 8}, c.format, c.freeStream);
        ASSERT_EQ(engine->Textures.size(), 1u);
        EXPECT_EQ(engine->Textures[0].Loaded, c.loaded);
        EXPECT_EQ(bool(engine->Textures[0].Stream), c.streamKept);
    }
}

TEST_F(SurfacesTest, TextureIsReloadedInTheFormatItWasMadeIn) {
    struct Case {
        const char* name;
        bool registeredFirst, preloadToMake, preloadToReload;
        D3DFORMAT format;
    };
    const Case cases[] = {
        {"a new record", false, true, true, D3DFMT_A4R4G4B4},
        {"a record registered first", true, true, true, D3DFMT_A4R4G4B4},
        {"reloaded from the file", false, true, false, D3DFMT_A4R4G4B4},
        {"first made from the file", false, false, false, D3DFMT_A8R8G8B8},
    };
    WritePng("data/Textures/t.png", 16, 16);
    WritePng("Textures/t.png", 16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWithDevice();
        if (c.registeredFirst) engine->AddTexture("t.png");
        engine->PreLoadInMemory = c.preloadToMake;
        Create("s", "t.png", {0, 0, 8, 8}, D3DFMT_A4R4G4B4);
        ASSERT_EQ(engine->Textures.size(), 1u);
        EXPECT_EQ(FormatOf(engine->Textures[0]), c.format);

        engine->PreLoadInMemory = c.preloadToReload;
        ASSERT_EQ(Init(1024, 768), S_OK); // releases every texture
        ASSERT_FALSE(engine->Textures[0].Loaded);
        Device().BeginScene();
        DrawSprite("s");
        EXPECT_TRUE(engine->Textures[0].Loaded);
        EXPECT_EQ(FormatOf(engine->Textures[0]), c.format);
    }
}

TEST_F(SurfacesTest, OutTextDrawsWithTheFontAtItsPixel) {
    Device().BeginScene();
    engine->OutText("Hi", engine->Font.get(), 10, 40, 0xFF00FF00);
    engine->OutText("nothing", nullptr, 10, 40, 0xFFFFFFFF);
    ASSERT_EQ(recording->texts.size(), 1u);
    const d3d9::record::Text& text = recording->texts[0];
    EXPECT_EQ(text.text, "Hi");
    EXPECT_EQ(text.color, 0xFF00FF00u);
    ASSERT_FALSE(text.quads.empty());
    EXPECT_GE(text.quads[0].left, 9.5f);
    EXPECT_LT(text.quads[0].left, 15.0f);
    EXPECT_GE(text.quads[0].top, 39.5f);
    EXPECT_LT(text.quads[0].top, 60.0f);
}

} // namespace
