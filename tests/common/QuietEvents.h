// A bundle's part that defines every event the host sends, doing nothing; later definitions
// in the same bundle replace the ones a test needs.
#pragma once

#include <string>

inline const std::string kQuietEvents = R"(
function A_Init() end
function A_Loading() end
function A_Update() end
function A_MouseMove() end
function A_MouseDown() end
function A_MouseUp() end
function A_MouseWhell() end
function A_KeyDown() end
function A_ChangeResolution() end
function A_WOptions_OK_MouseUp_fromCode() end
function A_PauseGame() end
function G_PauseGame() end
function G_RePause() end
function G_EndGame() end
)";
