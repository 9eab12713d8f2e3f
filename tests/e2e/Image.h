// Screenshots the program writes (binary PPM), read back for pixel checks.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    static Image FromPpm(const std::string& bytes) {
        Image image;
        std::istringstream in(bytes);
        std::string magic;
        int maximum = 0;
        in >> magic >> image.width >> image.height >> maximum;
        in.get();
        if (magic != "P6" || maximum != 255) return Image{};
        image.rgb.resize(size_t(image.width) * image.height * 3);
        in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
        return image;
    }
    // 0xRRGGBB of a pixel.
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};
