#include "platform/d3d9/gl/StreamBuffer.h"

#include "platform/d3d9/Reports.h"

namespace d3d9::gl {

void StreamBuffer::Create(const GlFunctions& gl, size_t capacity) {
    gl.GenBuffers(1, &name_);
    gl.BindBuffer(target_, name_);
    gl.BufferData(target_, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    capacity_ = capacity;
    used_ = 0;
}

void StreamBuffer::Delete(const GlFunctions& gl) {
    gl.DeleteBuffers(1, &name_);
    name_ = 0;
}

void* StreamBuffer::Map(const GlFunctions& gl, size_t bytes, size_t align) {
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    used_ = (used_ + align - 1) / align * align;
    if (bytes > capacity_) {
        capacity_ = bytes;
        gl.BufferData(target_, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
        used_ = 0;
    } else if (used_ + bytes > capacity_) {
        // Start over in fresh storage; draws still reading the old one keep it.
        access |= GL_MAP_INVALIDATE_BUFFER_BIT;
        used_ = 0;
    } else {
        access |= GL_MAP_INVALIDATE_RANGE_BIT;
    }
    void* target = gl.MapBufferRange(target_, GLintptr(used_), GLsizeiptr(bytes), access);
    if (!target) d3d9::ReportError("GL stream buffer out of memory: a batch of draws is lost");
    return target;
}

GLint StreamBuffer::Unmap(const GlFunctions& gl, size_t bytes) {
    gl.UnmapBuffer(target_);
    auto offset = GLint(used_);
    used_ += bytes;
    return offset;
}

} // namespace d3d9::gl
