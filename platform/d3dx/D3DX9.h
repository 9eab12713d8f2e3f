// The D3DX 9 helpers the renderer calls: textures from files and from memory, the one font,
// and matrices. They work on any device of the layer, OpenGL or recording.
#pragma once

#include "platform/d3d9/D3D9.h"

constexpr HRESULT D3DXERR_INVALIDDATA = HRESULT(0x88760B59u);

// Matrices: 32-bit floats, row vectors (v × M), as D3DMATRIX.
using D3DXMATRIX = D3DMATRIX;

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
// (x, y) goes to (x cos a - y sin a, x sin a + y cos a).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// out := a × b; out may be a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// Left-handed: x from left to right and y from bottom to top fill -1 to 1, z from near to
// far fills 0 to 1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom,
                                       float top, float zNear, float zFar);

// Textures. Sizes and format may be given as these to take them from the image.
constexpr UINT D3DX_DEFAULT = UINT(-1), D3DX_DEFAULT_NONPOW2 = UINT(-2), D3DX_FROM_FILE = UINT(-3);
constexpr D3DFORMAT D3DFMT_FROM_FILE = D3DFORMAT(-3);
constexpr DWORD D3DX_FILTER_NONE = 1, D3DX_FILTER_POINT = 2, D3DX_FILTER_LINEAR = 3,
                D3DX_FILTER_TRIANGLE = 4, D3DX_FILTER_BOX = 5;

enum D3DXIMAGE_FILEFORMAT : DWORD { D3DXIFF_JPG = 1, D3DXIFF_PNG = 3 };

struct D3DXIMAGE_INFO {
    UINT Width = 0, Height = 0, Depth = 0, MipLevels = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE ResourceType = D3DRTYPE_TEXTURE;
    D3DXIMAGE_FILEFORMAT ImageFileFormat = D3DXIFF_PNG;
};

struct PALETTEENTRY {
    BYTE peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};

// PNG and JPEG images, told apart by their bytes. A texture has the image's own size and one
// level (nothing samples mipmaps); sizes other than the image's fail, since nothing is
// resampled, and the filters play no part. An image larger than the device's caps fails
// before its pixels are decoded, and a short or broken file fails. Format UNKNOWN gives A8R8G8B8
// for an image with alpha and X8R8G8B8 for one without; A4R4G4B4 keeps each channel's nearest of 16
// levels. A non-zero colour key turns pixels of exactly that ARGB colour into transparent black.
// The palette is not filled.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture);
// File names as the game writes them ("\" between folders, any letter case).
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* file, UINT width,
                                     UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* file,
                                   IDirect3DTexture9** texture);

// The font.
constexpr UINT FW_NORMAL = 400, FW_BOLD = 700;
constexpr DWORD DEFAULT_CHARSET = 1, OUT_DEFAULT_PRECIS = 0, DEFAULT_QUALITY = 0;
constexpr DWORD DT_TOP = 0, DT_LEFT = 0, DT_NOCLIP = 0x100;

class ID3DXSprite; // not provided: text is drawn without one

class ID3DXFont : public IUnknown {
public:
    // Draws 8-bit text in the system code page from the rectangle's top-left corner, in
    // back-buffer pixels, untouched by the device's transforms, scissor and states; "\n"
    // starts a new line. Every format is taken as DT_NOCLIP at the top left. `count` -1 reads
    // up to the terminating zero. Gives the height drawn, 0 when nothing was drawn (no text,
    // a sprite given, or outside a scene).
    virtual int DrawTextA(ID3DXSprite* sprite, const char* text, int count, RECT* rect,
                          DWORD format, D3DCOLOR color) = 0;
};

// The one face there is, DejaVu Sans (Bold from weight 600 on), whatever face is named.
// A positive height is the height of a line, a negative one the height of the characters.
// Width, mip levels, italics, character set, precision, quality and pitch play no part.
HRESULT D3DXCreateFontW(IDirect3DDevice9* device, int height, UINT width, UINT weight,
                        UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                        DWORD quality, DWORD pitchAndFamily, const char16_t* faceName,
                        ID3DXFont** font);
