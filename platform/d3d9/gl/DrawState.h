// What one GL draw is made of: its vertices as the shaders read them and the state it is
// drawn in.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/state/DeviceState.h"

#include <GL/glcorearb.h>

#include <array>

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

    // Every draw compares its state with the queued one: member by member, without a call.
    bool operator==(const DrawState& o) const {
        return framebuffer == o.framebuffer && width == o.width && height == o.height &&
               writeAlpha == o.writeAlpha && mode == o.mode && texture == o.texture &&
               magFilter == o.magFilter && minFilter == o.minFilter && wrapU == o.wrapU &&
               wrapV == o.wrapV && color == o.color && alpha == o.alpha && factor == o.factor &&
               blend == o.blend && sourceBlend == o.sourceBlend && destBlend == o.destBlend &&
               scissor == o.scissor && scissorBox[0] == o.scissorBox[0] &&
               scissorBox[1] == o.scissorBox[1] && scissorBox[2] == o.scissorBox[2] &&
               scissorBox[3] == o.scissorBox[3];
    }
};

} // namespace d3d9::gl
