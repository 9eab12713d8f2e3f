#include "common/TempFolder.h"
#include "settings/FileNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FileNames, NamesThatLeadOutOfTheirFolderAreRecognised) {
    struct Case {
        const char* name;
        bool inside;
    } cases[] = {
        {"save.txt", true},      {"saves\\slot1.txt", true},
        {"a/b/c", true},         {"..x", true},
        {"x..", true},           {"", true},
        {"..", false},           {"../x", false},
        {"a\\..\\..\\x", false}, {"a/../b", false},
        {"/etc/passwd", false},  {"\\root", false},
        {"saves/..", false},
    };
    for (const Case& c : cases) EXPECT_EQ(StaysInside(c.name), c.inside) << c.name;
}

class Folder : public ::testing::Test {
protected:
    void SetUp() override { root = testfs::MakeTempFolder("namestest"); }
    void TearDown() override {
        std::filesystem::permissions(root + "/History/locked", std::filesystem::perms::owner_all,
                                     error);
        testfs::RemoveTempFolder(root);
    }
    std::string root;
    std::error_code error;
};

TEST_F(Folder, PlainSubfoldersLeaveOutHiddenReadOnlyAndLinkedOnes) {
    for (const char* name : {"one", "two", ".hidden", "locked"})
        std::filesystem::create_directories(root + "/History/" + name);
    std::ofstream(root + "/History/file.txt") << "x";
    std::filesystem::create_directory_symlink("one", root + "/History/link");
    std::filesystem::create_directory_symlink(root, root + "/History/outside");
    ::chmod((root + "/History/locked").c_str(), 0555);
    std::vector<std::string> names = PlainSubfolders(root + "/history"); // any letter case
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(PlainSubfolders(root + "/missing").empty());
}

} // namespace
