// Keys as a player presses them and the game's error box as a player answers it, on an X
// server: xdotool types into the real program's windows.
#include "GameOnX.h"

#include "common/QuietEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every key and character is written down; the end of the game leaves a mark.
const std::string kKeys = kQuietEvents + R"(
function A_Init() SetSystemResolution(640, 480, 640, 480) end
function A_KeyDown(key, char)
  local f = io.open("keys.txt", "a") f:write(key, ",", char, "\n") f:close()
end
function G_EndGame() io.open("end.txt", "w"):close() end
)";

// A bundle's game, windowed, on the server until it ends or `close.txt` says so; with a window
// manager or without one.
class OnX : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!x.display()) GTEST_SKIP() << "Xvfb cannot start, so input on X goes untested";
        if (!Installed("xdotool")) GTEST_SKIP() << "xdotool is missing (scripts/setup installs it)";
        if (GetParam()) {
            if (!Installed("openbox"))
                GTEST_SKIP() << "openbox is missing (scripts/setup installs it)";
            ASSERT_TRUE(x.StartWindowManager()) << "openbox does not start";
        }
    }
    void TearDown() override { game.reset(); }
    void Start(const std::string& bundle) {
        folder.Write("data/AllLua.lua", bundle);
        game.emplace(x, folder, std::vector<std::string>{"-w"}, std::vector<std::string>{}, 30000);
        Box seen;
        ASSERT_TRUE(WindowBecomes(x.display(), WindowedGame(x), &seen)) << seen;
    }
    // Waits, a bounded time, until the error box is there with the keyboard's focus.
    bool BoxOpens() {
        for (int i = 0; i < 500; ++i) {
            if (HasFocus(x.display(), "Error")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits, a bounded time, until the file is there and holds this much.
    bool Reaches(const std::string& file, size_t size) {
        for (int i = 0; i < 250; ++i) {
            if (folder.Exists(file) && folder.Read(file).size() >= size) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    HeadlessX x;
    ProgramFolder folder;
    std::optional<GameOnX> game;
};

// A chord is read with the modifiers of its key press, however quickly the keys come and go:
// Alt with a letter is a system character, which reaches no script, and Ctrl+Enter types a
// line feed besides its key. A plain letter after each shows that the chord has been read.
TEST_P(OnX, ChordsKeepTheirModifiers) {
    ASSERT_NO_FATAL_FAILURE(Start(kKeys));
    const std::pair<const char*, const char*> chords[] = {{"alt+a", ""},
                                                          {"ctrl+Return", "13,0\n0,10\n"}};
    std::string expected;
    for (auto [chord, keys] : chords)
        for (int round = 0; round < 5; ++round) {
            ASSERT_TRUE(Xdotool(x.name(), std::string("key ") + chord));
            ASSERT_TRUE(Xdotool(x.name(), "key b"));
            expected += keys + std::string("0,98\n");
            ASSERT_TRUE(Reaches("keys.txt", expected.size())) << folder.Read("keys.txt");
        }
    EXPECT_EQ(folder.Read("keys.txt"), expected);
}

// Alt+F4 closes the window as the close box does, whether or not a window manager turns it
// into a close request: the game ends in order, once.
TEST_P(OnX, AltF4Closes) {
    ASSERT_NO_FATAL_FAILURE(Start(kKeys));
    ASSERT_TRUE(Xdotool(x.name(), "key alt+F4"));
    const RunResult& run = game->Ended();
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_TRUE(folder.Exists("end.txt"));
    EXPECT_EQ(folder.Read("keys.txt"), "");
}

// The second frame opens the error box; its retry function notes the frame, and every frame
// after it says how many have passed since. The pause events are written down.
const std::string kErrorBox = kQuietEvents + R"(
function A_Init() SetSystemResolution(640, 480, 640, 480) end
frames = 0
function A_Update()
  frames = frames + 1
  if frames == 2 then ShowErrorAlert({}, {72, 105}, {}, "again") end
  if retried then local f = io.open("after.txt", "w") f:write(frames - retried) f:close() end
end
function again() retried = frames io.open("retried.txt", "w"):close() end
function note(event) local f = io.open("pauses.txt", "a") f:write(event, "\n") f:close() end
function G_PauseGame() note("G_PauseGame") end
function A_PauseGame() note("A_PauseGame") end
function G_RePause() note("G_RePause") end
function A_KeyDown(key, char)
  local f = io.open("keys.txt", "a") f:write(key, ",", char, "\n") f:close()
end
)";

// R chooses Retry in the real box; the box is the game's own, so it pauses nothing: the frames
// go on after it, and the keys reach the game again.
TEST_P(OnX, TheErrorBoxRetriesWithRAndPausesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start(kErrorBox));
    ASSERT_TRUE(BoxOpens());
    ASSERT_TRUE(Xdotool(x.name(), "key r"));
    EXPECT_TRUE(Reaches("retried.txt", 0));
    EXPECT_TRUE(Reaches("after.txt", 2)) << "frames after the box: " << folder.Read("after.txt");
    EXPECT_EQ(folder.Read("pauses.txt"), "");
    ASSERT_TRUE(Xdotool(x.name(), "key b"));
    EXPECT_TRUE(Reaches("keys.txt", 5)) << "no key reached the game after the box";
    EXPECT_EQ(folder.Read("keys.txt"), "0,98\n");
}

// Escape chooses Cancel, which quits.
TEST_P(OnX, TheErrorBoxCancelsWithEscape) {
    ASSERT_NO_FATAL_FAILURE(Start(kErrorBox));
    ASSERT_TRUE(BoxOpens());
    ASSERT_TRUE(Xdotool(x.name(), "key Escape"));
    const RunResult& run = game->Ended();
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_FALSE(folder.Exists("retried.txt"));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OnX, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "UnderOpenbox" : "Alone");
});

} // namespace
