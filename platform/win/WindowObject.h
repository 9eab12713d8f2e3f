// What the window, event, message-queue, message-box and cursor units share: the object
// behind a window handle, the frame metrics, the list of windows and the queue's entry.
// Used inside platform/win only.
#pragma once

#include "platform/win/Win.h"

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

struct WindowObject {
    WNDPROC proc = nullptr;
    SDL_Window* sdl = nullptr;
    SDL_GLContext gl = nullptr;
    uint32_t style = 0;
    RECT outer;
    bool destroyed = false;
    bool minimized = false;
    // The modifiers of the last key press: the text it types follows them, since by the time
    // the text is read the keys may have been released.
    uint16_t keyMods = 0;
};

namespace win {

// Frame metrics of a captioned window: borders of 3 pixels and a caption band, so that the
// outer size is the client size plus 6 by 32. A menu bar adds its height.
constexpr int kBorder = 3;
constexpr int kCaption = 29;
constexpr int kMenuBar = 20;

std::vector<std::unique_ptr<WindowObject>>& Windows();

// Starts SDL's video and events once; false when there is no display.
bool EnsureVideo();
// Lets each window's GL context finish its drawing and deletes it, before SDL closes the
// display: Mesa's software rasterizer, torn down with a frame still queued, can wait forever
// for its own threads.
void DeleteGlContexts();
// SDL's video drivers that show no window (offscreen, dummy); false for none.
bool WindowlessDriver(const char* name);

// A rectangle holds 32-bit values; its sums and differences are worked out in 64 bits and kept
// as 32-bit values, so that sizes at the limits wrap as 32-bit values do and nothing overflows.
inline int32_t Width(const RECT& r) {
    return int32_t(int64_t(r.right) - r.left);
}
inline int32_t Height(const RECT& r) {
    return int32_t(int64_t(r.bottom) - r.top);
}
inline RECT RectAt(int32_t x, int32_t y, int32_t width, int32_t height) {
    return {x, y, int32_t(int64_t(x) + width), int32_t(int64_t(y) + height)};
}

inline bool Captioned(uint32_t style) {
    return (style & WS_CAPTION) != 0;
}

// Where the client area starts within the outer rectangle of a window of the style.
inline POINT ClientOffset(uint32_t style) {
    return Captioned(style) ? POINT{kBorder, kCaption} : POINT{0, 0};
}

// The message queue: appends (or puts in front) one message, and registers the SDL event
// that wakes a waiting window thread.
void Push(const MSG& msg, bool front = false);
void RegisterWakeEvent();

// A window that grows (into full screen) shows its new area before the next present draws
// it; SDL leaves the background unset on X, so that area shows what was on the screen before,
// a white flash under a window manager. Black, the area looks like the frame to come.
void KeepNewAreasBlack(SDL_Window* window);

// Shows a modal box with the UTF-8 text and caption and the buttons of the type over the owner
// (or none) and waits for the answer; 0 when no box can be shown.
int ShowBoxWindow(WindowObject* owner, const std::string& text, const std::string& caption,
                  UINT type);

// Every class of this layer has the standard arrow as its class cursor; it is shown when
// video starts and whenever a cursor request over the client area goes unanswered.
void ShowClassCursor();

// SDL events become window messages in the queue.
void Translate(const SDL_Event& e);
void PumpEvents();

// Whether the keyboard's focus, just lost by a window of the program, comes back to one of
// its windows at once: a window manager can take it away for a moment as it moves it between
// them (the error box opening or closing, a window changing its mode), which is no loss of
// the application's activation.
bool FocusComesBack();

} // namespace win
