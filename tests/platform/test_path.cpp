#include "common/TempFolder.h"
#include "platform/fs/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testfs::MakeTempFolder("pathtest");
        std::filesystem::create_directories(root + "/Data/Sounds");
        std::ofstream(root + "/Data/Sounds/Click.WAV") << "x";
    }
    void TearDown() override { testfs::RemoveTempFolder(root); }
    std::string root;
};

TEST_F(PathTest, ResolvesSeparatorsAndCase) {
    struct Case {
        std::string written, resolved;
    };
    const Case cases[] = {
        {"\\Data\\Sounds\\Click.WAV", "/Data/Sounds/Click.WAV"},
        {"\\data\\sounds\\click.wav", "/Data/Sounds/Click.WAV"},
        {"/DATA/Sounds/new.txt", "/Data/Sounds/new.txt"},       // a file still to be made
        {"/data/missing/Click.wav", "/Data/missing/Click.wav"}, // nothing below a miss matches
    };
    for (const Case& c : cases)
        EXPECT_EQ(fsys::ResolvePath(root + c.written), root + c.resolved) << c.written;
}

TEST_F(PathTest, RelativeNamesResolveInTheCurrentFolder) {
    std::string saved = fsys::CurrentDirectory();
    ASSERT_TRUE(fsys::SetCurrentDirectory(root));
    EXPECT_EQ(fsys::ResolvePath("data\\SOUNDS\\click.wav"), "Data/Sounds/Click.WAV");
    EXPECT_TRUE(fsys::FileExists("data\\sounds\\click.wav"));
    EXPECT_TRUE(fsys::DirectoryExists("DATA"));
    EXPECT_FALSE(fsys::FileExists("DATA"));
    fsys::SetCurrentDirectory(saved);
}

TEST_F(PathTest, WholeFileWritesReplaceAtomically) {
    std::string name = root + "/data/out.txt";
    ASSERT_TRUE(fsys::WriteWholeFile(name, "first"));
    // A hard link keeps the old file: a write in place would change it too.
    std::filesystem::create_hard_link(root + "/Data/out.txt", root + "/kept.txt");
    ASSERT_TRUE(fsys::WriteWholeFile(name, std::string("se\0cond", 7)));
    std::string bytes;
    ASSERT_TRUE(fsys::ReadWholeFile(name, bytes));
    EXPECT_EQ(bytes, std::string("se\0cond", 7));
    ASSERT_TRUE(fsys::ReadWholeFile(root + "/kept.txt", bytes));
    EXPECT_EQ(bytes, "first");
    EXPECT_EQ(fsys::ListDirectory(root + "/Data", fsys::TEntries::Files),
              (std::vector<std::string>{"out.txt"}));
    EXPECT_FALSE(fsys::WriteWholeFile(root + "/nowhere/x/y.txt", "z"));
}

TEST_F(PathTest, ListingsIgnoreLetterCase) {
    for (const char* name : {"b.txt", "A.txt", "c.txt", "a2.txt"})
        std::ofstream(root + "/Data/" + name) << "x";
    EXPECT_EQ(fsys::ListDirectory(root + "/Data", fsys::TEntries::Files),
              (std::vector<std::string>{"A.txt", "a2.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(fsys::ListDirectory(root + "/Data", fsys::TEntries::Folders),
              (std::vector<std::string>{"Sounds"}));
    EXPECT_EQ(fsys::ListDirectory(root + "/Data", fsys::TEntries::Both).size(), 5u);
}

} // namespace
