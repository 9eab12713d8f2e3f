// Texture decoding on arbitrary bytes: no crash, no memory error, and no image larger than the
// limit is ever decoded, so a file that claims a huge size must fail before its pixels.
#include "platform/d3dx/ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr UINT kLargest = 1024;
    d3dx::DecodedImage image;
    HRESULT hr = d3dx::DecodeImage(data, size, kLargest, kLargest, image);
    if (SUCCEEDED(hr)) {
        if (image.width == 0 || image.height == 0 || image.width > kLargest ||
            image.height > kLargest || image.pixels.size() != size_t(image.width) * image.height)
            std::abort();
    } else if (!image.pixels.empty() || image.width != 0 || image.height != 0) {
        std::abort();
    }
    return 0;
}
