#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"

#include "platform/win/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fsys {

namespace {

bool StatIs(const std::string& name, mode_t type) {
    struct stat st;
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

bool Exists(const std::string& name) {
    if (ResolverLookup) ResolverLookup();
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `component` ignoring ASCII case, or empty.
std::string FindCaseless(const std::string& folder, const std::string& component) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Where the game's part of a name begins: after the leading folders that exist as written.
// Those are the file system's own (the program folder, the per-user folder), whose names may
// hold a "\"; the game makes no such name, since its "\" separate folders.
size_t GamePartStart(const std::string& name) {
    size_t start = 0;
    for (size_t slash = name.find('/', 1); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
        if (!Exists(name.substr(0, slash))) break;
        start = slash + 1;
    }
    return start;
}

// The components of `path` from `start` on, each matched case-insensitively when it does not
// exist as written.
std::string MatchCase(const std::string& path, size_t start) {
    std::string result = path.substr(0, start);
    size_t pos = start;
    if (start == 0 && path[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool matching = true; // once a component is missing, the rest is kept as written
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(pos, end - pos);
        std::string folder = result;
        if (!component.empty() && component != "." && component != ".." && matching) {
            std::string candidate = folder + component;
            if (!Exists(candidate)) {
                std::string other = FindCaseless(folder, component);
                if (other.empty())
                    matching = false;
                else
                    component = other;
            }
        }
        result += component;
        if (end < path.size()) result += '/';
        pos = end + 1;
    }
    return result;
}

// A file keeps its permission bits when a save replaces it; a new one is 0644.
mode_t ModeToKeep(const std::string& target) {
    struct stat st;
    return ::stat(target.c_str(), &st) == 0 ? st.st_mode & 0777 : 0644;
}

// The file that a save of `path` replaces: the final target of a symbolic link, so that the
// link stays a link; a link that leads nowhere gives the file it names.
std::string LinkTarget(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        char buffer[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (n <= 0 || size_t(n) == sizeof buffer) break;
        std::string link(buffer, size_t(n));
        size_t slash = path.rfind('/');
        path =
            link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return path;
}

// The file that a save of `name` replaces: the resolved name, or the final target of the
// symbolic link it names.
std::string SaveTarget(const std::string& name) {
    return LinkTarget(ResolvePath(name));
}

// A save may make a file or replace a regular one; a device, a pipe, a socket or a folder in
// its place stays as it is.
bool Replaceable(const std::string& target) {
    struct stat st;
    return ::lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

// The bytes in a flushed temporary file beside `target`: its name, or empty when it cannot
// be written.
std::string WriteTemporaryFile(const std::string& target, const std::string& bytes) {
    // One temporary name per file, so that the next save removes what a killed one left;
    // O_EXCL refuses anything planted there after the removal.
    std::string temp = target + ".saving";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ::fchmod(fd, ModeToKeep(target)) == 0 && ok;
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) return temp;
    ::unlink(temp.c_str());
    return {};
}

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

std::function<void()> ResolverLookup;

std::string ResolvePath(const std::string& name) {
    // Nothing on disk has a name this long: no lookups.
    if (name.empty() || name.size() >= PATH_MAX || Exists(name)) return name;
    size_t start = GamePartStart(name);
    std::string path = name;
    std::replace(path.begin() + ptrdiff_t(start), path.end(), '\\', '/');
    return Exists(path) ? path : MatchCase(path, start);
}

std::string DiskName(std::string_view name) {
    return codepage::ToUtf8(name);
}

std::optional<std::string> GameName(std::string_view name) {
    std::string game = codepage::FromUtf8(name);
    if (codepage::ToUtf8(game) != name) return std::nullopt;
    return game;
}

bool FileExists(const std::string& name) {
    return StatIs(ResolvePath(name), S_IFREG);
}

bool DirectoryExists(const std::string& name) {
    return StatIs(ResolvePath(name), S_IFDIR);
}

bool ReadWholeFile(const std::string& name, std::string& bytes) {
    FILE* f = OpenRegularFile(name, "rb");
    if (!f) return false;
    bytes.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::function<void()> BetweenRenames;

bool WriteWholeFile(const std::string& name, const std::string& bytes) {
    return WriteWholeFiles({{name, bytes}});
}

bool WriteWholeFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> targets, temps;
    for (const auto& [name, bytes] : files) {
        targets.push_back(SaveTarget(name));
        temps.push_back(Replaceable(targets.back()) ? WriteTemporaryFile(targets.back(), bytes)
                                                    : std::string());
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

std::vector<std::string> ListDirectory(const std::string& folder, TEntries entries) {
    std::vector<std::string> names;
    std::string path = ResolvePath(folder);
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir) return names;
    if (!path.empty() && path.back() != '/') path += '/';
    while (dirent* entry = ::readdir(dir)) {
        std::string entryName = entry->d_name;
        if (entryName == "." || entryName == "..") continue;
        bool wanted = entries == TEntries::Both ||
                      StatIs(path + entryName, entries == TEntries::Folders ? S_IFDIR : S_IFREG);
        if (wanted) names.push_back(entryName);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

bool ForceDirectories(const std::string& name) {
    std::string path = ResolvePath(name);
    if (path.empty() || path.size() >= PATH_MAX) return false;
    // Each parent in turn, by cutting the one resolved name at its separators.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        path[slash] = '\0';
        ::mkdir(path.c_str(), 0755);
        path[slash] = '/';
    }
    ::mkdir(path.c_str(), 0755);
    return StatIs(path, S_IFDIR);
}

bool DeleteFile(const std::string& name) {
    return ::unlink(ResolvePath(name).c_str()) == 0;
}

uint64_t FreeBytesOf(const std::string& name) {
    struct statvfs st;
    if (::statvfs(ResolvePath(name).c_str(), &st) != 0) return 0;
    return uint64_t(st.f_bfree) * st.f_frsize;
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

bool SetCurrentDirectory(const std::string& name) {
    return ::chdir(ResolvePath(name).c_str()) == 0;
}

std::string ProgramFileName() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : "";
}

} // namespace fsys
