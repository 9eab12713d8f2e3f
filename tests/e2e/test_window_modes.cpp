// The real program's window on an X server, with and without a window manager: each
// window-mode switch gives the window the place and size of its mode, clicks land where the
// player sees them, and the demo's window carries the title it sets.
#include "GameOnX.h"

#include "common/QuietEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every click is written down and switches the mode.
const std::string kSwitchingClicks = kQuietEvents + R"(
function A_Init() SetSystemResolution(640, 480, 640, 480) end
function A_MouseDown(x, y)
  local f = io.open("clicks.txt", "a") f:write(x, ",", y, "\n") f:close()
  AppChangeWindowMode()
end
)";

// Where the game starts: windowed (-w) or in full screen, its default; and whether a window
// manager runs.
struct Start {
    const char* name;
    std::vector<std::string> arguments;
    bool windowed;
    bool windowManager;
};

void PrintTo(const Start& start, std::ostream* out) {
    *out << start.name;
}

class WindowModes : public ::testing::TestWithParam<Start> {};

TEST_P(WindowModes, SwitchesPlaceTheWindowAndClicksLandWhereSeen) {
    HeadlessX x;
    if (!x.display()) GTEST_SKIP() << "Xvfb cannot start, so the window modes go untested";
    if (!Installed("xdotool")) GTEST_SKIP() << "xdotool is missing (scripts/setup installs it)";
    if (GetParam().windowManager) {
        if (!Installed("openbox")) GTEST_SKIP() << "openbox is missing (scripts/setup installs it)";
        ASSERT_TRUE(x.StartWindowManager()) << "openbox does not start";
    }
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", kSwitchingClicks);
    GameOnX game(x, folder, GetParam().arguments);

    // Full screen covers the screen with a window manager or without one.
    const Box window = WindowedGame(x);
    const Box fullScreen{0, 0, kScreenWidth, kScreenHeight};
    // The game point (100, 60) where the player sees it in each mode.
    struct Step {
        Box box;
        int clickX, clickY;
    };
    const Step inWindow{window, window.x + 100, window.y + 60};
    const Step inFullScreen{fullScreen, 100 * kScreenWidth / 640, 60 * kScreenHeight / 480};
    const Step& first = GetParam().windowed ? inWindow : inFullScreen;
    const Step& other = GetParam().windowed ? inFullScreen : inWindow;
    const Step steps[] = {first, other, first, other};
    int step = 0;
    std::string expectedClicks;
    for (const Step& s : steps) {
        Box seen;
        EXPECT_TRUE(WindowBecomes(x.display(), s.box, &seen))
            << "step " << step << ": " << seen << " instead of " << s.box;
        // Each click switches the mode; the next step waits for the new place.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(Click(x.name(), s.clickX, s.clickY));
        expectedClicks += "100,60\n";
        for (int i = 0; i < 250 && folder.Read("clicks.txt").size() < expectedClicks.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++step;
    }
    Box last;
    EXPECT_TRUE(WindowBecomes(x.display(), first.box, &last)) << last;
    game.Close();
    EXPECT_EQ(game.Ended().exitCode, 0) << game.Ended().standardError;
    EXPECT_EQ(folder.Read("clicks.txt"), expectedClicks);
}

// Alt+Enter switches; the game draws nothing but its black backdrop.
const std::string kAltEnterSwitches = kQuietEvents + R"(
function A_Init() SetSystemResolution(640, 480, 640, 480) end
function A_WOptions_OK_MouseUp_fromCode() AppChangeWindowMode() end
)";

// Growing into full screen, the window's new area stays black until the game draws it: no
// two grabs in a row of the screen in the moments after Alt+Enter show a white area (a window
// manager's frame, with its white title text, has some hundreds of white pixels). One grab
// alone can fall between the window manager growing its frame, whose inside is white, and the
// window it holds: a moment too short for a player to see.
TEST(WindowModes, FullScreenAfterASwitchShowsNoWhiteFrame) {
    HeadlessX x;
    if (!x.display()) GTEST_SKIP() << "Xvfb cannot start, so the window modes go untested";
    if (!Installed("xdotool")) GTEST_SKIP() << "xdotool is missing (scripts/setup installs it)";
    if (!Installed("openbox")) GTEST_SKIP() << "openbox is missing (scripts/setup installs it)";
    ASSERT_TRUE(x.StartWindowManager()) << "openbox does not start";
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", kAltEnterSwitches);
    GameOnX game(x, folder);
    const Box window = WindowedGame(x);
    const Box fullScreen{0, 0, kScreenWidth, kScreenHeight};
    // A round that goes wrong ends the rounds; the game is closed either way.
    Box seen;
    for (int round = 0; round < 3; ++round) {
        if (!WindowBecomes(x.display(), window, &seen) || !Xdotool(x.name(), "key alt+Return")) {
            ADD_FAILURE() << "round " << round << ": no switch from " << seen;
            break;
        }
        int most = 0, last = 0;
        for (auto start = std::chrono::steady_clock::now();
             std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500);) {
            const int white = WhitePixels(x.display());
            most = std::max(most, std::min(last, white));
            last = white;
        }
        EXPECT_LT(most, 5000) << "round " << round;
        if (!WindowBecomes(x.display(), fullScreen, &seen) ||
            !Xdotool(x.name(), "key alt+Return")) {
            ADD_FAILURE() << "round " << round << ": no switch back from " << seen;
            break;
        }
    }
    game.Close();
    EXPECT_EQ(game.Ended().exitCode, 0) << game.Ended().standardError;
}

INSTANTIATE_TEST_SUITE_P(Starts, WindowModes,
                         ::testing::Values(Start{"Windowed", {"-w"}, true, false},
                                           Start{"FullScreen", {}, false, false},
                                           Start{"WindowedUnderOpenbox", {"-w"}, true, true},
                                           Start{"FullScreenUnderOpenbox", {}, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The demo names its window through its set-up call, the way a game does.
TEST(WindowTitle, TheDemoNamesItsWindow) {
    HeadlessX x;
    if (!x.display()) GTEST_SKIP() << "Xvfb cannot start, so the window title goes untested";
    ProgramFolder folder;
    std::filesystem::copy(DEMO_DATA, folder.Path() + "/data",
                          std::filesystem::copy_options::recursive);
    GameOnX game(x, folder, {"-w"}, {"APPDATA="});
    bool named = false;
    for (int i = 0; i < 500 && !named; ++i) {
        named = ProgramWindow(x.display(), "Demo game").width > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    game.Close();
    EXPECT_EQ(game.Ended().exitCode, 0) << game.Ended().standardError;
    EXPECT_TRUE(named) << "no window titled \"Demo game\"";
}

} // namespace
