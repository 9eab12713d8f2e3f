// A GL buffer that batches are written into one after the other: each write goes to storage
// that no draw still reads, without waiting for the GPU.
#pragma once

#include "platform/d3d9/gl/GlFunctions.h"

#include <cstddef>

namespace d3d9::gl {

class StreamBuffer {
public:
    explicit StreamBuffer(GLenum target) : target_(target) {}

    // Makes the buffer with room for `capacity` bytes and leaves it bound to its target.
    void Create(const GlFunctions& gl, size_t capacity);
    void Delete(const GlFunctions& gl);
    GLuint Name() const { return name_; }

    // Lets `fill` write `bytes` bytes into the buffer, at a multiple of `align` bytes, and
    // gives the offset of what it wrote; -1 when GL has no room. The buffer must be bound to
    // its target; `fill` gets the mapped storage and may keep no pointer into it.
    template <typename Fill>
    GLint Write(const GlFunctions& gl, size_t bytes, size_t align, Fill fill) {
        void* target = Map(gl, bytes, align);
        if (!target) return -1;
        fill(target);
        return Unmap(gl, bytes);
    }

private:
    void* Map(const GlFunctions& gl, size_t bytes, size_t align);
    GLint Unmap(const GlFunctions& gl, size_t bytes);

    GLenum target_;
    GLuint name_ = 0;
    size_t capacity_ = 0, used_ = 0; // in bytes
};

} // namespace d3d9::gl
