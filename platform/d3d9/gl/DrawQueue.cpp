#include "platform/d3d9/gl/DrawQueue.h"

#include <algorithm>

namespace d3d9::gl {

namespace {

// The room a batch starts with; a larger draw makes more.
constexpr size_t kStartVertices = 1 << 14;

bool IsQuad(std::span<const GlVertex> vertices, std::span<const GLuint> indices) {
    return vertices.size() == 4 &&
           std::equal(indices.begin(), indices.end(), std::begin(kQuad), std::end(kQuad));
}

// A colour the shader receives exactly, whether read from a vertex or from a uniform.
bool FullOrNone(D3DCOLOR color) {
    for (int shift = 0; shift < 32; shift += 8) {
        const D3DCOLOR channel = (color >> shift) & 0xFF;
        if (channel != 0 && channel != 0xFF) return false;
    }
    return true;
}

} // namespace

DrawQueue::DrawQueue() : vertices_(new GlVertex[kStartVertices]), capacity_(kStartVertices) {}

std::span<GlVertex> DrawQueue::Reserve(const DrawState& state, size_t count) {
    if (size_ == 0) {
        ++batch_;
        state_ = state;
        texture_ = ComPtr<IDirect3DTexture9>::Share(state.texture);
    }
    if (size_ + count > capacity_) {
        capacity_ = std::max(2 * capacity_, size_ + count);
        std::unique_ptr<GlVertex[]> grown(new GlVertex[capacity_]);
        std::copy_n(vertices_.get(), size_, grown.get());
        vertices_ = std::move(grown);
    }
    size_ += count;
    return {vertices_.get() + size_ - count, count};
}

void DrawQueue::Commit(std::span<const GlVertex> added, std::span<const GLuint> indices) {
    const size_t base = size_t(added.data() - vertices_.get());
    if (indices.empty()) {
        size_ = base;
        return;
    }
    if (base == 0) lean_ = FullOrNone(added[0].color);
    const GlVertex& first = vertices_[0];
    lean_ = lean_ && std::all_of(added.begin(), added.end(), [&](const GlVertex& v) {
                return v.w == 1 && v.z == first.z && v.color == first.color;
            });
    if (indices_.empty()) { // all quads so far
        if (IsQuad(added, indices)) return;
        for (size_t quad = 0; quad < base; quad += 4)
            for (GLuint index : kQuad) indices_.push_back(GLuint(quad) + index);
    }
    for (GLuint index : indices) indices_.push_back(GLuint(base) + index);
}

void DrawQueue::Clear() {
    size_ = 0;
    indices_.clear();
    texture_ = {};
}

} // namespace d3d9::gl
