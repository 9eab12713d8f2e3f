// The texts of resource loading that come from the scripts and the disk: the items of
// LoadPictures and the file patterns of the splash pictures.
#pragma once

#include <cstdint>
#include <string>

// One item of LoadPictures: name|texture|x|y|w|h|rotate, or the name of a table entry.
struct TPictureItem {
    std::string Name, Texture;
    int32_t X = -1, Y = -1, W = -1, H = -1;
    bool Rotate = false;
};

// Reads an item that names no table entry: fields that are missing keep their values; false
// when a number is no integer.
bool ReadPictureFields(const std::string& Item, TPictureItem& Picture);

// Windows file-search matching of one name, ignoring letter case: "*" any run, "?" one
// character, and a trailing ".*" also matches a name without an extension.
bool MatchesPattern(const std::string& anyName, const std::string& anyPattern);
