// The text forms in which the scripts hand over and receive the parameters and the profile.
#pragma once

#include "settings/AssArray.h"

#include <string>
#include <string_view>
#include <vector>

// The items of a text, each ended by ";"; the text after the last ";" is no item.
std::vector<std::string> TextItems(std::string_view Text);

// Empties the store and fills it from items of key "=" value: leading TAB, CR and LF of an
// item are dropped, an item without "=" is skipped, a repeated key keeps its first value.
void RebuildFromItems(tAssArray& Store, std::string_view Text);

// The value after the first occurrence of Key anywhere in Text: from one character past the
// key up to the next ";" or the end; empty when Text does not hold Key.
std::string ExtractParamValue(std::string_view Key, std::string_view Text);

// Every pair as key "!" value "!".
std::string ProfileText(const tAssArray& Store);
