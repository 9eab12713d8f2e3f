// Vertex buffers and textures kept in memory; both devices use them, the OpenGL one uploads
// textures from their copy.
#pragma once

#include "platform/d3d9/state/RefCounted.h"

#include <vector>

namespace d3d9 {

class CpuVertexBuffer : public RefCounted<IDirect3DVertexBuffer9> {
public:
    explicit CpuVertexBuffer(UINT length) : bytes_(length) {}

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    const BYTE* Data() const { return bytes_.data(); }
    UINT Length() const { return UINT(bytes_.size()); }

private:
    std::vector<BYTE> bytes_;
    int locks_ = 0;
};

// 4 bytes a pixel for A8R8G8B8 and X8R8G8B8, 2 for A4R4G4B4, 0 for formats textures lack.
UINT BytesPerPixel(D3DFORMAT format);

class CpuTexture : public RefCounted<IDirect3DTexture9> {
public:
    CpuTexture(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool);

    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    BYTE GetAlpha(UINT x, UINT y) override;

    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    D3DFORMAT Format() const { return format_; }
    UINT Pitch() const { return width_ * BytesPerPixel(format_); }
    const BYTE* Pixels() const { return pixels_.data(); }

protected:
    // After an unlock that may have written: the area that was locked.
    virtual void Changed(const RECT& area) {}

private:
    UINT width_, height_;
    D3DFORMAT format_;
    DWORD usage_;
    D3DPOOL pool_;
    std::vector<BYTE> pixels_;
    bool locked_ = false;
    bool lockedForWriting_ = false;
    RECT lockedArea_;
};

} // namespace d3d9
