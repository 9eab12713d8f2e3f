// The message box's own window: UTF-8 text over a row of buttons whose "&" letters choose
// them, run modally on the window thread. While it is open the windows behind it take no
// input, and the focus moving between them and the box is not the application's.
#include "platform/win/Fonts.h"
#include "platform/win/WindowObject.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

constexpr int kFontSize = 14;
constexpr int kMargin = 18, kMinWidth = 260;
constexpr int kButtonWidth = 90, kButtonHeight = 28, kButtonGap = 10;
constexpr uint32_t kBackground = 0xF0F0F0, kButtonFace = 0xE1E1E1, kButtonEdge = 0xADADAD,
                   kDefaultEdge = 0x0078D7, kInk = 0x000000;

// A button: the answer it gives, its label with "&" before the letter that chooses it, and
// where it is drawn.
struct Button {
    int answer;
    std::string label;
    SDL_Rect place{};

    size_t AcceleratorAt() const { return label.find('&'); }
    std::string Shown() const {
        std::string shown = label;
        if (size_t at = AcceleratorAt(); at != std::string::npos) shown.erase(at, 1);
        return shown;
    }
    bool ChosenBy(SDL_Keycode key) const {
        size_t at = AcceleratorAt();
        return at + 1 < label.size() &&
               key == SDL_Keycode(std::tolower(static_cast<unsigned char>(label[at + 1])));
    }
};

std::vector<Button> ButtonsOf(UINT type) {
    switch (type & 0xF) {
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// The window that an event names; 0 for events of no window.
uint32_t WindowOf(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING:
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
    }
}

bool Input(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return true;
    default: return false;
    }
}

bool FocusChange(const SDL_Event& e) {
    return e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                         e.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
}

class BoxWindow {
public:
    BoxWindow(TTF_Font* font, const std::string& text, const std::string& caption, UINT type)
        : font_(font), lines_(LinesOf(text)), buttons_(ButtonsOf(type)) {
        SDL_Point size = Layout();
        window_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.x, size.y, SDL_WINDOW_HIDDEN);
    }
    ~BoxWindow() {
        if (window_) SDL_DestroyWindow(window_);
    }
    BoxWindow(const BoxWindow&) = delete;
    BoxWindow& operator=(const BoxWindow&) = delete;

    // The answer, once the player has given one; 0 when the box cannot be shown.
    int Run(WindowObject* owner);

private:
    SDL_Point Layout();
    void Draw();
    void Fill(SDL_Surface* surface, const SDL_Rect& rect, uint32_t rgb);
    void Write(SDL_Surface* surface, const std::string& text, int x, int y);
    int Answer(const SDL_Event& e);
    int EscapeAnswer() const;

    TTF_Font* font_;
    std::vector<std::string> lines_;
    std::vector<Button> buttons_;
    SDL_Window* window_ = nullptr;
};

// The text's lines at the top, the buttons in a row at the bottom right.
SDL_Point BoxWindow::Layout() {
    int textWidth = 0;
    for (const std::string& line : lines_) {
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(font_, line.c_str(), &w, &h) == 0)
            textWidth = std::max(textWidth, w);
    }
    int count = int(buttons_.size());
    int rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    int width = std::max({kMinWidth, textWidth + 2 * kMargin, rowWidth + 2 * kMargin});
    int rowTop = 2 * kMargin + int(lines_.size()) * TTF_FontLineSkip(font_);
    for (int i = 0; i < count; ++i)
        buttons_[size_t(i)].place = {width - kMargin - rowWidth + i * (kButtonWidth + kButtonGap),
                                     rowTop, kButtonWidth, kButtonHeight};
    return {width, rowTop + kButtonHeight + kMargin};
}

void BoxWindow::Fill(SDL_Surface* surface, const SDL_Rect& rect, uint32_t rgb) {
    SDL_FillRect(surface, &rect,
                 SDL_MapRGB(surface->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb)));
}

void BoxWindow::Write(SDL_Surface* surface, const std::string& text, int x, int y) {
    if (text.empty()) return;
    SDL_Surface* ink = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{0, 0, 0, 255});
    if (!ink) return;
    SDL_Rect at{x, y, ink->w, ink->h};
    SDL_BlitSurface(ink, nullptr, surface, &at);
    SDL_FreeSurface(ink);
}

void BoxWindow::Draw() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    Fill(surface, {0, 0, surface->w, surface->h}, kBackground);
    int lineHeight = TTF_FontLineSkip(font_);
    for (size_t i = 0; i < lines_.size(); ++i)
        Write(surface, lines_[i], kMargin, kMargin + int(i) * lineHeight);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Button& button = buttons_[i];
        SDL_Rect r = button.place;
        int edge = i == 0 ? 2 : 1; // the first button is the one Return chooses
        Fill(surface, r, i == 0 ? kDefaultEdge : kButtonEdge);
        Fill(surface, {r.x + edge, r.y + edge, r.w - 2 * edge, r.h - 2 * edge}, kButtonFace);
        std::string shown = button.Shown();
        int w = 0, h = 0;
        TTF_SizeUTF8(font_, shown.c_str(), &w, &h);
        int x = r.x + (r.w - w) / 2, y = r.y + (r.h - h) / 2;
        Write(surface, shown, x, y);
        // The letter that chooses the button is underlined.
        if (size_t at = button.AcceleratorAt(); at < shown.size()) {
            int before = 0, letter = 0;
            TTF_SizeUTF8(font_, shown.substr(0, at).c_str(), &before, &h);
            TTF_SizeUTF8(font_, shown.substr(at, 1).c_str(), &letter, &h);
            Fill(surface, {x + before, y + TTF_FontAscent(font_) + 2, letter, 1}, kInk);
        }
    }
    SDL_UpdateWindowSurface(window_);
}

int BoxWindow::EscapeAnswer() const {
    for (const Button& button : buttons_)
        if (button.answer == IDCANCEL) return IDCANCEL;
    return buttons_.front().answer;
}

// The answer an event of the box gives, 0 for none.
int BoxWindow::Answer(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN: Draw(); break;
        case SDL_WINDOWEVENT_CLOSE: return EscapeAnswer();
        default: break;
        }
        return 0;
    }
    if (e.type == SDL_KEYDOWN) {
        SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return buttons_.front().answer;
        if (key == SDLK_ESCAPE) return EscapeAnswer();
        for (const Button& button : buttons_)
            if (button.ChosenBy(key)) return button.answer;
    }
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
        SDL_Point at{e.button.x, e.button.y};
        for (const Button& button : buttons_)
            if (SDL_PointInRect(&at, &button.place)) return button.answer;
    }
    return 0;
}

int BoxWindow::Run(WindowObject* owner) {
    if (!window_) return 0;
    if (owner && owner->sdl) SDL_SetWindowModalFor(window_, owner->sdl);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
    uint32_t box = SDL_GetWindowID(window_), shown = SDL_GetTicks();
    // The application opened the box, so it has the focus. The focus moving between the box
    // and the windows behind is not the application's; it loses the focus when one of its
    // windows does and none gets it back.
    bool active = true;
    for (;;) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) return 0;
        if (FocusChange(e)) {
            bool gained = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (owner && active != gained && (gained || !win::FocusComesBack())) {
                active = gained;
                win::Push({owner, WM_ACTIVATEAPP, gained ? 1u : 0u, 0});
            }
            continue;
        }
        // A key pressed while the box is open is the box's: the windows behind take none, and
        // SDL can still count one of them as focused when the box already has the keyboard.
        bool typed = e.type == SDL_KEYDOWN && SDL_TICKS_PASSED(e.key.timestamp, shown);
        if (WindowOf(e) == box || typed) {
            if (int answer = Answer(e)) {
                // The character that the answering key types is the box's too.
                if (e.type == SDL_KEYDOWN) SDL_FlushEvents(SDL_TEXTEDITING, SDL_TEXTINPUT);
                return answer;
            }
        } else if (!Input(e)) {
            // The windows behind take no input; the rest reaches them after the box.
            win::Translate(e);
        }
    }
}

} // namespace

namespace win {

int ShowBoxWindow(WindowObject* owner, const std::string& text, const std::string& caption,
                  UINT type) {
    if (!EnsureVideo() || TTF_Init() != 0) return 0;
    int answer = 0;
    if (TTF_Font* font = TTF_OpenFont(kRegularFace, kFontSize)) {
        answer = BoxWindow(font, text, caption, type).Run(owner);
        TTF_CloseFont(font);
    }
    TTF_Quit();
    // The focus goes back to the window that the box belonged to, as the platform gives it.
    if (owner && owner->sdl && (SDL_GetWindowFlags(owner->sdl) & SDL_WINDOW_SHOWN)) {
        SDL_RaiseWindow(owner->sdl);
        SDL_SetWindowInputFocus(owner->sdl);
    }
    return answer;
}

} // namespace win
