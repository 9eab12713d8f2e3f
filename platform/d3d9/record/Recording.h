// What a recording object, its devices and their resources share: the adapter they offer,
// the results a test scripts for them, and the log of every call and draw.
#pragma once

#include "platform/d3d9/state/DeviceState.h"

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace d3d9::record {

struct Call {
    Call(std::string name, std::vector<int64_t> args = {}, const void* object = nullptr)
        : name(std::move(name)), args(std::move(args)), object(object) {}

    std::string name;             // the method, e.g. "SetRenderState"
    std::vector<int64_t> args;    // its numeric arguments in order
    const void* object = nullptr; // the texture, buffer or device passed or made, by identity
    D3DMATRIX matrix;             // the matrix of SetTransform
    HRESULT result = D3D_OK;
};

// One DrawPrimitive that drew: the state it drew with and the vertices it read.
struct Snapshot {
    size_t call = 0; // index of its DrawPrimitive in the calls
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    std::vector<FvfVertex> vertices;
    DeviceState state;

    // Vertex i after the world transform.
    Float4 WorldPosition(size_t i) const;
    // Stage 0 as the draw shaded with it.
    Stage EffectiveStage() const { return d3d9::EffectiveStage(state); }
};

// One DrawGlyphs that drew.
struct Text {
    std::string text;
    D3DCOLOR color = 0;
    std::vector<GlyphQuad> quads;
};

class Recording {
public:
    // The adapters the object offers; the mode list is offered exactly as given.
    UINT adapterCount = 1;
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes{desktop};

    // Results that the calls of a name give in turn, before they run: a failure skips the
    // call. Once a name's results are used up its calls run and give their own result.
    std::map<std::string, std::deque<HRESULT>, std::less<>> results;

    std::vector<Call> calls;
    std::vector<Snapshot> draws;
    std::vector<Text> texts;
    // Objects alive now, of those made through this recording.
    struct {
        int objects = 0, devices = 0, vertexBuffers = 0, textures = 0;
    } live;

    size_t Count(std::string_view name) const;

    // Logs a call: the scripted result if there is one and it fails, else perform's.
    template <class Perform> HRESULT Run(Call call, Perform&& perform) {
        HRESULT hr = NextResult(call.name);
        if (SUCCEEDED(hr)) hr = perform();
        call.result = hr;
        calls.push_back(std::move(call));
        return hr;
    }

private:
    HRESULT NextResult(std::string_view name);
};

} // namespace d3d9::record
