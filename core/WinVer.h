// The system texts of the log header: processor, memory, system name and free disk space.
#pragma once

#include <cstdint>
#include <string>

// The processor brand, trimmed; empty when the processor reports none.
std::string GetProcessorName();
// The brand followed by the feature list in parentheses, e.g. "X (MMX SSE SSE2)".
std::string ProcessorText(const std::string& Brand, uint8_t Features);
// The system's name and kernel build.
std::string GetWindowsName();
// "<bytes div 2^20> Mb".
std::string MegabytesText(uint64_t Bytes);
