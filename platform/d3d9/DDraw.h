// DirectDraw 7 as far as the renderer uses it: an object whose one query is the total local
// video memory.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>

struct GUID {
    uint32_t Data1;
    uint16_t Data2, Data3;
    uint8_t Data4[8];
};
using REFIID = const GUID&;

constexpr GUID IID_IDirectDraw7{
    0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

constexpr HRESULT DDERR_INVALIDPARAMS = HRESULT(0x80070057u);
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000, DDSCAPS_LOCALVIDMEM = 0x10000000;

struct DDSCAPS2 {
    DWORD dwCaps = 0, dwCaps2 = 0, dwCaps3 = 0, dwCaps4 = 0;
};

class IDirectDraw7 : public IUnknown {
public:
    // The same figure for every kind of memory asked for, total and free alike: what the GL
    // driver reports for the context current when the object was made (Mesa's renderer
    // query, or the NVIDIA or ATI memory extension), 256 MiB when it reports nothing, never
    // more than 2^31 - 1 so that it holds in a signed 32-bit number.
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;
};

// `driver` must be null (the default driver) and `iid` IID_IDirectDraw7.
HRESULT DirectDrawCreateEx(GUID* driver, void** directDraw, REFIID iid, IUnknown* outer);

namespace d3d9 {
// The figure for a driver's report in bytes, 0 meaning no report.
DWORD VideoMemoryFigure(uint64_t reportedBytes);
} // namespace d3d9
