// Opening the files the game reads and appends to: regular files only.
#pragma once

#include <cstdio>
#include <string>

namespace fsys {

// Opens a name written by the game like fopen with "rb", "wb" or "ab". Anything in its place
// that is no regular file (a pipe, a device, a folder) counts as missing and is never waited
// on: nullptr.
FILE* OpenRegularFile(const std::string& name, const char* mode);

} // namespace fsys
