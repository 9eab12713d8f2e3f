// The shader programs of one context: a fragment program for each set-up of stage 0 and vertex
// layout, made on first use and kept, so that no program branches on uniforms.
#pragma once

#include "platform/d3d9/gl/GlFunctions.h"
#include "platform/d3d9/state/DeviceState.h"

#include <compare>
#include <map>
#include <string>

namespace d3d9::gl {

class GlPrograms {
public:
    struct Key {
        StageOp color, alpha;
        bool textured = false;
        bool lean = false; // reads LeanVertex

        auto operator<=>(const Key&) const = default;
    };
    // A program with the values its uniforms hold.
    struct Program {
        GLuint name = 0;
        GLint shift = -1, factor = -1, depth = -1, diffuse = -1;
        GLsizei width = 0, height = 0; // the shift is half a pixel of these
        D3DCOLOR factorValue = 0, diffuseValue = 0;
        float depthValue = 0;
    };

    explicit GlPrograms(const GlFunctions& gl) : gl_(gl) {}
    GlPrograms(const GlPrograms&) = delete;
    GlPrograms& operator=(const GlPrograms&) = delete;

    // The vertex shaders and the program of the default state; false when one does not build.
    bool Build();
    // Deletes every shader and program; the context must be current.
    void Delete();
    // Null when the program does not build.
    Program* Of(const Key& key);

private:
    GLuint Compile(GLenum kind, const char* source);
    GLuint Link(GLuint vertex, const std::string& fragment);

    const GlFunctions& gl_;
    GLuint vertexShader_ = 0, leanVertexShader_ = 0;
    std::map<Key, Program> programs_;
};

} // namespace d3d9::gl
