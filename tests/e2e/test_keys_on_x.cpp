// Keys as a player presses them, on an X server: xdotool types into the real program's window.
#include "GameProcess.h"
#include "XServer.h"

#include "common/QuietEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Every key and character is written down; the end of the game leaves a mark.
const std::string kKeys = kQuietEvents + R"(
function A_Init() SetSystemResolution(640, 480, 640, 480) end
function A_KeyDown(key, char)
  local f = io.open("keys.txt", "a") f:write(key, ",", char, "\n") f:close()
end
function G_EndGame() io.open("end.txt", "w"):close() end
)";

// The game, windowed, on the server until it ends or `close.txt` says so; with a window
// manager or without one.
class KeysOnX : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!x.display()) GTEST_SKIP() << "Xvfb cannot start, so keys on X go untested";
        if (!Installed("xdotool")) GTEST_SKIP() << "xdotool is missing (scripts/setup installs it)";
        if (GetParam()) {
            if (!Installed("openbox"))
                GTEST_SKIP() << "openbox is missing (scripts/setup installs it)";
            ASSERT_TRUE(x.StartWindowManager()) << "openbox does not start";
        }
    }
    void TearDown() override {
        if (game.joinable()) {
            folder.Write("close.txt", "close");
            game.join();
        }
    }
    void Start() {
        folder.Write("data/AllLua.lua", kKeys);
        game = std::thread([this] {
            run = RunGame(folder, {.arguments = {"-w"},
                                   .environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.name()},
                                   .closeWhenFile = "close.txt",
                                   .closeWhenText = "close",
                                   .timeoutMs = 30000});
        });
        const Box window{(kScreenWidth - 640) / 2 + 3 + x.frameLeft(),
                         (kScreenHeight - 480) / 2 + 29 + x.frameTop(), 640, 480};
        Box seen;
        ASSERT_TRUE(WindowBecomes(x.display(), window, &seen)) << seen;
    }
    // Waits, a bounded time, until the game has written down this much.
    bool KeysReach(const std::string& text) {
        for (int i = 0; i < 250; ++i) {
            if (folder.Read("keys.txt").size() >= text.size()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    HeadlessX x;
    ProgramFolder folder;
    RunResult run;
    std::thread game;
};

// A chord is read with the modifiers of its key press, however quickly the keys come and go:
// Alt with a letter is a system character, which reaches no script, and Ctrl+Enter types a
// line feed besides its key. A plain letter after each shows that the chord has been read.
TEST_P(KeysOnX, ChordsKeepTheirModifiers) {
    Start();
    const std::pair<const char*, const char*> chords[] = {{"alt+a", ""},
                                                          {"ctrl+Return", "13,0\n0,10\n"}};
    std::string expected;
    for (auto [chord, keys] : chords)
        for (int round = 0; round < 5; ++round) {
            ASSERT_TRUE(Xdotool(x.name(), std::string("key ") + chord));
            ASSERT_TRUE(Xdotool(x.name(), "key b"));
            expected += keys + std::string("0,98\n");
            ASSERT_TRUE(KeysReach(expected)) << folder.Read("keys.txt");
        }
    EXPECT_EQ(folder.Read("keys.txt"), expected);
}

// Alt+F4 closes the window as the close box does, whether or not a window manager turns it
// into a close request: the game ends in order, once.
TEST_P(KeysOnX, AltF4Closes) {
    Start();
    ASSERT_TRUE(Xdotool(x.name(), "key alt+F4"));
    game.join();
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_TRUE(folder.Exists("end.txt"));
    EXPECT_EQ(folder.Read("keys.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeysOnX, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "UnderOpenbox" : "Alone");
                         });

} // namespace
