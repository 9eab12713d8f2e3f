// Temporary folders of the tests. Each one is noted with the process that made it, so that a
// test program that ends through Halt, where no destructor runs, still removes its own.
#pragma once

#include <string>

namespace testfs {

// A fresh folder "/tmp/<prefix>XXXXXX".
std::string MakeTempFolder(const std::string& prefix);
void RemoveTempFolder(const std::string& folder);
// Every folder that this process made and has not removed.
void RemoveTempFolders();

} // namespace testfs
