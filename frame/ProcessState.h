// What the frame keeps for the whole process: the pause count (D3DApp.h) and the frame timer
// (DXUtil.h). g_pD3DApp names the frame object that lives; its constructor and destructor
// keep it, so it is no value to put back.
#pragma once

// Puts the pause count back to 0 with the frame timer running from now, then the host's
// values and those of every layer below it (ResetHostState).
void ResetFrameState();
