// An RGBA picture, 8 bits per channel, rows top to bottom, straight (not
// premultiplied) alpha: what every view paints into and what a window back end
// puts on the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/geometry.h"

class RgbaImage {
public:
    RgbaImage() = default;
    RgbaImage(int width, int height, CColor fill = {0, 0, 0, 0});

    int width() const { return w; }
    int height() const { return h; }
    bool isEmpty() const { return w <= 0 || h <= 0; }
    CRect bounds() const { return {0, 0, w, h}; }

    // RGBA bytes of the pixel at (x, y); the caller keeps x and y inside.
    uint8_t* at(int x, int y) { return &bytes[(static_cast<size_t>(y) * w + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &bytes[(static_cast<size_t>(y) * w + x) * 4]; }
    CColor pixel(int x, int y) const {
        const uint8_t* p = at(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    void setPixel(int x, int y, CColor c) {
        uint8_t* p = at(x, y);
        p[0] = c.red, p[1] = c.green, p[2] = c.blue, p[3] = c.alpha;
    }
    const uint8_t* data() const { return bytes.data(); }
    uint8_t* data() { return bytes.data(); }

    void fill(CColor c);

private:
    int w = 0, h = 0;
    std::vector<uint8_t> bytes;
};

// Source-over blending of colour c with coverage (0..255) onto the pixel p.
inline void blendPixel(uint8_t* p, CColor c, int coverage = 255) {
    const int a = c.alpha * coverage / 255;
    if (a <= 0) return;
    if (a >= 255) {
        p[0] = c.red, p[1] = c.green, p[2] = c.blue, p[3] = 255;
        return;
    }
    const int da = p[3];
    const int outA = a + da * (255 - a) / 255;
    if (outA <= 0) return;
    auto mix = [&](int s, int d) { return static_cast<uint8_t>((s * a + d * da * (255 - a) / 255) / outA); };
    p[0] = mix(c.red, p[0]);
    p[1] = mix(c.green, p[1]);
    p[2] = mix(c.blue, p[2]);
    p[3] = static_cast<uint8_t>(outA);
}
