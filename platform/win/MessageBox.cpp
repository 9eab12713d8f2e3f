// Message boxes, answered from the environment in tests and headless runs; the box itself is
// BoxWindow.cpp.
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

} // namespace

int MessageBoxUtf8(HWND window, const std::string& text, const std::string& caption, UINT type) {
    int answer = AnswerFromEnvironment();
    bool headless = win::WindowlessDriver(std::getenv("SDL_VIDEODRIVER"));
    if (answer == 0 && !headless)
        answer =
            win::ShowBoxWindow(window && IsWindow(window) ? window : nullptr, text, caption, type);
    if (answer == 0 || std::getenv("GAME_MESSAGEBOX_ANSWERS")) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
    }
    return answer != 0 ? answer : DefaultAnswer(type);
}

int MessageBox(HWND window, const std::string& text, const std::string& caption, UINT type) {
    return MessageBoxUtf8(window, codepage::ToUtf8(text), codepage::ToUtf8(caption), type);
}
