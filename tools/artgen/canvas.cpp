/*
 * Rounds the canvas to 8-bit RGBA, clamping first so that colours beyond 0 to 1 saturate instead
 * of wrapping, and has stb_image_write store it as a PNG.
 */
#include "canvas.h"

#include <cstdint>

#include <stb/stb_image_write.h>

bool Canvas::writePng(const std::string& path) const {
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < px.size(); ++i) {
        bytes[i * 4 + 0] = q(px[i].r);
        bytes[i * 4 + 1] = q(px[i].g);
        bytes[i * 4 + 2] = q(px[i].b);
        bytes[i * 4 + 3] = q(px[i].a);
    }
    return stbi_write_png(path.c_str(), w, h, 4, bytes.data(), w * 4) != 0;
}
