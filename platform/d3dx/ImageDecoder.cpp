#include "platform/d3dx/ImageDecoder.h"

#include "platform/d3d9/Reports.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <string>

namespace d3dx {

namespace {

void Warn(const char* text) {
    if (text && *text) d3d9::ReportWarning(text);
}

bool IsPng(const unsigned char* data, size_t size) {
    return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

bool IsJpeg(const unsigned char* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

HRESULT CheckSize(UINT width, UINT height, UINT largestWidth, UINT largestHeight) {
    if (width == 0 || height == 0) return D3DXERR_INVALIDDATA;
    if (width > largestWidth || height > largestHeight) return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

// libpng's simplified reader fails on a read past the end and keeps its warnings to itself.
HRESULT DecodePng(const unsigned char* data, size_t size, UINT largestWidth, UINT largestHeight,
                  DecodedImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) return D3DXERR_INVALIDDATA;
    if (HRESULT hr = CheckSize(png.width, png.height, largestWidth, largestHeight); FAILED(hr)) {
        png_image_free(&png);
        return hr;
    }
    image.width = png.width;
    image.height = png.height;
    image.alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = D3DXIFF_PNG;
    png.format = PNG_FORMAT_BGRA; // 0xAARRGGBB in memory order on little-endian machines
    image.pixels.resize(size_t(png.width) * png.height);
    const bool read = png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
    if ((png.warning_or_error & PNG_IMAGE_WARNING) && !(png.warning_or_error & PNG_IMAGE_ERROR))
        Warn(png.message);
    return read ? D3D_OK : D3DXERR_INVALIDDATA;
}

struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// libjpeg goes on past the end of a short file with a warning; here every warning fails.
HRESULT DecodeJpeg(const unsigned char* data, size_t size, UINT largestWidth, UINT largestHeight,
                   DecodedImage& image) {
    std::unique_ptr<void, TjDeleter> tj(tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (!tj || tjDecompressHeader3(tj.get(), data, static_cast<unsigned long>(size), &width,
                                   &height, &subsampling, &colorspace) != 0)
        return D3DXERR_INVALIDDATA;
    if (HRESULT hr = CheckSize(UINT(width), UINT(height), largestWidth, largestHeight); FAILED(hr))
        return hr;
    image.width = UINT(width);
    image.height = UINT(height);
    image.alpha = false;
    image.format = D3DXIFF_JPG;
    image.pixels.resize(size_t(width) * size_t(height));
    if (tjDecompress2(tj.get(), data, static_cast<unsigned long>(size),
                      reinterpret_cast<unsigned char*>(image.pixels.data()), width, 0, height,
                      TJPF_BGRA, TJFLAG_STOPONWARNING) != 0) {
        if (tjGetErrorCode(tj.get()) == TJERR_WARNING) Warn(tjGetErrorStr2(tj.get()));
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

} // namespace

HRESULT DecodeImage(const void* data, size_t size, UINT largestWidth, UINT largestHeight,
                    DecodedImage& image) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    HRESULT hr = D3DXERR_INVALIDDATA;
    if (IsPng(bytes, size))
        hr = DecodePng(bytes, size, largestWidth, largestHeight, image);
    else if (IsJpeg(bytes, size))
        hr = DecodeJpeg(bytes, size, largestWidth, largestHeight, image);
    if (FAILED(hr)) image = {};
    return hr;
}

} // namespace d3dx
