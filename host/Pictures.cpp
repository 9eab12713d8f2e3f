#include "host/Pictures.h"

#include "core/KelLogEngine.h"
#include "core/SFunctions.h"
#include "core/Stamps.h"
#include "host/main.h"
#include "script/ScriptArgs.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

const char* const kSectionStart = "-- START Textures.lua";
const char* const kSectionEnd = "-- END Textures.lua";

// The characters from `first` up to and including `last` (0-based); empty when the range
// ends before it starts.
std::string Range(const std::string& text, long first, long last) {
    if (first < 0) first = 0;
    if (last >= long(text.size())) last = long(text.size()) - 1;
    return last < first ? std::string() : text.substr(size_t(first), size_t(last - first + 1));
}

// Works through the copy of an entry line: each step finds the first ";" left and may
// consume it by turning it into ":".
class TEntryReader {
public:
    explicit TEntryReader(const std::string& line) : copy_(line) {}

    // The value between a key and the next ";", less `trim` characters on each side; false
    // when there is no ";" left or the key is missing.
    bool Field(const char* key, size_t keyLength, int trim, std::string& value) {
        size_t p = copy_.find(';');
        if (p == std::string::npos) return false;
        size_t k = key ? copy_.find(key) : 0;
        if (key && k == std::string::npos) return false;
        long first = key ? long(k + keyLength) + trim : 7;
        value = Range(copy_, first, long(p) - 1 - trim);
        return true;
    }
    void Consume() {
        size_t p = copy_.find(';');
        if (p != std::string::npos) copy_[p] = ':';
    }
    bool HasKeyAndSemicolon(const char* key) const {
        return copy_.find(';') != std::string::npos && copy_.find(key) != std::string::npos;
    }

private:
    std::string copy_;
};

// A number in decimal notation: a sign, digits with an optional fraction, an optional
// exponent. The C reader would also take "inf", "nan" and hexadecimal numbers.
bool IsDecimalNumber(const std::string& text) {
    size_t i = 0, n = text.size();
    auto digits = [&] {
        size_t start = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - start;
    };
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t whole = digits(), fraction = 0;
    if (i < n && text[i] == '.') {
        ++i;
        fraction = digits();
    }
    if (whole + fraction == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == n;
}

} // namespace

bool ReadSectionBoolean(const std::string& Text, bool& Value) {
    size_t first = Text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    std::string text = Text.substr(first, Text.find_last_not_of(' ') - first + 1);
    if (::strcasecmp(text.c_str(), "true") == 0) return Value = true, true;
    if (::strcasecmp(text.c_str(), "false") == 0) return Value = false, true;
    if (!IsDecimalNumber(text)) return false;
    Value = std::strtod(text.c_str(), nullptr) != 0;
    return true;
}

bool ReadTextureEntry(const std::string& Line, tTexSurface& Entry) {
    Entry = tTexSurface{};
    TEntryReader reader(Line);
    std::string value;
    if (reader.Field(nullptr, 0, 1, value)) Entry.Name = value;
    reader.Consume();
    if (reader.Field("Texture=", 8, 1, value)) Entry.Texture = value;
    reader.Consume();
    struct {
        const char* key;
        int32_t* field;
    } const numbers[] = {{"PosX=", &Entry.PosX},
                         {"PosY=", &Entry.PosY},
                         {"Width=", &Entry.Width},
                         {"Height=", &Entry.Height}};
    for (const auto& number : numbers) {
        if (reader.Field(number.key, std::strlen(number.key), 0, value))
            *number.field = ValInt(value);
        reader.Consume();
    }
    // Rotate may be left out: it consumes its ";" only when it is there.
    if (reader.HasKeyAndSemicolon("Rotate=")) {
        reader.Field("Rotate=", 7, 0, value);
        if (!ReadSectionBoolean(value, Entry.Rotate)) return false;
        reader.Consume();
    }
    if (reader.Field("Compress=", 9, 0, value) && !ReadSectionBoolean(value, Entry.Compress))
        return false;
    return true;
}

void TMainForm::ParseTextureTable(const std::vector<std::string>& Lines) {
    TexSurfaces.clear();
    SurfaceIndex.clear();
    IndexedSurfaces = 0;
    CopiedIndexed = false;
    TableStamp = NewStamp();
    size_t start = 0;
    while (start < Lines.size() && Lines[start] != kSectionStart) ++start;
    // The line right after the start line is never looked at.
    for (size_t i = start + 2; i < Lines.size(); ++i) {
        const std::string& line = Lines[i];
        if (line == kSectionEnd) break;
        if (line.empty() || line[0] != '{') continue;
        tTexSurface entry;
        if (!ReadTextureEntry(line, entry)) {
            std::string error = "TMainForm.ParseTextureTable a Boolean cannot be read in line " +
                                std::to_string(i + 1) + ": " + line;
            LogEngine->AddError(error);
            HaltAfterError(error);
        }
        TexSurfaces.push_back(entry);
    }
}

void TMainForm::IndexNewSurfaces() const {
    // The names are indexed as the table grows (entries are only appended), each by its first
    // entry.
    for (; IndexedSurfaces < TexSurfaces.size(); ++IndexedSurfaces) {
        const tTexSurface& entry = TexSurfaces[IndexedSurfaces];
        SurfaceIndex.emplace(entry.Name, int32_t(IndexedSurfaces));
        if (entry.SourceIndex != -1) CopiedIndexed = true;
    }
}

bool TMainForm::AnyCopiedSurface() const {
    IndexNewSurfaces();
    return CopiedIndexed;
}

int32_t TMainForm::IndexOfSurface(const std::string& Name) const {
    IndexNewSurfaces();
    auto found = SurfaceIndex.find(Name);
    return found == SurfaceIndex.end() ? -1 : found->second;
}

int32_t TMainForm::DublicateSurface(lua_State* L) {
    std::string name = ArgString(L, 1), source = ArgString(L, 2);
    if (IndexOfSurface(name) != -1) {
        LogEngine->AddWarning("TMainForm.DublicateSurface surface " + name + " alredy exist");
        return 0;
    }
    int32_t s = IndexOfSurface(source);
    if (s == -1) {
        LogEngine->AddWarning("TMainForm.DublicateSurface surface " + source + " not exist");
        return 0;
    }
    tTexSurface copy = TexSurfaces[size_t(s)];
    copy.SourceIndex = s;
    copy.Name = name;
    TexSurfaces.push_back(copy);
    return 0;
}
