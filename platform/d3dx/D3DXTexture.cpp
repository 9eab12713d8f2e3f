#include "platform/d3dx/D3DX9.h"

#include "platform/d3d9/state/RefCounted.h"
#include "platform/d3dx/ImageDecoder.h"
#include "platform/fs/Path.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

using d3dx::DecodedImage;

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

void Fill(const DecodedImage& image, D3DFORMAT format, D3DCOLOR colorKey,
          const D3DLOCKED_RECT& locked) {
    for (UINT y = 0; y < image.height; ++y) {
        const uint32_t* from = image.pixels.data() + size_t(y) * image.width;
        auto* to = static_cast<BYTE*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch;
        for (UINT x = 0; x < image.width; ++x) {
            uint32_t pixel = from[x];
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
    D3DCAPS9 caps;
    if (HRESULT hr = device->GetDeviceCaps(&caps); FAILED(hr)) return hr;
    DecodedImage image;
    if (HRESULT hr =
            d3dx::DecodeImage(data, size, caps.MaxTextureWidth, caps.MaxTextureHeight, image);
        FAILED(hr))
        return hr;
    if (!TakesImageSize(width, image.width) || !TakesImageSize(height, image.height))
        return D3DERR_NOTAVAILABLE;
    const D3DXIMAGE_INFO found{
        image.width,      image.height, 1, 1, image.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
        D3DRTYPE_TEXTURE, image.format};
    if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE) format = found.Format;
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8 && format != D3DFMT_A4R4G4B4)
        return D3DERR_NOTAVAILABLE;

    IDirect3DTexture9* made = nullptr;
    HRESULT hr =
        device->CreateTexture(image.width, image.height, 1, usage, format, pool, &made, nullptr);
    if (FAILED(hr)) return hr;
    auto held = d3d9::ComPtr<IDirect3DTexture9>::Adopt(made);
    D3DLOCKED_RECT locked;
    if (FAILED(hr = made->LockRect(0, &locked, nullptr, 0))) return hr;
    Fill(image, format, colorKey, locked);
    if (FAILED(hr = made->UnlockRect(0))) return hr;
    if (info) *info = found;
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
