#include "GameProcess.h"
#include "Image.h"

#include "common/QuietEvents.h"

#include "core/SFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string& kEvents = kQuietEvents;

// Sets a 320 by 240 window, draws a red rectangle and a green line each frame, and writes
// the times of its first frames.
const std::string kLines = kEvents + R"(
times = {}
function A_Init()
  local ok, w, h = SetSystemResolution(320, 240, 320, 240)
  local f = io.open("mode.txt", "w") f:write(tostring(ok), " ", w, " ", h) f:close()
end
function A_Update(time)
  DrawLine(10, 10, 100, 50, 0xFF0000, 255, true)
  DrawLine(0, 200, 319, 200, 0x00FF00)
  times[#times + 1] = time
  if #times == 5 then
    local f = io.open("frames.txt", "w")
    for _, t in ipairs(times) do f:write(t, "\n") end
    f:write("done\n")
    f:close()
  end
end
)";

TEST(Frames, TheScriptsDrawLinesOnTheBackdrop) {
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", kLines);
    RunResult run = RunGame(folder, {.arguments = {"-w"},
                                     .environment = {"GAME_SCREENSHOT=shot.ppm"},
                                     .closeWhenFile = "frames.txt",
                                     .closeWhenText = "done"});
    ASSERT_EQ(run.exitCode, 0) << run.standardError << folder.Read("Log.txt");
    EXPECT_EQ(folder.Read("mode.txt"), "true 320 240");

    std::vector<std::string> lines = TextToLines(folder.Read("frames.txt"));
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_LE(std::stol(lines[i - 1]), std::stol(lines[i])) << "times rise";

    Image shot = Image::FromPpm(folder.Read("shot.ppm"));
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 240);
    EXPECT_EQ(shot.At(5, 5), 0x000000u); // the backdrop
    EXPECT_EQ(shot.At(300, 100), 0x000000u);
    EXPECT_EQ(shot.At(10, 10), 0xFF0000u);  // the rectangle's top-left pixel
    EXPECT_EQ(shot.At(99, 49), 0xFF0000u);  // and its bottom-right one
    EXPECT_EQ(shot.At(100, 30), 0x000000u); // right and bottom edges are outside
    EXPECT_EQ(shot.At(50, 50), 0x000000u);
    EXPECT_EQ(shot.At(160, 200), 0x00FF00u); // the line
    EXPECT_EQ(shot.At(160, 198), 0x000000u);
}

// Counts the frames of one second of game time, from half a second on, then stops.
const std::string kFrameCount = kEvents + R"(
function A_Init() SetSystemResolution(320, 240, 320, 240) end
frames = 0
function A_Update(time)
  if time >= 500 and time < 1500 then frames = frames + 1 end
  if time >= 1500 and frames >= 0 then
    local f = io.open("frames.txt", "w") f:write(frames, "\n") f:close()
    frames = -1
  end
end
)";

// Headless, nobody sees the frames: they come one display refresh apart, not as fast as the
// processor can draw them.
TEST(Frames, HeadlessFramesArePacedLikeWindowedOnes) {
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", kFrameCount);
    RunResult run = RunGame(
        folder, {.arguments = {"-w"}, .closeWhenFile = "frames.txt", .closeWhenText = "\n"});
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    int frames = std::stoi("0" + folder.Read("frames.txt"));
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 75) << "frames in one second";
}

// A windowed width at the 32-bit limit, then a switch into the window and back: the sizes
// wrap where 32-bit values do, and nothing on the way overflows (the sanitizer build ends
// the program on an overflow).
TEST(Frames, AWindowedWidthAtTheLimitSwitchesBothWays) {
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", kEvents + R"(
function A_Init()
  SetSystemResolution(800, 600, 2147483647, 100)
  AppChangeWindowMode()
  AppChangeWindowMode()
  io.open("switched.txt", "w"):close()
end
)");
    RunResult run =
        RunGame(folder, {.closeWhenFile = "Log.txt", .closeWhenText = "m_bReady:= True"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_TRUE(folder.Exists("switched.txt"));
}

TEST(Frames, NoResolutionMeansNoDeviceAndNoFrames) {
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", kEvents +
                                        "function A_Init() end\n"
                                        "function A_Update() io.open('x', 'w'):close() end\n");
    RunResult run = RunGame(
        folder, {.arguments = {"-w"}, .closeWhenFile = "Log.txt", .closeWhenText = "m_bReady"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(folder.Exists("x"));
}

} // namespace

namespace {

TEST(Frames, TheDemoLoadsAndDrawsItsScreen) {
    ProgramFolder folder;
    std::filesystem::copy(DEMO_DATA, folder.Path() + "/data",
                          std::filesystem::copy_options::recursive);
    // The demo keeps running: close it once it has drawn for a while. Its player folder is the
    // program folder, so that its log lies there.
    RunResult run = RunGame(folder, {.arguments = {"-w"},
                                     .environment = {"GAME_SCREENSHOT=shot.ppm", "APPDATA="},
                                     .closeWhenFile = "Demo.log",
                                     .closeWhenText = "m_bReady:= True",
                                     .closeDelayMs = 1500});
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    for (const char* name : {"Log.txt", "Demo.log"}) {
        std::string log = folder.Read(name);
        EXPECT_EQ(log.find("ERROR !!!"), std::string::npos) << log;
        EXPECT_EQ(log.find("Warning!"), std::string::npos) << log;
    }
    Image shot = Image::FromPpm(folder.Read("shot.ppm"));
    ASSERT_EQ(shot.width, 1024);
    EXPECT_EQ(shot.At(892, 672), 0x3CA050u); // the middle of the button, from the atlas
}

} // namespace
