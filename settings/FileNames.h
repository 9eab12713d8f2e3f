// File names that the scripts hand to the host, and folder listings for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when the name, taken in a folder, stays inside it: it is relative and has no ".."
// component ("\" and "/" both separate).
bool StaysInside(std::string_view Name);

// The sub-folders of a folder that carry no attribute beside being a folder, in the order the
// file system lists them: hidden ones (their names begin with "."), read-only ones (their
// owner may not write) and symbolic links to folders are left out.
std::vector<std::string> PlainSubfolders(const std::string& Folder);

// The names of a folder listing as the game holds them, in the code page; a name that the
// code page cannot hold is left out, with a warning from the operation.
std::vector<std::string> GameNames(const std::vector<std::string>& Listed,
                                   const std::string& Operation);
