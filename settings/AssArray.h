// The ordered key/value store of the game parameters and the player profile, and its files:
// one "key=value" line per pair, plain or scrambled under the store key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct tAssItem {
    std::string Key;
    std::string Value;
    bool operator==(const tAssItem&) const = default;
};

// True when the two numbers are the developer pair of the settings.
bool IsDeveloperPair(int32_t CodeA, int32_t CodeB);

// The two numbers of a developer marker file of exactly one line: its characters 1 to 5 and
// 6 to 15. False, and the numbers unchanged, for any other number of lines.
bool ReadDeveloperMarker(std::string_view FileBytes, int32_t& CodeA, int32_t& CodeB);

class tAssArray {
public:
    tAssArray() = default;
    virtual ~tAssArray() = default;

    std::vector<tAssItem> Items; // keys are not unique in general; lookups take the first
    int32_t CodeA = 0;
    int32_t CodeB = 0;
    bool Plain = false;
    std::vector<std::string> Excluded; // keys that SaveToFile leaves out when UseExcluded
    bool UseExcluded = false;

    // Appends the pair unless some pair has exactly this key.
    virtual void Add(const std::string& Key, const std::string& Value);
    // Splits at the first "=" and adds; a line without "=" adds nothing.
    virtual void AddLine(const std::string& Line);
    // Changes the first pair of the key; never adds.
    virtual void SetValue(const std::string& Key, const std::string& Value);
    virtual void SetValueAt(int32_t Index, const std::string& Value);

    void Clear() { Items.clear(); }
    int32_t IndexOf(std::string_view Key) const;
    bool IsExcluded(std::string_view Key) const;
    bool Scrambled() const;

    // Appends the pairs of the file; a missing file changes nothing. False when a file that
    // exists cannot be read. Group only names the file in the damage marker.
    bool LoadFromFile(const std::string& FileName, int32_t Group);
    // The same from the file's bytes.
    void LoadFromBytes(std::string_view Bytes, int32_t Group);
    // False when the file could not be written.
    bool SaveToFile(const std::string& FileName) const;
    // Writes the pairs of one key group; a failure leaves the file as it was.
    void SaveGroupToFile(const std::string& FileName, int32_t Group) const;
    // The file's bytes for the pairs of one key group.
    std::string GroupBytes(int32_t Group) const;

    // The file's bytes for the pairs chosen (every pair, less the excluded when UseExcluded).
    std::string FileBytes() const;

private:
    std::string Encode(const std::vector<const tAssItem*>& Pairs) const;
};

// The key group of a pair: the digit of the key's first character, 0 for any other
// character and for an empty key.
int32_t KeyGroup(std::string_view Key);
