#include "host/Groups.h"
#include "host/main.h"
#include "renderer/KelTextureEngine3D.h"
#include "script/ScriptArgs.h"

namespace {

// Only the low 8 bits of a script integer count.
uint8_t Low8(int32_t value) {
    return uint8_t(value & 0xFF);
}

// A script alpha times the groups' alpha, rounded, 8-bit.
uint8_t GroupedAlpha(uint8_t alpha) {
    return Low8(ToInt32(alpha * GroupAlpha));
}

} // namespace

int32_t TMainForm::DrawLine(lua_State* L) {
    int count = lua_gettop(L);
    double x1 = ArgNumber(L, 1), y1 = ArgNumber(L, 2), x2 = ArgNumber(L, 3), y2 = ArgNumber(L, 4);
    int32_t color = count >= 5 ? ArgInt(L, 5) : 255;
    uint8_t alpha = count >= 6 ? Low8(ArgInt(L, 6)) : 255;
    bool filled = count >= 7 && ArgBool(L, 7);
    if (SurfaceEngine) SurfaceEngine->DrawLine(GroupedAlpha(alpha), color, x1, y1, x2, y2, filled);
    return 0;
}
