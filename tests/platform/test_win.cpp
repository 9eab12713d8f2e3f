#include "common/ExpectHalt.h"
#include "platform/win/Win.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

std::vector<MSG>* received = nullptr;

LRESULT RecordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (received) received->push_back({window, message, wParam, lParam});
    return 0;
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
