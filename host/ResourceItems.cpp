#include "host/ResourceItems.h"

#include "core/SFunctions.h"

bool ReadPictureFields(const std::string& Item, TPictureItem& Picture) {
    size_t bar = Item.find('|');
    Picture.Name = Item.substr(0, bar);
    std::string rest = bar == std::string::npos ? "" : Item.substr(bar + 1);
    // name|texture|x|y|w|h|rotate
    auto next = [&](std::string& field) {
        size_t at = rest.find('|');
        if (at == std::string::npos) return false;
        field = rest.substr(0, at);
        rest.erase(0, at + 1);
        return true;
    };
    std::string field;
    if (next(field)) Picture.Texture = field;
    int32_t* numbers[] = {&Picture.X, &Picture.Y, &Picture.W, &Picture.H};
    for (int32_t* number : numbers) {
        if (!next(field)) continue;
        if (!ReadWholeInt(field, *number)) return false;
    }
    Picture.Rotate = AsciiLower(rest) == "true";
    return true;
}

bool MatchesPattern(const std::string& anyName, const std::string& anyPattern) {
    std::string name = AsciiLower(anyName), pattern = AsciiLower(anyPattern);
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        pattern.resize(pattern.size() - 2);
    size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        // A "*" stays a wildcard even against a "*" in the name.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}
