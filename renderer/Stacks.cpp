#include "renderer/Stacks.h"

#include "renderer/Matrices.h"

#include <algorithm>

// Defined beside the renderer that reads them, so that it links without the host.
TStacks Stacks;

namespace {

bool Scaled(const tGroup& g) {
    return g.ScaleX != 1 || g.ScaleY != 1;
}

} // namespace

void TStacks::ResetCurrentGroup() {
    CurrentOffsetX = CurrentOffsetY = 0;
    CurrentScaleX = CurrentScaleY = 1;
    CurrentCenterX = CurrentCenterY = -1;
}

void TStacks::MakeCurrent(size_t index) {
    const tGroup& g = GroupStack[index];
    CurrentGroup = int32_t(index);
    CurrentOffsetX = g.OffsetX;
    CurrentOffsetY = g.OffsetY;
    CurrentScaleX = g.ScaleX;
    CurrentScaleY = g.ScaleY;
    CurrentCenterX = g.CenterX;
    CurrentCenterY = g.CenterY;
}

D3DXMATRIX TStacks::GroupedWorld(TWorldMatrix m, bool aboutCentre) const {
    for (auto g = GroupStack.rbegin(); g != GroupStack.rend(); ++g) {
        bool centred = aboutCentre && (g->CenterX != -1 || g->CenterY != -1);
        if (centred) m.Translate(-g->CenterX, -g->CenterY);
        if (Scaled(*g)) m.Scale(g->ScaleX, g->ScaleY);
        if (centred) m.Translate(g->CenterX, g->CenterY);
        if (g->OffsetX != 0 || g->OffsetY != 0) m.Translate(g->OffsetX, g->OffsetY);
    }
    return m.Matrix();
}

bool TStacks::Scales() const {
    return std::any_of(GroupStack.begin(), GroupStack.end(), Scaled);
}

void TStacks::SetClipScissor(IDirect3DDevice9& Device) const {
    if (ClipStack.empty()) return;
    const TDoubleRect& r = ClipStack.back().EffectiveRect;
    RECT scissor{RoundToInt(r.X1), RoundToInt(r.Y1), RoundToInt(r.X2), RoundToInt(r.Y2)};
    Device.SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    Device.SetScissorRect(&scissor);
}
