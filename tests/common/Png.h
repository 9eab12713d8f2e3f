// Picture files for tests: a PNG of one colour.
#pragma once

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

// Writes `file` (its folders made as needed): width by height pixels of 0xAARRGGBB `color`.
inline void WritePng(const std::filesystem::path& file, int width, int height,
                     uint32_t color = 0xFF336699) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, color);
    EXPECT_EQ(IMG_SavePNG(surface, file.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
}
