// Message boxes, answered from the environment in tests and headless runs.
#include "platform/win/Win.h"

#include "platform/win/CodePage.h"
#include "platform/win/WindowObject.h"

#include <cstdio>
#include <cstdlib>

namespace {

int AnswerFromEnvironment() {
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
    int answer = AnswerFromEnvironment();
    bool headless = win::WindowlessDriver(std::getenv("SDL_VIDEODRIVER"));
    if (answer == 0 && !headless) answer = ShowBox(window, text, caption, type);
    if (answer == 0 || std::getenv("GAME_MESSAGEBOX_ANSWERS")) {
        std::fprintf(stderr, "%s: %s\n", codepage::ToUtf8(caption).c_str(),
                     codepage::ToUtf8(text).c_str());
        std::fflush(stderr);
    }
    return answer != 0 ? answer : DefaultAnswer(type);
}
