// The process-wide logger: any number of log files, one of which (the main log) receives
// the four message calls. Each file gets a templated header at its first line, one prefixed
// line per message, a collapsed line for runs of the same message and, at process end, a
// footer with the counts of errors, warnings and hints.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TKelLogEngine;

struct TConstant {
    std::string Name;
    std::string Value;
};

struct TLastMessage {
    std::string Text;
    uint8_t MessageType = 0;
    int32_t RepeatCount = 0;
};

class TLogFile {
public:
    explicit TLogFile(const std::string& Name);

    std::string HeaderTemplate;
    int32_t ErrorsCount = 0;
    std::string FooterTemplate;
    bool Opened = false;
    TKelLogEngine* Owner = nullptr;
    std::string FileName;  // without its folder; logs are found by it
    std::string LogFolder; // with its trailing separator
    int32_t HintsCount = 0;
    std::string DateTimeFormat = "dddd  d-mmm-yyyy  hh:nn:ss";
    std::string TimeFromStartFormat = "hh:nn:ss:zzz";
    bool RecreateOnOpen = true;
    uint8_t DetalizationMode = 3;
    bool Disabled = false;
    std::string LinePrefix;
    int32_t WarningsCount = 0;
    TLastMessage LastMessage;
    std::vector<TConstant> Variables;
    std::string ErrorText = "ERROR !!!";
    std::string WarningText = "Warning!";
    std::string HintText;
    int32_t MaxMessageLength = 1000;
    bool Busy = false;

    void AddMessage(const std::string& Text, uint8_t Kind);
    void Open();
    void WriteLine(const std::string& Line);
    void FlushRepeats();
    void Close();

    void AddVariable(const std::string& Name, const std::string& Value);
    TConstant FindVariable(const std::string& Name) const;

    std::string FormatTemplate(const std::string& Template) const;
    std::string FormatVariable(const std::string& Name, const std::string& Width,
                               const std::string& Field3, const std::string& Field4) const;
    static std::string PadText(const std::string& Text, char Pad, int Width, bool LeftAlign);
    std::string GetDateTimeText(const std::string& Format) const;
    std::string GetTimeFromStartText(const std::string& Format) const;

    // The text of the token that starts at the "%" at `Position` (0-based) of `Template`.
    static std::string ReadTemplateToken(const std::string& Template, size_t Position);
    // Field `Index` (from 1) of a token; empty when the token has fewer fields.
    static std::string GetTokenField(const std::string& Token, int Index);

    std::string FullName() const { return LogFolder + FileName; }
    // Whether the last text written to the file was lost.
    bool LastWriteFailed() const { return lastWriteFailed_; }

private:
    void Append(const std::string& Text); // opens for appending, writes, closes
    std::string RepeatLine() const;

    bool lastWriteFailed_ = false;
};

class TKelLogEngine {
public:
    TKelLogEngine(); // main log "Log.txt" beside the program
    ~TKelLogEngine();

    TLogFile* MainLog = nullptr;
    std::vector<std::unique_ptr<TLogFile>> LogFiles;
    uint32_t StartTicks = 0;
    std::string Processor;
    std::string TotalMemory;
    std::string OS;
    std::string FreeHDSpace;

    TLogFile* AddLogFile(const std::string& Name);
    TLogFile* FindLogFile(const std::string& FileName) const;
    void AddMessageTo(const std::string& Text, uint8_t Kind, const std::string& FileName);
    void AddLog(const std::string& Text);
    void AddError(const std::string& Text);
    void AddWarning(const std::string& Text);
    void AddHint(const std::string& Text);
    void CloseAll();
    void GetSysInfo();

    // An engine whose main log is the given file, for tests.
    explicit TKelLogEngine(const std::string& MainLogName);
};

// The one engine of the process, created before main and closed by the exit routine.
extern TKelLogEngine* LogEngine;

// Ends the process with exit code 0 after a start-up or script error, or a missing bundle,
// that the main log already holds; standard error gets one line naming it and the log (or
// saying that the log could not be written), for whoever started the program.
[[noreturn]] void HaltAfterError(const std::string& Error);
