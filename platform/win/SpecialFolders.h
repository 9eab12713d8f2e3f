// The user's special folders as the shell names them, from the desktop's user folders.
#pragma once

#include "platform/win/Win.h"

#include <string>

constexpr int CSIDL_PERSONAL = 5; // the user's documents

// The folder's path without a trailing separator; false, with the path empty, when the
// user has no such folder. The owner window would own any dialog the shell shows.
bool SHGetSpecialFolderPath(HWND owner, std::string& path, int folder);
