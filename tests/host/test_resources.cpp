#include "DeviceHost.h"

#include "core/SFunctions.h"
#include "host/ResourceItems.h"

namespace {

const char* kTable = R"(
-- START Textures.lua
Pictures = {
{Name="ok.png";Texture="gui";PosX=0;PosY=0;Width=4;Height=2;Rotate=false;Compress=false;},
{Name="menu.jpg";Texture="menu";PosX=1;PosY=1;Width=2;Height=2;Rotate=false;Compress=false;},
{Name="plain";Texture="gui";PosX=2;PosY=0;Width=2;Height=2;Rotate=true;Compress=false;},
{Name="far";Texture="other";PosX=0;PosY=0;Width=1;Height=1;Rotate=false;Compress=false;},
}
-- END Textures.lua
)";

uint32_t Opaque(int, int) {
    return 0xFF808080;
}

class Resources : public DeviceHost {
protected:
    void SetUp() override {
        DeviceHost::SetUp();
        Texture("gui.png", 8, 8, Opaque);
        Texture("menu.jpg", 8, 8, Opaque); // a PNG under a JPEG name decodes all the same
        Texture("gui", 8, 8, Opaque);
    }
    std::vector<std::string> SurfaceNames() {
        std::vector<std::string> names;
        for (const TKelSurface& s : Engine().Surfaces)
            names.push_back(s.Name + "@" + s.TextureName);
        return names;
    }
};

TEST(SplitToList, Items) {
    EXPECT_EQ(SplitToList("a;;b;", ";"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitToList("a;b", ";"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(SplitToList("", ";").empty());
    EXPECT_EQ(SplitToList(";", ";"), (std::vector<std::string>{""}));
}

TEST(MatchesPattern, FileSearchPatterns) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"Splash1024x768.png", "*1024x768.*", true},
        {"SPLASH1024X768.PNG", "*1024x768.*", true},
        {"logo", "*.*", true}, // a trailing ".*" takes a name without an extension
        {"logo.png", "*800x600.*", false},
        {"a.png", "?.png", true},
        {"ab.png", "?.png", false},
        {"*s", "*", true}, // a name holding "*" still matches the wildcard
        {"a*b", "*b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST_F(Resources, LoadTexturesByTheListedFiles) {
    StartWithDevice(kTable);
    Eval("LoadTextures('gui.png;menu;')");
    // Each picture's texture file takes the extension its name holds.
    EXPECT_EQ(SurfaceNames(),
              (std::vector<std::string>{"ok.png@gui.png", "menu.jpg@menu.jpg", "plain@gui"}));
    EXPECT_TRUE(host.TexSurfaces[0].Loaded);
    EXPECT_FALSE(host.TexSurfaces[3].Loaded);
    const TKelSurface& plain = Engine().Surfaces[2];
    EXPECT_TRUE(plain.Rotated);
    EXPECT_EQ(plain.SrcRect.Right, 4);
    EXPECT_FALSE(host.Loading);
}

TEST_F(Resources, TwoArgumentsAreProgressAndFreeStream) {
    StartWithDevice(kTable);
    Eval("LoadTextures('gui;', true)");
    const TTexture& gui = Engine().Textures[size_t(Engine().FindTexture("gui"))];
    EXPECT_TRUE(gui.Loaded);
    EXPECT_FALSE(gui.Stream); // freed once the texture was made
    Eval("LoadTextures('menu;', false, false)");
    EXPECT_TRUE(Engine().Textures[size_t(Engine().FindTexture("menu.jpg"))].Stream);
}

TEST_F(Resources, ProgressFrames) {
    std::string table = "-- START Textures.lua\nPictures = {\n";
    for (int i = 0; i < 40; ++i)
        table += "{Name=\"p" + std::to_string(i) + "\";Texture=\"none\";},\n";
    table += "}\n-- END Textures.lua\n";
    StartWithDevice(table + "seen = '' function A_Loading(t, p) seen = seen .. p .. ',' end");
    Eval("LoadTextures('x;', true)");
    EXPECT_EQ(Eval("return seen"), "0,5,10,15,20,25,30,35,40,45,50,55,60,65,70,75,80,85,90,95,");
    Eval("seen = '' LoadPictures('a;b;c;', true)");
    EXPECT_EQ(Eval("return seen"), "0,33,67,");
    EXPECT_FALSE(host.Loading);
}

TEST_F(Resources, PictureItems) {
    StartWithDevice(kTable);
    Eval("LoadPictures('button.png|gui|0|0|4|2|false;ok.png;side|gui|1|1|2|2|TRUE;"
         "nobar|gui|0|0|1|1;bad|gui|0|x|1|1|;skipped|gui|-1|0|1|1|;|gui|0|0|1|1|;', "
         "false, true)");
    // The empty name is a name like any other.
    EXPECT_EQ(SurfaceNames(), (std::vector<std::string>{"button.png@gui.png", "ok.png@gui.png",
                                                        "side@gui", "@gui"}));
    EXPECT_TRUE(Engine().Surfaces[2].Rotated);
    EXPECT_TRUE(host.TexSurfaces[0].Loaded);
    EXPECT_TRUE(host.TexSurfaces[0].FreeStream);
    EXPECT_FALSE(host.Loading);
    std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Length(Pics)=129"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        ".Warning! TMainForm.LoadPictures skipped bad|gui|0|x|1|1|: a number is "
                        "no integer"),
              lines.end());
}

TEST_F(Resources, PictureRectanglesAtTheIntegerLimits) {
    StartWithDevice("-- START Textures.lua\nPictures = {\n"
                    "{Name=\"edge\";Texture=\"gui\";PosX=2147483647;PosY=2147483647;Width=4;"
                    "Height=2147483647;Rotate=false;Compress=false;},\n}\n-- END Textures.lua\n");
    Eval("LoadTextures('gui;') LoadPictures('low|gui|-2147483648|-2147483648|-2|-2147483648|;"
         "high|gui|2147483647|1|2147483647|2147483647|;')");
    struct Case {
        int32_t x, y, w, h;
    };
    const Case cases[] = {{INT32_MAX, INT32_MAX, 4, INT32_MAX},
                          {INT32_MIN, INT32_MIN, -2, INT32_MIN},
                          {INT32_MAX, 1, INT32_MAX, INT32_MAX}};
    ASSERT_EQ(Engine().Surfaces.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const TKelSurface& surface = Engine().Surfaces[i];
        const Case& c = cases[i];
        SCOPED_TRACE(surface.Name);
        EXPECT_EQ(surface.SrcRect.Left, c.x);
        EXPECT_EQ(surface.SrcRect.Top, c.y);
        // The far edges keep the low 32 bits, and the size comes back whole.
        EXPECT_EQ(surface.SrcRect.Right, int32_t(uint32_t(c.x) + uint32_t(c.w)));
        EXPECT_EQ(surface.Width, c.w);
        EXPECT_EQ(surface.Height, c.h);
        Eval("DrawPicture('src', '" + surface.Name + "', 'x', 1, 'y', 1)");
    }
}

TEST_F(Resources, UnloadingTexturesAndPictures) {
    StartWithDevice(kTable);
    tTexSurface later = host.TexSurfaces[3]; // a later entry of the same name, loaded
    later.Name = "ok.png";
    later.Loaded = true;
    host.TexSurfaces.push_back(later);
    Eval("LoadTextures('gui;')");
    Eval("ReLoadTextures('gui;')");
    // "ok.png" stays: a later entry of its name is loaded; "plain" goes.
    EXPECT_EQ(SurfaceNames(), (std::vector<std::string>{"ok.png@gui.png"}));
    EXPECT_TRUE(host.TexSurfaces[0].Loaded);
    EXPECT_FALSE(host.TexSurfaces[2].Loaded);
    Eval("ReLoadPictures('ok.png;')");
    EXPECT_TRUE(Engine().Surfaces.empty());
}

// Unloading goes by the listed files, the pictures' names and the later entries of a name, and
// a texture goes with the last surface made on it.
TEST_F(Resources, UnloadingTexturesByNameAndTexture) {
    for (const char* texture : {"t1", "t2", "t3"}) Texture(texture, 4, 4, Opaque);
    StartWithDevice(R"(
-- START Textures.lua
Pictures = {
{Name="a";Texture="t1";PosX=0;PosY=0;Width=1;Height=1;},
{Name="b";Texture="t1";PosX=0;PosY=0;Width=1;Height=1;},
{Name="c";Texture="t2";PosX=0;PosY=0;Width=1;Height=1;},
{Name="a";Texture="t3";PosX=0;PosY=0;Width=1;Height=1;},
{Name="d";Texture="t2";PosX=0;PosY=0;Width=1;Height=1;},
{Name="e";Texture="t3";PosX=0;PosY=0;Width=1;Height=1;},
}
-- END Textures.lua
)");
    auto loaded = [&] {
        std::string flags;
        for (const tTexSurface& entry : host.TexSurfaces) flags += entry.Loaded ? '1' : '0';
        return flags;
    };
    auto textureLoaded = [&](const char* name) {
        return Engine().Textures[size_t(Engine().FindTexture(name))].Loaded;
    };
    Eval("LoadTextures('t1;t2;t3;')"); // the second "a" finds its name taken
    EXPECT_EQ(SurfaceNames(), (std::vector<std::string>{"a@t1", "b@t1", "c@t2", "d@t2", "e@t3"}));

    // "a" stays for its later entry; "b" is listed twice; the last surface moves into each gap.
    Eval("ReLoadTextures('t1.png;t1;t2;')");
    EXPECT_EQ(SurfaceNames(), (std::vector<std::string>{"a@t1", "e@t3"}));
    EXPECT_EQ(Engine().FindSurface("e"), 1);
    EXPECT_EQ(loaded(), "100101");
    EXPECT_TRUE(textureLoaded("t1"));
    EXPECT_FALSE(textureLoaded("t2"));
    EXPECT_TRUE(textureLoaded("t3"));

    // The later "a" removes the surface of that name, made on t1 by the first.
    Eval("ReLoadTextures('t3;')");
    EXPECT_TRUE(Engine().Surfaces.empty());
    EXPECT_EQ(loaded(), "100000");
    EXPECT_FALSE(textureLoaded("t1"));
    EXPECT_FALSE(textureLoaded("t3"));
}

TEST_F(Resources, SplashPicturesForTheDisplay) {
    for (const char* name : {"s1024x768.png", "s1280x800.jpg", "s1366x768.png", "s1280x1024.png",
                             "S1024X768.TXT", "x1024x768"})
        Write("Splash/" + std::string(name),
              images.Make("splash.png", 2, 2, d3dxtest::ImageFolder::kPngWithAlpha, Opaque));
    StartWithDevice();
    // Before the per-user set-up there is no program folder, and no splash picture.
    Engine().FullScreen = true;
    Engine().FullScreenSize = {1024, 768};
    EXPECT_EQ(Eval("return select('#', LoadSplash())"), "0");
    EXPECT_TRUE(Engine().Surfaces.empty());
    host.ProgramFolder = folder + "/"; // as the per-user set-up sets it
    struct Case {
        bool fullScreen;
        TSize size;
        const char* names;
    };
    const Case cases[] = {
        {true, {1280, 1024}, "s1024x768.png,"},
        {true, {1280, 1020}, "s1024x768.png,"},
        {true, {1360, 768}, "s1366x768.png,"},
        {true, {1440, 900}, "s1280x800.jpg,"},
        {false, {}, "s640x480"}, // the window is 640 by 480: nothing matches
    };
    for (const Case& c : cases) {
        Engine().FullScreen = c.fullScreen;
        Engine().FullScreenSize = c.size;
        std::string got =
            Eval("local names = {LoadSplash()} return table.concat(names, ',') .. ','");
        EXPECT_EQ(got, c.fullScreen ? c.names : ",") << c.size.Width << "x" << c.size.Height;
        Eval("ReLoadSplash()");
    }
    Engine().FullScreen = true;
    Engine().FullScreenSize = {1024, 768};
    EXPECT_EQ(Eval("return LoadSplash()"), "s1024x768.png");
    const TKelSurface& splash = Engine().Surfaces.back();
    EXPECT_EQ(splash.SrcRect.Right, 2); // the whole texture
    Eval("ReLoadSplash()");
    EXPECT_EQ(Engine().FindSurface("s1024x768.png"), -1);
}

TEST_F(Resources, SurfacesFile) {
    StartWithDevice(kTable);
    Eval("SaveCurrentSurfaces()");
    EXPECT_EQ(Read("Surfaces.txt"), "count Surfaces=0\r\ncount Textures=0\r\n");
    Eval("LoadTextures('gui;menu;')");
    Eval("SaveCurrentSurfaces()");
    EXPECT_EQ(Read("Surfaces.txt"), "ok.png    gui    4x2\r\n"
                                    "menu.jpg    menu    2x2\r\n"
                                    "plain    gui    2x2\r\n"
                                    "count Surfaces=3\r\n"
                                    "gui  8x8\r\n"
                                    "menu\r\n"
                                    "gui  8x8\r\n" // a line with its size never equals the name
                                    "count Textures=3\r\n");
}

TEST_F(Resources, AllTexturesAreRegisteredAndSurfacesBindAgain) {
    Write("Textures/b.png", "x");
    Write("Textures/A.png", "y");
    Write("Textures/sub/c.png", "z");
    StartWithDevice(kTable);
    Eval("LoadTextures('gui;')");
    Eval("LoadAllTextures()");
    std::vector<std::string> names;
    for (const TTexture& t : Engine().Textures) names.push_back(t.Name);
    // The folder in letter-case order, then the textures the surfaces still need.
    EXPECT_EQ(names, (std::vector<std::string>{"A.png", "b.png", "sub", "gui.png", "gui"}));
    for (const TKelSurface& s : Engine().Surfaces)
        EXPECT_EQ(Engine().Textures[size_t(s.TextureIndex)].Name, s.TextureName);
}

// Registering the folder again leaves every surface on its own loaded texture.
TEST_F(Resources, SurfacesStillDrawAfterTheTexturesAreRegisteredAgain) {
    Write("Textures/gui.png",
          images.Make("gui.png", 8, 8, d3dxtest::ImageFolder::kPngWithAlpha, Opaque));
    StartWithDevice(
        std::string(kTable) +
        "function A_Update() DrawPicture('src', 'ok.png') DrawPicture('src', 'menu.jpg') "
        "end");
    Eval("LoadTextures('gui.png;menu;', 0, true)"); // their bytes freed once loaded
    Eval("LoadAllTextures()");
    for (const TKelSurface& s : Engine().Surfaces)
        EXPECT_TRUE(Engine().Textures[size_t(s.TextureIndex)].Loaded) << s.Name;
    EXPECT_EQ(Engine().FindTexture("gui.png"), 0); // the folder's record
    size_t draws = recording->draws.size();
    bool done = true;
    host.AppIdle(nullptr, done);
    EXPECT_EQ(recording->draws.size(), draws + 5 + 2); // the backdrop and both pictures
}

TEST_F(DeviceHost, LoadingWithoutADeviceMakesNothing) {
    Start(kTable);
    Eval("LoadTextures('gui;') LoadPictures('a|gui|0|0|1|1|;')");
    EXPECT_TRUE(host.SurfaceEngine->Surfaces.empty());
    EXPECT_EQ(Eval("return select('#', LoadSplash())"), "0");
    EXPECT_FALSE(host.Loading);
}

} // namespace
