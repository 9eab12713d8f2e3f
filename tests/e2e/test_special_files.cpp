// A named pipe in place of a file the host reads or appends to counts as a missing file: the
// program never waits on it.
#include "GameProcess.h"

#include "common/QuietEvents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// Reaches every such file from the start-up on, then marks "init.txt".
const std::string kBundle = kQuietEvents + R"(function A_Init()
  SetSystemResolution(320, 240, 320, 240)
  LoadPictures("pic.png|tile|0|0|1|1|;")
  local language = GetCurrentLanguage()
  CreateAppDataFolder("Game", "My game")
  ReLoadLua()
  local f = io.open("init.txt", "w")
  f:write("[", language, "]\ndone\n")
  f:close()
end
)";

TEST(SpecialFiles, APipeInPlaceOfAFileIsAMissingFile) {
    const char* const pipes[] = {"host.cfg",
                                 "lng.cfg",
                                 "certificate.txt",
                                 "KelInterfaceTemplatesEngine.lua",
                                 "data/Textures/tile.png",
                                 "Log.txt",
                                 "appdata/Brightfen/Game/Game.log"};
    for (const char* pipe : pipes) {
        SCOPED_TRACE(pipe);
        ProgramFolder folder;
        folder.Write("data/AllLua.lua", kBundle);
        std::filesystem::path path = folder.Path() + "/" + pipe;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        RunResult run = RunGame(folder, {.arguments = {"-w"},
                                         .environment = {"APPDATA=" + folder.Path() + "/appdata"},
                                         .closeWhenFile = "init.txt",
                                         .closeWhenText = "done",
                                         .timeoutMs = 10000});
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        EXPECT_EQ(folder.Read("init.txt"), "[]\ndone\n");
    }
}

} // namespace
