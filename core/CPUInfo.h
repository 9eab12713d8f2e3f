// Processor identification for the log header.
#pragma once

#include <cstdint>
#include <string>

enum TCPUFeature : uint8_t {
    cfCX8 = 1,
    cfCMOV = 2,
    cfMMX = 4,
    cfMMX2 = 8,
    cfSSE = 16,
    cfSSE2 = 32,
    cf3DNow = 64,
    cf3DNow2 = 128,
};

struct TCPUInfo {
    std::string Vendor;   // the 12 characters of leaf 0 (EBX, EDX, ECX)
    uint8_t Features = 0; // TCPUFeature flags
    uint8_t Count = 0;
    uint8_t Family = 0;
    uint8_t Model = 0;
};

struct TCPUIDResult {
    uint32_t EAX = 0, EBX = 0, ECX = 0, EDX = 0;
};

bool HasCPUID();
bool CPUIDSupported();
TCPUIDResult ExecuteCPUID(uint32_t Leaf);
uint32_t GetCPUVendor(TCPUInfo& Info); // fills Vendor; returns the highest standard leaf
void GetCPUInfo(TCPUInfo& Info);
