#include "platform/fs/FileGroup.h"

#include "platform/fs/Path.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace fsys {

std::function<void()> BetweenRenames;

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The folder's entries on disk: the renames survive a crash.
void FlushFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool WriteWholeFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> targets, temps;
    for (const auto& [name, bytes] : files) {
        targets.push_back(SaveTarget(name));
        temps.push_back(WriteTemporaryFile(targets.back(), bytes));
    }
    bool ok = true;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (temps[i].empty()) {
            ok = false;
            continue;
        }
        if (i > 0 && BetweenRenames) BetweenRenames();
        if (std::rename(temps[i].c_str(), targets[i].c_str()) != 0) {
            ::unlink(temps[i].c_str());
            ok = false;
        }
    }
    std::vector<std::string> folders;
    for (const std::string& target : targets)
        if (std::find(folders.begin(), folders.end(), FolderOf(target)) == folders.end())
            folders.push_back(FolderOf(target));
    for (const std::string& folder : folders) FlushFolder(folder);
    return ok;
}

} // namespace fsys
