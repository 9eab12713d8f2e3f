#include "settings/AssArray.h"

#include "core/CUnit.h"
#include "core/HostSettings.h"
#include "core/KelLogEngine.h"
#include "core/SFunctions.h"
#include "platform/fs/Path.h"

#include <algorithm>

bool IsDeveloperPair(int32_t CodeA, int32_t CodeB) {
    int32_t first = 0, second = 0;
    return ReadDeveloperPair(HostSettings().DeveloperPair, first, second) && CodeA == first &&
           CodeB == second;
}

bool ReadDeveloperMarker(std::string_view FileBytes, int32_t& CodeA, int32_t& CodeB) {
    std::vector<std::string> lines = TextToLines(FileBytes);
    if (lines.size() != 1) return false;
    std::string_view line = lines[0];
    CodeA = ValInt(line.substr(0, 5));
    CodeB = ValInt(line.substr(std::min<size_t>(5, line.size()), 10));
    return true;
}

int32_t KeyGroup(std::string_view Key) {
    return Key.empty() ? 0 : ValInt(Key.substr(0, 1));
}

void tAssArray::Add(const std::string& Key, const std::string& Value) {
    if (IndexOf(Key) < 0) Items.push_back({Key, Value});
}

void tAssArray::AddLine(const std::string& Line) {
    size_t equals = Line.find('=');
    if (equals != std::string::npos) Add(Line.substr(0, equals), Line.substr(equals + 1));
}

void tAssArray::SetValue(const std::string& Key, const std::string& Value) {
    SetValueAt(IndexOf(Key), Value);
}

void tAssArray::SetValueAt(int32_t Index, const std::string& Value) {
    if (Index >= 0 && size_t(Index) < Items.size()) Items[size_t(Index)].Value = Value;
}

int32_t tAssArray::IndexOf(std::string_view Key) const {
    auto found = std::find_if(Items.begin(), Items.end(),
                              [&](const tAssItem& item) { return item.Key == Key; });
    return found == Items.end() ? -1 : int32_t(found - Items.begin());
}

bool tAssArray::IsExcluded(std::string_view Key) const {
    return std::find(Excluded.begin(), Excluded.end(), Key) != Excluded.end();
}

bool tAssArray::Scrambled() const {
    return !Plain && !IsDeveloperPair(CodeA, CodeB);
}

bool tAssArray::LoadFromFile(const std::string& FileName, int32_t Group) {
    if (!fsys::FileExists(FileName)) return true;
    std::string bytes;
    if (!fsys::ReadWholeFile(FileName, bytes)) return false;
    LoadFromBytes(bytes, Group);
    return true;
}

void tAssArray::LoadFromBytes(std::string_view Bytes, int32_t Group) {
    std::string text(Bytes);
    if (Scrambled()) {
        text = ScrambleStream(text, HostSettings().StoreKey);
        if (!IsPlainText(text)) {
            // Damaged, edited or scrambled under another key: the scripts learn of it.
            Items.push_back({"corrupt", "true"});
            Items.push_back({"corruptplayer", std::to_string(Group)});
            return;
        }
    }
    for (const std::string& line : TextToLines(text)) {
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            Items.push_back({});
        else
            Items.push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
}

namespace {

// A control byte in a line would end it early or fail the plain-text test of a scrambled
// file, losing every pair after it: it is written as a blank. A whole CR LF stays, as it
// reads back as a line break.
std::string StoredLine(const tAssItem& Item) {
    std::string line = Item.Key + "=" + Item.Value;
    bool changed = false;
    for (size_t i = 0; i < line.size(); ++i) {
        unsigned char c = line[i];
        if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n')
            ++i;
        else if (c < 32 && c != '\t')
            line[i] = ' ', changed = true;
    }
    if (changed)
        LogEngine->AddWarning("tAssArray " + Item.Key +
                              " holds a line break or control character, written as a blank");
    return line;
}

} // namespace

std::string tAssArray::Encode(const std::vector<const tAssItem*>& Pairs) const {
    std::string text;
    for (const tAssItem* item : Pairs) text.append(StoredLine(*item)).append("\r\n");
    return Scrambled() ? ScrambleStream(text, HostSettings().StoreKey) : text;
}

std::string tAssArray::FileBytes() const {
    std::vector<const tAssItem*> pairs;
    for (const tAssItem& item : Items)
        if (!UseExcluded || !IsExcluded(item.Key)) pairs.push_back(&item);
    return Encode(pairs);
}

bool tAssArray::SaveToFile(const std::string& FileName) const {
    return fsys::WriteWholeFile(FileName, FileBytes());
}

std::string tAssArray::GroupBytes(int32_t Group) const {
    std::vector<const tAssItem*> pairs;
    for (const tAssItem& item : Items) {
        int32_t group = KeyGroup(item.Key);
        if (group == Group || (Group > 0 && group == Group + 3)) pairs.push_back(&item);
    }
    return Encode(pairs);
}

void tAssArray::SaveGroupToFile(const std::string& FileName, int32_t Group) const {
    fsys::WriteWholeFile(FileName, GroupBytes(Group));
}
