#include "platform/d3d9/gl/GlStateCache.h"

#include "platform/d3d9/gl/GlTexture.h"

#include <SDL2/SDL_video.h>

namespace d3d9::gl {

namespace {

// Direct3D samples pixel centres at integer coordinates, OpenGL at +0.5: every position moves
// half a pixel right and down. It also moves 1/256 pixel up and left, below any picture's
// precision, so that centres on a left or top edge fall inside and centres on a right or
// bottom edge outside, as on Direct3D, whatever the driver's own rule for ties.
constexpr float kShift = 0.5f - 1.0f / 256;

void SetColor(const GlFunctions& gl, GLint location, D3DCOLOR c) {
    gl.Uniform4f(location, float((c >> 16) & 0xFF) / 255, float((c >> 8) & 0xFF) / 255,
                 float(c & 0xFF) / 255, float(c >> 24) / 255);
}

} // namespace

void GlStateCache::Reset(const std::array<GLuint, 2>& arrays,
                         const std::array<GLuint, 2>& elements) {
    arrays_ = arrays;
    elements_ = elements;
    gl_.BindVertexArray(boundArray_ = arrays_[kFull]);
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
}

void GlStateCache::Delete() {
    gl_.DeleteSamplers(1, &sampler_);
    sampler_ = 0;
}

void GlStateCache::BindFramebuffer(GLenum target, GLuint framebuffer) {
    bool draw = target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER;
    bool read = target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER;
    if ((!draw || drawFramebuffer_ == framebuffer) && (!read || readFramebuffer_ == framebuffer))
        return;
    gl_.BindFramebuffer(target, framebuffer);
    if (draw) drawFramebuffer_ = framebuffer;
    if (read) readFramebuffer_ = framebuffer;
}

void GlStateCache::BindTexture(GLuint texture) {
    if (texture == texture_) return;
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    texture_ = texture;
}

void GlStateCache::SetScissor(bool enabled, const std::array<GLint, 4>& box) {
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

void GlStateCache::SetAlphaWrite(bool enabled) {
    if (enabled == alphaWrite_) return;
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, enabled ? GL_TRUE : GL_FALSE);
    alphaWrite_ = enabled;
}

void GlStateCache::SetSwapInterval(int interval) {
    if (interval == swapInterval_) return;
    SDL_GL_SetSwapInterval(interval);
    swapInterval_ = interval;
}

void GlStateCache::UseLayout(Layout layout, GLuint elements) {
    if (boundArray_ != arrays_[layout]) gl_.BindVertexArray(boundArray_ = arrays_[layout]);
    if (elements_[layout] != elements)
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements_[layout] = elements);
}

bool GlStateCache::Apply(const DrawState& state, bool lean, const GlVertex& first,
                         GlPrograms& programs) {
    ApplyTarget(state);
    ApplySampler(state);
    ApplyBlend(state);
    return ApplyStages(state, lean, first, programs);
}

void GlStateCache::ApplyTarget(const DrawState& state) {
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, state.framebuffer);
    if (state.width != current_.width || state.height != current_.height) {
        gl_.Viewport(0, 0, state.width, state.height);
        current_.width = state.width;
        current_.height = state.height;
    }
    SetScissor(state.scissor, state.scissorBox);
    SetAlphaWrite(state.writeAlpha);
}

void GlStateCache::ApplySampler(const DrawState& state) {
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

void GlStateCache::ApplyBlend(const DrawState& state) {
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

bool GlStateCache::ApplyStages(const DrawState& state, bool lean, const GlVertex& first,
                               GlPrograms& programs) {
    GlPrograms::Program* program =
        programs.Of({state.color, state.alpha, state.texture != nullptr, lean});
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

void GlStateCache::UseProgram(GLuint program) {
    if (program == program_) return;
    gl_.UseProgram(program);
    program_ = program;
}

} // namespace d3d9::gl
