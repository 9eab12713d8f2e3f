// The current group and the product of the open groups' alphas, beside the stacks.
#pragma once

#include <cstdint>

extern int32_t CurrentGroup; // the group last begun or uncovered; -1 when none
extern double CurrentOffsetX, CurrentOffsetY;
extern double CurrentScaleX, CurrentScaleY;
extern double CurrentCenterX, CurrentCenterY;
extern double GroupAlpha;

// The current-group values back to no group: offset (0, 0), scale (1, 1), centre (-1, -1).
void ResetCurrentGroup();
