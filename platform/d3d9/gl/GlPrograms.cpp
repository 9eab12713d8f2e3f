#include "platform/d3d9/gl/GlPrograms.h"

#include "platform/d3d9/Reports.h"

namespace d3d9::gl {

namespace {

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
std::string FragmentShader(const GlPrograms::Key& key) {
    return std::string("#version 330 core\n") +
           (key.lean ? "uniform vec4 diffuse;\n" : "in vec4 diffuse;\n") + R"(in vec2 coordinates;
uniform sampler2D image;
uniform vec4 factor;
out vec4 result;
void main() {
    vec4 texel = )" +
           (key.textured ? "texture(image, coordinates)" : "vec4(1.0)") + ";\n    result = vec4(" +
           Operation(key.color) + ".rgb, " + Operation(key.alpha) + ".a);\n}\n";
}

} // namespace

bool GlPrograms::Build() {
    vertexShader_ = Compile(GL_VERTEX_SHADER, kVertexShader);
    leanVertexShader_ = Compile(GL_VERTEX_SHADER, kLeanVertexShader);
    return vertexShader_ && leanVertexShader_ && Of(Key{});
}

void GlPrograms::Delete() {
    for (auto& [key, program] : programs_) gl_.DeleteProgram(program.name);
    programs_.clear();
    gl_.DeleteShader(vertexShader_);
    gl_.DeleteShader(leanVertexShader_);
    vertexShader_ = leanVertexShader_ = 0;
}

GLuint GlPrograms::Compile(GLenum kind, const char* source) {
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

GLuint GlPrograms::Link(GLuint vertex, const std::string& fragmentSource) {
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

GlPrograms::Program* GlPrograms::Of(const Key& key) {
    auto found = programs_.find(key);
    if (found != programs_.end()) return &found->second;
    Program program;
    program.name = Link(key.lean ? leanVertexShader_ : vertexShader_, FragmentShader(key));
    if (!program.name) return nullptr;
    program.shift = gl_.GetUniformLocation(program.name, "shift");
    program.factor = gl_.GetUniformLocation(program.name, "factor");
    program.depth = gl_.GetUniformLocation(program.name, "depth");
    program.diffuse = gl_.GetUniformLocation(program.name, "diffuse");
    // GL starts every uniform at 0, the values held here.
    return &programs_.emplace(key, program).first->second;
}

} // namespace d3d9::gl
