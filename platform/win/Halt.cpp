// The one way out of the process.
#include "platform/win/Halt.h"

#include "platform/win/WindowObject.h"

#include <SDL2/SDL.h>

#include <cstdio>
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

namespace {

std::vector<std::function<void()>>& ExitHandlers() {
    static std::vector<std::function<void()>> handlers;
    return handlers;
}

std::function<int(int)>& ExitCheck() {
    static std::function<int(int)> check;
    return check;
}

} // namespace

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
        if (SDL_WasInit(SDL_INIT_VIDEO)) win::DeleteGlContexts();
        if (SDL_WasInit(0)) SDL_Quit();
    }
    int code = ExitCheck() ? ExitCheck()(exitCode) : exitCode;
    std::fflush(nullptr);
    ::_exit(code);
}

void SetExitCheck(std::function<int(int)> check) {
    ExitCheck() = std::move(check);
}
