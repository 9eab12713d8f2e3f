#include "GameProcess.h"

#include "common/QuietEvents.h"

#include "core/CUnit.h"
#include "core/HostSettings.h"
#include "core/SFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Every event the host may send, and A_Init writing what it received to "init.txt".
const std::string kBundle = kQuietEvents + R"(function A_Init(...)
  local f = io.open("init.txt", "w")
  for i = 1, select('#', ...) do f:write(type(select(i, ...)), ":", tostring(select(i, ...)), "\n") end
  f:write("done\n")
  f:close()
end
function G_EndGame() io.open("end.txt", "w"):close() end
)";

RunResult RunUntilInit(const ProgramFolder& folder, std::vector<std::string> arguments = {"-w"}) {
    return RunGame(folder,
                   {.arguments = arguments, .closeWhenFile = "init.txt", .closeWhenText = "done"});
}

TEST(Startup, SceneOptionAloneEndsAtOnce) {
    ProgramFolder folder;
    RunResult run = RunGame(folder, {.arguments = {"-s"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(folder.Exists("Log.txt")); // nothing was logged, no window was opened
}

TEST(Startup, WindowSizeThatIsNoIntegerIsAnUnhandledError) {
    ProgramFolder folder;
    RunResult run = RunGame(folder, {.arguments = {"[800,600"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.standardError.find("Application Error: '' is not a valid integer value"),
              std::string::npos)
        << run.standardError;
}

// Also from a program folder with a "\" in its own path, which is part of a folder's name there,
// not a separator.
TEST(Startup, HeadlessStartAndCloseWritesTheMainLog) {
    for (const std::string prefix : {"game", "game\\"}) {
        SCOPED_TRACE(prefix);
        ProgramFolder folder(prefix);
        folder.Write("data/AllLua.lua", kBundle);
        // The bundle sets no mode: the first frame step says so, and the window closes then.
        RunResult run = RunGame(folder, {.arguments = {"-w"},
                                         .closeWhenFile = "Log.txt",
                                         .closeWhenText = "nothing can be drawn"});
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        std::string log = folder.Read("Log.txt");
        EXPECT_EQ(log.substr(0, 82), std::string(80, '=') + "\r\n");
        EXPECT_EQ(log.find("\r\n", 82), 82u + 80u); // the second header line is 80 characters
        EXPECT_NE(log.find("  Processor     : "), std::string::npos);
        EXPECT_NE(log.find("  OS            : "), std::string::npos);
        EXPECT_NE(log.find(")  CD3DApplication.Create_ m_bReady:= True\r\n"), std::string::npos)
            << log;
        EXPECT_NE(log.find("\r\n[ Errors : 0 ,  Warnings : 1 ,  Hints : 1 ]\r\n"),
                  std::string::npos);
        EXPECT_TRUE(folder.Exists("end.txt")); // "G_EndGame" ran after the window closed
    }
}

// The copy runs whatever bytes its lines hold: a comment with a form feed and an escape.
TEST(Startup, PlainBundleRunsAndIsScrambled) {
    const std::string bundle = "-- page one\f page two \x1b[0m\n" + kBundle;
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", bundle);
    RunResult run = RunUntilInit(folder);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    std::string expected =
        ScrambleStream(LinesToText(TextToLines(bundle)), THostSettings().BundleKey);
    EXPECT_EQ(folder.Read("data/AllLua.luac"), expected);

    // The same run from the scrambled bundle alone.
    folder.Write("data/AllLua.lua", "");
    std::remove((folder.Path() + "/data/AllLua.lua").c_str());
    std::remove((folder.Path() + "/init.txt").c_str());
    run = RunUntilInit(folder);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_NE(folder.Read("init.txt").find("done"), std::string::npos);
}

TEST(Startup, BundleKeyIsASetting) {
    ProgramFolder folder;
    folder.Write("host.cfg", "BundleKey=abcdef\n");
    folder.Write("data/AllLua.luac", ScrambleStream(LinesToText(TextToLines(kBundle)), "abcdef"));
    RunResult run = RunUntilInit(folder);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_NE(folder.Read("init.txt").find("done"), std::string::npos);

    // Under another key it is no text: an error naming the file, and no script runs.
    folder.Write("host.cfg", "BundleKey=zyxwvu\n");
    std::remove((folder.Path() + "/init.txt").c_str());
    run = RunGame(folder, {.arguments = {"-w"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(folder.Exists("init.txt"));
    EXPECT_NE(folder.Read("Log.txt").find(".ERROR !!! TMainForm.CreateResources_Testing "
                                          "data\\AllLua.luac does not unscramble to text"),
              std::string::npos);
}

TEST(Startup, AWindowSizeNoDeviceTakesLeavesTheFramesIdleWithOneWarning) {
    const std::string bundle = kQuietEvents + R"(function A_Init()
  SetSystemResolution(320, 240, 320, 240)
end
)";
    const std::string warning =
        ".Warning! CD3DApplication.Render3DEnvironment no device, nothing can be drawn";
    for (const char* size : {"[65536,65536]", "[-1,-1]"}) {
        SCOPED_TRACE(size);
        ProgramFolder folder;
        folder.Write("data/AllLua.lua", bundle);
        RunResult run = RunGame(folder, {.arguments = {"-w", size},
                                         .closeWhenFile = "Log.txt",
                                         .closeWhenText = warning,
                                         .closeDelayMs = 300});
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        std::string log = folder.Read("Log.txt");
        std::vector<std::string> lines = TextToLines(log);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.find(warning) != std::string::npos;
                                }),
                  1);
        // A run of repeats is one line too: the footer's count tells.
        EXPECT_NE(log.find("\r\n[ Errors : 0 ,  Warnings : 1 ,"), std::string::npos) << log;
    }
}

TEST(Startup, NoBundle) {
    ProgramFolder folder;
    RunResult run = RunGame(folder, {.arguments = {"-w"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(folder.Read("Log.txt").find(")  data\\AllLua.lua not exist \r\n"), std::string::npos);
}

// An end after an error leaves one line on standard error naming it and the log beside the
// program; the log lines and the exit code are those of the log alone.
TEST(Startup, AnEndAfterAnErrorSaysSoOnStandardError) {
    struct Case {
        const char* name;
        std::string bundle; // none when empty
        std::string logged;
        std::string said;
    };
    const Case cases[] = {
        {"no bundle", "", ")  data\\AllLua.lua not exist \r\n",
         "game: no script bundle: neither data\\AllLua.lua nor data\\AllLua.luac exists"},
        {"a bundle that does not compile", "x = = 1\n", ".ERROR !!! [string \"x = = 1...\"]:1:",
         "game: [string \"x = = 1...\"]:1: unexpected symbol near '='"},
        {"a missing event function", kQuietEvents + "A_Init = nil\n",
         ".ERROR !!! attempt to call a nil value (missing event function A_Init)\r\n",
         "game: attempt to call a nil value (missing event function A_Init)"},
        {"an error in an event", kQuietEvents + "function A_Init() error('no start') end\n",
         "]:16: no start\r\n", "]:16: no start"},
    };
    for (const Case& c : cases) {
        ProgramFolder folder;
        if (!c.bundle.empty()) folder.Write("data/AllLua.lua", c.bundle);
        RunResult run = RunGame(folder, {.arguments = {"-w"}});
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_NE(folder.Read("Log.txt").find(c.logged), std::string::npos) << c.name;
        std::string tail = " (see " + folder.Path() + "/Log.txt)\n";
        EXPECT_NE(run.standardError.find(c.said), std::string::npos)
            << c.name << ": " << run.standardError;
        EXPECT_EQ(run.standardError.find("game: "), run.standardError.rfind("game: ")) << c.name;
        EXPECT_TRUE(run.standardError.ends_with(tail)) << c.name << ": " << run.standardError;
    }
}

// When the log cannot take the error (a folder holds its name), the one line says so instead of
// sending the reader to it.
TEST(Startup, AnEndAfterAnErrorTheLogCannotHoldSaysSo) {
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", kQuietEvents + "function A_Init() error('no start') end\n");
    std::filesystem::create_directory(folder.Path() + "/Log.txt");
    RunResult run = RunGame(folder, {.arguments = {"-w"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.standardError.starts_with("game: [string "));
    EXPECT_TRUE(run.standardError.ends_with("]:16: no start (the log " + folder.Path() +
                                            "/Log.txt could not be written)\n"))
        << run.standardError;
    EXPECT_EQ(run.standardError.find("game: "), run.standardError.rfind("game: "));
}

// Without a display, and with no driver asked for, the player learns why nothing shows.
TEST(Startup, NoDisplaySaysSo) {
    ProgramFolder folder;
    RunResult run =
        RunGame(folder, {.arguments = {"-w"},
                         .environment = {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY=",
                                         "XDG_RUNTIME_DIR=/nowhere"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.standardError.starts_with(
        "game: no display could be reached; running without a window. "
        "SDL_VIDEODRIVER=offscreen runs it headless on purpose.\n"))
        << run.standardError;
}

TEST(Startup, InitReceivesTheCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string effects, scene;
    };
    const Case cases[] = {
        {{"-e", "intro", "-w", "snow"}, "intro;snow;", ""},
        {{"-s", "level.lua", "-w"}, "", "level"},
    };
    for (const Case& c : cases) {
        ProgramFolder folder;
        folder.Write("data/AllLua.lua", kBundle);
        RunResult run = RunUntilInit(folder, c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        std::vector<std::string> got = TextToLines(folder.Read("init.txt"));
        ASSERT_EQ(got.size(), 8u);
        EXPECT_EQ(got[0].rfind("number:", 0), 0u);
        EXPECT_EQ(got[1], "number:0");
        EXPECT_EQ(got[2], "number:2");
        EXPECT_EQ(got[3], "number:1");
        EXPECT_EQ(got[4], "string:" + c.effects);
        EXPECT_EQ(got[5], "string:" + c.scene);
        EXPECT_EQ(got[6].rfind("number:", 0), 0u);
        EXPECT_GT(std::stod(got[6].substr(7)), 1e6); // the wall clock, milliseconds since 1970
    }
}

TEST(Startup, ErrorInASoundLineIsListedPastTheBundle) {
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", kBundle);
    folder.Write("data/sounds/soundsID.lua", "Sounds = {}\nSounds.x = nil + 1\nSounds.y = 2\n"
                                             "last = 1\n");
    RunResult run = RunGame(folder, {.arguments = {"-w"}});
    EXPECT_EQ(run.exitCode, 0);
    size_t bundleLines = TextToLines(kBundle).size();
    std::string log = folder.Read("Log.txt");
    std::string failing = std::to_string(bundleLines + 2);
    EXPECT_NE(log.find("]:" + failing + ": attempt to perform arithmetic"), std::string::npos)
        << log;
    EXPECT_NE(log.find("    [" + failing + "]: Sounds.x = nil + 1\r\n"), std::string::npos);
    EXPECT_NE(log.find("    [" + std::to_string(bundleLines + 3) + "]: Sounds.y = 2\r\n"),
              std::string::npos);
    EXPECT_EQ(log.find("]: last = 1"), std::string::npos); // the last line is never listed
}

} // namespace
