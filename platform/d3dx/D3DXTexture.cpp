#include "platform/d3dx/D3DX9.h"

#include "platform/d3d9/state/RefCounted.h"
#include "platform/d3dx/SdlSurface.h"
#include "platform/fs/Path.h"

#include <SDL2/SDL_image.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A decoded image in the A8R8G8B8 layout, and what is known of its file.
struct Image {
    SdlSurface pixels;
    D3DXIMAGE_INFO info;
};

bool HasAlpha(const SDL_Surface* surface) {
    if (surface->format->Amask != 0 || SDL_HasColorKey(const_cast<SDL_Surface*>(surface)))
        return true;
    const SDL_Palette* palette = surface->format->palette;
    for (int i = 0; palette && i < palette->ncolors; ++i)
        if (palette->colors[i].a != 0xFF) return true;
    return false;
}

HRESULT Decode(const void* data, UINT size, Image& image) {
    static const bool started = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) != 0;
    SDL_RWops* stream = SDL_RWFromConstMem(data, int(size));
    if (!started || !stream) return D3DXERR_INVALIDDATA;
    const bool png = IMG_isPNG(stream), jpeg = IMG_isJPG(stream);
    if (!png && !jpeg) {
        SDL_RWclose(stream);
        return D3DXERR_INVALIDDATA;
    }
    SdlSurface decoded(IMG_Load_RW(stream, 1));
    if (!decoded) return D3DXERR_INVALIDDATA;
    image.pixels.reset(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!image.pixels) return D3DXERR_INVALIDDATA;
    image.info = {UINT(decoded->w),
                  UINT(decoded->h),
                  1,
                  1,
                  HasAlpha(decoded.get()) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                  D3DRTYPE_TEXTURE,
                  png ? D3DXIFF_PNG : D3DXIFF_JPG};
    return D3D_OK;
}

bool TakesImageSize(UINT asked, UINT actual) {
    return asked == 0 || asked == D3DX_DEFAULT || asked == D3DX_DEFAULT_NONPOW2 ||
           asked == D3DX_FROM_FILE || asked == actual;
}

// Each channel to the nearest of 16 levels.
uint16_t ToA4R4G4B4(uint32_t argb) {
    uint16_t packed = 0;
    for (int shift = 28; shift >= 4; shift -= 8)
        packed = uint16_t(packed << 4 | (((argb >> (shift - 4)) & 0xFF) * 15 + 127) / 255);
    return packed;
}

void Fill(const Image& image, D3DFORMAT format, D3DCOLOR colorKey, const D3DLOCKED_RECT& locked) {
    const SDL_Surface* source = image.pixels.get();
    for (int y = 0; y < source->h; ++y) {
        const auto* from = reinterpret_cast<const uint8_t*>(source->pixels) + y * source->pitch;
        auto* to = static_cast<BYTE*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch;
        for (int x = 0; x < source->w; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, from + 4 * x, 4);
            if (colorKey != 0 && pixel == colorKey) pixel = 0;
            if (format == D3DFMT_A4R4G4B4) {
                uint16_t packed = ToA4R4G4B4(pixel);
                std::memcpy(to + 2 * x, &packed, 2);
            } else {
                if (format == D3DFMT_X8R8G8B8) pixel |= 0xFF000000u;
                std::memcpy(to + 4 * x, &pixel, 4);
            }
        }
    }
}

} // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD, DWORD,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                            IDirect3DTexture9** texture) {
    if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
    Image image;
    if (HRESULT hr = Decode(data, size, image); FAILED(hr)) return hr;
    if (!TakesImageSize(width, image.info.Width) || !TakesImageSize(height, image.info.Height))
        return D3DERR_NOTAVAILABLE;
    if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE) format = image.info.Format;
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8 && format != D3DFMT_A4R4G4B4)
        return D3DERR_NOTAVAILABLE;

    IDirect3DTexture9* made = nullptr;
    HRESULT hr = device->CreateTexture(image.info.Width, image.info.Height, 1, usage, format, pool,
                                       &made, nullptr);
    if (FAILED(hr)) return hr;
    auto held = d3d9::ComPtr<IDirect3DTexture9>::Adopt(made);
    D3DLOCKED_RECT locked;
    if (FAILED(hr = made->LockRect(0, &locked, nullptr, 0))) return hr;
    Fill(image, format, colorKey, locked);
    if (FAILED(hr = made->UnlockRect(0))) return hr;
    if (info) *info = image.info;
    *texture = held.Detach();
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture) {
    return D3DXCreateTextureFromFileInMemoryEx(
        device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* file, UINT width,
                                     UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture) {
    std::string bytes;
    if (!file || !fsys::ReadWholeFile(file, bytes) || bytes.empty()) return D3DXERR_INVALIDDATA;
    return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), width,
                                               height, mipLevels, usage, format, pool, filter,
                                               mipFilter, colorKey, info, palette, texture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* file,
                                   IDirect3DTexture9** texture) {
    return D3DXCreateTextureFromFileExA(device, file, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                        0, nullptr, nullptr, texture);
}
