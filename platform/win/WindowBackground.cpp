// A window's background on X, kept apart: Xlib's macros stay out of the other units.
#include "platform/win/WindowObject.h"

#include <SDL2/SDL_syswm.h>

namespace win {

void KeepNewAreasBlack(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    ::Display* display = info.info.x11.display;
    XSetWindowBackground(display, info.info.x11.window,
                         BlackPixel(display, DefaultScreen(display)));
    XFlush(display);
}

} // namespace win
