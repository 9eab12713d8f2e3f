#include "host/Groups.h"

#include "host/main.h"
#include "renderer/Stacks.h"
#include "script/ScriptArgs.h"

std::vector<tGroup> GroupStack;
std::vector<tClipRect> ClipStack;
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
