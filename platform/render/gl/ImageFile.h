#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lh {

// 8-bit RGBA pixels, rows from the top.
struct ImageRgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    const uint8_t* at(int x, int y) const {
        return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

// Reads a PNG (or any format stb_image knows); empty on failure.
ImageRgba readImage(const std::string& path);
// Writes PNG, or binary PPM when the name ends in ".ppm" (alpha dropped). False on failure.
bool writeImage(const std::string& path, const ImageRgba& image);

} // namespace lh
