#include "platform/d3d9/gl/GlContext.h"

#include <SDL2/SDL_video.h>

#include <cstring>
#include <map>
#include <span>
#include <vector>

namespace d3d9::gl {

namespace {

// The streams hold a few batches, with at most three indices a vertex, and grow for a larger
// draw.
constexpr size_t kStreamVertices = 4 * GlContext::kBatchVertices;

// Kept past the end of static lifetimes: a device held by a static object goes after it.
std::map<void*, std::weak_ptr<GlContext>>& Contexts() {
    static auto* contexts = new std::map<void*, std::weak_ptr<GlContext>>;
    return *contexts;
}

} // namespace

std::shared_ptr<GlContext> GlContext::Of(HWND window) {
    SDL_Window* sdl = SdlWindowOf(window);
    void* context = GlContextOf(window);
    if (!IsWindow(window) || !sdl || !context) return nullptr;
    std::weak_ptr<GlContext>& slot = Contexts()[context];
    if (auto existing = slot.lock()) return existing;
    std::shared_ptr<GlContext> made(new GlContext(sdl, context));
    if (!made->Build()) return nullptr;
    slot = made;
    return made;
}

void GlContext::MakeCurrent() const {
    SDL_GL_MakeCurrent(window_, context_);
}

bool GlContext::Build() {
    MakeCurrent();
    if (!(loaded_ = gl_.Load()) || !programs_.Build()) return false;
    BuildLayouts();
    // GL from here on holds exactly what the state cache says.
    state_.Reset(arrays_, {indices_.Name(), quadIndices_});
    return gl_.GetError() == GL_NO_ERROR;
}

void GlContext::BuildLayouts() {
    for (GLuint& array : arrays_) gl_.GenVertexArrays(1, &array);
    // Lean batches: the quad indices, and the vertex buffer read as LeanVertex.
    gl_.BindVertexArray(arrays_[GlStateCache::kLean]);
    std::vector<GLushort> quads;
    for (GLushort first = 0; first < kBatchVertices; first += 4)
        for (GLuint index : kQuad) quads.push_back(GLushort(first + index));
    gl_.GenBuffers(1, &quadIndices_);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(GLushort)),
                   quads.data(), GL_STATIC_DRAW);
    vertices_.Create(gl_, kStreamVertices * sizeof(GlVertex)); // stays bound
    const auto leanStride = GLsizei(sizeof(LeanVertex));
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, leanStride, nullptr);
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, leanStride,
                            reinterpret_cast<void*>(offsetof(LeanVertex, u)));

    // Other batches: the index stream, and the vertex buffer read as GlVertex.
    gl_.BindVertexArray(arrays_[GlStateCache::kFull]);
    indices_.Create(gl_, 3 * kStreamVertices * sizeof(GLuint));
    gl_.BindBuffer(GL_ARRAY_BUFFER, vertices_.Name());
    const auto stride = GLsizei(sizeof(GlVertex));
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<void*>(offsetof(GlVertex, color)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(GlVertex, u)));
}

GlContext::~GlContext() {
    Contexts().erase(context_);
    if (!loaded_) return;
    MakeCurrent();
    state_.Delete();
    vertices_.Delete(gl_);
    indices_.Delete(gl_);
    gl_.DeleteBuffers(1, &quadIndices_);
    for (GLuint& array : arrays_) gl_.DeleteVertexArrays(1, &array);
    programs_.Delete();
}

void GlContext::Flush() {
    if (queue_.Empty()) return;
    MakeCurrent();
    if (state_.Apply(queue_.State(), queue_.Lean(), queue_.Vertices()[0], programs_)) DrawBatch();
    queue_.Clear();
}

void GlContext::DrawBatch() {
    const std::span<const GlVertex> batch = queue_.Vertices();
    const std::span<const GLuint> indices = queue_.Indices();
    const bool quads = indices.empty(), lean = queue_.Lean();
    state_.UseLayout(lean ? GlStateCache::kLean : GlStateCache::kFull,
                     quads ? quadIndices_ : indices_.Name());
    const size_t stride = lean ? sizeof(LeanVertex) : sizeof(GlVertex);
    const GLint first = vertices_.Write(gl_, batch.size() * stride, stride, [&](void* target) {
        if (!lean) {
            std::memcpy(target, batch.data(), batch.size_bytes());
            return;
        }
        auto* out = static_cast<LeanVertex*>(target);
        for (const GlVertex& v : batch) *out++ = {v.x, v.y, v.u, v.v};
    });
    if (first < 0) return;
    GLint offset = 0;
    GLsizei count = GLsizei(batch.size() / 4 * std::size(kQuad));
    GLenum type = GL_UNSIGNED_SHORT;
    if (!quads) {
        offset = indices_.Write(gl_, indices.size_bytes(), sizeof(GLuint), [&](void* target) {
            std::memcpy(target, indices.data(), indices.size_bytes());
        });
        if (offset < 0) return;
        count = GLsizei(indices.size());
        type = GL_UNSIGNED_INT;
    }
    gl_.DrawElementsBaseVertex(queue_.State().mode, count, type,
                               reinterpret_cast<void*>(intptr_t(offset)),
                               GLint(size_t(first) / stride));
    ++drawCalls_;
}

void GlContext::Discard(GLuint framebuffer) {
    if (!queue_.Empty() && queue_.State().framebuffer == framebuffer) queue_.Clear();
}

void GlContext::BindFramebuffer(GLenum target, GLuint framebuffer) {
    MakeCurrent();
    state_.BindFramebuffer(target, framebuffer);
}

void GlContext::BindTexture(GLuint texture) {
    MakeCurrent();
    state_.BindTexture(texture);
}

void GlContext::SetScissor(bool enabled, const std::array<GLint, 4>& box) {
    MakeCurrent();
    state_.SetScissor(enabled, box);
}

void GlContext::SetAlphaWrite(bool enabled) {
    MakeCurrent();
    state_.SetAlphaWrite(enabled);
}

void GlContext::SetSwapInterval(int interval) {
    MakeCurrent();
    state_.SetSwapInterval(interval);
}

} // namespace d3d9::gl
