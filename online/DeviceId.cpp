#include "online/DeviceId.h"

#include "core/md5.h"
#include "platform/win/Machine.h"

#include <cstdio>

std::string GetWindowsFolder() {
    char buffer[144];
    UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

std::string GetVolumeSerialHex(char Letter) {
    std::string root = std::string(1, Letter) + ":\\";
    char volumeName[261];
    DWORD serial = 0, componentLength = 0, flags = 0;
    if (!GetVolumeInformationA(root.c_str(), volumeName, sizeof volumeName, &serial,
                               &componentLength, &flags, nullptr, 0))
        serial = 0;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%8.8X", serial);
    return hex;
}

std::string GetComputerNameStr() {
    char buffer[16];
    DWORD size = sizeof buffer;
    return GetComputerNameA(buffer, &size) ? std::string(buffer, size) : std::string();
}

std::string GetDeviceIdentifier() {
    std::string folder = GetWindowsFolder();
    char letter = folder.empty() ? 'C' : folder[0]; // the system's drive
    return DigestToHex(MD5OfString(GetVolumeSerialHex(letter) + GetComputerNameStr()));
}
