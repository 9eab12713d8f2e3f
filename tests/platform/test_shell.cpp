#include "common/TempFolder.h"
#include "platform/win/Shell.h"

#include "common/ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

class Shell : public ::testing::Test {
protected:
    void SetUp() override { folder = testfs::MakeTempFolder("shelltest"); }
    void TearDown() override { testfs::RemoveTempFolder(folder); }
    std::string Read(const std::string& name) const {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::string folder;
};

TEST_F(Shell, TheOpenerGetsTheTargetAsItsOneArgument) {
    std::string recorder = folder + "/recorder";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" << folder
                            << "/opened.part\"\nmv \"" << folder << "/opened.part\" \"" << folder
                            << "/opened\"\n";
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    ScopedEnv opener("GAME_OPENER", recorder);

    ASSERT_TRUE(ShellOpen("http://example.com/a b;$(x)"));
    // The opener runs on its own; the file appears once it has finished.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(folder + "/opened") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Read("opened"), "1|http://example.com/a b;$(x)\n");
}

TEST_F(Shell, AnOpenerThatCannotRunIsReported) {
    ScopedEnv opener("GAME_OPENER", folder + "/missing");
    EXPECT_FALSE(ShellOpen("http://example.com"));
}

TEST_F(Shell, InternetShortcutsOpenTheirLink) {
    std::vector<std::string> opened;
    SetShellOpener([&](const std::string& target) { opened.push_back(target); });
    std::ofstream(folder + "/Link.url") << "[InternetShortcut]\r\nurl=http://example.com/x \r\n";
    std::ofstream(folder + "/empty.url") << "[InternetShortcut]\r\n";
    std::ofstream(folder + "/page.html") << "URL=http://example.com/y\r\n";
    for (const char* name : {"Link.url", "empty.url", "page.html", "missing.url"})
        ShellOpen(folder + "/" + name);
    SetShellOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.com/x", folder + "/empty.url",
                                                folder + "/page.html", folder + "/missing.url"}));
}

TEST(KnownFolders, AppDataComesFromTheEnvironment) {
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv appData("APPDATA", "/data/app");
        EXPECT_EQ(AppDataFolder(), "/data/app");
    }
    {
        ScopedEnv appData("APPDATA", "");
        EXPECT_EQ(AppDataFolder(), ""); // set but empty stays empty
    }
    ScopedEnv appData("APPDATA", std::nullopt);
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(AppDataFolder(), "/xdg/data");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative");
        EXPECT_EQ(AppDataFolder(), "/home/player/.local/share");
    }
    ScopedEnv noHome("HOME", std::nullopt);
    ScopedEnv noXdg("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(AppDataFolder(), "");
}

} // namespace
