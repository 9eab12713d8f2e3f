#include "GameProcess.h"

#include "common/TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace stdfs = std::filesystem;

ProgramFolder::ProgramFolder(const std::string& prefix) {
    path_ = testfs::MakeTempFolder(prefix);
    std::error_code error;
    stdfs::create_hard_link(GAME_BINARY, path_ + "/game", error);
    if (error) stdfs::copy_file(GAME_BINARY, path_ + "/game");
}

ProgramFolder::~ProgramFolder() {
    testfs::RemoveTempFolder(path_);
}

void ProgramFolder::Write(const std::string& name, const std::string& bytes) const {
    stdfs::path file = stdfs::path(path_) / name;
    stdfs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string ProgramFolder::Read(const std::string& name) const {
    std::ifstream in(stdfs::path(path_) / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool ProgramFolder::Exists(const std::string& name) const {
    return stdfs::exists(stdfs::path(path_) / name);
}

RunResult RunGame(const ProgramFolder& folder, const RunOptions& options) {
    std::string errorFile = folder.Path() + "/.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        chdir(folder.Path().c_str());
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const std::string& entry : options.environment) putenv(strdup(entry.c_str()));
        if (options.openFilesSoft != 0) {
            struct rlimit limit = {options.openFilesSoft, options.openFilesHard};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
        }
        std::vector<char*> argv;
        std::string program = folder.Path() + "/game";
        argv.push_back(program.data());
        std::vector<std::string> arguments = options.arguments;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    RunResult result;
    auto start = std::chrono::steady_clock::now();
    bool closed = false;
    std::chrono::steady_clock::time_point seen{};
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (elapsed.count() > options.timeoutMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        if (!closed && seen == std::chrono::steady_clock::time_point{} &&
            !options.closeWhenFile.empty() &&
            folder.Read(options.closeWhenFile).find(options.closeWhenText) != std::string::npos)
            seen = std::chrono::steady_clock::now();
        if (!closed && seen != std::chrono::steady_clock::time_point{} &&
            std::chrono::steady_clock::now() - seen >=
                std::chrono::milliseconds(options.closeDelayMs)) {
            kill(pid, SIGTERM);
            closed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.standardError = folder.Read(".stderr");
    return result;
}
