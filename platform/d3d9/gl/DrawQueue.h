// The draws waiting to become one GL draw: consecutive draws in equal state, with their
// vertices and primitives. A batch of quads alone needs no indices of its own; a batch whose
// vertices share w = 1, z and a colour of full or no channels is lean, drawn from LeanVertex.
#pragma once

#include "platform/d3d9/gl/DrawState.h"
#include "platform/d3d9/state/RefCounted.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace d3d9::gl {

// The indices of a quad's four vertices as a strip of two triangles lists them.
inline constexpr GLuint kQuad[] = {0, 1, 2, 2, 1, 3};

class DrawQueue {
public:
    DrawQueue();

    bool Empty() const { return size_ == 0; }
    // The number of the batch being gathered; each batch has a new one.
    uint64_t Batch() const { return batch_; }
    size_t Size() const { return size_; }
    const DrawState& State() const { return state_; }
    bool Lean() const { return lean_; }
    // Empty while the batch is quads alone.
    std::span<const GLuint> Indices() const { return indices_; }
    std::span<const GlVertex> Vertices() const { return {vertices_.get(), size_}; }

    // Queues a draw of `count` vertices in `state`, which the batch must take (an empty batch
    // takes any). `fill` writes the vertices into the span it is given, which lasts only
    // while it runs, and returns their primitives as indices into them; with none, the draw
    // leaves nothing queued.
    template <typename Fill> void Add(const DrawState& state, size_t count, Fill&& fill) {
        std::span<GlVertex> room = Reserve(state, count);
        Commit(room, fill(room));
    }
    void Clear();

private:
    std::span<GlVertex> Reserve(const DrawState& state, size_t count);
    void Commit(std::span<const GlVertex> added, std::span<const GLuint> indices);

    DrawState state_;
    ComPtr<IDirect3DTexture9> texture_; // kept alive until it has been drawn
    std::unique_ptr<GlVertex[]> vertices_;
    size_t size_ = 0, capacity_ = 0;
    std::vector<GLuint> indices_; // into the vertices; empty while all of them are quads
    bool lean_ = false;
    uint64_t batch_ = 0;
};

} // namespace d3d9::gl
