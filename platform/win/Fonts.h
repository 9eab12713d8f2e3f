// The faces the platform draws its own text with: the message boxes and the D3DX font.
#pragma once

namespace win {

constexpr const char* kRegularFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

} // namespace win
