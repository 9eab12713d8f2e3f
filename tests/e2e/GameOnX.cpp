#include "GameOnX.h"

#include <utility>

namespace {

// What the game's folder holds to be closed.
constexpr const char* kCloseFile = "close.txt";

} // namespace

GameOnX::GameOnX(const HeadlessX& x, const ProgramFolder& folder,
                 std::vector<std::string> arguments, const std::vector<std::string>& environment,
                 int timeoutMs)
    : folder_(folder) {
    RunOptions options{.arguments = std::move(arguments),
                       .environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.name()},
                       .closeWhenFile = kCloseFile,
                       .closeWhenText = "close",
                       .timeoutMs = timeoutMs};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    thread_ = std::thread([this, options] { run_ = RunGame(folder_, options); });
}

void GameOnX::Close() {
    if (!thread_.joinable()) return;
    folder_.Write(kCloseFile, "close");
    thread_.join();
}

const RunResult& GameOnX::Ended() {
    if (thread_.joinable()) thread_.join();
    return run_;
}

Box WindowedGame(const HeadlessX& x) {
    return {(kScreenWidth - 640) / 2 + 3 + x.frameLeft(),
            (kScreenHeight - 480) / 2 + 29 + x.frameTop(), 640, 480};
}
