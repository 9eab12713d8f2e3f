// SDL's events as the window messages that the window procedure reads.
#include "platform/win/WindowObject.h"

#include "platform/win/CodePage.h"

#include <utility>

using win::ClientOffset;
using win::Push;
using win::Windows;

namespace {

// The live window that an event names; none once it is destroyed.
WindowObject* LiveWindowOfId(uint32_t id) {
    for (auto& window : Windows())
        if (window->sdl && SDL_GetWindowID(window->sdl) == id)
            return window->destroyed ? nullptr : window.get();
    return nullptr;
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

// With NumLock off the keypad's digits and point are the editing keys printed on them.
uint32_t KeypadEditingKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_KP_0: return VK_INSERT;
    case SDLK_KP_PERIOD: return VK_DELETE;
    case SDLK_KP_1: return VK_END;
    case SDLK_KP_2: return VK_DOWN;
    case SDLK_KP_3: return VK_NEXT;
    case SDLK_KP_4: return VK_LEFT;
    case SDLK_KP_6: return VK_RIGHT;
    case SDLK_KP_7: return VK_HOME;
    case SDLK_KP_8: return VK_UP;
    case SDLK_KP_9: return VK_PRIOR;
    default: return 0;
    }
}

uint32_t VirtualKeyOf(const SDL_Keysym& keysym) {
    uint32_t editing = (keysym.mod & KMOD_NUM) ? 0 : KeypadEditingKey(keysym.sym);
    return editing != 0 ? editing : VirtualKeyOf(keysym.sym);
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

} // namespace

bool win::FocusComesBack() {
    constexpr uint32_t kMomentMs = 30;
    const uint32_t until = SDL_GetTicks() + kMomentMs;
    for (;;) {
        SDL_PumpEvents();
        SDL_Event pending[64];
        int count = SDL_PeepEvents(pending, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < count; ++i)
            if (pending[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return true;
        if (SDL_TICKS_PASSED(SDL_GetTicks(), until)) return false;
        SDL_Delay(2);
    }
}

namespace {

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
        POINT offset = ClientOffset(w->style);
        w->outer = win::RectAt(e.data1 - offset.x, e.data2 - offset.y, win::Width(w->outer),
                               win::Height(w->outer));
        Push({h, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2)});
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Push({h, WM_ACTIVATEAPP, 1, 0});
        Push({h, WM_ACTIVATE, WA_ACTIVE | (minimized << 16), 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Push({h, WM_ACTIVATE, WA_INACTIVE | (minimized << 16), 0});
        if (!win::FocusComesBack()) Push({h, WM_ACTIVATEAPP, 0, 0});
        break;
    case SDL_WINDOWEVENT_CLOSE: Push({h, WM_CLOSE, 0, 0}); break;
    case SDL_WINDOWEVENT_EXPOSED: Push({h, WM_PAINT, 0, 0}); break;
    default: break;
    }
}

void TranslateKey(WindowObject* w, const SDL_KeyboardEvent& e) {
    bool down = e.type == SDL_KEYDOWN;
    if (down) w->keyMods = e.keysym.mod;
    uint32_t vk = VirtualKeyOf(e.keysym);
    if (vk == 0) return;
    bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    bool system = alt || vk == VK_MENU || vk == VK_F10;
    UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // Repeat count 1; bit 29 says Alt is down, bit 30 marks a repeat and bit 31 a release, as
    // key messages carry them.
    uint32_t flags =
        1u | (alt ? KF_ALTDOWN << 16 : 0) | (e.repeat ? 1u << 30 : 0) | (down ? 0 : 3u << 30);
    Push({w, message, vk, LPARAM(flags), e.keysym.mod});
}

// Typed text arrives as characters of the system code page, one message per byte. Control
// chords give control codes instead (TranslateMessage); with Alt alone they are system
// characters. Ctrl with Alt is AltGr, which types ordinary characters.
void TranslateText(WindowObject* w, const char* utf8) {
    uint16_t mod = w->keyMods;
    bool control = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
    if (control && !alt) return;
    UINT message = alt && !control ? WM_SYSCHAR : WM_CHAR;
    for (unsigned char c : codepage::FromUtf8(utf8)) Push({w, message, WPARAM(c), 1});
}

// The vertical and the horizontal wheel are separate messages, with the pointer's screen
// position.
void TranslateWheel(WindowObject* w, const SDL_MouseWheelEvent& e) {
    int x, y;
    SDL_GetMouseState(&x, &y);
    POINT offset = ClientOffset(w->style);
    int cx = w->outer.left + offset.x, cy = w->outer.top + offset.y;
    int sign = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    for (auto [message, delta] : {std::pair{WM_MOUSEWHEEL, e.y}, std::pair{WM_MOUSEHWHEEL, e.x}}) {
        if (delta == 0) continue;
        WPARAM wParam = (WPARAM(sign * delta * WHEEL_DELTA) << 16) | MouseFlags();
        Push({w, message, wParam, MAKELPARAM(cx + x, cy + y)});
    }
}

void TranslateMouse(WindowObject* w, const SDL_Event& e) {
    if (e.type == SDL_MOUSEWHEEL) {
        TranslateWheel(w, e.wheel);
        return;
    }
    if (e.type == SDL_MOUSEMOTION) {
        // The cursor request comes first; unanswered, it puts the class cursor back.
        SendMessage(w, WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        Push({w, WM_MOUSEMOVE, MouseFlags(), MAKELPARAM(e.motion.x, e.motion.y)});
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

} // namespace

namespace win {

void Translate(const SDL_Event& e) {
    WindowObject* w = nullptr;
    switch (e.type) {
    case SDL_QUIT:
        // SIGTERM and SIGINT arrive here: a close request to every live window.
        for (auto& window : Windows())
            if (!window->destroyed) Push({window.get(), WM_CLOSE, 0, 0});
        return;
    case SDL_WINDOWEVENT:
        if ((w = LiveWindowOfId(e.window.windowID))) TranslateWindowEvent(w, e.window);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if ((w = LiveWindowOfId(e.key.windowID))) TranslateKey(w, e.key);
        return;
    case SDL_TEXTINPUT:
        if ((w = LiveWindowOfId(e.text.windowID))) TranslateText(w, e.text.text);
        return;
    case SDL_MOUSEMOTION: w = LiveWindowOfId(e.motion.windowID); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: w = LiveWindowOfId(e.button.windowID); break;
    case SDL_MOUSEWHEEL: w = LiveWindowOfId(e.wheel.windowID); break;
    default: return;
    }
    if (w) TranslateMouse(w, e);
}

void PumpEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

} // namespace win
