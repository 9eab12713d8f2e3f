// The real program's window on an X server without a window manager: each window-mode switch
// gives the window the place and size of its mode, clicks land where the player sees them,
// and the demo's window carries the title it sets.
#include "GameProcess.h"

#include "common/QuietEvents.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

// Xvfb on a display number of its own choosing, for the lifetime of the object. Servers
// started at the same moment elsewhere can take the number it tried: it tries again.
class HeadlessX {
public:
    HeadlessX() {
        for (int attempt = 0; attempt < 3 && !display_; ++attempt) Start();
        // A window can go between listing and asking; Xlib would end the process.
        if (display_) XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~HeadlessX() {
        if (display_) XCloseDisplay(display_);
        Stop();
    }
    ::Display* display() const { return display_; }
    const std::string& name() const { return name_; }

private:
    void Start() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            std::string screen =
                std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        char number[16] = {};
        if (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], number, 15) > 0)
            name_ = ":" + std::to_string(std::atoi(number));
        close(fds[0]);
        if (!name_.empty()) display_ = XOpenDisplay(name_.c_str());
        if (!display_) Stop();
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        name_.clear();
    }

    pid_t pid_ = -1;
    std::string name_;
    ::Display* display_ = nullptr;
};

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.width << "x" << b.height << "+" << b.x << "+" << b.y;
}

// The one mapped top-level window and its attributes; 0 when there is none.
::Window ViewableWindow(::Display* display, XWindowAttributes& attributes) {
    ::Window root = DefaultRootWindow(display), parent, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) {
            found = children[i];
            attributes = a;
        }
    }
    if (children) XFree(children);
    return found;
}

// The client area of the game's window, as the X server has it.
Box GameWindow(::Display* display) {
    XWindowAttributes a;
    if (!ViewableWindow(display, a)) return {};
    return {a.x, a.y, a.width, a.height};
}

// The title of the game's window; empty while it has none.
std::string GameWindowTitle(::Display* display) {
    XWindowAttributes a;
    ::Window window = ViewableWindow(display, a);
    char* name = nullptr;
    if (!window || !XFetchName(display, window, &name) || !name) return {};
    std::string title = name;
    XFree(name);
    return title;
}

// Waits, a bounded time, until the window has the box.
bool WindowBecomes(::Display* display, const Box& expected, Box* seen) {
    for (int i = 0; i < 250; ++i) {
        if ((*seen = GameWindow(display)) == expected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool Click(const std::string& display, int x, int y) {
    std::string command = "DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " +
                          std::to_string(y) + " click 1";
    return std::system(command.c_str()) == 0;
}

// Every click is written down and switches the mode.
const std::string kSwitchingClicks = kQuietEvents + R"(
function A_Init() SetSystemResolution(640, 480, 640, 480) end
function A_MouseDown(x, y)
  local f = io.open("clicks.txt", "a") f:write(x, ",", y, "\n") f:close()
  AppChangeWindowMode()
end
)";

// Where the game starts: windowed (-w) or in full screen, its default.
struct Start {
    const char* name;
    std::vector<std::string> arguments;
    bool windowed;
};

void PrintTo(const Start& start, std::ostream* out) {
    *out << start.name;
}

class WindowModes : public ::testing::TestWithParam<Start> {};

TEST_P(WindowModes, SwitchesWithoutAWindowManagerPlaceTheWindowAndClicksLandWhereSeen) {
    HeadlessX x;
    if (!x.display()) GTEST_SKIP() << "Xvfb cannot start, so the window modes go untested";
    if (std::system("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is missing (scripts/setup installs it)";
    ProgramFolder folder;
    folder.Write("data/AllLua.lua", kSwitchingClicks);
    RunResult run;
    std::thread game([&] {
        run = RunGame(folder, {.arguments = GetParam().arguments,
                               .environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.name()},
                               .closeWhenFile = "close.txt",
                               .closeWhenText = "close",
                               .timeoutMs = 60000});
    });

    // The windowed client area is centred less the frame's caption and border.
    const Box window{(kScreenWidth - 640) / 2 + 3, (kScreenHeight - 480) / 2 + 29, 640, 480};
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
    folder.Write("close.txt", "close");
    game.join();
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(folder.Read("clicks.txt"), expectedClicks);
}

INSTANTIATE_TEST_SUITE_P(Starts, WindowModes,
                         ::testing::Values(Start{"Windowed", {"-w"}, true},
                                           Start{"FullScreen", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The demo names its window through its set-up call, the way a game does.
TEST(WindowTitle, TheDemoNamesItsWindow) {
    HeadlessX x;
    if (!x.display()) GTEST_SKIP() << "Xvfb cannot start, so the window title goes untested";
    ProgramFolder folder;
    std::filesystem::copy(DEMO_DATA, folder.Path() + "/data",
                          std::filesystem::copy_options::recursive);
    RunResult run;
    std::thread game([&] {
        run = RunGame(folder,
                      {.arguments = {"-w"},
                       .environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.name(), "APPDATA="},
                       .closeWhenFile = "close.txt",
                       .closeWhenText = "close",
                       .timeoutMs = 60000});
    });
    std::string title;
    for (int i = 0; i < 500 && title.empty(); ++i) {
        title = GameWindowTitle(x.display());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    folder.Write("close.txt", "close");
    game.join();
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(title, "Demo game");
}

} // namespace
