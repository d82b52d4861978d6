/*
 * Allocates four bytes per pixel and fills them with one colour; a negative side counts as zero
 * and leaves no pixels.
 */
#include "platform/gui/rgba_image.h"

RgbaImage::RgbaImage(int width, int height, CColor fillColor)
    : w(width > 0 ? width : 0), h(height > 0 ? height : 0), bytes(static_cast<size_t>(w) * h * 4) {
    fill(fillColor);
}

void RgbaImage::fill(CColor c) {
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        bytes[i] = c.red;
        bytes[i + 1] = c.green;
        bytes[i + 2] = c.blue;
        bytes[i + 3] = c.alpha;
    }
}
