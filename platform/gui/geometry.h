// Points, rectangles and colours of the GUI kit. Rectangles are half-open in
// whole pixels: (left, top) is inside, (right, bottom) is just outside.
#pragma once

#include <algorithm>
#include <cstdint>

// Value types for colours, points and rectangles, usable in constant expressions and compared
// field by field. Operations return new values and leave their operands unchanged. The rectangle
// operations rest on isEmpty, which also counts inverted sides as empty.
struct CColor {
    uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    constexpr bool operator==(const CColor&) const = default;
};

constexpr CColor kBlackCColor{0, 0, 0, 255};
constexpr CColor kWhiteCColor{255, 255, 255, 255};

struct CPoint {
    int x = 0, y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int x, int y) : x(x), y(y) {}
    constexpr CPoint operator+(CPoint o) const { return {x + o.x, y + o.y}; }
    constexpr CPoint operator-(CPoint o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const CPoint&) const = default;
};

struct CRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool pointInside(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr CRect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // Disjoint rects would give inverted sides, so an empty result becomes the all-zero rect.
    // Rects that merely touch share no pixel: 0..10 and 10..20 across give left 10 and right 10,
    // hence empty.
    constexpr CRect intersect(const CRect& o) const {
        CRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
        return r.isEmpty() ? CRect{} : r;
    }
    constexpr bool overlaps(const CRect& o) const { return !intersect(o).isEmpty(); }
    // The smallest rect holding both; an empty rect adds nothing.
    constexpr CRect unite(const CRect& o) const {
        // Without these two checks an empty rect at the origin would stretch the result: joined
        // with (50, 50, 60, 60) it would give (0, 0, 60, 60).
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    constexpr bool operator==(const CRect&) const = default;
};
