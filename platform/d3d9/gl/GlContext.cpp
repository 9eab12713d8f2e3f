#include "platform/d3d9/gl/GlContext.h"

#include "platform/d3d9/Reports.h"
#include "platform/d3d9/gl/GlTexture.h"

#include <SDL2/SDL_video.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace d3d9::gl {

namespace {

// Direct3D samples pixel centres at integer coordinates, OpenGL at +0.5: every position moves
// half a pixel right and down. It also moves 1/256 pixel up and left, below any picture's
// precision, so that centres on a left or top edge fall inside and centres on a right or
// bottom edge outside, as on Direct3D, whatever the driver's own rule for ties.
constexpr float kShift = 0.5f - 1.0f / 256;

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
uniform vec2 shift; // of a pixel, in normalised coordinates
out vec4 diffuse;
out vec2 coordinates;
void main() {
    // Direct3D's clip space has 0 <= z <= w, OpenGL's -w <= z <= w.
    gl_Position = vec4(position.xy + shift * position.w, 2.0 * position.z - position.w, position.w);
    diffuse = color;
    coordinates = uv;
}
)";

// The same positions for vertices with w = 1 and one z, and no colour attribute.
const char* const kLeanVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 2) in vec2 uv;
uniform vec2 shift;
uniform float depth;
out vec2 coordinates;
void main() {
    gl_Position = vec4(position + shift, 2.0 * depth - 1.0, 1.0);
    coordinates = uv;
}
)";

// Direct3D's stage-0 arguments as GLSL: on stage 0 the current colour is the diffuse colour,
// and the temporary register, which nothing writes, holds 0.
std::string Argument(DWORD argument) {
    switch (argument) {
    case D3DTA_DIFFUSE:
    case D3DTA_CURRENT: return "diffuse";
    case D3DTA_TEXTURE: return "texel";
    case D3DTA_TFACTOR: return "factor";
    }
    return "vec4(0.0)";
}

std::string Operation(const StageOp& stage) {
    const std::string a = Argument(stage.arg1), b = Argument(stage.arg2);
    switch (stage.op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    case D3DTOP_MODULATE: return "(" + a + " * " + b + ")";
    case D3DTOP_ADD: return "min(" + a + " + " + b + ", vec4(1.0))";
    }
    return "diffuse"; // disabled, and operations not emulated
}

// A fragment shader that does one set-up of stage 0 and nothing else, so that the driver
// shades no more than it must. Without a texture no effective stage reads the texel.
std::string FragmentShader(const StageOp& color, const StageOp& alpha, bool textured, bool lean) {
    return std::string("#version 330 core\n") +
           (lean ? "uniform vec4 diffuse;\n" : "in vec4 diffuse;\n") + R"(in vec2 coordinates;
uniform sampler2D image;
uniform vec4 factor;
out vec4 result;
void main() {
    vec4 texel = )" +
           (textured ? "texture(image, coordinates)" : "vec4(1.0)") + ";\n    result = vec4(" +
           Operation(color) + ".rgb, " + Operation(alpha) + ".a);\n}\n";
}

// The most vertices a batch gathers before it is drawn, a single larger draw aside: GL draws a
// full batch while the CPU gathers the next. The streams hold a few batches, with at most
// three indices a vertex, and grow for a larger draw.
constexpr size_t kBatchVertices = 1 << 14, kStreamVertices = 4 * kBatchVertices;

// A strip of four vertices as Expand lists it.
constexpr std::array<GLuint, 6> kQuad{0, 1, 2, 2, 1, 3};

bool IsQuad(size_t count, const GLuint* indices, size_t indexCount) {
    return count == 4 && indexCount == kQuad.size() &&
           std::equal(kQuad.begin(), kQuad.end(), indices);
}

// A colour the shader receives exactly, whether read from a vertex or from a uniform.
bool FullOrNone(D3DCOLOR color) {
    for (int shift = 0; shift < 32; shift += 8) {
        const D3DCOLOR channel = (color >> shift) & 0xFF;
        if (channel != 0 && channel != 0xFF) return false;
    }
    return true;
}

void SetColor(const GlFunctions& gl, GLint location, D3DCOLOR c) {
    gl.Uniform4f(location, float((c >> 16) & 0xFF) / 255, float((c >> 8) & 0xFF) / 255,
                 float(c & 0xFF) / 255, float(c >> 24) / 255);
}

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

GLuint GlContext::Compile(GLenum kind, const char* source) {
    GLuint shader = gl_.CreateShader(kind);
    gl_.ShaderSource(shader, 1, &source, nullptr);
    gl_.CompileShader(shader);
    GLint compiled = 0;
    gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char log[1024] = "";
        gl_.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        d3d9::ReportError(std::string("GL shader does not compile: ") + log);
        gl_.DeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint GlContext::Link(GLuint vertex, const std::string& fragmentSource) {
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource.c_str());
    if (!fragment) return 0;
    GLuint program = gl_.CreateProgram();
    gl_.AttachShader(program, vertex);
    gl_.AttachShader(program, fragment);
    gl_.LinkProgram(program);
    gl_.DeleteShader(fragment);
    GLint linked = 0;
    gl_.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        gl_.DeleteProgram(program);
        return 0;
    }
    return program;
}

GlContext::Program* GlContext::ProgramOf(const ProgramKey& key) {
    auto found = programs_.find(key);
    if (found != programs_.end()) return &found->second;
    Program program;
    program.name = Link(key.lean ? leanVertexShader_ : vertexShader_,
                        FragmentShader(key.color, key.alpha, key.textured, key.lean));
    if (!program.name) return nullptr;
    program.shift = gl_.GetUniformLocation(program.name, "shift");
    program.factor = gl_.GetUniformLocation(program.name, "factor");
    program.depth = gl_.GetUniformLocation(program.name, "depth");
    program.diffuse = gl_.GetUniformLocation(program.name, "diffuse");
    // GL starts every uniform at 0, the values held here.
    return &programs_.emplace(key, program).first->second;
}

void GlContext::UseProgram(GLuint program) {
    if (program == program_) return;
    gl_.UseProgram(program);
    program_ = program;
}

bool GlContext::Build() {
    MakeCurrent();
    if (!(loaded_ = gl_.Load())) return false;
    vertexShader_ = Compile(GL_VERTEX_SHADER, kVertexShader);
    leanVertexShader_ = Compile(GL_VERTEX_SHADER, kLeanVertexShader);
    if (!vertexShader_ || !leanVertexShader_ || !ProgramOf(ProgramKey{})) return false;

    // Each vertex array keeps an index buffer bound; the vertex buffer stays bound.
    for (Layout& layout : layouts_) gl_.GenVertexArrays(1, &layout.array);
    gl_.BindVertexArray(boundArray_ = layouts_[1].array);
    std::vector<GLushort> quads;
    for (GLushort first = 0; first < kBatchVertices; first += 4)
        for (GLuint index : kQuad) quads.push_back(GLushort(first + index));
    gl_.GenBuffers(1, &quadIndices_);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, layouts_[1].elements = quadIndices_);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(GLushort)),
                   quads.data(), GL_STATIC_DRAW);
    const auto leanStride = GLsizei(sizeof(LeanVertex));
    gl_.GenBuffers(1, &vertices_.name);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vertices_.name);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, leanStride, nullptr);
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, leanStride,
                            reinterpret_cast<void*>(offsetof(LeanVertex, u)));

    gl_.BindVertexArray(boundArray_ = layouts_[0].array);
    vertices_.capacity = kStreamVertices * sizeof(GlVertex);
    indices_.capacity = 3 * kStreamVertices * sizeof(GLuint);
    gl_.GenBuffers(1, &indices_.name);
    layouts_[0].elements = indices_.name;
    for (StreamBuffer* stream : {&vertices_, &indices_}) {
        gl_.BindBuffer(stream->target, stream->name);
        gl_.BufferData(stream->target, GLsizeiptr(stream->capacity), nullptr, GL_STREAM_DRAW);
    }
    const auto stride = GLsizei(sizeof(GlVertex));
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<void*>(offsetof(GlVertex, color)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(GlVertex, u)));

    // GL from here on holds exactly what current_ and the shadows say.
    gl_.GenSamplers(1, &sampler_);
    gl_.BindSampler(0, sampler_);
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, current_.magFilter);
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, current_.minFilter);
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, current_.wrapU);
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, current_.wrapV);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.Viewport(0, 0, 0, 0);
    gl_.UseProgram(0);
    gl_.Disable(GL_BLEND);
    gl_.BlendFunc(current_.sourceBlend, current_.destBlend);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Scissor(0, 0, 0, 0);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.Disable(GL_CULL_FACE); // culling happens on the CPU
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_DITHER);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return gl_.GetError() == GL_NO_ERROR;
}

GlContext::~GlContext() {
    Contexts().erase(context_);
    if (!loaded_) return;
    MakeCurrent();
    gl_.DeleteSamplers(1, &sampler_);
    gl_.DeleteBuffers(1, &vertices_.name);
    gl_.DeleteBuffers(1, &indices_.name);
    gl_.DeleteBuffers(1, &quadIndices_);
    for (Layout& layout : layouts_) gl_.DeleteVertexArrays(1, &layout.array);
    for (auto& [key, program] : programs_) gl_.DeleteProgram(program.name);
    gl_.DeleteShader(vertexShader_);
    gl_.DeleteShader(leanVertexShader_);
}

GlVertex* GlContext::Queue(const DrawState& state, size_t count) {
    const bool full = !queue_.empty() && queue_.size() + count > kBatchVertices;
    if (full || (!queue_.empty() && !(state == queuedState_))) {
        Flush();
        if (full) gl_.Flush();
    }
    if (queue_.empty()) {
        queuedState_ = state;
        queuedTexture_ = ComPtr<IDirect3DTexture9>::Share(state.texture);
    }
    queue_.resize(queue_.size() + count);
    return queue_.data() + queue_.size() - count;
}

void GlContext::Queued(size_t count, const GLuint* indices, size_t indexCount) {
    const size_t base = queue_.size() - count;
    if (indexCount == 0) {
        queue_.resize(base);
        return;
    }
    const GlVertex* vertices = queue_.data() + base;
    if (base == 0) queuedLean_ = FullOrNone(vertices[0].color);
    const GlVertex& first = queue_[0];
    queuedLean_ = queuedLean_ && std::all_of(vertices, vertices + count, [&](const GlVertex& v) {
                      return v.w == 1 && v.z == first.z && v.color == first.color;
                  });
    if (queuedIndices_.empty()) { // all quads so far
        if (IsQuad(count, indices, indexCount)) return;
        for (size_t quad = 0; quad < base; quad += 4)
            for (GLuint index : kQuad) queuedIndices_.push_back(GLuint(quad) + index);
    }
    for (size_t i = 0; i < indexCount; ++i) queuedIndices_.push_back(GLuint(base) + indices[i]);
}

void GlContext::Flush() {
    if (queue_.empty()) return;
    MakeCurrent();
    if (Apply(queuedState_, queuedLean_)) DrawQueue();
    queue_.clear();
    queuedIndices_.clear();
    queuedTexture_ = {};
}

void GlContext::DrawQueue() {
    const bool quads = queuedIndices_.empty();
    UseLayout(queuedLean_, quads ? quadIndices_ : indices_.name);
    GLint first;
    size_t stride;
    if (queuedLean_) {
        lean_.resize(queue_.size());
        for (size_t i = 0; i < queue_.size(); ++i) {
            const GlVertex& v = queue_[i];
            lean_[i] = {v.x, v.y, v.u, v.v};
        }
        stride = sizeof(LeanVertex);
        first = Stream(vertices_, lean_.data(), lean_.size() * stride, stride);
    } else {
        stride = sizeof(GlVertex);
        first = Stream(vertices_, queue_.data(), queue_.size() * stride, stride);
    }
    if (first < 0) return;
    GLint offset = 0;
    GLsizei count = GLsizei(queue_.size() / 4 * kQuad.size());
    GLenum type = GL_UNSIGNED_SHORT;
    if (!quads) {
        offset = Stream(indices_, queuedIndices_.data(), queuedIndices_.size() * sizeof(GLuint),
                        sizeof(GLuint));
        if (offset < 0) return;
        count = GLsizei(queuedIndices_.size());
        type = GL_UNSIGNED_INT;
    }
    gl_.DrawElementsBaseVertex(queuedState_.mode, count, type,
                               reinterpret_cast<void*>(intptr_t(offset)),
                               GLint(size_t(first) / stride));
    ++drawCalls_;
}

void GlContext::UseLayout(bool lean, GLuint elements) {
    Layout& layout = layouts_[lean ? 1 : 0];
    if (boundArray_ != layout.array) gl_.BindVertexArray(boundArray_ = layout.array);
    if (layout.elements != elements)
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, layout.elements = elements);
}

void GlContext::Discard(GLuint framebuffer) {
    if (queue_.empty() || queuedState_.framebuffer != framebuffer) return;
    queue_.clear();
    queuedIndices_.clear();
    queuedTexture_ = {};
}

GLint GlContext::Stream(StreamBuffer& stream, const void* data, size_t bytes, size_t align) {
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    stream.used = (stream.used + align - 1) / align * align;
    if (bytes > stream.capacity) {
        stream.capacity = bytes;
        gl_.BufferData(stream.target, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
        stream.used = 0;
    } else if (stream.used + bytes > stream.capacity) {
        // Start over in fresh storage; draws still reading the old one keep it.
        access |= GL_MAP_INVALIDATE_BUFFER_BIT;
        stream.used = 0;
    } else {
        access |= GL_MAP_INVALIDATE_RANGE_BIT;
    }
    void* target =
        gl_.MapBufferRange(stream.target, GLintptr(stream.used), GLsizeiptr(bytes), access);
    if (!target) {
        d3d9::ReportError("GL stream buffer out of memory: a batch of draws is lost");
        return -1;
    }
    std::memcpy(target, data, bytes);
    gl_.UnmapBuffer(stream.target);
    auto offset = GLint(stream.used);
    stream.used += bytes;
    return offset;
}

bool GlContext::Apply(const DrawState& state, bool lean) {
    ApplyTarget(state);
    ApplySampler(state);
    ApplyBlend(state);
    return ApplyStages(state, lean);
}

void GlContext::ApplyTarget(const DrawState& state) {
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, state.framebuffer);
    if (state.width != current_.width || state.height != current_.height) {
        gl_.Viewport(0, 0, state.width, state.height);
        current_.width = state.width;
        current_.height = state.height;
    }
    SetScissor(state.scissor, state.scissorBox);
    SetAlphaWrite(state.writeAlpha);
}

void GlContext::ApplySampler(const DrawState& state) {
    BindTexture(state.texture ? static_cast<GlTexture*>(state.texture)->Name() : 0);
    auto set = [&](GLenum name, GLint value, GLint& held) {
        if (value == held) return;
        gl_.SamplerParameteri(sampler_, name, value);
        held = value;
    };
    set(GL_TEXTURE_MAG_FILTER, state.magFilter, current_.magFilter);
    set(GL_TEXTURE_MIN_FILTER, state.minFilter, current_.minFilter);
    set(GL_TEXTURE_WRAP_S, state.wrapU, current_.wrapU);
    set(GL_TEXTURE_WRAP_T, state.wrapV, current_.wrapV);
}

bool GlContext::ApplyStages(const DrawState& state, bool lean) {
    Program* program = ProgramOf({state.color, state.alpha, state.texture != nullptr, lean});
    if (!program) return false;
    UseProgram(program->name);
    if (state.width != program->width || state.height != program->height) {
        gl_.Uniform2f(program->shift, 2 * kShift / float(state.width),
                      -2 * kShift / float(state.height));
        program->width = state.width;
        program->height = state.height;
    }
    if (state.factor != program->factorValue) {
        SetColor(gl_, program->factor, state.factor);
        program->factorValue = state.factor;
    }
    if (!lean) return true;
    const GlVertex& first = queue_[0];
    if (first.color != program->diffuseValue) {
        SetColor(gl_, program->diffuse, first.color);
        program->diffuseValue = first.color;
    }
    if (first.z != program->depthValue) {
        gl_.Uniform1f(program->depth, first.z);
        program->depthValue = first.z;
    }
    return true;
}

void GlContext::ApplyBlend(const DrawState& state) {
    if (state.blend != current_.blend) {
        if (state.blend)
            gl_.Enable(GL_BLEND);
        else
            gl_.Disable(GL_BLEND);
        current_.blend = state.blend;
    }
    if (state.sourceBlend != current_.sourceBlend || state.destBlend != current_.destBlend) {
        gl_.BlendFunc(state.sourceBlend, state.destBlend);
        current_.sourceBlend = state.sourceBlend;
        current_.destBlend = state.destBlend;
    }
}

void GlContext::BindFramebuffer(GLenum target, GLuint framebuffer) {
    bool draw = target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER;
    bool read = target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER;
    if ((!draw || drawFramebuffer_ == framebuffer) && (!read || readFramebuffer_ == framebuffer))
        return;
    MakeCurrent();
    gl_.BindFramebuffer(target, framebuffer);
    if (draw) drawFramebuffer_ = framebuffer;
    if (read) readFramebuffer_ = framebuffer;
}

void GlContext::BindTexture(GLuint texture) {
    if (texture == texture_) return;
    MakeCurrent();
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    texture_ = texture;
}

void GlContext::SetScissor(bool enabled, const std::array<GLint, 4>& box) {
    MakeCurrent();
    if (enabled != scissorEnabled_) {
        if (enabled)
            gl_.Enable(GL_SCISSOR_TEST);
        else
            gl_.Disable(GL_SCISSOR_TEST);
        scissorEnabled_ = enabled;
    }
    if (enabled && box != scissorBox_) {
        gl_.Scissor(box[0], box[1], box[2], box[3]);
        scissorBox_ = box;
    }
}

void GlContext::SetAlphaWrite(bool enabled) {
    if (enabled == alphaWrite_) return;
    MakeCurrent();
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, enabled ? GL_TRUE : GL_FALSE);
    alphaWrite_ = enabled;
}

void GlContext::SetSwapInterval(int interval) {
    if (interval == swapInterval_) return;
    MakeCurrent();
    SDL_GL_SetSwapInterval(interval);
    swapInterval_ = interval;
}

} // namespace d3d9::gl
