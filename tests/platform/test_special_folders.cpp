// The user's documents folder from the desktop's user folders.
#include "common/TempFolder.h"
#include "platform/win/Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {

class SpecialFolders : public ::testing::Test {
protected:
    void SetUp() override {
        home = testfs::MakeTempFolder("foldertest");
        Save("HOME");
        Save("XDG_CONFIG_HOME");
        Save("XDG_DOCUMENTS_DIR");
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        testfs::RemoveTempFolder(home);
    }
    void Save(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    void UserDirs(const std::string& folder, const std::string& text) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/user-dirs.dirs") << text;
    }
    std::string Documents() {
        std::string path = "stale";
        bool found = SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL);
        return found ? path : "none:" + path;
    }

    std::string home;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(SpecialFolders, DocumentsFromTheUserDirsFile) {
    const std::pair<const char*, std::string> cases[] = {
        {"", home + "/Documents"}, // no entry: the usual name
        {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
         home + "/Papers"},
        {"XDG_DOCUMENTS_DIR=\"/srv/papers/\"\n", "/srv/papers"},
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", home + "/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n", home + "/Documents"},
    };
    for (const auto& [text, documents] : cases) {
        UserDirs(home + "/.config", text);
        EXPECT_EQ(Documents(), documents) << text;
    }
}

TEST_F(SpecialFolders, ConfigFolderHomeAndOtherFolders) {
    UserDirs(home + "/elsewhere", "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n");
    setenv("XDG_CONFIG_HOME", (home + "/elsewhere").c_str(), 1);
    EXPECT_EQ(Documents(), home + "/Elsewhere");
    std::string path = "stale";
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 26)); // not one the host asks for
    EXPECT_EQ(path, "");
    unsetenv("HOME");
    EXPECT_EQ(Documents(), "none:");
}

TEST_F(SpecialFolders, TheEnvironmentComesFirst) {
    UserDirs(home + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    setenv("XDG_DOCUMENTS_DIR", "/docs/", 1);
    EXPECT_EQ(Documents(), "/docs");
    setenv("XDG_DOCUMENTS_DIR", "relative", 1); // not a folder: the file decides
    EXPECT_EQ(Documents(), home + "/Papers");
}

} // namespace
