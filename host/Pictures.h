// The picture table: every picture the scripts can load and draw, and where it lies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tTexSurface {
    std::string Name;    // the picture's name, and its renderer surface's once loaded
    std::string Texture; // texture file name without extension
    int32_t PosX = 0, PosY = 0, Width = 0, Height = 0;
    bool Compress = false;
    bool Rotate = false; // stored turned by 90 degrees in the texture
    bool FreeStream = false;
    int32_t SourceIndex = -1; // the entry a duplicate copies; -1 for an entry of its own
    bool Loaded = false;
};

// Reads one entry line of the texture section; false when one of its Booleans cannot be
// read.
bool ReadTextureEntry(const std::string& Line, tTexSurface& Entry);

// A Boolean text of the section: a number (any value but 0 is true), or "True" or "False" in
// any letter case; false when it is none of these.
bool ReadSectionBoolean(const std::string& Text, bool& Value);
