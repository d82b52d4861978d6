/*
 * Draws shapes, text and pictures into a pixmap that the caller owns and must keep alive. Colours,
 * font and pen are state set before the drawing calls. Each write is limited by clipRect: area
 * fills and pictures intersect with it once, outlines and lines test pixel by pixel in plot, and
 * text hands it on to drawText.
 */
#include "platform/gui/cdrawcontext.h"

#include <cstdlib>
#include <cstring>

#include "platform/gui/cfontdesc.h"

CDrawContext::CDrawContext(RgbaImage& target) : pixels(target), clipRect(target.bounds()) {}

// The fill and picture loops index the pixmap by this rect with no further test, so it must not
// reach past the picture.
void CDrawContext::setClipRect(const CRect& clip) { clipRect = clip.intersect(pixels.bounds()); }

void CDrawContext::plot(int x, int y, CColor c) {
    if (clipRect.pointInside({x, y})) blendPixel(pixels.at(x, y), c);
}

void CDrawContext::fillRect(const CRect& r) {
    const CRect area = r.intersect(clipRect);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) blendPixel(pixels.at(x, y), fillColor);
}

// No pixel is plotted twice, which would show with a half-transparent colour: the columns leave
// out both end rows, and a far edge that coincides with the near one is skipped. A rect 5 wide and
// 1 high gives five plots.
void CDrawContext::drawRect(const CRect& r) {
    if (r.isEmpty()) return;
    for (int x = r.left; x < r.right; ++x) {
        plot(x, r.top, frameColor);
        if (r.bottom - 1 != r.top) plot(x, r.bottom - 1, frameColor);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        plot(r.left, y, frameColor);
        if (r.right - 1 != r.left) plot(r.right - 1, y, frameColor);
    }
}

void CDrawContext::drawPoint(CPoint p, CColor c) { plot(p.x, p.y, c); }

void CDrawContext::lineTo(CPoint to) {
    // Bresenham, both ends included.
    int x = pen.x, y = pen.y;
    const int dx = std::abs(to.x - x), sx = x < to.x ? 1 : -1;
    const int dy = -std::abs(to.y - y), sy = y < to.y ? 1 : -1;
    // dy is negative, so err weighs both axes at once. From (0,0) to (3,1) it starts at 2 and the
    // loop plots (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (;;) {
        plot(x, y, frameColor);
        if (x == to.x && y == to.y) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    pen = to;
}

void CDrawContext::drawString(std::string_view text, const CRect& r, TextAlign align) {
    const int size = currentFont ? currentFont->getSize() : kNormalFont->getSize();
    drawText(pixels, text, size, fontColor, r, align, clipRect);
}

void CDrawContext::drawImage(const RgbaImage& source, const CRect& dest, CPoint offset, bool blend) {
    const CRect area = dest.intersect(clipRect);
    for (int y = area.top; y < area.bottom; ++y) {
        // Counted from dest, not from the clipped area, so a partial repaint shows the same pixels
        // as a full one. With dest.top 10 and offset.y 40, row 12 reads source row 42.
        const int sy = y - dest.top + offset.y;
        if (sy < 0 || sy >= source.height()) continue;
        for (int x = area.left; x < area.right; ++x) {
            const int sx = x - dest.left + offset.x;
            if (sx < 0 || sx >= source.width()) continue;
            const uint8_t* s = source.at(sx, sy);
            if (blend)
                blendPixel(pixels.at(x, y), {s[0], s[1], s[2], s[3]});
            else
                std::memcpy(pixels.at(x, y), s, 4);
        }
    }
}
