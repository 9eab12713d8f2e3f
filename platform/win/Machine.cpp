#include "platform/win/Machine.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char kSystemFolder[] = "C:\\";
constexpr size_t kComputerNameLength = 15;

// Copies text and its zero when the buffer holds both.
bool CopyText(const std::string& text, char* buffer, DWORD size) {
    if (!buffer) return true;
    if (text.size() + 1 > size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

UINT GetWindowsDirectoryA(char* buffer, UINT size) {
    UINT length = sizeof kSystemFolder - 1;
    if (!buffer || size <= length) return length + 1;
    std::memcpy(buffer, kSystemFolder, length + 1);
    return length;
}

BOOL GetVolumeInformationA(const char* rootPathName, char* volumeNameBuffer, DWORD volumeNameSize,
                           DWORD* volumeSerialNumber, DWORD* maximumComponentLength,
                           DWORD* fileSystemFlags, char* fileSystemNameBuffer,
                           DWORD fileSystemNameSize) {
    if (!rootPathName || ::strcasecmp(rootPathName, kSystemFolder) != 0) return FALSE;
    struct statvfs facts;
    if (::statvfs("/", &facts) != 0) return FALSE;
    if (!CopyText("", volumeNameBuffer, volumeNameSize) ||
        !CopyText("", fileSystemNameBuffer, fileSystemNameSize))
        return FALSE;
    if (volumeSerialNumber) *volumeSerialNumber = DWORD(facts.f_fsid);
    if (maximumComponentLength) *maximumComponentLength = DWORD(facts.f_namemax);
    if (fileSystemFlags) *fileSystemFlags = 0;
    return TRUE;
}

BOOL GetComputerNameA(char* buffer, DWORD* size) {
    if (!buffer || !size) return FALSE;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return FALSE;
    std::string name(host, std::min(std::strcspn(host, "."), kComputerNameLength));
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (name.size() + 1 > *size) {
        *size = DWORD(name.size() + 1);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = DWORD(name.size());
    return TRUE;
}
