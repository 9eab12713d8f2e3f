#include "platform/d3d9/state/DeviceState.h"

#include <cmath>
#include <utility>

namespace d3d9 {

namespace {

bool ReadsTexture(const StageOp& stage) {
    if (stage.op == D3DTOP_DISABLE) return false;
    return (stage.arg1 == D3DTA_TEXTURE && stage.op != D3DTOP_SELECTARG2) ||
           (stage.arg2 == D3DTA_TEXTURE && stage.op != D3DTOP_SELECTARG1);
}

bool IsIdentity(const D3DMATRIX& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m.m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    return true;
}

bool IsFinite(const D3DMATRIX& m) {
    for (const auto& row : m.m)
        for (float value : row)
            if (!std::isfinite(value)) return false;
    return true;
}

StageOp Untextured(const StageOp& stage) {
    return ReadsTexture(stage) ? StageOp{D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT} : stage;
}

} // namespace

D3DMATRIX IdentityMatrix() {
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
    return m;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
    return r;
}

Float4 TransformPoint(float x, float y, float z, const D3DMATRIX& m) {
    return {x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2],
            x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3]};
}

D3DMATRIX WorldViewProjection(const DeviceState& state) {
    if (IsIdentity(state.view) && IsFinite(state.world))
        return Multiply(state.world, state.projection);
    return Multiply(Multiply(state.world, state.view), state.projection);
}

const D3DMATRIX* DeviceState::Transform(D3DTRANSFORMSTATETYPE type) const {
    switch (type) {
    case D3DTS_WORLD: return &world;
    case D3DTS_VIEW: return &view;
    case D3DTS_PROJECTION: return &projection;
    }
    return nullptr;
}

D3DMATRIX* DeviceState::Transform(D3DTRANSFORMSTATETYPE type) {
    return const_cast<D3DMATRIX*>(std::as_const(*this).Transform(type));
}

Stage EffectiveStage(const DeviceState& state) {
    Stage stage{{state.StageState(0, D3DTSS_COLOROP), state.StageState(0, D3DTSS_COLORARG1),
                 state.StageState(0, D3DTSS_COLORARG2)},
                {state.StageState(0, D3DTSS_ALPHAOP), state.StageState(0, D3DTSS_ALPHAARG1),
                 state.StageState(0, D3DTSS_ALPHAARG2)}};
    if (!state.textures[0]) stage = {Untextured(stage.color), Untextured(stage.alpha)};
    if (stage.color.op == D3DTOP_DISABLE) stage.alpha = stage.color;
    return stage;
}

DeviceState DefaultState(const D3DPRESENT_PARAMETERS& params) {
    DeviceState s;
    auto& rs = s.renderStates;
    rs[D3DRS_ZENABLE] = params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ALPHABLENDENABLE] = FALSE;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_SCISSORTESTENABLE] = FALSE;
    for (size_t stage = 0; stage < kStageCount; ++stage) {
        auto& ts = s.stageStates[stage];
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    }
    for (auto& ss : s.samplerStates) {
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }
    s.scissor = {0, 0, LONG(params.BackBufferWidth), LONG(params.BackBufferHeight)};
    return s;
}

} // namespace d3d9
