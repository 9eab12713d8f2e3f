// What the renderer keeps for the whole process: the group and clip stacks (Stacks.h), which
// every draw reads where they are.
#pragma once

// Empties the stacks with no current group, then puts back core's and the platform's values
// (ResetCoreState).
void ResetRendererState();
