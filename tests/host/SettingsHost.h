// A host whose per-user folders lie below the test log's folder: "APPDATA" there, so that the
// per-user log reads like the start log, and a documents folder beside it.
#pragma once

#include "HostFixture.h"
#include "common/ScopedEnv.h"

#include <vector>

struct UserFolders {
    explicit UserFolders(const std::string& base)
        : appData(base + "/appdata"), documents(base + "/docs") {}

    std::string appData, documents;
    ScopedEnv appDataEnv{"APPDATA", appData};
    ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", documents};
};

class SettingsHost : public HostFixture {
protected:
    // Starts the host and runs the scripts' set-up for the project "Game".
    void StartGame(const std::string& extra = "") {
        Start(extra);
        ASSERT_EQ(Eval("CreateAppDataFolder('Game')"), "");
    }
    std::string UserPath(const std::string& name) const {
        return user.appData + "/Brightfen/Game/" + name;
    }
    std::string ReadUser(const std::string& name) const {
        std::string bytes;
        fsys::ReadWholeFile(UserPath(name), bytes);
        return bytes;
    }
    void WriteUser(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(user.appData + "/Brightfen/Game");
        std::ofstream(UserPath(name), std::ios::binary) << bytes;
    }
    std::vector<std::string> UserLog() const {
        return log.Lines("appdata/Brightfen/Game/Game.log");
    }
    static bool Logged(const std::vector<std::string>& lines, const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    UserFolders user{log.Folder()};
};
