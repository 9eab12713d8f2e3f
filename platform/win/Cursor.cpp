// The cursor and the clipboard.
#include "platform/win/Win.h"

#include "platform/win/CodePage.h"
#include "platform/win/WindowObject.h"

using win::EnsureVideo;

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
