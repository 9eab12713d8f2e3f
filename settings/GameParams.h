// How the host fills the game-parameter store at the per-user set-up.
#pragma once

#include "settings/AssArray.h"

#include <string>
#include <vector>

// The keys that the per-user "GameParams.txt" never receives back.
const std::vector<std::string>& ExcludedGameParams();

// Every pair of the key takes the value; nothing is added.
void SetEvery(tAssArray& Store, const std::string& Key, const std::string& Value);

// Each pair of the overrides, in order, sets every pair of its key in the store, or is added
// when the store has none.
void MergeOverrides(tAssArray& Store, const tAssArray& Overrides);

// A screen of at most 600 pixels in height plays in full screen only.
void FullscreenOnSmallScreen(tAssArray& Store, int ScreenHeight);
