// Runs the real program in a temporary program folder, headless, and reads back what it
// leaves: the exit code, standard error and the files it writes.
#pragma once

#include <string>
#include <vector>

class ProgramFolder {
public:
    // A fresh folder "/tmp/<prefix>XXXXXX" holding the program.
    explicit ProgramFolder(const std::string& prefix = "game");
    ~ProgramFolder(); // removed with everything in it

    const std::string& Path() const { return path_; }
    void Write(const std::string& name, const std::string& bytes) const; // makes folders
    std::string Read(const std::string& name) const;                     // empty when missing
    bool Exists(const std::string& name) const;

private:
    std::string path_;
};

struct RunResult {
    int exitCode = -1; // -1 when the program was killed
    std::string standardError;
};

struct RunOptions {
    std::vector<std::string> arguments;
    std::vector<std::string> environment; // "NAME=value" added to the headless defaults
    // When set, the program gets SIGTERM (a close request) once this file of the folder
    // holds this text.
    std::string closeWhenFile;
    std::string closeWhenText;
    int closeDelayMs = 0;  // how long after the text appears
    int timeoutMs = 20000; // killed after this
    // When set, the program's soft and hard limits of open files.
    unsigned long openFilesSoft = 0, openFilesHard = 0;
};

RunResult RunGame(const ProgramFolder& folder, const RunOptions& options);
