#include "platform/fs/RegularFile.h"

#include "platform/fs/Descriptors.h"
#include "platform/fs/Path.h"

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fsys {

namespace {

std::mutex reserveLock;
int reserve = -1; // the descriptor kept for UseRegularFile, guarded by reserveLock

void TakeReserve() {
    if (reserve < 0) reserve = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

FILE* OpenRegularFile(const std::string& name, const char* mode) {
    std::string m = mode;
    int flags = m == "rb"   ? O_RDONLY
                : m == "wb" ? O_WRONLY | O_CREAT | O_TRUNC
                : m == "ab" ? O_WRONLY | O_CREAT | O_APPEND
                            : -1;
    if (flags == -1) return nullptr;
    // Without blocking, a pipe opens at once (or fails) instead of waiting for its other end.
    int fd = ::open(ResolvePath(name).c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return nullptr;
    struct stat st;
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bool blocking = regular && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    FILE* file = blocking ? ::fdopen(fd, mode) : nullptr;
    if (!file) ::close(fd);
    return file;
}

bool UseRegularFile(const std::string& name, const char* mode,
                    const std::function<bool(FILE*)>& use) {
    std::lock_guard<std::mutex> lock(reserveLock);
    TakeReserve();
    FILE* file = OpenRegularFile(name, mode);
    if (!file && reserve >= 0 && OutOfDescriptors()) {
        ::close(reserve);
        reserve = -1;
        file = OpenRegularFile(name, mode);
    }
    bool ok = file && use(file);
    if (file) ok = std::fclose(file) == 0 && ok;
    TakeReserve();
    return ok;
}

} // namespace fsys
