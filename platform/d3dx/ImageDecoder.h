// PNG and JPEG files held in memory, decoded into A8R8G8B8 pixels. The size comes from the
// file's header and is checked before any pixel is decoded; a short or broken file fails.
#pragma once

#include "platform/d3dx/D3DX9.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx {

struct DecodedImage {
    UINT width = 0, height = 0;
    bool alpha = false; // an alpha channel or a transparent colour in the file
    D3DXIMAGE_FILEFORMAT format = D3DXIFF_PNG;
    std::vector<uint32_t> pixels; // rows from the top, 0xAARRGGBB
};

// D3DXERR_INVALIDDATA for a file that is no PNG or JPEG, is short or broken, or has no
// pixels; D3DERR_NOTAVAILABLE for one wider than `largestWidth` or taller than
// `largestHeight`. Warnings of the decoders are the device layer's reports.
HRESULT DecodeImage(const void* data, size_t size, UINT largestWidth, UINT largestHeight,
                    DecodedImage& image);

} // namespace d3dx
