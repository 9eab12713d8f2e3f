#include "core/KelLogEngine.h"

#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"
#include "platform/win/Win.h"

#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace {

const std::string kLineEnd = "\r\n";
const std::string kBlanks80(80, ' ');

std::string HeaderTemplateText() {
    return std::string(80, '=') + kLineEnd +
           "Log: %LogVersion|5;%DetalizationMode|25|[|];%DateTime|45;" + kLineEnd + kLineEnd +
           "System Information:" + kLineEnd + "  Processor     : %Processor;" + kLineEnd +
           "  Total Memory  : %TotalMemory;" + kLineEnd + "  Free HD Space : %FreeHDSpace;" +
           kLineEnd + "  OS            : %OS;" + kLineEnd + std::string(80, '-');
}

std::string FooterTemplateText() {
    return std::string(80, '-') + kLineEnd +
           "[ Errors : %ErrorsCount; ,  Warnings : %WarningsCount; ,  Hints : %HintsCount; ]" +
           kLineEnd + kBlanks80 + kLineEnd + kBlanks80 + kLineEnd + kBlanks80;
}

const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// A moment split into its fields; `weekDay` 0 is Sunday.
struct Moment {
    int year = 0, month = 1, day = 1, weekDay = 0, hour = 0, minute = 0, second = 0, ms = 0;
};

std::string Number(int value, size_t digits) {
    std::string text = std::to_string(value);
    return text.size() < digits ? std::string(digits - text.size(), '0') + text : text;
}

// Date-time pattern letters: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss, z zzz;
// ":" is the time separator; everything else is copied.
std::string FormatMoment(const std::string& format, const Moment& m) {
    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        char lower = char(c | 0x20);
        size_t run = 1;
        while (i + run < format.size() && char(format[i + run] | 0x20) == lower) ++run;
        switch (lower) {
        case 'd':
            run = std::min<size_t>(run, 4);
            out += run == 4   ? kDayNames[m.weekDay]
                   : run == 3 ? std::string(kDayNames[m.weekDay], 3)
                              : Number(m.day, run);
            break;
        case 'm':
            run = std::min<size_t>(run, 4);
            out += run == 4   ? kMonthNames[m.month - 1]
                   : run == 3 ? std::string(kMonthNames[m.month - 1], 3)
                              : Number(m.month, run);
            break;
        case 'y':
            run = run >= 4 ? 4 : 2;
            out += run == 4 ? Number(m.year, 4) : Number(m.year % 100, 2);
            break;
        case 'h':
            run = std::min<size_t>(run, 2);
            out += Number(m.hour, run);
            break;
        case 'n':
            run = std::min<size_t>(run, 2);
            out += Number(m.minute, run);
            break;
        case 's':
            run = std::min<size_t>(run, 2);
            out += Number(m.second, run);
            break;
        case 'z':
            run = run >= 3 ? 3 : 1;
            out += Number(m.ms, run);
            break;
        default: run = 1; out += c;
        }
        i += run;
    }
    return out;
}

// Width fields above this are clamped, so a width inside a message cannot exhaust memory.
constexpr int kMaxWidth = 4096;

// The width field as an integer; an empty or unreadable field gives no width.
bool ReadWidth(const std::string& field, int& width) {
    if (field.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (field[0] == '-' || field[0] == '+') {
        negative = field[0] == '-';
        i = 1;
    }
    if (i == field.size()) return false;
    long value = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
        if (value <= kMaxWidth) value = value * 10 + (field[i] - '0');
    }
    width = int(std::min<long>(value, kMaxWidth)) * (negative ? -1 : 1);
    return true;
}

std::string LevelText(uint8_t level) {
    switch (level) {
    case 1: return "Errors";
    case 2: return "Errors, Warnings";
    case 3: return "Errors, Warnings, Hints";
    default: return "";
    }
}

std::string FolderOf(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

std::string WithoutFolder(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

// ---------------------------------------------------------------------------- TLogFile

TLogFile::TLogFile(const std::string& Name)
    : HeaderTemplate(HeaderTemplateText()), FooterTemplate(FooterTemplateText()),
      FileName(WithoutFolder(Name)), LogFolder(FolderOf(Name)),
      LinePrefix("(%TimeFromStart||hh:nn:ss:zzz;) %MessagesCount||*;%MessageType||.; ") {}

void TLogFile::AddMessage(const std::string& Text, uint8_t Kind) {
    if (Kind == 1) ++ErrorsCount;
    if (Kind == 2) ++WarningsCount;
    if (Kind == 3) ++HintsCount;

    std::string text = Text;
    if (MaxMessageLength >= 0 && text.size() > size_t(MaxMessageLength))
        text = text.substr(0, size_t(MaxMessageLength)) + " - Message was cut!";

    if (Kind > DetalizationMode || Disabled) return;

    if (text == LastMessage.Text && Kind == LastMessage.MessageType) {
        ++LastMessage.RepeatCount;
        return;
    }
    Open();
    if (LastMessage.RepeatCount > 0) WriteLine(RepeatLine());
    LastMessage.RepeatCount = 0;
    LastMessage.Text = text;
    LastMessage.MessageType = Kind;
    WriteLine(FormatTemplate(LinePrefix + text));
}

std::string TLogFile::RepeatLine() const {
    return FormatTemplate(LinePrefix + LastMessage.Text);
}

void TLogFile::Append(const std::string& Text) {
    lastWriteFailed_ = !fsys::UseRegularFile(FullName(), "ab", [&](FILE* f) {
        bool ok = std::fwrite(Text.data(), 1, Text.size(), f) == Text.size();
        ok = std::fwrite(kLineEnd.data(), 1, kLineEnd.size(), f) == kLineEnd.size() && ok;
        return std::fflush(f) == 0 && ok;
    });
}

void TLogFile::Open() {
    bool exists = fsys::FileExists(FullName());
    if (Opened && exists) return;
    Opened = true;
    if (RecreateOnOpen || !exists) {
        fsys::UseRegularFile(FullName(), "wb", [](FILE*) { return true; });
    }
    Append(FormatTemplate(HeaderTemplate));
}

void TLogFile::WriteLine(const std::string& Line) {
    if (Busy) return;
    Busy = true;
    Append(Line);
    Busy = false;
}

void TLogFile::FlushRepeats() {
    if (LastMessage.RepeatCount > 0) Append(RepeatLine());
}

void TLogFile::Close() {
    if (!Opened || Disabled) return;
    Open();
    FlushRepeats();
    Append(FormatTemplate(FooterTemplate));
}

void TLogFile::AddVariable(const std::string& Name, const std::string& Value) {
    Variables.push_back({Name, Value});
}

TConstant TLogFile::FindVariable(const std::string& Name) const {
    for (const TConstant& variable : Variables)
        if (variable.Name == Name) return variable;
    return {};
}

std::string TLogFile::ReadTemplateToken(const std::string& Template, size_t Position) {
    std::string token;
    size_t last = Template.size() - 1;
    if (Position >= last) return token;
    for (size_t j = Position + 1; j <= last; ++j) {
        if (j == last) {
            token += Template[j]; // the last character belongs to the token, even a ";"
            break;
        }
        if (Template[j] == ';') break;
        token += Template[j];
    }
    return token;
}

std::string TLogFile::GetTokenField(const std::string& Token, int Index) {
    int field = 1;
    std::string current;
    for (size_t k = 0; k < Token.size(); ++k) {
        // The last character ends the field it belongs to, even when it is a "|".
        bool last = k + 1 == Token.size();
        if (last || Token[k] != '|') current += Token[k];
        if (last || Token[k] == '|') {
            if (field == Index) return current;
            ++field;
            current.clear();
        }
    }
    return {};
}

std::string TLogFile::FormatTemplate(const std::string& Template) const {
    std::string result;
    size_t i = 0;
    size_t last = Template.empty() ? 0 : Template.size() - 1;
    while (i < Template.size()) {
        if (Template[i] != '%' && i != last) {
            result += Template[i];
            ++i;
            continue;
        }
        if (i == last) result += Template[i];
        std::string token = ReadTemplateToken(Template, i);
        i += token.size() + 2;
        result += FormatVariable(GetTokenField(token, 1), GetTokenField(token, 2),
                                 GetTokenField(token, 3), GetTokenField(token, 4));
    }
    return result;
}

std::string TLogFile::PadText(const std::string& Text, char Pad, int Width, bool LeftAlign) {
    if (Width <= 0) return {};
    std::string padding(size_t(Width), Pad);
    if (LeftAlign) return (Text + padding).substr(0, size_t(Width));
    std::string joined = padding + Text;
    return joined.substr(joined.size() - size_t(Width));
}

std::string TLogFile::FormatVariable(const std::string& Name, const std::string& Width,
                                     const std::string& Field3, const std::string& Field4) const {
    if (Name.empty()) return {};
    bool known = false;
    for (const TConstant& variable : Variables) known = known || variable.Name == Name;
    if (!known) {
        std::string text = "%" + Name;
        if (!Width.empty()) text += "|" + Width;
        if (!Field3.empty()) text += "|" + Field3;
        if (!Field4.empty()) text += "|" + Field4;
        return text;
    }
    int width = 0;
    bool padded = ReadWidth(Width, width);
    auto padLeft = [&](const std::string& text) {
        return padded ? PadText(text, ' ', width, true) : text;
    };
    auto padRight = [&](const std::string& text) {
        return padded ? PadText(text, ' ', width, false) : text;
    };

    if (Name == "LogVersion") return padLeft(FindVariable(Name).Value);
    if (Name == "Processor" || Name == "TotalMemory" || Name == "OS" || Name == "FreeHDSpace")
        return FindVariable(Name).Value;
    if (Name == "DetalizationMode") return padLeft(Field3 + LevelText(DetalizationMode) + Field4);
    if (Name == "DateTime") return padRight(GetDateTimeText(Field3));
    if (Name == "TimeFromStart") return padRight(GetTimeFromStartText(Field3));
    if (Name == "MessagesCount") {
        if (LastMessage.RepeatCount > 1)
            return Field3 + padRight(std::to_string(LastMessage.RepeatCount)) + Field4;
        return padded ? std::string(size_t(std::max(width, 0)) + Field3.size() + Field4.size(), ' ')
                      : std::string();
    }
    if (Name == "MessageType") {
        std::string lead = LastMessage.RepeatCount == 0 ? Field3 : std::string(Field3.size(), ' ');
        switch (LastMessage.MessageType) {
        case 1: return lead + ErrorText;
        case 2: return lead + WarningText;
        case 3: return HintText;
        default: return {};
        }
    }
    if (Name == "ErrorsCount") return padRight(std::to_string(ErrorsCount));
    if (Name == "WarningsCount") return padRight(std::to_string(WarningsCount));
    if (Name == "HintsCount") return padRight(std::to_string(HintsCount));
    return FindVariable(Name).Value;
}

std::string TLogFile::GetDateTimeText(const std::string& Format) const {
    timeval now;
    gettimeofday(&now, nullptr);
    tm local;
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    Moment m{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
             local.tm_hour,        local.tm_min,     local.tm_sec,  int(now.tv_usec / 1000)};
    return FormatMoment(Format.empty() ? DateTimeFormat : Format, m);
}

std::string TLogFile::GetTimeFromStartText(const std::string& Format) const {
    uint32_t start = Owner ? Owner->StartTicks : 0;
    uint32_t elapsed = GetTickCount() - start;
    uint32_t ofDay = elapsed % 86400000u; // a time of day: hours restart after 24
    Moment m;
    m.hour = int(ofDay / 3600000u);
    m.minute = int(ofDay / 60000u % 60u);
    m.second = int(ofDay / 1000u % 60u);
    m.ms = int(ofDay % 1000u);
    return FormatMoment(Format.empty() ? TimeFromStartFormat : Format, m);
}

// ---------------------------------------------------------------------------- TKelLogEngine

TKelLogEngine::TKelLogEngine() : TKelLogEngine(FolderOf(fsys::ProgramFileName()) + "Log.txt") {}

TKelLogEngine::TKelLogEngine(const std::string& MainLogName) {
    StartTicks = GetTickCount();
    GetSysInfo();
    MainLog = AddLogFile(MainLogName);
}

TKelLogEngine::~TKelLogEngine() = default;

TLogFile* TKelLogEngine::AddLogFile(const std::string& Name) {
    std::string fileName = WithoutFolder(Name);
    if (TLogFile* existing = FindLogFile(fileName)) {
        AddWarning("TKelLogEngine.AddLogFile(" + fileName + ")" + " - Log file already exists!");
        return existing;
    }
    auto log = std::make_unique<TLogFile>(Name);
    log->Owner = this;
    log->AddVariable("LogVersion", "1.50");
    log->AddVariable("Processor", Processor);
    log->AddVariable("TotalMemory", TotalMemory);
    log->AddVariable("OS", OS);
    log->AddVariable("FreeHDSpace", FreeHDSpace);
    for (const char* name : {"DetalizationMode", "DateTime", "TimeFromStart", "MessagesCount",
                             "MessageType", "ErrorsCount", "WarningsCount", "HintsCount"})
        log->AddVariable(name, "");
    LogFiles.push_back(std::move(log));
    return LogFiles.back().get();
}

TLogFile* TKelLogEngine::FindLogFile(const std::string& FileName) const {
    for (const auto& log : LogFiles)
        if (log->FileName == FileName) return log.get();
    return nullptr;
}

void TKelLogEngine::AddMessageTo(const std::string& Text, uint8_t Kind,
                                 const std::string& FileName) {
    if (TLogFile* log = FindLogFile(FileName)) log->AddMessage(Text, Kind);
}

void TKelLogEngine::AddLog(const std::string& Text) {
    if (MainLog) AddMessageTo(Text, 0, MainLog->FileName);
}

void TKelLogEngine::AddError(const std::string& Text) {
    if (MainLog) AddMessageTo(Text, 1, MainLog->FileName);
}

void TKelLogEngine::AddWarning(const std::string& Text) {
    if (MainLog) AddMessageTo(Text, 2, MainLog->FileName);
}

void TKelLogEngine::AddHint(const std::string& Text) {
    if (MainLog) AddMessageTo(Text, 3, MainLog->FileName);
}

void TKelLogEngine::CloseAll() {
    for (auto& log : LogFiles) log->Close();
}

void HaltAfterError(const std::string& Error) {
    std::string line = Error;
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    const TLogFile* log = LogEngine ? LogEngine->MainLog : nullptr;
    std::string name = log ? log->FullName() : "";
    // A log that lost the error would send the reader to nothing.
    std::string where =
        log && log->LastWriteFailed() ? "the log " + name + " could not be written" : "see " + name;
    std::fprintf(stderr, "game: %s (%s)\n", line.c_str(), where.c_str());
    Halt(0);
}

TKelLogEngine* LogEngine = [] {
    auto* engine = new TKelLogEngine();
    AddExitHandler([] {
        if (LogEngine) LogEngine->CloseAll();
    });
    return engine;
}();
