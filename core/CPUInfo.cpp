#include "core/CPUInfo.h"

#include <cstring>
#include <thread>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define HAVE_CPUID 1
#endif

bool HasCPUID() {
#ifdef HAVE_CPUID
    return true; // every x86-64 processor, and every 32-bit one this builds for
#else
    return false;
#endif
}

bool CPUIDSupported() {
    return HasCPUID();
}

TCPUIDResult ExecuteCPUID(uint32_t Leaf) {
    TCPUIDResult r;
#ifdef HAVE_CPUID
    __cpuid(Leaf, r.EAX, r.EBX, r.ECX, r.EDX);
#endif
    return r;
}

uint32_t GetCPUVendor(TCPUInfo& Info) {
    TCPUIDResult leaf0 = ExecuteCPUID(0);
    char vendor[12];
    std::memcpy(vendor, &leaf0.EBX, 4);
    std::memcpy(vendor + 4, &leaf0.EDX, 4);
    std::memcpy(vendor + 8, &leaf0.ECX, 4);
    Info.Vendor.assign(vendor, 12);
    return leaf0.EAX;
}

void GetCPUInfo(TCPUInfo& Info) {
    Info.Count = uint8_t(std::thread::hardware_concurrency());
    if (!HasCPUID()) return;
    if (GetCPUVendor(Info) > 0) {
        TCPUIDResult leaf1 = ExecuteCPUID(1);
        Info.Family = uint8_t((leaf1.EAX >> 8) & 15);
        Info.Model = uint8_t((leaf1.EAX >> 4) & 15);
        if (leaf1.EDX & (1u << 8)) Info.Features |= cfCX8;
        if (leaf1.EDX & (1u << 15)) Info.Features |= cfCMOV;
        if (leaf1.EDX & (1u << 23)) Info.Features |= cfMMX;
        if (leaf1.EDX & (1u << 25)) Info.Features |= cfSSE;
        if (leaf1.EDX & (1u << 26)) Info.Features |= cfSSE2;
    }
    if (ExecuteCPUID(0x80000000u).EAX > 0x80000000u) {
        TCPUIDResult ext1 = ExecuteCPUID(0x80000001u);
        if (ext1.EDX & (1u << 22)) Info.Features |= cfMMX2;
        if (ext1.EDX & (1u << 31)) Info.Features |= cf3DNow;
        if (ext1.EDX & (1u << 30)) Info.Features |= cf3DNow2;
    }
}
