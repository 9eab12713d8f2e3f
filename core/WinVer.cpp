#include "core/WinVer.h"

#include "core/CPUInfo.h"
#include "core/KelLogEngine.h"
#include "platform/fs/Path.h"

#include <cstring>
#include <fstream>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace {

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The value of the first "key : value" line of a /proc or /etc file whose key matches.
std::string ReadKeyedLine(const char* file, const std::string& key, char separator) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        size_t sep = line.find(separator);
        if (sep == std::string::npos) continue;
        std::string name = line.substr(0, sep);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        if (name != key) continue;
        std::string value = Trim(line.substr(sep + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

std::string GetProcessorName() {
    std::string brand;
    if (HasCPUID() && ExecuteCPUID(0x80000000u).EAX >= 0x80000004u) {
        char text[49] = {};
        for (uint32_t i = 0; i < 3; ++i) {
            TCPUIDResult r = ExecuteCPUID(0x80000002u + i);
            std::memcpy(text + 16 * i, &r.EAX, 4);
            std::memcpy(text + 16 * i + 4, &r.EBX, 4);
            std::memcpy(text + 16 * i + 8, &r.ECX, 4);
            std::memcpy(text + 16 * i + 12, &r.EDX, 4);
        }
        brand = text; // up to the first zero byte
    } else {
        brand = ReadKeyedLine("/proc/cpuinfo", "model name", ':');
    }
    return Trim(brand);
}

std::string ProcessorText(const std::string& Brand, uint8_t Features) {
    std::string text = Brand;
    if (Features != 0) {
        text += " (";
        static const std::pair<uint8_t, const char*> names[] = {
            {cfMMX, "MMX "},   {cfSSE, "SSE "},     {cfSSE2, "SSE2 "},
            {cfMMX2, "MMX2 "}, {cf3DNow, "3DNow "}, {cf3DNow2, "3DNow2 "}};
        for (const auto& [flag, name] : names)
            if (Features & flag) text += name;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        text += ")";
    }
    return Trim(text);
}

std::string GetWindowsName() {
    std::string name = ReadKeyedLine("/etc/os-release", "PRETTY_NAME", '=');
    if (name.empty()) name = "Linux";
    utsname un;
    if (uname(&un) == 0) name += std::string(" (Build ") + un.release + ")";
    return name;
}

std::string MegabytesText(uint64_t Bytes) {
    return std::to_string(Bytes >> 20) + " Mb";
}

void TKelLogEngine::GetSysInfo() {
    try {
        TCPUInfo info;
        GetCPUInfo(info);
        Processor = ProcessorText(GetProcessorName(), info.Features);
        struct sysinfo si;
        if (sysinfo(&si) == 0) TotalMemory = MegabytesText(uint64_t(si.totalram) * si.mem_unit);
        OS = GetWindowsName();
        FreeHDSpace = MegabytesText(fsys::FreeBytesOf(fsys::ProgramFileName()));
    } catch (...) {
        // Whatever was gathered keeps its text; the rest stays empty.
    }
}
