// A float RGBA canvas with anti-aliased shapes for drawing the editor's
// pictures. Shapes are signed distance functions (negative inside); a pixel's
// coverage is how far its centre lies inside the edge, clamped to 0..1.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Straight alpha: the colour is not multiplied by `a`. The default is fully transparent, which is
// how a new Canvas starts.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// The colours go from 0 to 255, but alpha is already a fraction from 0 to 1.
inline Rgba rgb(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
// Clamping `t` lets the paints below run past their ends and keep the end colour.
inline Rgba mix(Rgba x, Rgba y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// Alpha stays as it is. A factor above 1 can push a channel past 1, which is cut off only in
// writePng().
inline Rgba scaled(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Rgba withAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<Rgba(float x, float y)>;

class Canvas {
public:
    Canvas(int w, int h) : w(w), h(h), px(static_cast<size_t>(w) * h) {}
    int width() const { return w; }
    int height() const { return h; }
    // No range check: the caller must stay inside the canvas, as blend() makes sure of for itself.
    Rgba& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const Rgba& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }

    // Source-over with straight alpha.
    void blend(int x, int y, Rgba c, float coverage = 1.0f) {
        // Shapes may hang over the edge; whatever falls outside is dropped.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
        // Besides saving work, this keeps outA above zero for the division below.
        if (a <= 0.0f) return;
        Rgba& d = at(x, y);
        const float outA = a + d.a * (1.0f - a);
        // White at 0.5 over opaque black gives grey 0.5 with alpha 1. Over an empty pixel it gives
        // full white with alpha 0.5, so soft edges on a transparent canvas do not turn dark.
        auto ch = [&](float s, float dc) { return (s * a + dc * d.a * (1.0f - a)) / outA; };
        d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), outA};
    }
    // Fills the shape with the paint, anti-aliased, within the box (x0..x1, y0..y1).
    void fill(const Sdf& shape, const Paint& paint, float x0 = -1e9f, float y0 = -1e9f, float x1 = 1e9f,
              float y1 = 1e9f) {
        // One pixel more on each side leaves room for the soft edge. The default limits of 1e9
        // still fit an int, and the min and max then reduce them to the canvas.
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
        const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
        const int ix1 = std::min(w, static_cast<int>(std::ceil(x1)) + 1);
        const int iy1 = std::min(h, static_cast<int>(std::ceil(y1)) + 1);
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                const float cx = x + 0.5f, cy = y + 0.5f;
                // An edge through the pixel's centre covers half of it. A centre half a pixel
                // inside is covered fully, so rectangles on whole coordinates come out sharp.
                const float cov = std::clamp(0.5f - shape(cx, cy), 0.0f, 1.0f);
                if (cov > 0.0f) blend(x, y, paint(cx, cy), cov);
            }
    }
    void fill(const Sdf& shape, Rgba c) {
        fill(shape, [c](float, float) { return c; });
    }
    // A soft glow around (and inside) the shape: light falling off with distance.
    void glow(const Sdf& shape, Rgba c, float radius, float strength) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Inside the shape the distance counts as 0, so the glow has its full strength
                // there.
                const float d = std::max(0.0f, shape(x + 0.5f, y + 0.5f));
                const float t = d / radius;
                // At a distance of `radius` about 8 percent of the strength is left, so the light
                // reaches somewhat further than that.
                const float amount = strength * std::exp(-t * t * 2.5f);
                // Amounts this small are about one step of an 8-bit channel and are skipped.
                if (amount > 0.004f) blend(x, y, c, amount);
            }
    }

    // Copies another canvas in at (dx, dy), blending.
    void draw(const Canvas& src, int dx, int dy) {
        for (int y = 0; y < src.h; ++y)
            for (int x = 0; x < src.w; ++x) {
                const Rgba& s = src.at(x, y);
                blend(x + dx, y + dy, s, 1.0f);
            }
    }
    void clear() { std::fill(px.begin(), px.end(), Rgba{}); }

    bool writePng(const std::string& path) const;

private:
    int w, h;
    std::vector<Rgba> px;
};

// ---- shapes -------------------------------------------------------------------
inline Sdf circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
inline Sdf ring(float cx, float cy, float r, float halfWidth) {
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth; };
}
// Approximate distance to an axis-aligned ellipse (exact enough near the edge).
inline Sdf ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float px = x - cx, py = y - cy;
        const float k0 = std::hypot(px / rx, py / ry);
        // k0 is 1 on the edge, and k1 scales the result back to pixels. On the x axis at 2 rx, k0
        // is 2 and k1 is 2 / rx, which gives rx, the true distance.
        const float k1 = std::hypot(px / (rx * rx), py / (ry * ry));
        // Only at the very centre, where the division would be 0 / 0.
        if (k1 == 0.0f) return -std::min(rx, ry);
        return k0 * (k0 - 1.0f) / k1;
    };
}
inline Sdf ellipseRing(float cx, float cy, float rx, float ry, float halfWidth) {
    Sdf e = ellipse(cx, cy, rx, ry);
    return [=](float x, float y) { return std::fabs(e(x, y)) - halfWidth; };
}
inline Sdf roundRect(float x0, float y0, float x1, float y1, float r) {
    return [=](float x, float y) {
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        const float hx = (x1 - x0) * 0.5f - r, hy = (y1 - y0) * 0.5f - r;
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        // The first term measures outside the box shrunk by `r`, the second inside it. Taking `r`
        // off at the end grows the box back with round corners.
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}
inline Sdf segment(float ax, float ay, float bx, float by, float halfWidth) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        const float len2 = dx * dx + dy * dy;
        // Clamping to the ends gives the line round caps; a segment of zero length becomes a dot.
        const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - dx * t, py - dy * t) - halfWidth;
    };
}
// An arc of a ring between two angles (degrees, 0 at the top, clockwise), round caps.
inline Sdf arc(float cx, float cy, float r, float halfWidth, float fromDeg, float toDeg) {
    return [=](float x, float y) {
        const float kPi = 3.14159265f;
        // The result lies between -180 and 180, so both limits must too, with fromDeg the smaller.
        // An arc across the bottom cannot be given as one sweep.
        float a = std::atan2(x - cx, -(y - cy)) * 180.0f / kPi;  // 0 at top, clockwise
        if (a >= fromDeg && a <= toDeg) return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth;
        auto capDist = [&](float deg) {
            const float rad = deg * kPi / 180.0f;
            const float ex = cx + r * std::sin(rad), ey = cy - r * std::cos(rad);
            return std::hypot(x - ex, y - ey) - halfWidth;
        };
        // Outside the sweep the nearer end cap decides.
        return std::min(capDist(fromDeg), capDist(toDeg));
    };
}
inline Sdf unite(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
inline Sdf subtract(Sdf a, Sdf b) {
    // Negating a distance swaps inside and outside, so this keeps what is in `a` and not in `b`.
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
inline Sdf intersect(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
inline Sdf rect(float x0, float y0, float x1, float y1) { return roundRect(x0, y0, x1, y1, 0.0f); }

// ---- paints -------------------------------------------------------------------
inline Paint vertical(float y0, Rgba top, float y1, Rgba bottom) {
    // y0 and y1 must differ. Above and below them the end colours continue.
    return [=](float, float y) { return mix(top, bottom, (y - y0) / (y1 - y0)); };
}
inline Paint radial(float cx, float cy, float r, Rgba inner, Rgba outer) {
    return [=](float x, float y) { return mix(inner, outer, std::hypot(x - cx, y - cy) / r); };
}
