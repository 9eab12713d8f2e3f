#include "platform/d3d9/gl/GlTexture.h"

namespace d3d9::gl {

namespace {

// How GL reads the in-memory layout of a format: blue in the lowest bits, alpha in the
// highest.
struct Layout {
    GLenum internal, type;
};

Layout LayoutOf(D3DFORMAT format) {
    if (format == D3DFMT_A4R4G4B4) return {GL_RGBA4, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    return {GL_RGBA8, GL_UNSIGNED_INT_8_8_8_8_REV};
}

} // namespace

GlTexture::GlTexture(std::shared_ptr<GlContext> context, UINT width, UINT height, D3DFORMAT format,
                     DWORD usage, D3DPOOL pool)
    : CpuTexture(width, height, format, usage, pool), context_(std::move(context)) {}

GlTexture* GlTexture::Create(std::shared_ptr<GlContext> context, UINT width, UINT height,
                             D3DFORMAT format, DWORD usage, D3DPOOL pool) {
    auto* texture = new GlTexture(std::move(context), width, height, format, usage, pool);
    if (!texture->Upload()) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

bool GlTexture::Upload() {
    const GlFunctions& gl = context_->gl();
    context_->MakeCurrent();
    while (gl.GetError() != GL_NO_ERROR) {
    }
    gl.GenTextures(1, &name_);
    context_->BindTexture(name_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (Format() == D3DFMT_X8R8G8B8) gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    Layout layout = LayoutOf(Format());
    gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(layout.internal), GLsizei(Width()), GLsizei(Height()), 0,
                  GL_BGRA, layout.type, Pixels());
    return gl.GetError() == GL_NO_ERROR;
}

GlTexture::~GlTexture() {
    if (name_ == 0) return;
    context_->MakeCurrent();
    if (context_->BoundTexture() == name_) context_->BindTexture(0);
    context_->gl().DeleteTextures(1, &name_);
}

void GlTexture::Changed(const RECT& area) {
    // Draws queued before the change show the texture as it was.
    context_->MakeCurrent();
    context_->Flush();
    const GlFunctions& gl = context_->gl();
    context_->BindTexture(name_);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, GLint(Width()));
    const BYTE* first = Pixels() + size_t(area.top) * Pitch() + area.left * BytesPerPixel(Format());
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, GL_BGRA, LayoutOf(Format()).type, first);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

} // namespace d3d9::gl
