#include "settings/ParamText.h"

std::vector<std::string> TextItems(std::string_view Text) {
    std::vector<std::string> items;
    for (size_t end; (end = Text.find(';')) != std::string_view::npos; Text.remove_prefix(end + 1))
        items.emplace_back(Text.substr(0, end));
    return items;
}

void RebuildFromItems(tAssArray& Store, std::string_view Text) {
    Store.Clear();
    for (const std::string& item : TextItems(Text)) {
        size_t start = item.find_first_not_of("\t\r\n");
        if (start != std::string::npos) Store.AddLine(item.substr(start));
    }
}

std::string ExtractParamValue(std::string_view Key, std::string_view Text) {
    size_t found = Text.find(Key);
    if (found == std::string_view::npos) return {};
    size_t start = found + Key.size() + 1;
    if (start >= Text.size()) return {};
    std::string_view rest = Text.substr(start);
    return std::string(rest.substr(0, rest.find(';')));
}

std::string ProfileText(const tAssArray& Store) {
    std::string text;
    for (const tAssItem& item : Store.Items)
        text.append(item.Key).append("!").append(item.Value).append("!");
    return text;
}
