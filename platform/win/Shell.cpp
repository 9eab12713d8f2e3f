#include "platform/win/Shell.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

std::function<void(const std::string&)>& ReplacedOpener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string FileText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsShortcutFile(const std::string& name) {
    struct stat st;
    return name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".url") == 0 &&
           ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The link of an internet shortcut: the value of its first "URL=" line; empty when none.
std::string ShortcutUrl(const std::string& text) {
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        std::string line = text.substr(start, end - start);
        if (line.size() > 4 && ::strncasecmp(line.c_str(), "URL=", 4) == 0) {
            size_t last = line.find_last_not_of(" \t");
            return line.substr(4, last + 1 - 4);
        }
        start = end + 1;
    }
    return {};
}

// Children that ended are collected so that none stays a zombie for long.
std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}

void CollectEndedChildren() {
    std::vector<pid_t>& children = Children();
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }),
                   children.end());
}

bool RunOpener(const std::string& argument) {
    CollectEndedChildren();
    std::string program = Environment("GAME_OPENER");
    if (program.empty()) program = "xdg-open";
    std::string target = argument;
    char* argv[] = {program.data(), target.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    Children().push_back(pid);
    return true;
}

// XDG_DOCUMENTS_DIR of the user-dirs file: a quoted path, absolute or starting with "$HOME/".
std::string ConfiguredDocuments(const std::string& home) {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    for (std::string line; std::getline(file, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        size_t end = line.find('"', key.size());
        if (end == std::string::npos) return {};
        std::string value = line.substr(key.size(), end - key.size());
        if (value.compare(0, 6, "$HOME/") == 0) return home + value.substr(5);
        return value.empty() || value[0] != '/' ? "" : value;
    }
    return {};
}

} // namespace

bool ShellOpen(const std::string& Target) {
    std::string argument = Target;
    if (IsShortcutFile(Target)) {
        std::string url = ShortcutUrl(FileText(Target));
        if (!url.empty()) argument = url;
    }
    if (ReplacedOpener()) {
        ReplacedOpener()(argument);
        return true;
    }
    return RunOpener(argument);
}

void SetShellOpener(std::function<void(const std::string&)> Opener) {
    ReplacedOpener() = std::move(Opener);
}

std::string AppDataFolder() {
    if (const char* appData = std::getenv("APPDATA")) return appData;
    std::string data = Environment("XDG_DATA_HOME");
    if (!data.empty() && data[0] == '/') return data;
    std::string home = Environment("HOME");
    return home.empty() ? "" : home + "/.local/share";
}

std::vector<std::string> ProgramParameters() {
    std::string text = FileText("/proc/self/cmdline");
    std::vector<std::string> parameters;
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find('\0', start), text.size());
        parameters.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (!parameters.empty()) parameters.erase(parameters.begin());
    return parameters;
}

bool SHGetSpecialFolderPath(HWND, std::string& path, int folder) {
    path.clear();
    std::string home = Environment("HOME");
    if (folder != CSIDL_PERSONAL || home.empty()) return false;
    // The environment's choice first, then the user-dirs file, then ~/Documents.
    path = Environment("XDG_DOCUMENTS_DIR");
    if (path.empty() || path[0] != '/') path = ConfiguredDocuments(home);
    if (path.empty()) path = home + "/Documents";
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return true;
}
