#include "platform/d3d9/gl/GlDevice.h"

#include "platform/d3d9/gl/GlTexture.h"

#include <SDL2/SDL_video.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <typeinfo>

namespace d3d9::gl {

namespace {

GLenum BlendFactor(DWORD blend, GLenum otherwise) {
    switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    }
    return otherwise;
}

// No mipmaps are made, so the mipmap filter plays no part.
GLint Filter(DWORD filter) {
    return filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST;
}

GLint Wrap(DWORD address) {
    switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    }
    return GL_REPEAT;
}

GLenum ModeOf(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: return GL_LINES;
    default: return GL_TRIANGLES;
    }
}

// Whether the cull mode drops a triangle, by its winding as seen on the screen.
bool Culled(const GlVertex& a, const GlVertex& b, const GlVertex& c, DWORD cull) {
    if (cull != D3DCULL_CW && cull != D3DCULL_CCW) return false;
    // Twice the signed area in normalised coordinates (Y up), times w for w of each vertex:
    // positive when the vertices run counter-clockwise.
    double area = double(a.x) * (double(b.y) * c.w - double(c.y) * b.w) -
                  double(a.y) * (double(b.x) * c.w - double(c.x) * b.w) +
                  double(a.w) * (double(b.x) * c.y - double(c.x) * b.y);
    return cull == D3DCULL_CCW ? area > 0 : area < 0;
}

// What decides which pixels a primitive covers beyond its vertices.
struct Coverage {
    DWORD cull;
    bool lastPixel;
    float width, height; // of the back buffer
};

// Direct3D draws the pixel at a line's end when asked (D3DRS_LASTPIXEL), OpenGL never does:
// the line goes on, in its major direction, past that pixel's diamond and short of the next
// pixel's.
void ReachLastPixel(const GlVertex& from, GlVertex& to, const Coverage& coverage) {
    const float dx = (to.x / to.w - from.x / from.w) * coverage.width / 2;
    const float dy = (to.y / to.w - from.y / from.w) * coverage.height / 2;
    const float major = std::max(std::abs(dx), std::abs(dy));
    if (major == 0) return;
    const float reach = 0.7f / major;
    to.x += dx * reach * 2 / coverage.width * to.w;
    to.y += dy * reach * 2 / coverage.height * to.w;
}

// The primitives of a draw as indices into its vertices, in `out` unless they are a quad's.
// Strips and fans become lists, so that draws of any kind can share one GL draw.
std::span<const GLuint> Expand(D3DPRIMITIVETYPE type, const Coverage& coverage, GlVertex* vertices,
                               size_t n, std::vector<GLuint>& out) {
    // A picture's strip of two triangles: both stay, or each is handled below.
    if (type == D3DPT_TRIANGLESTRIP && n == 4 &&
        !Culled(vertices[0], vertices[1], vertices[2], coverage.cull) &&
        !Culled(vertices[2], vertices[1], vertices[3], coverage.cull))
        return kQuad;
    out.clear();
    auto triangle = [&](size_t a, size_t b, size_t c) {
        if (!Culled(vertices[a], vertices[b], vertices[c], coverage.cull))
            out.insert(out.end(), {GLuint(a), GLuint(b), GLuint(c)});
    };
    // No other line ends at a line's last vertex, which can move.
    auto line = [&](size_t a, size_t b, bool last) {
        out.insert(out.end(), {GLuint(a), GLuint(b)});
        if (last && coverage.lastPixel) ReachLastPixel(vertices[a], vertices[b], coverage);
    };
    switch (type) {
    case D3DPT_POINTLIST:
        for (size_t i = 0; i < n; ++i) out.push_back(GLuint(i));
        break;
    case D3DPT_LINELIST:
        for (size_t i = 0; i + 1 < n; i += 2) line(i, i + 1, true);
        break;
    case D3DPT_LINESTRIP: // the next segment draws a segment's last pixel
        for (size_t i = 0; i + 1 < n; ++i) line(i, i + 1, i + 2 == n);
        break;
    case D3DPT_TRIANGLELIST:
        for (size_t i = 0; i + 2 < n; i += 3) triangle(i, i + 1, i + 2);
        break;
    case D3DPT_TRIANGLESTRIP: // every second triangle is wound the other way
        for (size_t i = 0; i + 2 < n; ++i) {
            if (i % 2)
                triangle(i + 1, i, i + 2);
            else
                triangle(i, i + 1, i + 2);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (size_t i = 1; i + 1 < n; ++i) triangle(0, i, i + 1);
        break;
    }
    return out;
}

// GL's scissor box of a Direct3D rectangle: limited to the back buffer, Y from the bottom.
std::array<GLint, 4> ScissorBox(const RECT& r, GLsizei width, GLsizei height) {
    GLint left = std::clamp<GLint>(r.left, 0, width), top = std::clamp<GLint>(r.top, 0, height);
    GLint right = std::clamp<GLint>(r.right, left, width);
    GLint bottom = std::clamp<GLint>(r.bottom, top, height);
    return {left, height - bottom, right - left, bottom - top};
}

} // namespace

// The device states that a draw's GL state is made from (all that StateOf reads besides the
// target, which MakeTarget changes), each with the name it is kept by.
#define GAME_DRAW_INPUTS(X)                                                                        \
    X(texture, reinterpret_cast<uintptr_t>(s.textures[0]))                                         \
    X(blend, s.RenderState(D3DRS_ALPHABLENDENABLE))                                                \
    X(sourceBlend, s.RenderState(D3DRS_SRCBLEND))                                                  \
    X(destBlend, s.RenderState(D3DRS_DESTBLEND))                                                   \
    X(colorOp, s.StageState(0, D3DTSS_COLOROP))                                                    \
    X(colorArg1, s.StageState(0, D3DTSS_COLORARG1))                                                \
    X(colorArg2, s.StageState(0, D3DTSS_COLORARG2))                                                \
    X(alphaOp, s.StageState(0, D3DTSS_ALPHAOP))                                                    \
    X(alphaArg1, s.StageState(0, D3DTSS_ALPHAARG1))                                                \
    X(alphaArg2, s.StageState(0, D3DTSS_ALPHAARG2))                                                \
    X(magFilter, s.SamplerState(0, D3DSAMP_MAGFILTER))                                             \
    X(minFilter, s.SamplerState(0, D3DSAMP_MINFILTER))                                             \
    X(addressU, s.SamplerState(0, D3DSAMP_ADDRESSU))                                               \
    X(addressV, s.SamplerState(0, D3DSAMP_ADDRESSV))                                               \
    X(factor, s.RenderState(D3DRS_TEXTUREFACTOR))                                                  \
    X(scissorTest, s.RenderState(D3DRS_SCISSORTESTENABLE))                                         \
    X(scissor, s.scissor)

GlDevice::StateInputs GlDevice::InputsOf(const DeviceState& s, D3DPRIMITIVETYPE type) {
    StateInputs inputs;
    inputs.type = type;
#define GAME_TAKE(name, value) inputs.name = value;
    GAME_DRAW_INPUTS(GAME_TAKE)
#undef GAME_TAKE
    return inputs;
}

bool GlDevice::StateInputs::Of(const DeviceState& s, D3DPRIMITIVETYPE type) const {
#define GAME_SAME(name, value) &&name == value
    return this->type == type GAME_DRAW_INPUTS(GAME_SAME);
#undef GAME_SAME
}

const DrawState& GlDevice::StateOfDraw(D3DPRIMITIVETYPE type) {
    const DeviceState& s = State();
    if (!memo_ || !memo_->inputs.Of(s, type)) memo_ = {InputsOf(s, type), StateOf(type), 0};
    return memo_->state;
}

GlDevice::GlDevice(HWND window, std::shared_ptr<GlContext> context, D3DFORMAT desktopFormat,
                   const D3DPRESENT_PARAMETERS& params)
    : DeviceBase(window, desktopFormat, params), context_(std::move(context)) {
    context_->MakeCurrent();
    GLint largest = 0;
    context_->gl().GetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    largestTexture_ = UINT(std::max(largest, 0));
}

HRESULT GlDevice::Create(HWND window, D3DFORMAT desktopFormat, const D3DPRESENT_PARAMETERS& params,
                         IDirect3DDevice9** device) {
    std::shared_ptr<GlContext> context = GlContext::Of(window);
    if (!context) return D3DERR_NOTAVAILABLE;
    auto* made = new GlDevice(window, std::move(context), desktopFormat, params);
    HRESULT hr = made->MakeTarget(params);
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    *device = made;
    return D3D_OK;
}

GlDevice::~GlDevice() {
    context_->MakeCurrent();
    context_->Discard(framebuffer_);
    context_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    context_->gl().DeleteFramebuffers(1, &framebuffer_);
    context_->gl().DeleteRenderbuffers(1, &colorBuffer_);
}

HRESULT GlDevice::MakeTarget(const D3DPRESENT_PARAMETERS& params) {
    const GlFunctions& gl = context_->gl();
    context_->MakeCurrent();
    GLint largest = 0;
    gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (params.BackBufferWidth > UINT(largest) || params.BackBufferHeight > UINT(largest))
        return D3DERR_NOTAVAILABLE;
    if (framebuffer_ == 0) {
        gl.GenFramebuffers(1, &framebuffer_);
        gl.GenRenderbuffers(1, &colorBuffer_);
    }
    memo_.reset(); // of the old target
    width_ = GLsizei(params.BackBufferWidth);
    height_ = GLsizei(params.BackBufferHeight);
    alpha_ = params.BackBufferFormat == D3DFMT_A8R8G8B8;
    gl.BindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    context_->BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return D3DERR_NOTAVAILABLE;
    // A new back buffer is opaque black; one without alpha keeps alpha 1 from here on.
    context_->SetScissor(false, {});
    context_->SetAlphaWrite(true);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);

    context_->SetSwapInterval(params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    SDL_DisplayMode mode{};
    SDL_Window* window = context_->Window();
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0)
        context_->Pacer().SetRate(mode.refresh_rate);
    return D3D_OK;
}

HRESULT GlDevice::ResetTarget(const D3DPRESENT_PARAMETERS& params) {
    context_->Discard(framebuffer_);
    return MakeTarget(params);
}

DrawState GlDevice::TargetState() const {
    DrawState state;
    state.framebuffer = framebuffer_;
    state.width = width_;
    state.height = height_;
    state.writeAlpha = alpha_;
    return state;
}

DrawState GlDevice::StateOf(D3DPRIMITIVETYPE type) const {
    const DeviceState& s = State();
    DrawState state = TargetState();
    state.mode = ModeOf(type);
    if (s.textures[0]) {
        state.texture = static_cast<IDirect3DTexture9*>(s.textures[0]);
        state.magFilter = Filter(s.SamplerState(0, D3DSAMP_MAGFILTER));
        state.minFilter = Filter(s.SamplerState(0, D3DSAMP_MINFILTER));
        state.wrapU = Wrap(s.SamplerState(0, D3DSAMP_ADDRESSU));
        state.wrapV = Wrap(s.SamplerState(0, D3DSAMP_ADDRESSV));
    }
    const Stage stage = EffectiveStage(s);
    state.color = stage.color;
    state.alpha = stage.alpha;
    state.factor = s.RenderState(D3DRS_TEXTUREFACTOR);
    if (s.RenderState(D3DRS_ALPHABLENDENABLE)) {
        state.blend = true;
        state.sourceBlend = BlendFactor(s.RenderState(D3DRS_SRCBLEND), GL_ONE);
        state.destBlend = BlendFactor(s.RenderState(D3DRS_DESTBLEND), GL_ZERO);
    }
    if (s.RenderState(D3DRS_SCISSORTESTENABLE)) {
        state.scissor = true;
        state.scissorBox = ScissorBox(s.scissor, width_, height_);
    }
    return state;
}

void GlDevice::Draw(D3DPRIMITIVETYPE type, const VertexRange& vertices) {
    const DeviceState& s = State();
    const D3DMATRIX m = WorldViewProjection(s);
    // With lighting on and no lights, a vertex keeps only its alpha.
    const D3DCOLOR colorMask = s.RenderState(D3DRS_LIGHTING) ? 0xFF000000u : 0xFFFFFFFFu;
    const Coverage coverage{s.RenderState(D3DRS_CULLMODE), s.RenderState(D3DRS_LASTPIXEL) != FALSE,
                            float(width_), float(height_)};
    const DrawState& state = StateOfDraw(type);
    memo_->batch = context_->Queue(
        state, vertices.count,
        [&](std::span<GlVertex> out) {
            for (UINT i = 0; i < vertices.count; ++i) {
                FvfVertex v = vertices[i];
                Float4 p = TransformPoint(v.x, v.y, v.z, m);
                out[i] = {p.x, p.y, p.z, p.w, v.color & colorMask, v.u, v.v};
            }
            return Expand(type, coverage, out.data(), vertices.count, indices_);
        },
        memo_->batch);
    if (!batching_) context_->Flush();
}

void GlDevice::DrawText(std::string_view, D3DCOLOR color, const GlyphQuad* quads, UINT count) {
    DrawState state = TargetState();
    state.wrapU = state.wrapV = GL_CLAMP_TO_EDGE;
    state.color = state.alpha = {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE};
    state.blend = true;
    state.sourceBlend = GL_SRC_ALPHA;
    state.destBlend = GL_ONE_MINUS_SRC_ALPHA;
    // Back-buffer pixels to clip space.
    const float sx = 2.0f / float(width_), sy = -2.0f / float(height_);
    for (UINT i = 0; i < count; ++i) {
        const GlyphQuad& q = quads[i];
        auto corner = [&](float x, float y, float u, float v) {
            return GlVertex{x * sx - 1, y * sy + 1, 0, 1, color, u, v};
        };
        state.texture = q.page;
        static constexpr GLuint kIndices[] = {0, 1, 2, 1, 3, 2};
        context_->Queue(state, 4, [&](std::span<GlVertex> out) {
            out[0] = corner(q.left, q.top, q.u0, q.v0);
            out[1] = corner(q.right, q.top, q.u1, q.v0);
            out[2] = corner(q.left, q.bottom, q.u0, q.v1);
            out[3] = corner(q.right, q.bottom, q.u1, q.v1);
            return std::span<const GLuint>(kIndices);
        });
        if (!batching_) context_->Flush();
    }
}

void GlDevice::ClearTarget(const RECT& area, D3DCOLOR color) {
    context_->MakeCurrent();
    context_->Flush();
    context_->BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    context_->SetScissor(true, ScissorBox(area, width_, height_));
    context_->SetAlphaWrite(alpha_);
    const GlFunctions& gl = context_->gl();
    gl.ClearColor(float((color >> 16) & 0xFF) / 255, float((color >> 8) & 0xFF) / 255,
                  float(color & 0xFF) / 255, float(color >> 24) / 255);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

HRESULT GlDevice::PresentFrame() {
    context_->MakeCurrent();
    context_->Flush();
    SDL_Window* window = context_->Window();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    context_->BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    context_->BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    context_->SetScissor(false, {});
    bool same = width == width_ && height == height_;
    context_->gl().BlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                                   same ? GL_NEAREST : GL_LINEAR);
    context_->Pacer().Present([window] { SDL_GL_SwapWindow(window); });
    return D3D_OK;
}

HRESULT GlDevice::ReadBackBuffer(std::vector<D3DCOLOR>* pixels, UINT* width, UINT* height) {
    if (!pixels) return D3DERR_INVALIDCALL;
    context_->MakeCurrent();
    context_->Flush();
    context_->BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    std::vector<D3DCOLOR> bottomUp(size_t(width_) * height_);
    context_->gl().ReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                              bottomUp.data());
    pixels->resize(bottomUp.size());
    for (GLsizei y = 0; y < height_; ++y)
        std::copy_n(bottomUp.begin() + ptrdiff_t(height_ - 1 - y) * width_, width_,
                    pixels->begin() + ptrdiff_t(y) * width_);
    if (width) *width = UINT(width_);
    if (height) *height = UINT(height_);
    return D3D_OK;
}

bool GlDevice::Accepts(IDirect3DBaseTexture9* texture) const {
    // GlTexture is final: comparing the exact type costs less than a cast.
    return typeid(*texture) == typeid(GlTexture) &&
           static_cast<GlTexture*>(texture)->Context() == context_.get();
}

IDirect3DTexture9* GlDevice::MakeTexture(UINT width, UINT height, D3DFORMAT format, DWORD usage,
                                         D3DPOOL pool) {
    return GlTexture::Create(context_, width, height, format, usage, pool);
}

} // namespace d3d9::gl
