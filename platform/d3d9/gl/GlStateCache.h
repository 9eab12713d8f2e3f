// The GL state of one context as last set, so that setting what GL holds already costs a
// compare: bindings, scissor, colour mask, viewport, sampler, blending, program and its
// uniforms, vertex layout. Every call expects the context to be current.
#pragma once

#include "platform/d3d9/gl/DrawState.h"
#include "platform/d3d9/gl/GlFunctions.h"
#include "platform/d3d9/gl/GlPrograms.h"

#include <array>

namespace d3d9::gl {

class GlStateCache {
public:
    // The two vertex layouts: GlVertex, and LeanVertex.
    enum Layout { kFull = 0, kLean = 1 };

    explicit GlStateCache(const GlFunctions& gl) : gl_(gl) {}
    GlStateCache(const GlStateCache&) = delete;
    GlStateCache& operator=(const GlStateCache&) = delete;

    // Makes the sampler and sets GL to the values held here; the vertex arrays are the
    // caller's, each made with the index buffer it holds bound.
    void Reset(const std::array<GLuint, 2>& arrays, const std::array<GLuint, 2>& elements);
    void Delete();

    void BindFramebuffer(GLenum target, GLuint framebuffer);
    void BindTexture(GLuint texture);
    GLuint BoundTexture() const { return texture_; }
    void SetScissor(bool enabled, const std::array<GLint, 4>& box);
    void SetAlphaWrite(bool enabled);
    void SetSwapInterval(int interval);
    // The vertex array of a layout, with `elements` as its index buffer.
    void UseLayout(Layout layout, GLuint elements);

    // Everything of `state` but the vertices, with the uniforms of a lean batch from its
    // first vertex; false when the state cannot be drawn.
    bool Apply(const DrawState& state, bool lean, const GlVertex& first, GlPrograms& programs);

private:
    void ApplyTarget(const DrawState& state);
    void ApplySampler(const DrawState& state);
    void ApplyBlend(const DrawState& state);
    bool ApplyStages(const DrawState& state, bool lean, const GlVertex& first,
                     GlPrograms& programs);
    void UseProgram(GLuint program);

    const GlFunctions& gl_;
    DrawState current_; // what of a draw's state GL holds
    GLuint sampler_ = 0;
    GLuint program_ = 0, drawFramebuffer_ = 0, readFramebuffer_ = 0, texture_ = 0;
    bool scissorEnabled_ = false, alphaWrite_ = true;
    std::array<GLint, 4> scissorBox_{};
    int swapInterval_ = -1;
    std::array<GLuint, 2> arrays_{}, elements_{};
    GLuint boundArray_ = 0;
};

} // namespace d3d9::gl
