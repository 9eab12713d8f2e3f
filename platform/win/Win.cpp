#include "platform/win/Win.h"

#include "platform/win/CodePage.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LEAK_CHECKED 1
#elif defined(__has_feature)
#define LEAK_CHECKED __has_feature(address_sanitizer)
#endif
#if LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

struct WindowObject {
    WNDPROC proc = nullptr;
    SDL_Window* sdl = nullptr;
    SDL_GLContext gl = nullptr;
    uint32_t style = 0;
    RECT outer;
    bool destroyed = false;
    bool minimized = false;
};

namespace {

// Frame metrics of a captioned window: borders of 3 pixels and a caption band, so that the
// outer size is the client size plus 6 by 32. A menu bar adds its height.
constexpr int kBorder = 3;
constexpr int kCaption = 29;
constexpr int kMenuBar = 20;

std::map<std::string, WNDPROC>& Classes() {
    static std::map<std::string, WNDPROC> classes;
    return classes;
}

std::vector<std::unique_ptr<WindowObject>>& Windows() {
    static std::vector<std::unique_ptr<WindowObject>> windows;
    return windows;
}

std::mutex queueMutex;
std::deque<MSG> queue;
uint32_t wakeEvent = 0; // SDL user event that wakes a waiting window thread

std::function<uint32_t()>& TickSource() {
    static std::function<uint32_t()> source;
    return source;
}

std::map<UINT, std::function<void(WPARAM, LPARAM)>>& ThreadMessageHandlers() {
    static std::map<UINT, std::function<void(WPARAM, LPARAM)>> handlers;
    return handlers;
}

std::vector<std::function<void()>>& ExitHandlers() {
    static std::vector<std::function<void()>> handlers;
    return handlers;
}

bool EnsureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    if (wakeEvent == 0) wakeEvent = SDL_RegisterEvents(1);
    return true;
}

bool Captioned(uint32_t style) {
    return (style & WS_CAPTION) != 0;
}

// Outer size less the frame gives the client size.
void ClientSizeOf(uint32_t style, int outerWidth, int outerHeight, int* width, int* height) {
    *width = outerWidth - (Captioned(style) ? 2 * kBorder : 0);
    *height = outerHeight - (Captioned(style) ? kCaption + kBorder : 0);
    if (*width < 1) *width = 1;
    if (*height < 1) *height = 1;
}

WindowObject* WindowOfId(uint32_t id) {
    for (auto& window : Windows())
        if (window->sdl && SDL_GetWindowID(window->sdl) == id) return window.get();
    return nullptr;
}

void Push(const MSG& msg, bool front = false) {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (front)
        queue.push_front(msg);
    else
        queue.push_back(msg);
}

uint32_t VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: return 0;
    }
}

WPARAM MouseFlags() {
    uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    SDL_Keymod mod = SDL_GetModState();
    WPARAM flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
    if (mod & KMOD_SHIFT) flags |= MK_SHIFT;
    if (mod & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

void TranslateWindowEvent(WindowObject* w, const SDL_WindowEvent& e) {
    HWND h = w;
    WPARAM minimized = w->minimized ? 1 : 0;
    switch (e.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
        w->minimized = true;
        Push({h, WM_ACTIVATE, WA_INACTIVE | (1u << 16), 0});
        Push({h, WM_SIZE, SIZE_MINIMIZED, 0});
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
        w->minimized = false;
        int cw, ch;
        SDL_GetWindowSize(w->sdl, &cw, &ch);
        Push({h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch)});
        Push({h, WM_ACTIVATE, WA_ACTIVE, 0});
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Push({h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(e.data1, e.data2)});
        break;
    case SDL_WINDOWEVENT_MOVED: {
        int width = w->outer.right - w->outer.left, height = w->outer.bottom - w->outer.top;
        int dx = Captioned(w->style) ? kBorder : 0, dy = Captioned(w->style) ? kCaption : 0;
        w->outer = {e.data1 - dx, e.data2 - dy, e.data1 - dx + width, e.data2 - dy + height};
        Push({h, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2)});
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Push({h, WM_ACTIVATEAPP, 1, 0});
        Push({h, WM_ACTIVATE, WA_ACTIVE | (minimized << 16), 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Push({h, WM_ACTIVATE, WA_INACTIVE | (minimized << 16), 0});
        Push({h, WM_ACTIVATEAPP, 0, 0});
        break;
    case SDL_WINDOWEVENT_CLOSE: Push({h, WM_CLOSE, 0, 0}); break;
    case SDL_WINDOWEVENT_EXPOSED: Push({h, WM_PAINT, 0, 0}); break;
    default: break;
    }
}

void TranslateKey(WindowObject* w, const SDL_KeyboardEvent& e) {
    uint32_t vk = VirtualKeyOf(e.keysym.sym);
    if (vk == 0) return;
    bool down = e.type == SDL_KEYDOWN;
    bool system = (e.keysym.mod & KMOD_ALT) || vk == VK_MENU || vk == VK_F10;
    UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // Repeat count 1; bit 30 marks a repeat and bit 31 a release, as key messages carry them.
    uint32_t flags = 1u | (e.repeat ? 1u << 30 : 0) | (down ? 0 : 3u << 30);
    Push({w, message, vk, LPARAM(flags)});
}

// Typed text arrives as characters of the system code page, one message per byte.
void TranslateText(WindowObject* w, const char* utf8) {
    SDL_Keymod mod = SDL_GetModState();
    if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) return; // control chords give control codes
    for (unsigned char c : codepage::FromUtf8(utf8)) Push({w, WM_CHAR, WPARAM(c), 1});
}

void TranslateMouse(WindowObject* w, const SDL_Event& e) {
    if (e.type == SDL_MOUSEMOTION) {
        Push({w, WM_MOUSEMOVE, MouseFlags(), MAKELPARAM(e.motion.x, e.motion.y)});
        return;
    }
    if (e.type == SDL_MOUSEWHEEL) {
        int x, y;
        SDL_GetMouseState(&x, &y);
        int cx = w->outer.left + (Captioned(w->style) ? kBorder : 0);
        int cy = w->outer.top + (Captioned(w->style) ? kCaption : 0);
        int delta = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1) * e.wheel.y;
        WPARAM wParam = (WPARAM(delta * WHEEL_DELTA) << 16) | MouseFlags();
        Push({w, WM_MOUSEWHEEL, wParam, MAKELPARAM(cx + x, cy + y)});
        return;
    }
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT message;
    switch (e.button.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return;
    }
    Push({w, message, MouseFlags(), MAKELPARAM(e.button.x, e.button.y)});
}

void Translate(const SDL_Event& e) {
    WindowObject* w = nullptr;
    switch (e.type) {
    case SDL_QUIT:
        // SIGTERM and SIGINT arrive here: a close request to every live window.
        for (auto& window : Windows())
            if (!window->destroyed) Push({window.get(), WM_CLOSE, 0, 0});
        return;
    case SDL_WINDOWEVENT:
        if ((w = WindowOfId(e.window.windowID)) && !w->destroyed) TranslateWindowEvent(w, e.window);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if ((w = WindowOfId(e.key.windowID)) && !w->destroyed) TranslateKey(w, e.key);
        return;
    case SDL_TEXTINPUT:
        if ((w = WindowOfId(e.text.windowID)) && !w->destroyed) TranslateText(w, e.text.text);
        return;
    case SDL_MOUSEMOTION: w = WindowOfId(e.motion.windowID); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: w = WindowOfId(e.button.windowID); break;
    case SDL_MOUSEWHEEL: w = WindowOfId(e.wheel.windowID); break;
    default: return;
    }
    if (w && !w->destroyed) TranslateMouse(w, e);
}

void PumpEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

bool PopMessage(MSG* msg, bool remove) {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (queue.empty()) return false;
    *msg = queue.front();
    if (remove) queue.pop_front();
    return true;
}

// A full-screen device owns the display, as an exclusive-mode device does: the window is
// then neither moved nor sized. Otherwise the frame's placement applies.
void ApplyStyleAndPlace(WindowObject* w, int x, int y, int width, int height, bool moved,
                        bool sized) {
    if (!w->sdl || (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
    SDL_SetWindowBordered(w->sdl, Captioned(w->style) ? SDL_TRUE : SDL_FALSE);
    if (sized) {
        int cw, ch;
        ClientSizeOf(w->style, width, height, &cw, &ch);
        SDL_SetWindowSize(w->sdl, cw, ch);
    }
    if (moved)
        SDL_SetWindowPosition(w->sdl, x + (Captioned(w->style) ? kBorder : 0),
                              y + (Captioned(w->style) ? kCaption : 0));
}

} // namespace

bool RegisterClass(const std::string& className, WNDPROC proc) {
    if (!proc || Classes().count(className)) return false;
    Classes()[className] = proc;
    return true;
}

HWND CreateWindow(const std::string& className, const std::string& title, uint32_t style, int x,
                  int y, int width, int height) {
    auto cls = Classes().find(className);
    if (cls == Classes().end() || !EnsureVideo()) return nullptr;
    auto window = std::make_unique<WindowObject>();
    WindowObject* w = window.get();
    w->proc = cls->second;
    w->style = style;
    int cw, ch;
    ClientSizeOf(style, width, height, &cw, &ch);
    int sx = x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : x;
    int sy = x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : y;
    uint32_t flags = (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (!Captioned(style)) flags |= SDL_WINDOW_BORDERLESS;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    std::string utf8 = codepage::ToUtf8(title);
    w->sdl = SDL_CreateWindow(utf8.c_str(), sx, sy, cw, ch, flags | SDL_WINDOW_OPENGL);
    if (w->sdl) w->gl = SDL_GL_CreateContext(w->sdl);
    if (!w->sdl) w->sdl = SDL_CreateWindow(utf8.c_str(), sx, sy, cw, ch, flags);
    if (!w->sdl) return nullptr;

    int px, py;
    SDL_GetWindowPosition(w->sdl, &px, &py);
    int left = px - (Captioned(style) ? kBorder : 0), top = py - (Captioned(style) ? kCaption : 0);
    w->outer = {left, top, left + width, top + height};
    Windows().push_back(std::move(window));

    w->proc(w, WM_CREATE, 0, 0);
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    w->proc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
    return w;
}

bool DestroyWindow(HWND window) {
    if (!IsWindow(window)) return false;
    SDL_HideWindow(window->sdl);
    window->destroyed = true;
    window->proc(window, WM_DESTROY, 0, 0);
    return true;
}

bool IsWindow(HWND window) {
    for (auto& w : Windows())
        if (w.get() == window) return !w->destroyed;
    return false;
}

bool ShowWindow(HWND window, int command) {
    if (!IsWindow(window)) return false;
    if (command == SW_HIDE)
        SDL_HideWindow(window->sdl);
    else
        SDL_ShowWindow(window->sdl);
    return true;
}

bool SetWindowText(HWND window, const std::string& title) {
    if (!IsWindow(window)) return false;
    SDL_SetWindowTitle(window->sdl, codepage::ToUtf8(title).c_str());
    return true;
}

bool SetWindowTextW(HWND window, std::u16string_view title) {
    if (!IsWindow(window)) return false;
    SDL_SetWindowTitle(window->sdl, codepage::Utf16ToUtf8(title).c_str());
    return true;
}

uint32_t GetWindowLong(HWND window, int index) {
    return IsWindow(window) && index == GWL_STYLE ? window->style : 0;
}

uint32_t SetWindowLong(HWND window, int index, uint32_t value) {
    if (!IsWindow(window) || index != GWL_STYLE) return 0;
    uint32_t old = window->style;
    window->style = value; // takes effect at the next SetWindowPos with SWP_FRAMECHANGED
    return old;
}

bool GetWindowRect(HWND window, RECT* rect) {
    if (!IsWindow(window)) return false;
    *rect = window->outer;
    return true;
}

bool GetClientRect(HWND window, RECT* rect) {
    if (!IsWindow(window)) return false;
    int cw, ch;
    SDL_GetWindowSize(window->sdl, &cw, &ch);
    *rect = {0, 0, cw, ch};
    return true;
}

bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    if (!IsWindow(window)) return false;
    RECT& r = window->outer;
    bool moved = !(flags & SWP_NOMOVE), sized = !(flags & SWP_NOSIZE);
    if (moved) r = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    if (sized) r = {r.left, r.top, r.left + width, r.top + height};
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
        SDL_SetWindowAlwaysOnTop(window->sdl, insertAfter == HWND_TOPMOST ? SDL_TRUE : SDL_FALSE);
    ApplyStyleAndPlace(window, r.left, r.top, r.right - r.left, r.bottom - r.top, moved,
                       sized || (flags & SWP_FRAMECHANGED));
    if (flags & SWP_SHOWWINDOW) SDL_ShowWindow(window->sdl);
    return true;
}

bool AdjustWindowRect(RECT* rect, uint32_t style, bool menu) {
    if (Captioned(style)) {
        rect->left -= kBorder;
        rect->right += kBorder;
        rect->top -= kCaption;
        rect->bottom += kBorder;
    }
    if (menu) rect->top -= kMenuBar;
    return true;
}

SDL_Window* SdlWindowOf(HWND window) {
    return window ? window->sdl : nullptr;
}

void* GlContextOf(HWND window) {
    return window ? window->gl : nullptr;
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) {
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
    SDL_Keymod mod = SDL_GetModState();
    WPARAM c = 0;
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
        c = vk;
    else if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && vk >= 'A' && vk <= 'Z')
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

int GetSystemMetrics(int index) {
    if (!EnsureVideo()) return 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return index == SM_CXSCREEN ? mode.w : index == SM_CYSCREEN ? mode.h : 0;
}

int ScreenPixelsPerInch() {
    return 96;
}

bool GetWorkArea(RECT* rect) {
    SDL_Rect usable;
    if (!EnsureVideo() || SDL_GetDisplayUsableBounds(0, &usable) != 0) return false;
    *rect = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    return true;
}

bool GetTaskbarRect(RECT* rect) {
    RECT work;
    if (!GetWorkArea(&work)) return false;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (work.top > 0)
        *rect = {0, 0, sw, work.top};
    else if (work.bottom < sh)
        *rect = {0, work.bottom, sw, sh};
    else if (work.left > 0)
        *rect = {0, 0, work.left, sh};
    else if (work.right < sw)
        *rect = {work.right, 0, sw, sh};
    else
        *rect = {0, sh, sw, sh}; // no taskbar: an empty band at the bottom
    return true;
}

namespace {

int AnswerFromEnvironment(UINT type) {
    static size_t next = 0;
    const char* list = std::getenv("GAME_MESSAGEBOX_ANSWERS");
    if (!list || !*list) return 0;
    std::vector<std::string> answers;
    std::string item;
    for (const char* p = list;; ++p) {
        if (*p == ',' || *p == 0) {
            answers.push_back(item);
            item.clear();
            if (*p == 0) break;
        } else {
            item += *p;
        }
    }
    const std::string& answer = answers[next < answers.size() ? next : answers.size() - 1];
    ++next;
    if (answer == "retry") return IDRETRY;
    if (answer == "cancel") return IDCANCEL;
    return IDOK;
}

int DefaultAnswer(UINT type) {
    return (type & 0xF) == MB_OK ? IDOK : IDCANCEL;
}

int ShowBox(HWND window, const std::string& text, const std::string& caption, UINT type) {
    std::string utf8Text = codepage::ToUtf8(text), utf8Caption = codepage::ToUtf8(caption);
    std::vector<SDL_MessageBoxButtonData> buttons;
    switch (type & 0xF) {
    case MB_RETRYCANCEL:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDRETRY, "Retry"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
        break;
    case MB_OKCANCEL:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
        break;
    default:
        buttons = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
             IDOK, "OK"}};
    }
    uint32_t flags = (type & 0xF0) == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                     : (type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                       : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data{flags,
                            window && IsWindow(window) ? window->sdl : nullptr,
                            utf8Caption.c_str(),
                            utf8Text.c_str(),
                            int(buttons.size()),
                            buttons.data(),
                            nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
    return pressed > 0 ? pressed : DefaultAnswer(type);
}

} // namespace

int MessageBox(HWND window, const std::string& text, const std::string& caption, UINT type) {
    int answer = AnswerFromEnvironment(type);
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool headless =
        driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
    if (answer == 0 && !headless) answer = ShowBox(window, text, caption, type);
    if (answer == 0 || std::getenv("GAME_MESSAGEBOX_ANSWERS")) {
        std::fprintf(stderr, "%s: %s\n", codepage::ToUtf8(caption).c_str(),
                     codepage::ToUtf8(text).c_str());
        std::fflush(stderr);
    }
    return answer != 0 ? answer : DefaultAnswer(type);
}

int ShowCursor(bool show) {
    static int count = 0;
    count += show ? 1 : -1;
    if (EnsureVideo()) SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

void SetStockCursor(TStockCursor cursor) {
    if (!EnsureVideo()) return;
    // SDL has no upward arrow and no help cursor: those show the standard arrow.
    SDL_SystemCursor id = cursor == TStockCursor::Hand          ? SDL_SYSTEM_CURSOR_HAND
                          : cursor == TStockCursor::AppStarting ? SDL_SYSTEM_CURSOR_WAITARROW
                                                                : SDL_SYSTEM_CURSOR_ARROW;
    static SDL_Cursor* made[SDL_NUM_SYSTEM_CURSORS] = {};
    if (!made[id]) made[id] = SDL_CreateSystemCursor(id);
    if (made[id]) SDL_SetCursor(made[id]);
}

bool GetCursorPos(POINT* point) {
    if (!EnsureVideo()) return false;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = {x, y};
    return true;
}

std::string GetClipboardText() {
    if (!EnsureVideo() || !SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    std::string result = text ? codepage::FromUtf8(text) : "";
    SDL_free(text);
    return result;
}

namespace {
uint64_t MonotonicNanoseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}
} // namespace

uint32_t GetTickCount() {
    if (TickSource()) return TickSource()();
    return uint32_t(MonotonicNanoseconds() / 1000000u);
}

bool QueryPerformanceFrequency(int64_t* frequency) {
    *frequency = 1000000000;
    return true;
}

bool QueryPerformanceCounter(int64_t* counter) {
    *counter = int64_t(MonotonicNanoseconds());
    return true;
}

uint32_t timeGetTime() {
    return GetTickCount();
}

void SetTickSource(std::function<uint32_t()> source) {
    TickSource() = std::move(source);
}

namespace {
std::atomic<bool> presented{false};
} // namespace

void NotePresented() {
    presented = true;
}
bool TakePresented() {
    return presented.exchange(false);
}

void AddExitHandler(std::function<void()> handler) {
    ExitHandlers().push_back(std::move(handler));
}

void Halt(int exitCode) {
    static bool halting = false;
    if (!halting) {
        halting = true;
        auto& handlers = ExitHandlers();
        for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) (*it)();
#if LEAK_CHECKED
        // The C library's exit path, which would run it, is skipped. Before SDL_Quit: that
        // unloads the graphics driver, whose own blocks would then look lost.
        __lsan_do_leak_check();
#endif
        if (SDL_WasInit(0)) SDL_Quit();
    }
    std::fflush(nullptr);
    ::_exit(exitCode);
}
