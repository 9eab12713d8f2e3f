#include "common/TempFolder.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace testfs {

namespace {

// Folder to the process that made it: a death test's forked child inherits its parent's
// folders and must leave them. Never destroyed: the test main's exit check runs after the
// static objects made since it was registered are gone.
std::map<std::string, pid_t>& Made() {
    static auto* made = new std::map<std::string, pid_t>;
    return *made;
}

} // namespace

std::string MakeTempFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder " + pattern);
    Made()[pattern] = ::getpid();
    return pattern;
}

void RemoveTempFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    Made().erase(folder);
}

void RemoveTempFolders() {
    for (auto it = Made().begin(); it != Made().end();) {
        if (it->second == ::getpid()) {
            std::error_code error;
            std::filesystem::remove_all(it->first, error);
            it = Made().erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace testfs
