// Direct3D 9's device state as the CPU keeps it, with the defaults of a new or reset device,
// and the matrix arithmetic that the transforms use.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <array>
#include <compare>
#include <cstddef>

namespace d3d9 {

constexpr size_t kRenderStateCount = 256;
constexpr size_t kStageCount = 8;
constexpr size_t kStageStateCount = 33;
constexpr size_t kSamplerCount = 16;
constexpr size_t kSamplerStateCount = 14;

struct Float4 {
    float x = 0, y = 0, z = 0, w = 0;
};

D3DMATRIX IdentityMatrix();
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);           // a × b
Float4 TransformPoint(float x, float y, float z, const D3DMATRIX& m); // (x, y, z, 1) × m

struct DeviceState {
    std::array<DWORD, kRenderStateCount> renderStates{};
    std::array<std::array<DWORD, kStageStateCount>, kStageCount> stageStates{};
    std::array<std::array<DWORD, kSamplerStateCount>, kSamplerCount> samplerStates{};
    D3DMATRIX world = IdentityMatrix(), view = IdentityMatrix(), projection = IdentityMatrix();
    RECT scissor;
    // Which objects are bound, by identity only: the device holds their references.
    std::array<IDirect3DBaseTexture9*, kStageCount> textures{};
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT streamOffset = 0, streamStride = 0;
    DWORD fvf = 0;

    DWORD RenderState(D3DRENDERSTATETYPE state) const { return renderStates[state]; }
    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const {
        return stageStates[stage][type];
    }
    DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const {
        return samplerStates[sampler][type];
    }
    // Null for a transform the device does not keep.
    const D3DMATRIX* Transform(D3DTRANSFORMSTATETYPE type) const;
    D3DMATRIX* Transform(D3DTRANSFORMSTATETYPE type);
};

// (world × view) × projection. An identity view is left out when every element of the world
// is finite: the product is then the same but for the sign of zeros, which no pixel shows.
D3DMATRIX WorldViewProjection(const DeviceState& state);

// A texture stage's operation and its two arguments, Direct3D's numbers.
struct StageOp {
    DWORD op = D3DTOP_DISABLE, arg1 = D3DTA_TEXTURE, arg2 = D3DTA_CURRENT;
    auto operator<=>(const StageOp&) const = default;
};

// What stage 0 computes, for colour and for alpha.
struct Stage {
    StageOp color, alpha;
    bool operator==(const Stage&) const = default;
};

// Stage 0 as it shades with the state's texture. Without a texture an operation that reads
// it selects the current colour instead, as Direct3D 9's drivers do, for colour and alpha
// each; a disabled colour operation disables the whole stage.
Stage EffectiveStage(const DeviceState& state);

// The state of a device made or reset with these parameters: Direct3D 9's defaults, and the
// scissor rectangle over the whole back buffer.
DeviceState DefaultState(const D3DPRESENT_PARAMETERS& params);

} // namespace d3d9
