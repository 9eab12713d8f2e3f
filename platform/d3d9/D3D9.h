// The Direct3D 9 device as the renderer and the frame call it: the same operations, result
// codes and numeric values, with one backend on OpenGL (gl/) and one that records every
// call for tests (record/).
#pragma once

#include "platform/win/Win.h"

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = HRESULT(0x88760818u);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = HRESULT(0x8876017Cu);
constexpr HRESULT D3DERR_WASSTILLDRAWING = HRESULT(0x8876021Cu);
constexpr HRESULT D3DERR_NOTFOUND = HRESULT(0x88760866u);
constexpr HRESULT D3DERR_MOREDATA = HRESULT(0x88760867u);
constexpr HRESULT D3DERR_DEVICELOST = HRESULT(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = HRESULT(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = HRESULT(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDDEVICE = HRESULT(0x8876086Bu);
constexpr HRESULT D3DERR_INVALIDCALL = HRESULT(0x8876086Cu);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = HRESULT(0x8876086Du);

class IDirect3DDevice9 {
public:
    virtual ~IDirect3DDevice9() = default;
    virtual HRESULT TestCooperativeLevel() = 0;
};
