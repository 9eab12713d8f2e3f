// Files that belong together, replaced together.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fsys {

// Replaces each file like WriteWholeFile, but writes and flushes every temporary file before
// the first rename and flushes the folders after the renames, so that a crash leaves the
// files at most one rename apart. Files that cannot be written keep their old bytes; false
// then.
bool WriteWholeFiles(const std::vector<std::pair<std::string, std::string>>& files);

// A test seam: runs between two renames of WriteWholeFiles.
extern std::function<void()> BetweenRenames;

} // namespace fsys
