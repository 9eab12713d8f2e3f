// The group and clip stacks: filled by the host's script functions, read by every draw.
#pragma once

#include <string>
#include <vector>

// A named transform; the centre (-1, -1) means none.
struct tGroup {
    std::string Name;
    double OffsetX = 0, OffsetY = 0;
    double ScaleX = 1, ScaleY = 1;
    double Alpha = 1;
    double CenterX = -1, CenterY = -1;
};

struct TDoubleRect {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const TDoubleRect&) const = default;
};

// A named clip rectangle: as given, in back-buffer pixels, and intersected with those below.
struct tClipRect {
    std::string Name;
    TDoubleRect ScreenRect;
    TDoubleRect ArgRect;
    TDoubleRect EffectiveRect;
};

// Index 0 is the outermost group; the last clip rectangle is the top.
extern std::vector<tGroup> GroupStack;
extern std::vector<tClipRect> ClipStack;
