// The process's open-file descriptors: their limit, and whether any is left.
#pragma once

#include <cstddef>

namespace fsys {

// Raises the soft limit of open files to the hard limit; the program does so at start.
void RaiseOpenFileLimit();
// The soft limit of open files in force.
size_t OpenFileLimit();
// True when the process cannot open one more file now: it has used up its descriptors, or
// the system has.
bool OutOfDescriptors();

} // namespace fsys
