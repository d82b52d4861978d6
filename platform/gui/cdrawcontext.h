// The software renderer: draws into an RGBA pixmap in window coordinates,
// limited to a clip rect. Filled rects, 1-pixel frames, points and lines,
// alpha-blended pictures and anti-aliased text.
#pragma once

#include <string_view>

#include "platform/gui/geometry.h"
#include "platform/gui/rgba_image.h"
#include "platform/gui/text_renderer.h"

class CFontDesc;

class CDrawContext {
public:
    explicit CDrawContext(RgbaImage& target);
    virtual ~CDrawContext() = default;

    RgbaImage& target() { return pixels; }
    void setClipRect(const CRect& clip);
    CRect getClipRect() const { return clipRect; }

    void setFillColor(CColor c) { fillColor = c; }
    void setFrameColor(CColor c) { frameColor = c; }
    void setFontColor(CColor c) { fontColor = c; }
    void setFont(const CFontDesc* font) { currentFont = font; }
    CColor getFillColor() const { return fillColor; }
    CColor getFrameColor() const { return frameColor; }

    // The whole rect in the fill colour.
    void fillRect(const CRect& r);
    // A 1-pixel outline just inside the rect, in the frame colour.
    void drawRect(const CRect& r);
    void drawPoint(CPoint p, CColor c);
    // The pen: lineTo draws both end points in the frame colour and moves there.
    void moveTo(CPoint p) { pen = p; }
    void lineTo(CPoint p);
    CPoint getPenPosition() const { return pen; }
    // Text in the current font and font colour, vertically centred in r.
    void drawString(std::string_view text, const CRect& r, TextAlign align = TextAlign::Center);
    // The part of `source` starting at `offset`, put at dest (blended or copied).
    void drawImage(const RgbaImage& source, const CRect& dest, CPoint offset, bool blend);

private:
    void plot(int x, int y, CColor c);

    RgbaImage& pixels;
    CRect clipRect;
    CColor fillColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fontColor = kWhiteCColor;
    const CFontDesc* currentFont = nullptr;
    CPoint pen;
};
