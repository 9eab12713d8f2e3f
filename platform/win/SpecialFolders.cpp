#include "platform/win/SpecialFolders.h"

#include <cstdlib>
#include <fstream>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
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
