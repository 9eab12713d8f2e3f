// Registering the program's texture files with the renderer.
#include "DeviceHostFixture.h"

namespace {

TEST_F(DeviceHostFixture, LoadAllTexturesKeepsWhatSurfacesAreMadeOn) {
    WritePng(folder + "/Textures/b.png", 4, 4);
    WritePng(folder + "/Textures/a.png", 4, 4);
    WritePng(folder + "/data/Textures/c.png", 4, 4);
    Start("function A_Update() DrawPicture('src', 'c') DrawPicture('src', 'a') end");
    Eval("SetSystemResolution(1024, 768)");
    ASSERT_EQ(Engine().Textures.size(), 2u);
    EXPECT_EQ(Engine().Textures[0].Name, "a.png");
    EXPECT_EQ(Engine().FindTexture("b.png"), 1);
    Engine().CreateSufaceFromTexture("c", "c.png", {0, 0, 4, 4}, true, false, D3DFMT_UNKNOWN, true);
    Engine().CreateSufaceFromTexture("a", "a.png", {0, 0, 4, 4}, true, false, D3DFMT_UNKNOWN, true);
    ASSERT_TRUE(Engine().Textures[2].Loaded);

    Eval("LoadAllTextures()");
    EXPECT_EQ(Engine().FindTexture("a.png"), 0);
    EXPECT_EQ(Engine().FindTexture("b.png"), 1);
    for (const TKelSurface& surface : Engine().Surfaces) {
        const TTexture& texture = Engine().Textures.at(size_t(surface.TextureIndex));
        EXPECT_EQ(texture.Name, surface.TextureName);
        EXPECT_TRUE(texture.Loaded) << surface.Name;
    }
    size_t draws = recording->draws.size();
    Frame();
    EXPECT_EQ(recording->draws.size(), draws + 5 + 2); // the backdrop and both pictures
}

} // namespace
