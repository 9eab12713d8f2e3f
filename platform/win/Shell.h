// What the desktop's shell gives the host: opening links and files, the user's known folders
// and the program's parameters.
#pragma once

#include "platform/win/Win.h"

#include <functional>
#include <string>
#include <vector>

// Asks the desktop to open a link or a file and does not wait: runs the opener (the program
// that the environment variable GAME_OPENER names, else xdg-open) with the target as its one
// argument, without a shell. An internet shortcut file (".url") opens the link it holds.
// Returns whether the opener could be started.
bool ShellOpen(const std::string& Target);
// Tests replace the running of the opener by a function that gets its argument; an empty
// function restores it.
void SetShellOpener(std::function<void(const std::string&)> Opener);

// The per-user application-data folder: APPDATA when it is set (also when it is empty), else
// $XDG_DATA_HOME, else ~/.local/share; empty when none is known.
std::string AppDataFolder();

// The program's parameters, without the program's name.
std::vector<std::string> ProgramParameters();

constexpr int CSIDL_PERSONAL = 5; // the user's documents

// The folder's path without a trailing separator; false, with the path empty, when the
// user has no such folder. The owner window would own any dialog the shell shows.
bool SHGetSpecialFolderPath(HWND owner, std::string& path, int folder);
