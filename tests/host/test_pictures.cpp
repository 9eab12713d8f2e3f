#include "HostFixture.h"

#include "common/ExpectHalt.h"
#include "host/Pictures.h"

namespace {

struct Entry {
    std::string name, texture;
    int32_t x, y, w, h;
    bool rotate, compress;
};

Entry Read(const std::string& line) {
    tTexSurface e;
    EXPECT_TRUE(ReadTextureEntry(line, e)) << line;
    EXPECT_EQ(e.SourceIndex, -1);
    EXPECT_FALSE(e.Loaded);
    EXPECT_FALSE(e.FreeStream);
    return {e.Name, e.Texture, e.PosX, e.PosY, e.Width, e.Height, e.Rotate, e.Compress};
}

void ExpectEntry(const std::string& line, const Entry& expected) {
    Entry got = Read(line);
    EXPECT_EQ(got.name, expected.name) << line;
    EXPECT_EQ(got.texture, expected.texture) << line;
    EXPECT_EQ(got.x, expected.x) << line;
    EXPECT_EQ(got.y, expected.y) << line;
    EXPECT_EQ(got.w, expected.w) << line;
    EXPECT_EQ(got.h, expected.h) << line;
    EXPECT_EQ(got.rotate, expected.rotate) << line;
    EXPECT_EQ(got.compress, expected.compress) << line;
}

TEST(PictureTable, EntryLines) {
    struct Case {
        std::string line;
        Entry entry;
    };
    const Case cases[] = {
        {"{Name=\"btn_ok.png\";Texture=\"gui\";PosX=10;PosY=20;Width=64;Height=32;Rotate=false;"
         "Compress=false;},",
         {"btn_ok.png", "gui", 10, 20, 64, 32, false, false}},
        {"{Name=\"a\"; Texture=\"t\"; PosX=1; PosY=2; Width=3; Height=4; Rotate=TRUE; "
         "Compress=0;},",
         {"a", "t", 1, 2, 3, 4, true, false}},
        {"{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Compress=1;}",
         {"a", "t", 1, 2, 3, 4, false, true}},
        {"{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Rotate=1;Compress=0.5;}",
         {"a", "t", 1, 2, 3, 4, true, true}},
        {"{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Rotate=-2.5E-1;"
         "Compress=-0.0;}",
         {"a", "t", 1, 2, 3, 4, true, false}},
        {"{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Rotate=.5;Compress=fAlSe;}",
         {"a", "t", 1, 2, 3, 4, true, false}},
        {"{", {"", "", 0, 0, 0, 0, false, false}},
        {"{Name=;", {"", "", 0, 0, 0, 0, false, false}}, // the first ";" at 8: empty name
        {"{Nam=\"x\";", {"", "", 0, 0, 0, 0, false, false}},
        // PosY left out: every later number is read up to the wrong ";".
        {"{Name=\"a\";Texture=\"t\";PosX=1;Width=3;Height=4;",
         {"a", "t", 1, 0, 3, 0, false, false}},
    };
    for (const Case& c : cases) ExpectEntry(c.line, c.entry);
}

TEST(PictureTable, BooleansThatCannotBeRead) {
    tTexSurface e;
    for (const char* line :
         {"{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Rotate=yes;",
          "{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Rotate=;",
          "{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Compress=x;",
          "{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Rotate=nan;",
          "{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Rotate=inf;",
          "{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Rotate=0x1;",
          "{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Rotate=1e;",
          "{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;Height=4;Compress=.;"})
        EXPECT_FALSE(ReadTextureEntry(line, e)) << line;
}

TEST_F(HostFixture, SectionAndDuplicates) {
    host.ParseTextureTable(
        {"x = 1", "-- START Textures.lua", "{Name=\"skipped\";", "{Name=\"one\";Texture=\"t\";", "",
         "-- a comment", " {Name=\"not an entry\";", "{Name=\"two\";Texture=\"u\";",
         "{Name=\"one\";Texture=\"again\";", "-- END Textures.lua", "{Name=\"after\";"});
    ASSERT_EQ(host.TexSurfaces.size(), 3u);
    EXPECT_EQ(host.TexSurfaces[0].Name, "one");
    EXPECT_EQ(host.TexSurfaces[1].Name, "two");
    EXPECT_EQ(host.IndexOfSurface("one"), 0); // the first of two entries of one name
    EXPECT_EQ(host.IndexOfSurface("after"), -1);

    Start("DublicateSurface('copy', 'two') DublicateSurface('copy2', 'copy')"
          "DublicateSurface('copy', 'one') DublicateSurface('x', 'nothing')");
    // The bundle here has no section: the start-up emptied the table before the duplicates.
    EXPECT_TRUE(host.TexSurfaces.empty());
}

TEST_F(HostFixture, DuplicatesOfDuplicates) {
    Start("-- START Textures.lua\nPictures = {\n{Name=\"one\";Texture=\"t\";PosX=5;Rotate=1;},\n"
          "{Name=\"two\";Texture=\"u\";},\n}\n-- END Textures.lua\n"
          "DublicateSurface('copy', 'two') DublicateSurface('copy2', 'copy')"
          "DublicateSurface('copy', 'one') DublicateSurface('x', 'nothing')");
    ASSERT_EQ(host.TexSurfaces.size(), 4u);
    EXPECT_EQ(host.TexSurfaces[2].Name, "copy");
    EXPECT_EQ(host.TexSurfaces[2].Texture, "u");
    EXPECT_EQ(host.TexSurfaces[2].SourceIndex, 1);
    EXPECT_EQ(host.TexSurfaces[3].SourceIndex, 2); // the intermediate duplicate
    std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        ".Warning! TMainForm.DublicateSurface surface copy alredy exist"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        ".Warning! TMainForm.DublicateSurface surface nothing not exist"),
              lines.end());
}

TEST_F(HostFixture, UnreadableBooleanEndsTheStartUp) {
    EXPECT_HALT(Start("-- START Textures.lua\n\n{Name=\"a\";Texture=\"t\";PosX=1;PosY=2;Width=3;"
                      "Height=4;Rotate=maybe;}\n"),
                0, "");
    // The error names the line, and the one way out closes the log.
    std::string text = log.Text();
    size_t error = text.find("TMainForm.ParseTextureTable a Boolean cannot be read in line 18: "
                             "{Name=\"a\";");
    EXPECT_NE(error, std::string::npos) << text;
    EXPECT_NE(text.find("Errors : 1", error), std::string::npos) << text;
}

} // namespace
