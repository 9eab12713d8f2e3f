#include "host/Groups.h"

#include "host/main.h"
#include "renderer/KelTextureEngine3D.h"
#include "renderer/Matrices.h"
#include "renderer/Stacks.h"

#include "script/ScriptArgs.h"
#include <algorithm>

int32_t CurrentGroup = -1;
double CurrentOffsetX = 0, CurrentOffsetY = 0;
double CurrentScaleX = 1, CurrentScaleY = 1;
double CurrentCenterX = -1, CurrentCenterY = -1;
double GroupAlpha = 1;

namespace {

double ProductOfAlphas() {
    double product = 1;
    for (const tGroup& group : GroupStack) product *= group.Alpha;
    return product;
}

template <typename Entry>
long FirstNamed(const std::vector<Entry>& stack, const std::string& name) {
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i].Name == name) return long(i);
    return -1;
}

// The mouse in the space of a group; a scale of 0 gives 0 (the value serves the overlay).
double InGroup(double mouse, double offset, double scale) {
    return scale != 0 ? (mouse - offset) / scale : 0;
}

// Each entry's rectangle intersected with those below it; an empty intersection stays as it
// comes out.
void ComputeEffectiveRects() {
    for (size_t i = 0; i < ClipStack.size(); ++i) {
        const TDoubleRect& own = ClipStack[i].ScreenRect;
        if (i == 0) {
            ClipStack[i].EffectiveRect = own;
            continue;
        }
        const TDoubleRect& below = ClipStack[i - 1].EffectiveRect;
        ClipStack[i].EffectiveRect = {std::max(own.X1, below.X1), std::max(own.Y1, below.Y1),
                                      std::min(own.X2, below.X2), std::min(own.Y2, below.Y2)};
    }
}

// The open groups' scales and offsets as one matrix, innermost first; centres play no part.
D3DXMATRIX ClipTransform() {
    D3DXMATRIX m = Identity();
    for (auto g = GroupStack.rbegin(); g != GroupStack.rend(); ++g) {
        if (g->ScaleX != 1 || g->ScaleY != 1) m = Multiply(m, Scaling(g->ScaleX, g->ScaleY));
        if (g->OffsetX != 0 || g->OffsetY != 0)
            m = Multiply(m, Translation(g->OffsetX, g->OffsetY));
    }
    return m;
}

} // namespace

void ResetCurrentGroup() {
    CurrentOffsetX = CurrentOffsetY = 0;
    CurrentScaleX = CurrentScaleY = 1;
    CurrentCenterX = CurrentCenterY = -1;
}

int32_t TMainForm::GroupBegin(lua_State* L) {
    ResetCurrentGroup();
    int count = lua_gettop(L);
    tGroup group;
    group.Name = ArgString(L, 1);
    double* values[] = {&CurrentOffsetX, &CurrentOffsetY, &CurrentScaleX, &CurrentScaleY,
                        &group.Alpha,    &CurrentCenterX, &CurrentCenterY};
    for (int i = 0; i < 7 && i + 2 <= count; ++i) *values[i] = ArgNumber(L, i + 2);
    group.OffsetX = CurrentOffsetX;
    group.OffsetY = CurrentOffsetY;
    group.ScaleX = CurrentScaleX;
    group.ScaleY = CurrentScaleY;
    group.CenterX = CurrentCenterX;
    group.CenterY = CurrentCenterY;

    long index = FirstNamed(GroupStack, group.Name);
    if (index >= 0) {
        GroupStack[size_t(index)] = group;
    } else {
        GroupStack.push_back(group);
        index = long(GroupStack.size()) - 1;
    }
    CurrentGroup = int32_t(index);

    const tGroup& top = GroupStack.back();
    GroupMouseX = InGroup(PrevMouseX, top.OffsetX, top.ScaleX);
    GroupMouseY = InGroup(PrevMouseY, top.OffsetY, top.ScaleY);
    GroupAlpha = ProductOfAlphas();
    return 0;
}

int32_t TMainForm::GroupEnd(lua_State* L) {
    if (CurrentGroup == -1) return 0;
    long index = FirstNamed(GroupStack, ArgString(L, 1));
    if (index >= 0) GroupStack.erase(GroupStack.begin() + index);
    if (GroupStack.empty()) {
        CurrentGroup = -1;
        CurrentOffsetX = CurrentOffsetY = 0;
        CurrentScaleX = CurrentScaleY = 1;
    } else {
        const tGroup& last = GroupStack.back();
        CurrentGroup = int32_t(GroupStack.size()) - 1;
        CurrentOffsetX = last.OffsetX;
        CurrentOffsetY = last.OffsetY;
        CurrentScaleX = last.ScaleX;
        CurrentScaleY = last.ScaleY;
        CurrentCenterX = last.CenterX;
        CurrentCenterY = last.CenterY;
    }
    GroupAlpha = ProductOfAlphas();
    return 0;
}

int32_t TMainForm::ClipRectBegin(lua_State* L) {
    TKelSurfaceEngine3D* engine = SurfaceEngine.get();
    if (!engine) return 0;
    TSize target = engine->ProjectionSize();
    double maxW = target.Width, maxH = target.Height, rx = 1, ry = 1;
    if (engine->FullScreen) {
        // Before the device there may be no size at all, and no ratio to the screen.
        rx = maxW != 0 ? engine->FullScreenSize.Width / maxW : 0;
        ry = maxH != 0 ? engine->FullScreenSize.Height / maxH : 0;
    }
    int count = lua_gettop(L);
    TDoubleRect arg{0, 0, maxW, maxH};
    double* values[] = {&arg.X1, &arg.Y1, &arg.X2, &arg.Y2};
    for (int i = 0; i < 4 && i + 2 <= count; ++i) *values[i] = ArgNumber(L, i + 2);

    D3DXMATRIX m = ClipTransform();
    // At least 0, then at most the limit (a negative limit wins).
    auto limit = [](double v, double most) { return std::min(std::max(v, 0.0), most); };
    auto transform = [&](double x, double y, double& outX, double& outY) {
        outX = limit((x * m.m[0][0] + y * m.m[1][0] + m.m[3][0]) * rx, maxW * rx);
        outY = limit((x * m.m[0][1] + y * m.m[1][1] + m.m[3][1]) * ry, maxH * ry);
    };
    TDoubleRect screen;
    transform(arg.X1, arg.Y1, screen.X1, screen.Y1);
    transform(arg.X2, arg.Y2, screen.X2, screen.Y2);
    if (!(screen.X1 < screen.X2) || !(screen.Y1 < screen.Y2)) return 0; // empty: ignored

    std::string name = ArgString(L, 1);
    long index = FirstNamed(ClipStack, name);
    if (index >= 0) ClipStack.erase(ClipStack.begin() + index);
    ClipStack.push_back({name, screen, arg, {}});
    ComputeEffectiveRects();
    return 0;
}

int32_t TMainForm::ClipRectEnd(lua_State* L) {
    long index = FirstNamed(ClipStack, ArgString(L, 1));
    if (index >= 0) ClipStack.erase(ClipStack.begin() + index);
    ComputeEffectiveRects();
    return 0;
}
