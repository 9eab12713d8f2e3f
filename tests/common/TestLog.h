// A log engine of its own for a test: its main log lives in a fresh temporary folder, and it
// stands in for the process's engine while the object lives.
#pragma once

#include "common/TempFolder.h"
#include "core/KelLogEngine.h"
#include "platform/fs/Path.h"

#include <memory>
#include <string>
#include <vector>

class TestLog {
public:
    TestLog() {
        folder_ = testfs::MakeTempFolder("testlog");
        engine_ = std::make_unique<TKelLogEngine>(folder_ + "/Log.txt");
        saved_ = LogEngine;
        LogEngine = engine_.get();
    }
    ~TestLog() {
        LogEngine = saved_;
        testfs::RemoveTempFolder(folder_);
    }

    TKelLogEngine& Engine() { return *engine_; }
    const std::string& Folder() const { return folder_; }

    std::string Text(const std::string& name = "Log.txt") const {
        std::string bytes;
        fsys::ReadWholeFile(folder_ + "/" + name, bytes);
        return bytes;
    }

    // The lines after the 9-line header, each without its time prefix "(hh:nn:ss:zzz) ".
    std::vector<std::string> Lines(const std::string& name = "Log.txt") const {
        std::string bytes = Text(name);
        std::vector<std::string> lines;
        size_t pos = 0;
        for (int line = 0; pos < bytes.size(); ++line) {
            size_t end = bytes.find("\r\n", pos);
            if (end == std::string::npos) end = bytes.size();
            std::string text = bytes.substr(pos, end - pos);
            if (line >= 9)
                lines.push_back(text.size() >= 15 && text[0] == '(' ? text.substr(15) : text);
            pos = end + 2;
        }
        return lines;
    }

private:
    std::string folder_;
    std::unique_ptr<TKelLogEngine> engine_;
    TKelLogEngine* saved_ = nullptr;
};
