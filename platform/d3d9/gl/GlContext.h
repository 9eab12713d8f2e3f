// What the devices of one window share: its OpenGL context with the functions, the shader
// programs, the GL state as last set, the vertex streams and the batch of draws waiting to be
// drawn.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/gl/DrawQueue.h"
#include "platform/d3d9/gl/DrawState.h"
#include "platform/d3d9/gl/GlFunctions.h"
#include "platform/d3d9/gl/GlPrograms.h"
#include "platform/d3d9/gl/GlStateCache.h"
#include "platform/d3d9/gl/PresentPacer.h"
#include "platform/d3d9/gl/StreamBuffer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

struct SDL_Window;

namespace d3d9::gl {

class GlContext {
public:
    // The most vertices a batch gathers before it is drawn, a single larger draw aside: GL
    // draws a full batch while the CPU gathers the next.
    static constexpr size_t kBatchVertices = 1 << 14;

    // The context of a window, shared by everything made on it; null without an OpenGL 3.3
    // core context or when a function is missing.
    static std::shared_ptr<GlContext> Of(HWND window);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes the context current; every call below does so itself, and so must every user of
    // gl() before its own GL calls.
    void MakeCurrent() const;
    const GlFunctions& gl() const { return gl_; }
    SDL_Window* Window() const { return window_; }

    // Queues a draw of `count` vertices in `state`, as DrawQueue::Add does; what is queued is
    // drawn first when the state differs or the batch is full. Gives the number of the batch
    // the draw joined: a caller that queues the same state object again and names that batch
    // as `stateOf` saves the compare while the batch lasts.
    template <typename Fill>
    uint64_t Queue(const DrawState& state, size_t count, Fill&& fill, uint64_t stateOf = 0) {
        if (!queue_.Empty()) {
            const bool full = queue_.Size() + count > kBatchVertices;
            if (full || (queue_.Batch() != stateOf && !(state == queue_.State()))) {
                Flush();
                if (full) gl_.Flush();
            }
        }
        queue_.Add(state, count, std::forward<Fill>(fill));
        return queue_.Batch();
    }
    void Flush();
    // Forgets what is queued for a framebuffer that is going away.
    void Discard(GLuint framebuffer);

    // GL state, set only when it differs from the last value set.
    void BindFramebuffer(GLenum target, GLuint framebuffer);
    void BindTexture(GLuint texture);
    GLuint BoundTexture() const { return state_.BoundTexture(); }
    void SetScissor(bool enabled, const std::array<GLint, 4>& box);
    void SetAlphaWrite(bool enabled);
    void SetSwapInterval(int interval);
    // The window's presents, kept to the display's rate where the swap does not wait.
    PresentPacer& Pacer() { return pacer_; }

    uint64_t DrawCalls() const { return drawCalls_; }

private:
    GlContext(SDL_Window* window, void* context)
        : window_(window), context_(context), programs_(gl_), state_(gl_) {}
    bool Build();
    // The two vertex arrays, each with the index buffer it holds.
    void BuildLayouts();
    void DrawBatch();

    SDL_Window* window_;
    void* context_;
    GlFunctions gl_;
    bool loaded_ = false;
    GlPrograms programs_;
    GlStateCache state_;
    std::array<GLuint, 2> arrays_{};
    GLuint quadIndices_ = 0; // 16-bit, of kBatchVertices / 4 quads
    StreamBuffer vertices_{GL_ARRAY_BUFFER}, indices_{GL_ELEMENT_ARRAY_BUFFER};
    DrawQueue queue_;
    PresentPacer pacer_;
    uint64_t drawCalls_ = 0;
};

} // namespace d3d9::gl
