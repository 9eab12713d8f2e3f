// Windows, their placement and the screen they are on.
#include "platform/win/Win.h"

#include "platform/win/CodePage.h"
#include "platform/win/WindowObject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

using win::Captioned;
using win::ClientOffset;
using win::EnsureVideo;
using win::Height;
using win::kBorder;
using win::kCaption;
using win::kMenuBar;
using win::RectAt;
using win::Width;
using win::Windows;

namespace {

std::map<std::string, WNDPROC>& Classes() {
    static std::map<std::string, WNDPROC> classes;
    return classes;
}

// Outer size less the frame gives the client size, at least 1 by 1.
void ClientSizeOf(uint32_t style, int outerWidth, int outerHeight, int* width, int* height) {
    int64_t w = int64_t(outerWidth) - (Captioned(style) ? 2 * kBorder : 0);
    int64_t h = int64_t(outerHeight) - (Captioned(style) ? kCaption + kBorder : 0);
    *width = int(std::max<int64_t>(w, 1));
    *height = int(std::max<int64_t>(h, 1));
}

// The window is always where the frame places it: full screen is a pop-up over the whole
// screen that the program sizes itself, so it comes out alike with or without a window
// manager, and leaving it is one more placement.
void ApplyStyleAndPlace(WindowObject* w, int x, int y, int width, int height, bool moved,
                        bool sized) {
    if (!w->sdl) return;
    SDL_SetWindowBordered(w->sdl, Captioned(w->style) ? SDL_TRUE : SDL_FALSE);
    if (sized) {
        int cw, ch;
        ClientSizeOf(w->style, width, height, &cw, &ch);
        SDL_SetWindowSize(w->sdl, cw, ch);
    }
    if (moved) {
        // SDL moves a window less the window manager's frame as it last saw it, which lags a
        // change of style: leaving a frame behind, it would shift the frameless window by the
        // old frame. Adding back what it takes off puts the client where it is placed; a
        // window manager puts its own frame around a captioned one.
        POINT offset = ClientOffset(w->style);
        int top = 0, left = 0;
        SDL_GetWindowBordersSize(w->sdl, &top, &left, nullptr, nullptr);
        SDL_SetWindowPosition(w->sdl, x + offset.x + left, y + offset.y + top);
    }
}

// Said once: with no display reachable SDL draws off screen (or cannot start at all); unless
// that driver was asked for, whoever started the game learns why no window shows.
void ReportNoDisplay(bool started) {
    static bool reported = false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
    bool windowless = !driver || win::WindowlessDriver(driver);
    if (reported || (asked && *asked) || !windowless) return;
    reported = true;
    std::fprintf(stderr, "game: no display could be reached; running without a window. "
                         "SDL_VIDEODRIVER=offscreen runs it headless on purpose.\n");
}

} // namespace

namespace win {

std::vector<std::unique_ptr<WindowObject>>& Windows() {
    static std::vector<std::unique_ptr<WindowObject>> windows;
    return windows;
}

bool EnsureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // The host never captures the mouse: a drag that leaves the window ends its messages.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    ReportNoDisplay(started);
    if (!started) return false;
    RegisterWakeEvent();
    ShowClassCursor();
    return true;
}

void DeleteGlContexts() {
    using Finish = void (*)();
    auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));
    for (auto& window : Windows()) {
        if (!window->gl) continue;
        if (finish && SDL_GL_MakeCurrent(window->sdl, window->gl) == 0) finish();
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(window->gl);
        window->gl = nullptr;
    }
}

bool WindowlessDriver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

} // namespace win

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
    win::KeepNewAreasBlack(w->sdl);

    int px, py;
    SDL_GetWindowPosition(w->sdl, &px, &py);
    POINT offset = ClientOffset(style);
    int left = px - offset.x, top = py - offset.y;
    w->outer = RectAt(left, top, width, height);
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
    window->style = value;
    // Elsewhere a new frame shows at the next placement that announces a frame change, and
    // a full-screen device covers the screen meanwhile. Nothing covers it here, so gaining or
    // losing the frame takes effect at once, in the same outer rectangle.
    if (Captioned(old) != Captioned(value)) {
        const RECT& r = window->outer;
        ApplyStyleAndPlace(window, r.left, r.top, Width(r), Height(r), true, true);
    }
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
    if (moved) r = RectAt(x, y, Width(r), Height(r));
    if (sized) r = RectAt(r.left, r.top, width, height);
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
        SDL_SetWindowAlwaysOnTop(window->sdl, insertAfter == HWND_TOPMOST ? SDL_TRUE : SDL_FALSE);
    ApplyStyleAndPlace(window, r.left, r.top, Width(r), Height(r), moved,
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
