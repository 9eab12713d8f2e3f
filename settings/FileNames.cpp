#include "settings/FileNames.h"

#include "core/KelLogEngine.h"
#include "platform/fs/Path.h"

#include <optional>
#include <sys/stat.h>

bool StaysInside(std::string_view Name) {
    if (!Name.empty() && (Name[0] == '/' || Name[0] == '\\')) return false;
    for (size_t start = 0; start <= Name.size();) {
        size_t end = Name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = Name.size();
        if (Name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> GameNames(const std::vector<std::string>& Listed,
                                   const std::string& Operation) {
    std::vector<std::string> names;
    for (const std::string& name : Listed) {
        if (std::optional<std::string> game = fsys::GameName(name))
            names.push_back(*game);
        else
            LogEngine->AddWarning(Operation + " leaves out " + name +
                                  ", a name that the code page cannot hold");
    }
    return names;
}

std::vector<std::string> PlainSubfolders(const std::string& Folder) {
    std::vector<std::string> names = fsys::ListDirectory(Folder, fsys::TEntries::Folders);
    std::string path = fsys::ResolvePath(Folder) + "/";
    // The entry itself, not what a link leads to: a link is no plain folder.
    std::erase_if(names, [&](const std::string& name) {
        struct stat st;
        return name[0] == '.' || ::lstat((path + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
               !(st.st_mode & S_IWUSR);
    });
    return names;
}
