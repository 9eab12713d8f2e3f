// Opening the files the game reads and appends to: regular files only.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace fsys {

// Opens a name written by the game like fopen with "rb", "wb" or "ab". Anything in its place
// that is no regular file (a pipe, a device, a folder) counts as missing and is never waited
// on: nullptr.
FILE* OpenRegularFile(const std::string& name, const char* mode);

// Opens the file like OpenRegularFile, hands it to `use` and closes it; true when all of that
// went well. When the process has no descriptor left, one kept in reserve is given up for the
// file and taken again once it is closed, so that the log can still tell what failed for
// want of descriptors.
bool UseRegularFile(const std::string& name, const char* mode,
                    const std::function<bool(FILE*)>& use);

} // namespace fsys
