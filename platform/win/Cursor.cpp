// The cursor and the clipboard.
#include "platform/win/Win.h"

#include "platform/win/CodePage.h"
#include "platform/win/WindowObject.h"

#include <array>
#include <string_view>
#include <vector>

using win::EnsureVideo;

namespace {

// Cursors that SDL does not have on every display (X gives a plain watch for its wait
// arrow), drawn here: "X" black, "." white, blank clear.
struct TCursorImage {
    int hotX, hotY;
    std::vector<const char*> rows; // all of one width, a multiple of 8
};

// clang-format off
const TCursorImage kUpArrow{7, 0, {
    "       X        ",
    "      X.X       ",
    "     X...X      ",
    "    X.....X     ",
    "   X.......X    ",
    "  X.........X   ",
    " X...........X  ",
    " XXXX.....XXXX  ",
    "    X.....X     ",
    "    X.....X     ",
    "    X.....X     ",
    "    X.....X     ",
    "    X.....X     ",
    "    X.....X     ",
    "    X.....X     ",
    "    X.....X     ",
    "    X.....X     ",
    "    X.....X     ",
    "    XXXXXXX     ",
}};
const TCursorImage kHelp{0, 0, {
    "X                       ",
    "XX           XXXXX      ",
    "X.X         X.....X     ",
    "X..X       X..XXX..X    ",
    "X...X      XXX  X..X    ",
    "X....X         X..X     ",
    "X.....X       X..X      ",
    "X......X      X..X      ",
    "X.......X     XXXX      ",
    "X........X              ",
    "X.....XXXXX   XXXX      ",
    "X..X..X       X..X      ",
    "X.X X..X      XXXX      ",
    "XX  X..X                ",
    "X    X..X               ",
    "     X..X               ",
    "      X..X              ",
    "      X..X              ",
    "       XX               ",
}};
const TCursorImage kAppStarting{0, 0, {
    "X                       ",
    "XX                      ",
    "X.X                     ",
    "X..X                    ",
    "X...X                   ",
    "X....X                  ",
    "X.....X                 ",
    "X......X                ",
    "X.......X  XXXXXXXXX    ",
    "X........X X.......X    ",
    "X.....XXXXX X.....X     ",
    "X..X..X      X...X      ",
    "X.X X..X      X.X       ",
    "XX  X..X     X...X      ",
    "X    X..X   X.....X     ",
    "     X..X  X.......X    ",
    "      X..X XXXXXXXXX    ",
    "      X..X              ",
    "       XX               ",
}};
// clang-format on

SDL_Cursor* MakeCursor(const TCursorImage& image) {
    int width = int(std::string_view(image.rows[0]).size()), height = int(image.rows.size());
    std::vector<Uint8> data(size_t(width / 8 * height)), mask(data.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char c = image.rows[size_t(y)][x];
            Uint8 bit = Uint8(0x80 >> (x % 8));
            size_t at = size_t(y * width / 8 + x / 8);
            if (c == 'X') data[at] |= bit;
            if (c != ' ') mask[at] |= bit;
        }
    return SDL_CreateCursor(data.data(), mask.data(), width, height, image.hotX, image.hotY);
}

SDL_Cursor* CursorOf(TStockCursor cursor) {
    switch (cursor) {
    case TStockCursor::Arrow: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    case TStockCursor::Hand: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    case TStockCursor::UpArrow: return MakeCursor(kUpArrow);
    case TStockCursor::Help: return MakeCursor(kHelp);
    case TStockCursor::AppStarting: return MakeCursor(kAppStarting);
    }
    return nullptr;
}

std::optional<TStockCursor> shown;

} // namespace

namespace win {

void ShowClassCursor() {
    SetStockCursor(TStockCursor::Arrow);
}

} // namespace win

int ShowCursor(bool show) {
    static int count = 0;
    count += show ? 1 : -1;
    if (EnsureVideo()) SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

void SetStockCursor(TStockCursor cursor) {
    if (!EnsureVideo()) return;
    static std::array<SDL_Cursor*, 5> made{};
    SDL_Cursor*& sdl = made[size_t(cursor)];
    if (!sdl) sdl = CursorOf(cursor);
    if (sdl) SDL_SetCursor(sdl);
    shown = cursor;
}

std::optional<TStockCursor> ShownCursor() {
    return shown;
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
