// The window thread's message queue: posted and translated messages, their dispatch, and
// the handlers of messages posted to no window.
#include "platform/win/Win.h"

#include "platform/win/WindowObject.h"

#include <deque>
#include <map>
#include <mutex>
#include <unistd.h>

using win::PumpEvents;
using win::Push;
using win::Translate;
using win::Windows;

namespace {

std::mutex queueMutex;
std::deque<MSG> queue;
uint32_t wakeEvent = 0; // SDL user event that wakes a waiting window thread

std::map<UINT, std::function<void(WPARAM, LPARAM)>>& ThreadMessageHandlers() {
    static std::map<UINT, std::function<void(WPARAM, LPARAM)>> handlers;
    return handlers;
}

bool PopMessage(MSG* msg, bool remove) {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (queue.empty()) return false;
    *msg = queue.front();
    if (remove) queue.pop_front();
    return true;
}

} // namespace

namespace win {

void Push(const MSG& msg, bool front) {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (front)
        queue.push_front(msg);
    else
        queue.push_back(msg);
}

void RegisterWakeEvent() {
    if (wakeEvent == 0) wakeEvent = SDL_RegisterEvents(1);
}

} // namespace win

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) win::ShowClassCursor();
        break;
    case WM_SYSKEYDOWN:
        // Alt+F4 asks the window to close, with or without a window manager to ask it.
        if (wParam == VK_F4 && (HIWORD(uint32_t(lParam)) & KF_ALTDOWN))
            SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(window, WM_CLOSE, 0, 0);
        break;
    default: break;
    }
    return 0;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return window && window->proc ? window->proc(window, message, wParam, lParam) : 0;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Push({window, message, wParam, lParam});
    if (wakeEvent != 0 && SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
    }
    return true;
}

void PostQuitMessage(int exitCode) {
    Push({nullptr, WM_QUIT, WPARAM(exitCode), 0});
}

bool PeekMessage(MSG* msg, bool remove) {
    PumpEvents();
    return PopMessage(msg, remove);
}

bool GetMessage(MSG* msg) {
    while (!PeekMessage(msg, true)) {
        if (SDL_WasInit(SDL_INIT_EVENTS)) {
            SDL_Event e;
            if (SDL_WaitEvent(&e)) Translate(e);
        } else {
            ::usleep(1000);
        }
    }
    return msg->message != WM_QUIT;
}

bool WaitMessage(uint32_t timeoutMs) {
    MSG msg;
    if (PeekMessage(&msg, false)) return true;
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, int(timeoutMs))) Translate(e);
    } else {
        ::usleep(timeoutMs * 1000);
    }
    return PeekMessage(&msg, false);
}

bool TranslateMessage(const MSG* msg) {
    if (msg->message != WM_KEYDOWN) return false;
    uint32_t vk = msg->wParam;
    uint16_t mod = msg->keyMods;
    bool control = (mod & KMOD_CTRL) && !(mod & KMOD_ALT);
    WPARAM c = 0;
    if (control && vk == VK_RETURN)
        c = 10; // line feed
    else if (control && vk == VK_BACK)
        c = 127; // delete
    else if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
        c = vk;
    else if (control && vk >= 'A' && vk <= 'Z')
        c = vk - 'A' + 1;
    if (c == 0) return false;
    Push({msg->hwnd, WM_CHAR, c, msg->lParam}, true);
    return true;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg->hwnd) {
        auto handler = ThreadMessageHandlers().find(msg->message);
        if (handler != ThreadMessageHandlers().end()) handler->second(msg->wParam, msg->lParam);
        return 0;
    }
    if (msg->hwnd == HWND_TOPMOST || msg->hwnd == HWND_NOTOPMOST) return 0;
    for (auto& w : Windows())
        if (w.get() == msg->hwnd)
            return w->proc ? w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
    return 0;
}

void SetThreadMessageHandler(UINT message, std::function<void(WPARAM, LPARAM)> handler) {
    ThreadMessageHandlers()[message] = std::move(handler);
}
