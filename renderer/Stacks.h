// The group and clip stacks: filled by the host's script functions, read by every draw.
#pragma once

#include "platform/d3dx/D3DX9.h"
#include "renderer/Matrices.h"

#include <cstdint>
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

// Both stacks, the current group and the groups' product of alphas. The current values are
// the host's to keep: the splash draw replaces the stack under them.
struct TStacks {
    std::vector<tGroup> GroupStack;   // index 0 is the outermost group
    std::vector<tClipRect> ClipStack; // the last entry is the top
    int32_t CurrentGroup = -1;        // the group last begun or uncovered; -1 when none
    double CurrentOffsetX = 0, CurrentOffsetY = 0;
    double CurrentScaleX = 1, CurrentScaleY = 1;
    double CurrentCenterX = -1, CurrentCenterY = -1;
    double GroupAlpha = 1;

    // The current-group values back to no group: offset (0, 0), scale (1, 1), centre (-1, -1).
    void ResetCurrentGroup();
    // The entry at index becomes the current group, its values the current ones.
    void MakeCurrent(size_t index);
    // m followed by the open groups, innermost first, each scaling when its scale is not 1
    // and then offsetting; aboutCentre scales a group with a centre about that centre.
    D3DXMATRIX World(const TWorldMatrix& m, bool aboutCentre) const {
        return GroupStack.empty() ? m.Matrix() : GroupedWorld(m, aboutCentre);
    }
    // Whether an open group scales.
    bool Scales() const;
    // Makes the effective rectangle of the top clip entry, each edge rounded with halves to
    // the even neighbour, the device's scissor; with no entry the device is left as it is.
    void SetClipScissor(IDirect3DDevice9& Device) const;

private:
    D3DXMATRIX GroupedWorld(TWorldMatrix m, bool aboutCentre) const;
};

extern TStacks Stacks;
