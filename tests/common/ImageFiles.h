// Image files made by the texture tests, in a folder of their own.
#pragma once

#include <SDL2/SDL_image.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

namespace d3dxtest {

class ImageFolder {
public:
    ImageFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("d3dx-test-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ImageFolder() { std::filesystem::remove_all(path_); }

    const std::filesystem::path& Path() const { return path_; }

    // A width by height image whose pixel (x, y) is 0xAARRGGBB `pixel(x, y)`, saved as PNG
    // (with alpha or without) or JPEG; its bytes.
    enum Kind { kPngWithAlpha, kPngWithoutAlpha, kJpeg };
    std::string Make(const std::string& name, int width, int height, Kind kind,
                     const std::function<uint32_t(int, int)>& pixel) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
            0, width, height, 32,
            kind == kPngWithAlpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB24);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t p = pixel(x, y);
                SDL_Rect one{x, y, 1, 1};
                SDL_FillRect(surface, &one,
                             SDL_MapRGBA(surface->format, uint8_t(p >> 16), uint8_t(p >> 8),
                                         uint8_t(p), uint8_t(p >> 24)));
            }
        std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        int saved = kind == kJpeg ? IMG_SaveJPG(surface, file.c_str(), 95)
                                  : IMG_SavePNG(surface, file.c_str());
        SDL_FreeSurface(surface);
        EXPECT_EQ(saved, 0) << SDL_GetError();
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::filesystem::path path_;
};

// PNG files put together chunk by chunk, for the kinds and the damage that SDL2_image does
// not write.
inline std::string Big32(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

inline std::string PngChunk(const std::string& type, const std::string& data) {
    std::string typed = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()));
    return Big32(uint32_t(data.size())) + typed + Big32(uint32_t(crc));
}

inline const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

inline std::string PngHeader(uint32_t width, uint32_t height, int depth, int colorType) {
    return PngChunk("IHDR", Big32(width) + Big32(height) + char(depth) + char(colorType) +
                                std::string(3, '\0'));
}

// `rows` are the scanlines, each after its filter byte; `between` the chunks that go between
// the header and the pixels (PLTE, tRNS, tEXt ...).
inline std::string PngFile(uint32_t width, uint32_t height, int depth, int colorType,
                           const std::string& rows, const std::string& between = "") {
    uLongf size = compressBound(uLong(rows.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
    packed.resize(size);
    return kPngSignature + PngHeader(width, height, depth, colorType) + between +
           PngChunk("IDAT", packed) + PngChunk("IEND", "");
}

// Scanlines of `bytesPerRow` bytes with filter 0, byte i of row y being `byte(y, i)`.
inline std::string PngRows(int height, int bytesPerRow,
                           const std::function<uint8_t(int, int)>& byte) {
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows += '\0';
        for (int i = 0; i < bytesPerRow; ++i) rows += char(byte(y, i));
    }
    return rows;
}

} // namespace d3dxtest
