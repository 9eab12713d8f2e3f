#include "platform/win/Win.h"

#include "common/ExpectHalt.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::vector<MSG>* received = nullptr;

LRESULT RecordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (received) received->push_back({window, message, wParam, lParam});
    return DefWindowProc(window, message, wParam, lParam);
}

// A hidden window whose procedure records every message it is sent or dispatched.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        received = &messages;
        RegisterClass("Recorder", RecordProc);
        window = CreateWindow("Recorder", "", 0, 0, 0, 320, 200);
        ASSERT_NE(window, nullptr);
        Drain();
        messages.clear();
    }
    void TearDown() override {
        DestroyWindow(window);
        Drain();
        received = nullptr;
    }
    void Drain() {
        MSG msg;
        while (PeekMessage(&msg, true)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    std::vector<UINT> Messages() const {
        std::vector<UINT> numbers;
        for (const MSG& m : messages) numbers.push_back(m.message);
        return numbers;
    }
    void PushKey(SDL_Keycode key, uint16_t mod, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(SdlWindowOf(window));
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    std::vector<MSG> messages;
    HWND window = nullptr;
};

TEST_F(WindowTest, CreationDeliversCreateAndSize) {
    std::vector<MSG> creation;
    received = &creation;
    HWND other = CreateWindow("Recorder", "", 0, 0, 0, 64, 48);
    ASSERT_GE(creation.size(), 2u);
    EXPECT_EQ(creation[0].message, WM_CREATE);
    EXPECT_EQ(creation[1].message, WM_SIZE);
    EXPECT_EQ(creation[1].lParam, MAKELPARAM(64, 48));
    EXPECT_NE(GlContextOf(other), nullptr);
    DestroyWindow(other);
    received = &messages;
}

TEST_F(WindowTest, KeysAndTypedText) {
    PushKey(SDLK_a, KMOD_NONE, true);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(SdlWindowOf(window));
    std::strcpy(text.text.text, "a\xE2\x82\xAC"); // "a" and the euro sign
    SDL_PushEvent(&text);
    PushKey(SDLK_RETURN, KMOD_NONE, true);
    PushKey(SDLK_RETURN, KMOD_LALT, true);
    Drain();
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_CHAR, WM_KEYDOWN, WM_CHAR,
                                             WM_SYSKEYDOWN}));
    EXPECT_EQ(messages[0].wParam, 'A');
    EXPECT_EQ(messages[1].wParam, 'a');
    EXPECT_EQ(messages[2].wParam, 0x80u); // the euro sign's byte in the Western code page
    EXPECT_EQ(messages[3].wParam, VK_RETURN);
    EXPECT_EQ(messages[4].wParam, 13u); // made by TranslateMessage
    EXPECT_EQ(messages[5].wParam, VK_RETURN);
}

TEST_F(WindowTest, MouseAndWheel) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(SdlWindowOf(window));
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 12;
    e.button.y = 34;
    SDL_PushEvent(&e);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = e.button.windowID;
    wheel.wheel.y = -1;
    SDL_PushEvent(&wheel);
    Drain();
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_RBUTTONDOWN, WM_MOUSEWHEEL}));
    EXPECT_EQ(messages[0].lParam, MAKELPARAM(12, 34));
    EXPECT_EQ(int32_t(messages[1].wParam & 0xFFFF0000u), -120 * 65536);
}

SDL_Event Key(SDL_Keycode key, uint16_t mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, text);
    return e;
}

SDL_Event Wheel(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = x;
    e.wheel.y = y;
    return e;
}

SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// The window is 320 by 200; its events carry its id, and the keyboard state is the mod given
// (text events read it).
TEST_F(WindowTest, EventsBecomeThePlatformsMessages) {
    struct Case {
        const char* name;
        SDL_Keymod mod;
        std::vector<SDL_Event> events;
        std::vector<std::pair<UINT, WPARAM>> expected; // message and wParam (wheel: high word)
    };
    const int up = 120 << 16;
    const Case cases[] = {
        {"Alt+a is a system key and a system character",
         KMOD_LALT,
         {Key(SDLK_a, KMOD_LALT), Text("a")},
         {{WM_SYSKEYDOWN, 'A'}, {WM_SYSCHAR, 'a'}}},
        {"Alt+a released before its text is read is still a system character",
         KMOD_NONE,
         {Key(SDLK_a, KMOD_LALT), Text("a")},
         {{WM_SYSKEYDOWN, 'A'}, {WM_SYSCHAR, 'a'}}},
        {"a letter pressed after that is an ordinary character",
         KMOD_LALT,
         {Key(SDLK_b, KMOD_NONE), Text("b")},
         {{WM_KEYDOWN, 'B'}, {WM_CHAR, 'b'}}},
        {"AltGr (Ctrl+Alt) types an ordinary character",
         SDL_Keymod(KMOD_LCTRL | KMOD_LALT),
         {Key(SDLK_q, SDL_Keymod(KMOD_LCTRL | KMOD_LALT)), Text("@")},
         {{WM_SYSKEYDOWN, 'Q'}, {WM_CHAR, '@'}}},
        {"Alt+F4 asks the window to close",
         KMOD_LALT,
         {Key(SDLK_F4, KMOD_LALT)},
         {{WM_SYSKEYDOWN, VK_F4}, {WM_SYSCOMMAND, SC_CLOSE}, {WM_CLOSE, 0}}},
        {"F4 alone is a key like others", KMOD_NONE, {Key(SDLK_F4, 0)}, {{WM_KEYDOWN, VK_F4}}},
        {"Alt+Enter stays a system key",
         KMOD_LALT,
         {Key(SDLK_RETURN, KMOD_LALT)},
         {{WM_SYSKEYDOWN, VK_RETURN}}},
        {"Ctrl+Enter gives a line feed",
         KMOD_LCTRL,
         {Key(SDLK_RETURN, KMOD_LCTRL)},
         {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 10}}},
        {"Ctrl+Enter released before the key is translated still gives a line feed",
         KMOD_NONE,
         {Key(SDLK_RETURN, KMOD_LCTRL)},
         {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 10}}},
        {"Ctrl+Backspace gives a delete",
         KMOD_LCTRL,
         {Key(SDLK_BACKSPACE, KMOD_LCTRL)},
         {{WM_KEYDOWN, VK_BACK}, {WM_CHAR, 127}}},
        {"the keypad without NumLock gives the editing keys",
         KMOD_NONE,
         {Key(SDLK_KP_4, 0), Key(SDLK_KP_6, 0), Key(SDLK_KP_8, 0), Key(SDLK_KP_2, 0),
          Key(SDLK_KP_7, 0), Key(SDLK_KP_1, 0), Key(SDLK_KP_0, 0), Key(SDLK_KP_PERIOD, 0)},
         {{WM_KEYDOWN, VK_LEFT},
          {WM_KEYDOWN, VK_RIGHT},
          {WM_KEYDOWN, VK_UP},
          {WM_KEYDOWN, VK_DOWN},
          {WM_KEYDOWN, VK_HOME},
          {WM_KEYDOWN, VK_END},
          {WM_KEYDOWN, VK_INSERT},
          {WM_KEYDOWN, VK_DELETE}}},
        {"the keypad with NumLock gives digits",
         KMOD_NUM,
         {Key(SDLK_KP_4, KMOD_NUM), Text("4"), Key(SDLK_KP_PERIOD, KMOD_NUM)},
         {{WM_KEYDOWN, 100}, {WM_CHAR, '4'}, {WM_KEYDOWN, 110}}},
        {"the vertical wheel", KMOD_NONE, {Wheel(0, 1)}, {{WM_MOUSEWHEEL, up}}},
        {"the horizontal wheel is a message of its own",
         KMOD_NONE,
         {Wheel(-1, 0), Wheel(1, -1)},
         {{WM_MOUSEHWHEEL, -up}, {WM_MOUSEWHEEL, -up}, {WM_MOUSEHWHEEL, up}}},
        {"a move over the client area asks for the cursor first",
         KMOD_NONE,
         {Motion(319, 199)},
         {{WM_SETCURSOR, 0}, {WM_MOUSEMOVE, 0}}},
    };
    uint32_t id = SDL_GetWindowID(SdlWindowOf(window));
    for (const Case& c : cases) {
        messages.clear();
        SDL_SetModState(c.mod);
        for (SDL_Event e : c.events) {
            e.key.windowID = id; // the same field of every event kind here
            SDL_PushEvent(&e);
        }
        Drain();
        SDL_SetModState(KMOD_NONE);
        std::vector<std::pair<UINT, WPARAM>> got;
        for (const MSG& m : messages) {
            bool wheel = m.message == WM_MOUSEWHEEL || m.message == WM_MOUSEHWHEEL;
            got.push_back({m.message, wheel ? m.wParam & 0xFFFF0000u : m.wParam});
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(WindowTest, ClassCursorReturnsAtTheNextMove) {
    SetStockCursor(TStockCursor::Hand);
    EXPECT_EQ(ShownCursor(), TStockCursor::Hand);
    SDL_Event e = Motion(10, 10);
    e.motion.windowID = SDL_GetWindowID(SdlWindowOf(window));
    SDL_PushEvent(&e);
    Drain();
    EXPECT_EQ(ShownCursor(), TStockCursor::Arrow);
}

// A headless X server for what the offscreen driver lacks: cursors. It picks a free display
// and names it on a pipe; the server ends with the object.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 3);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                   "320x200x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        pollfd ready{fds[0], POLLIN, 0};
        if (poll(&ready, 1, 10000) == 1 && read(fds[0], number, sizeof number - 1) > 0)
            display_ = ":" + std::string(number, std::strcspn(number, "\n"));
        close(fds[0]);
    }
    ~XServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& Display() const { return display_; } // empty when it did not start

private:
    pid_t pid_ = -1;
    std::string display_;
};

// On a real display: the class cursor is up once video starts, and the upward arrow, the
// help cursor and the arrow with hourglass are cursors of their own, not the arrow.
TEST(Cursor, EveryStockCursorIsItsOwnOnX) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, video not yet started
    EXPECT_HALT(
        {
            bool ok;
            {
                XServer server;
                setenv("DISPLAY", server.Display().c_str(), 1);
                setenv("SDL_VIDEODRIVER", "x11", 1);
                GetSystemMetrics(SM_CXSCREEN); // starts video
                SDL_Cursor* atStart = SDL_GetCursor();
                std::vector<SDL_Cursor*> made;
                for (TStockCursor c :
                     {TStockCursor::Arrow, TStockCursor::Hand, TStockCursor::UpArrow,
                      TStockCursor::Help, TStockCursor::AppStarting}) {
                    SetStockCursor(c);
                    made.push_back(SDL_GetCursor());
                }
                std::set<SDL_Cursor*> distinct(made.begin(), made.end());
                ok = !server.Display().empty() && atStart == made[0] && distinct.size() == 5 &&
                     !distinct.count(nullptr);
                SDL_Quit();
            }
            Halt(ok ? 0 : 1);
        },
        0, "");
}

TEST(Cursor, TheClassCursorShowsWhenVideoStarts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, video not yet started
    EXPECT_HALT(
        {
            bool noneBefore = !ShownCursor().has_value();
            GetSystemMetrics(SM_CXSCREEN); // starts video
            Halt(noneBefore && ShownCursor() == TStockCursor::Arrow ? 0 : 1);
        },
        0, "");
}

TEST_F(WindowTest, QuitRequestBecomesClose) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    Drain();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE}));
}

TEST_F(WindowTest, PostedMessagesWakeTheWaitingThread) {
    std::thread worker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessage(window, WM_USER + 1, 7, 8);
    });
    uint32_t start = GetTickCount();
    bool waiting = false;
    while (!waiting && GetTickCount() - start < 5000) waiting = WaitMessage(1000);
    worker.join();
    EXPECT_TRUE(waiting);
    Drain();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_USER + 1}));
}

TEST_F(WindowTest, WaitWithNothingToDoReturnsAfterTheTimeout) {
    uint32_t start = GetTickCount();
    EXPECT_FALSE(WaitMessage(20));
    EXPECT_GE(GetTickCount() - start, 15u);
}

TEST_F(WindowTest, QuitMessageEndsGetMessage) {
    PostQuitMessage(3);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

// Gaining or losing the frame shows at once, in the same outer rectangle: a full-screen start
// sets the pop-up style after the window was placed with its frame.
TEST_F(WindowTest, AFrameComesAndGoesAtOnceInTheSameOuterRectangle) {
    RECT outer;
    GetWindowRect(window, &outer); // 320 by 200 at (0, 0), no frame
    for (uint32_t style : {WS_CAPTION, WS_POPUP | WS_VISIBLE}) {
        SetWindowLong(window, GWL_STYLE, style);
        const bool framed = style == WS_CAPTION;
        RECT client, now;
        GetClientRect(window, &client);
        GetWindowRect(window, &now);
        int x, y;
        SDL_GetWindowPosition(SdlWindowOf(window), &x, &y);
        EXPECT_EQ(client, framed ? (RECT{0, 0, 314, 168}) : (RECT{0, 0, 320, 200})) << style;
        EXPECT_EQ(now, outer) << style;
        EXPECT_EQ(std::pair(x, y), framed ? std::pair(3, 29) : std::pair(0, 0)) << style;
    }
}

TEST(Geometry, FrameAllowance) {
    RECT rect{0, 0, 800, 600};
    AdjustWindowRect(&rect, WS_CAPTION, true);
    EXPECT_EQ(rect.right - rect.left, 806);
    EXPECT_EQ(rect.bottom - rect.top, 652); // the caption, borders and an assumed menu bar
    RECT plain{0, 0, 10, 10};
    AdjustWindowRect(&plain, WS_POPUP, false);
    EXPECT_EQ(plain, (RECT{0, 0, 10, 10}));
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif

void* volatile lostBlock = nullptr;

TEST(Halt, ChecksForLeaksInTheSanitizerBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto halt = [] {
        ::testexit::ExpectHalt();
        lostBlock = new int[4];
        lostBlock = nullptr; // nothing points to the block any more
        Halt(0);
    };
    if (kLeakChecked)
        EXPECT_EXIT(
            halt(), [](int status) { return status != 0; }, "LeakSanitizer: detected memory leaks");
    else
        EXPECT_HALT(halt(), 0, "");
}
