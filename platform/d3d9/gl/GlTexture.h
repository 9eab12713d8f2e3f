// A texture on OpenGL: the in-memory copy of its one level, uploaded as it is unlocked.
#pragma once

#include "platform/d3d9/gl/GlContext.h"
#include "platform/d3d9/state/Resources.h"

#include <memory>

namespace d3d9::gl {

class GlTexture final : public CpuTexture {
public:
    // Null when GL cannot hold it.
    static GlTexture* Create(std::shared_ptr<GlContext> context, UINT width, UINT height,
                             D3DFORMAT format, DWORD usage, D3DPOOL pool);
    ~GlTexture() override;

    GLuint Name() const { return name_; }
    const GlContext* Context() const { return context_.get(); }

protected:
    void Changed(const RECT& area) override;

private:
    GlTexture(std::shared_ptr<GlContext> context, UINT width, UINT height, D3DFORMAT format,
              DWORD usage, D3DPOOL pool);
    bool Upload();

    std::shared_ptr<GlContext> context_;
    GLuint name_ = 0;
};

} // namespace d3d9::gl
