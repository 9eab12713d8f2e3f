// Image files made by the texture tests, in a folder of their own.
#pragma once

#include <SDL2/SDL_image.h>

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

} // namespace d3dxtest
