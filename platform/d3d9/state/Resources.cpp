#include "platform/d3d9/state/Resources.h"

namespace d3d9 {

HRESULT CpuVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
    if (!data || offset > bytes_.size() || size > bytes_.size() - offset) return D3DERR_INVALIDCALL;
    *data = bytes_.data() + offset;
    ++locks_;
    return D3D_OK;
}

HRESULT CpuVertexBuffer::Unlock() {
    if (locks_ == 0) return D3DERR_INVALIDCALL;
    --locks_;
    return D3D_OK;
}

UINT BytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_A4R4G4B4: return 2;
    default: return 0;
    }
}

CpuTexture::CpuTexture(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : width_(width), height_(height), format_(format), usage_(usage), pool_(pool),
      pixels_(size_t(width) * height * BytesPerPixel(format)) {
    // Formats without alpha read as opaque.
    if (format == D3DFMT_X8R8G8B8)
        for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0xFF;
}

HRESULT CpuTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level != 0 || !desc) return D3DERR_INVALIDCALL;
    *desc = {format_, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0, width_, height_};
    return D3D_OK;
}

HRESULT CpuTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (level != 0 || !locked || locked_) return D3DERR_INVALIDCALL;
    RECT area = rect ? *rect : RECT{0, 0, LONG(width_), LONG(height_)};
    if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom ||
        UINT(area.right) > width_ || UINT(area.bottom) > height_)
        return D3DERR_INVALIDCALL;
    locked_ = true;
    lockedForWriting_ = !(flags & D3DLOCK_READONLY);
    lockedArea_ = area;
    locked->Pitch = int32_t(Pitch());
    locked->pBits =
        pixels_.data() + size_t(area.top) * Pitch() + area.left * BytesPerPixel(format_);
    return D3D_OK;
}

HRESULT CpuTexture::UnlockRect(UINT level) {
    if (level != 0 || !locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    if (lockedForWriting_) Changed(lockedArea_);
    return D3D_OK;
}

BYTE CpuTexture::GetAlpha(UINT x, UINT y) {
    if (x >= width_ || y >= height_) return 0;
    const BYTE* pixel = pixels_.data() + size_t(y) * Pitch() + x * BytesPerPixel(format_);
    switch (format_) {
    case D3DFMT_A8R8G8B8: return pixel[3];
    case D3DFMT_A4R4G4B4: return BYTE((pixel[1] >> 4) * 17);
    default: return 0xFF;
    }
}

} // namespace d3d9
