// The video memory that the driver of the current GL context reports.
#pragma once

#include <cstdint>

namespace d3d9::gl {

// In bytes; 0 without a current context or when the driver reports nothing.
uint64_t ReportedVideoMemory();

} // namespace d3d9::gl
