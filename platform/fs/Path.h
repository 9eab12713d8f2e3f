// File names as the game writes them: "\" separates folders and letter case may differ
// from the file on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fsys {

// The name on disk for a name written by the game. Its leading folders that exist as written
// are the file system's own and stay as they are, "\" included; in the rest "\" becomes "/",
// and a name that does not exist as written is matched case-insensitively, component by
// component. Components that match nothing are kept as written, so the result can name a file
// still to be created.
std::string ResolvePath(const std::string& name);
// A test seam: runs at each name that the resolver looks up on disk.
extern std::function<void()> ResolverLookup;

// The game names its files in 8-bit text of the system code page; the file system's names
// are UTF-8. DiskName converts a game's name (or link) for the file system and the desktop's
// opener; GameName converts a name found on disk for the game, and gives nothing when the code
// page cannot hold one of its characters.
std::string DiskName(std::string_view name);
std::optional<std::string> GameName(std::string_view name);

bool FileExists(const std::string& name);      // a regular file
bool DirectoryExists(const std::string& name); // a folder

// The whole file as bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& name, std::string& bytes);

// Writes to a temporary file in the same folder and renames it over `name`, so a crash
// never leaves a half-written file. The file keeps its permission bits; a symbolic link
// stays and its target is replaced. A target that is no regular file (a device, a pipe, a
// socket, a folder) is not touched, and the save fails.
bool WriteWholeFile(const std::string& name, const std::string& bytes);
// Replaces each file like WriteWholeFile, but writes and flushes every temporary file before
// the first rename and flushes the folders after the renames, so that a crash leaves the
// files at most one rename apart. Files that cannot be written keep their old bytes; false
// then.
bool WriteWholeFiles(const std::vector<std::pair<std::string, std::string>>& files);
// A test seam: runs between two renames of WriteWholeFiles.
extern std::function<void()> BetweenRenames;

// Names (without folder) of the entries of a folder, "." and ".." left out, in the order in
// which the game's platform lists them: ignoring the case of ASCII letters.
enum class TEntries { Files, Folders, Both };
std::vector<std::string> ListDirectory(const std::string& folder, TEntries entries);

// Creates the folder and every missing parent, resolving the name once; true when the folder
// exists afterwards. A name longer than a path may be fails at once.
bool ForceDirectories(const std::string& name);
bool DeleteFile(const std::string& name);

// Free bytes of the file system that holds `name`; 0 when unknown.
uint64_t FreeBytesOf(const std::string& name);

std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& name);

// The running program's file, from /proc/self/exe.
std::string ProgramFileName();

} // namespace fsys
