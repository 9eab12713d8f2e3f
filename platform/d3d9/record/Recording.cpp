#include "platform/d3d9/record/Recording.h"

#include <algorithm>

namespace d3d9::record {

Float4 Snapshot::WorldPosition(size_t i) const {
    const FvfVertex& v = vertices.at(i);
    return TransformPoint(v.x, v.y, v.z, state.world);
}

size_t Recording::Count(std::string_view name) const {
    return size_t(std::count_if(calls.begin(), calls.end(),
                                [&](const Call& call) { return call.name == name; }));
}

HRESULT Recording::NextResult(std::string_view name) {
    auto scripted = results.find(name);
    if (scripted == results.end() || scripted->second.empty()) return D3D_OK;
    HRESULT result = scripted->second.front();
    scripted->second.pop_front();
    return result;
}

} // namespace d3d9::record
