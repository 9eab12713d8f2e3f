#include "platform/d3d9/state/DeviceState.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace d3d9 {

namespace {

bool ReadsTexture(const StageOp& stage) {
    if (stage.op == D3DTOP_DISABLE) return false;
    return (stage.arg1 == D3DTA_TEXTURE && stage.op != D3DTOP_SELECTARG2) ||
           (stage.arg2 == D3DTA_TEXTURE && stage.op != D3DTOP_SELECTARG1);
}

// A row of a matrix, or a point, as four floats that SIMD units work on at once. Every
// operation on it gives the same floats as the same operation on each of its elements.
using Row = float __attribute__((vector_size(16)));

Row RowOf(const float (&row)[4]) {
    Row r;
    std::memcpy(&r, row, sizeof r);
    return r;
}

// Bit for bit: a view whose zeros have a sign takes the full product.
bool IsIdentity(const D3DMATRIX& m) {
    static const D3DMATRIX identity = IdentityMatrix();
    return std::memcmp(&m, &identity, sizeof m) == 0;
}

// A finite value times 0 is 0, any other NaN, and NaN stays NaN in a sum.
bool IsFinite(const D3DMATRIX& m) {
    const Row sum =
        RowOf(m.m[0]) * 0.0f + RowOf(m.m[1]) * 0.0f + RowOf(m.m[2]) * 0.0f + RowOf(m.m[3]) * 0.0f;
    return sum[0] + sum[1] + sum[2] + sum[3] == 0;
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
    const Row b0 = RowOf(b.m[0]), b1 = RowOf(b.m[1]), b2 = RowOf(b.m[2]), b3 = RowOf(b.m[3]);
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i) {
        const Row row = a.m[i][0] * b0 + a.m[i][1] * b1 + a.m[i][2] * b2 + a.m[i][3] * b3;
        std::memcpy(r.m[i], &row, sizeof row);
    }
    return r;
}

Float4 TransformPoint(float x, float y, float z, const D3DMATRIX& m) {
    const Row p = x * RowOf(m.m[0]) + y * RowOf(m.m[1]) + z * RowOf(m.m[2]) + RowOf(m.m[3]);
    return {p[0], p[1], p[2], p[3]};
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
