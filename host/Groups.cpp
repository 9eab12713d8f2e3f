#include "host/main.h"
#include "renderer/KelTextureEngine3D.h"
#include "renderer/Matrices.h"
#include "renderer/Stacks.h"

#include "script/ScriptArgs.h"
#include <algorithm>

namespace {

double ProductOfAlphas() {
    double product = 1;
    for (const tGroup& group : Stacks.GroupStack) product *= group.Alpha;
    return product;
}

template <typename Entry>
long FirstNamed(const std::vector<Entry>& stack, const std::string& name) {
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i].Name == name) return long(i);
    return -1;
}

template <typename Entry> void EraseFirstNamed(std::vector<Entry>& stack, const std::string& name) {
    long index = FirstNamed(stack, name);
    if (index >= 0) stack.erase(stack.begin() + index);
}

// The mouse in the space of a group; a scale of 0 gives 0 (the value serves the overlay).
double InGroup(double mouse, double offset, double scale) {
    return scale != 0 ? (mouse - offset) / scale : 0;
}

// Each entry's rectangle intersected with those below it; an empty intersection stays as it
// comes out.
void ComputeEffectiveRects() {
    std::vector<tClipRect>& stack = Stacks.ClipStack;
    for (size_t i = 0; i < stack.size(); ++i) {
        const TDoubleRect& own = stack[i].ScreenRect;
        if (i == 0) {
            stack[i].EffectiveRect = own;
            continue;
        }
        const TDoubleRect& below = stack[i - 1].EffectiveRect;
        stack[i].EffectiveRect = {std::max(own.X1, below.X1), std::max(own.Y1, below.Y1),
                                  std::min(own.X2, below.X2), std::min(own.Y2, below.Y2)};
    }
}

} // namespace

int32_t TMainForm::GroupBegin(lua_State* L) {
    int count = lua_gettop(L);
    tGroup group;
    group.Name = ArgString(L, 1);
    double* values[] = {&group.OffsetX, &group.OffsetY, &group.ScaleX, &group.ScaleY,
                        &group.Alpha,   &group.CenterX, &group.CenterY};
    for (int i = 0; i < 7 && i + 2 <= count; ++i) *values[i] = ArgNumber(L, i + 2);

    std::vector<tGroup>& stack = Stacks.GroupStack;
    long index = FirstNamed(stack, group.Name);
    if (index >= 0) {
        stack[size_t(index)] = group;
    } else {
        stack.push_back(group);
        index = long(stack.size()) - 1;
    }
    Stacks.MakeCurrent(size_t(index));

    const tGroup& top = stack.back();
    GroupMouseX = InGroup(PrevMouseX, top.OffsetX, top.ScaleX);
    GroupMouseY = InGroup(PrevMouseY, top.OffsetY, top.ScaleY);
    Stacks.GroupAlpha = ProductOfAlphas();
    return 0;
}

int32_t TMainForm::GroupEnd(lua_State* L) {
    if (Stacks.CurrentGroup == -1) return 0;
    std::vector<tGroup>& stack = Stacks.GroupStack;
    EraseFirstNamed(stack, ArgString(L, 1));
    if (stack.empty()) {
        // The centre stays what it was.
        Stacks.CurrentGroup = -1;
        Stacks.CurrentOffsetX = Stacks.CurrentOffsetY = 0;
        Stacks.CurrentScaleX = Stacks.CurrentScaleY = 1;
    } else {
        Stacks.MakeCurrent(stack.size() - 1);
    }
    Stacks.GroupAlpha = ProductOfAlphas();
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

    // Centres play no part.
    D3DXMATRIX m = Stacks.World(TWorldMatrix(Identity()), false);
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
    EraseFirstNamed(Stacks.ClipStack, name);
    Stacks.ClipStack.push_back({name, screen, arg, {}});
    ComputeEffectiveRects();
    return 0;
}

int32_t TMainForm::ClipRectEnd(lua_State* L) {
    EraseFirstNamed(Stacks.ClipStack, ArgString(L, 1));
    ComputeEffectiveRects();
    return 0;
}
