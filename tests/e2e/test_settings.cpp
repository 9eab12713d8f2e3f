#include "GameProcess.h"

#include "common/QuietEvents.h"

#include "core/CUnit.h"
#include "core/HostSettings.h"
#include "core/SFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Sets up the player's folder, hands parameters and a profile to the host, opens a link, and
// marks "init.txt" when done.
const std::string kBundle = kQuietEvents + R"(function A_Init()
  SetSystemResolution(320, 240, 320, 240)
  CreateAppDataFolder("Game", "My game")
  SetParamsToCode("Fullscreen=false;DebugMode=true;Volume=7;")
  SetProfileToCode("0name=Ann;1level=3;")
  OpenUrl("http://example.com/opened")
  local f = io.open("init.txt", "w")
  f:write(GetParamsFromCode(), " ", GetProfileFromCode(), "\ndone\n")
  f:close()
end
)";

// The recorder that stands in for the desktop's opener: one line per link.
const std::string kRecorder = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> opened.txt\n";

// The lines of a file that others are still writing, once it has `count` of them.
std::string WaitForLines(const ProgramFolder& folder, const std::string& name, size_t count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string text = folder.Read(name);
    while (size_t(std::count(text.begin(), text.end(), '\n')) < count &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        text = folder.Read(name);
    }
    return text;
}

TEST(Settings, ThePlayersDataLivesInTheUserFolder) {
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", kBundle);
    folder.Write("opener", kRecorder);
    std::filesystem::permissions(folder.Path() + "/opener", std::filesystem::perms::owner_all);
    folder.Write("Link.url", "[InternetShortcut]\r\nURL=http://example.com/link\r\n");
    RunResult run = RunGame(folder, {.arguments = {"-w"},
                                     .environment = {"APPDATA=" + folder.Path() + "/appdata",
                                                     "GAME_OPENER=" + folder.Path() + "/opener"},
                                     .closeWhenFile = "init.txt",
                                     .closeWhenText = "done"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(folder.Read("init.txt"), "3 0name!Ann!1level!3!\ndone\n");

    std::string user = "appdata/Brightfen/Game/";
    EXPECT_EQ(folder.Read(user + "GameParams.txt"), "Fullscreen=false\r\nVolume=7\r\n");
    std::string key = THostSettings().StoreKey;
    EXPECT_EQ(folder.Read(user + "VornData.cfg"), ScrambleStream("0name=Ann\r\n", key));
    EXPECT_EQ(folder.Read(user + "Profile.txt"), ScrambleStream("1level=3\r\n", key));

    // The per-user log took over from the start log and got its footer at the end.
    std::string log = folder.Read(user + "Game.log");
    EXPECT_NE(log.find("TMainForm.A_SetParamsToCode Fullscreen=false;"), std::string::npos);
    EXPECT_NE(log.find("\r\n[ Errors : 0 ,  Warnings : 0 ,  Hints : "), std::string::npos) << log;
    EXPECT_EQ(folder.Read("Log.txt").find("A_SetParamsToCode"), std::string::npos);

    // Each opener runs on its own, so the two may finish in either order.
    std::vector<std::string> opened = TextToLines(WaitForLines(folder, "opened.txt", 2));
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened,
              (std::vector<std::string>{"http://example.com/link", "http://example.com/opened"}));
}

// With "APPDATA" naming a regular file the per-user folder cannot be made: the lines, the
// failed saves among them, go on into the log beside the program.
TEST(Settings, AUserFolderThatCannotBeMadeIsReportedBesideTheProgram) {
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", kQuietEvents + R"(function A_Init()
  CreateAppDataFolder("Game")
  SetParamsToCode("Volume=7;")
  local f = io.open("init.txt", "w")
  f:write("done\n")
  f:close()
end
)");
    folder.Write("appdata", "a file, not a folder");
    std::string user = folder.Path() + "/appdata/Brightfen/Game";
    RunResult run = RunGame(folder, {.arguments = {"-w"},
                                     .environment = {"APPDATA=" + folder.Path() + "/appdata"},
                                     .closeWhenFile = "init.txt",
                                     .closeWhenText = "done"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    std::string log = folder.Read("Log.txt");
    std::string error = ".ERROR !!! TMainForm.CreateAppDataFolder cannot create the folder " + user;
    size_t first = log.find(error);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(error, first + 1), std::string::npos);
    EXPECT_NE(log.find("TMainForm.A_SetParamsToCode Volume=7;"), std::string::npos);
    EXPECT_NE(
        log.find(".ERROR !!! TMainForm.SaveGameParams cannot write " + user + "/GameParams.txt"),
        std::string::npos);
    EXPECT_NE(log.find("[ Errors : 2 ,"), std::string::npos);
}

} // namespace
