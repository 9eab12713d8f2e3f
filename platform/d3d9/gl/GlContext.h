// What the devices of one window share: its OpenGL context with the functions, the shader
// programs, the vertex stream, the GL state as last set (so unchanged state costs nothing),
// and the batch of vertices waiting to be drawn.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/gl/GlFunctions.h"
#include "platform/d3d9/gl/PresentPacer.h"
#include "platform/d3d9/state/DeviceState.h"
#include "platform/d3d9/state/RefCounted.h"

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace d3d9::gl {

// A vertex as the shader reads it: the position in Direct3D's clip space (0 <= z <= w).
struct GlVertex {
    float x, y, z, w;
    D3DCOLOR color;
    float u, v;
};

// A vertex of a lean batch, whose vertices share w = 1, z and a colour of full or no
// channels: those go to the shader as uniforms, the same values it would have read.
struct LeanVertex {
    float x, y, u, v;
};

// Everything one GL draw depends on. Consecutive draws with equal state become one draw.
struct DrawState {
    GLuint framebuffer = 0;
    GLsizei width = 0, height = 0; // of the framebuffer
    bool writeAlpha = true;        // false for back buffers without alpha
    GLenum mode = GL_TRIANGLES;
    IDirect3DTexture9* texture = nullptr; // a GlTexture of this context, or none
    GLint magFilter = GL_NEAREST, minFilter = GL_NEAREST, wrapU = GL_REPEAT, wrapV = GL_REPEAT;
    StageOp color, alpha; // of stage 0, as it shades
    D3DCOLOR factor = 0;
    bool blend = false;
    GLenum sourceBlend = GL_ONE, destBlend = GL_ZERO;
    bool scissor = false;
    std::array<GLint, 4> scissorBox{}; // GL's x, y, width, height
    bool operator==(const DrawState&) const = default;
};

class GlContext {
public:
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

    // Room at the end of the queue for the `count` vertices of a draw in `state`, to be
    // written there and followed by Queued; what is queued is drawn first when the state
    // differs.
    GlVertex* Queue(const DrawState& state, size_t count);
    // Queues the primitives that `indices` make of the `count` vertices just written; without
    // any the vertices leave the queue.
    void Queued(size_t count, const GLuint* indices, size_t indexCount);
    void Flush();
    // Forgets what is queued for a framebuffer that is going away.
    void Discard(GLuint framebuffer);

    // GL state, set only when it differs from the last value set.
    void BindFramebuffer(GLenum target, GLuint framebuffer);
    void BindTexture(GLuint texture);
    GLuint BoundTexture() const { return texture_; }
    void SetScissor(bool enabled, const std::array<GLint, 4>& box);
    void SetAlphaWrite(bool enabled);
    void SetSwapInterval(int interval);
    // The window's presents, kept to the display's rate where the swap does not wait.
    PresentPacer& Pacer() { return pacer_; }

    uint64_t DrawCalls() const { return drawCalls_; }

private:
    // A fragment program for one set-up of stage 0, with the values its uniforms hold.
    struct ProgramKey {
        StageOp color, alpha;
        bool textured = false;
        bool lean = false; // reads LeanVertex

        auto operator<=>(const ProgramKey&) const = default;
    };
    struct Program {
        GLuint name = 0;
        GLint shift = -1, factor = -1, depth = -1, diffuse = -1;
        GLsizei width = 0, height = 0; // the shift is half a pixel of these
        D3DCOLOR factorValue = 0, diffuseValue = 0;
        float depthValue = 0;
    };

    GlContext(SDL_Window* window, void* context) : window_(window), context_(context) {}
    bool Build();
    GLuint Compile(GLenum kind, const char* source);
    GLuint Link(GLuint vertex, const std::string& fragment);
    // Null when the program does not build.
    Program* ProgramOf(const ProgramKey& key);
    void UseProgram(GLuint program);
    // False when the state cannot be drawn.
    bool Apply(const DrawState& state, bool lean);
    void ApplySampler(const DrawState& state);
    bool ApplyStages(const DrawState& state, bool lean);
    void DrawQueue();
    // The vertex layout and index buffer of the next draw.
    void UseLayout(bool lean, GLuint elements);
    void ApplyBlend(const DrawState& state);
    void ApplyTarget(const DrawState& state);
    // A buffer that batches are copied into one after the other.
    struct StreamBuffer {
        GLenum target;
        GLuint name = 0;
        size_t capacity = 0, used = 0; // in bytes
    };
    // Copies into the stream at a multiple of `align` bytes: the offset of the copy there, -1
    // when GL has no room.
    GLint Stream(StreamBuffer& stream, const void* data, size_t bytes, size_t align);

    SDL_Window* window_;
    void* context_;
    GlFunctions gl_;
    bool loaded_ = false;
    GLuint vertexShader_ = 0, leanVertexShader_ = 0, sampler_ = 0;
    // The vertex arrays of GlVertex and of LeanVertex, with the index buffer each holds.
    struct Layout {
        GLuint array = 0, elements = 0;
    };
    std::array<Layout, 2> layouts_{};
    GLuint boundArray_ = 0;
    GLuint quadIndices_ = 0; // 16-bit, of kBatchVertices / 4 quads drawn as strips
    std::map<ProgramKey, Program> programs_;
    StreamBuffer vertices_{GL_ARRAY_BUFFER}, indices_{GL_ELEMENT_ARRAY_BUFFER};

    DrawState queuedState_;
    ComPtr<IDirect3DTexture9> queuedTexture_; // kept alive until it has been drawn
    std::vector<GlVertex> queue_;
    std::vector<GLuint> queuedIndices_; // into queue_; empty while all of it is quads
    bool queuedLean_ = false;
    std::vector<LeanVertex> lean_;

    // What GL holds now; Build sets GL to these values.
    DrawState current_;
    GLuint program_ = 0, drawFramebuffer_ = 0, readFramebuffer_ = 0, texture_ = 0;
    bool scissorEnabled_ = false, alphaWrite_ = true;
    std::array<GLint, 4> scissorBox_{};
    int swapInterval_ = -1;
    PresentPacer pacer_;
    uint64_t drawCalls_ = 0;
};

} // namespace d3d9::gl
