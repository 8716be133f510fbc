/*
 * Moves 8-bit RGBA pixels between memory and image files through stb_image and stb_image_write,
 * with a hand-written path for binary PPM.
 */
#include "platform/render/gl/ImageFile.h"

#include <cstdio>
#include <stb_image.h>
#include <stb_image_write.h>

namespace lh {

ImageRgba readImage(const std::string& path) {
    ImageRgba img;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &channels, 4);
    if (!data) return {};
    img.pixels.assign(data, data + size_t(img.width) * size_t(img.height) * 4);
    stbi_image_free(data);
    return img;
}

bool writeImage(const std::string& path, const ImageRgba& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".ppm") == 0) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        std::fprintf(f, "P6\n%d %d\n255\n", image.width, image.height);
        bool ok = true;
        // Steps over four bytes a pixel and writes three. The loop stops at the first short write,
        // and fclose counts as well, since buffered bytes may only fail when it flushes them.
        for (size_t i = 0; i < image.pixels.size() && ok; i += 4)
            ok = std::fwrite(&image.pixels[i], 1, 3, f) == 3;
        return std::fclose(f) == 0 && ok;
    }
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                          image.width * 4) != 0;
}

} // namespace lh
