// A picture: a PNG resource decoded once into an RGBA pixmap, or a blank
// picture (used by off-screen contexts). Reference counted.
#pragma once

#include "platform/gui/rgba_image.h"
#include "platform/gui/reference_counter.h"

class CDrawContext;

class CBitmap : public CReferenceCounter {
public:
    // Looks the PNG up among the resources by name, ignoring case. A missing or
    // broken resource gives an empty picture (width and height 0) that draws nothing.
    explicit CBitmap(const char* name);
    CBitmap(int width, int height, CColor fill = {0, 0, 0, 0});

    int getWidth() const { return pixels.width(); }
    int getHeight() const { return pixels.height(); }
    bool isLoaded() const { return !pixels.isEmpty(); }

    // Blends the part of the picture that starts at `offset` into `dest`.
    void draw(CDrawContext* context, const CRect& dest, CPoint offset = {});

    const RgbaImage& image() const { return pixels; }
    RgbaImage& image() { return pixels; }

private:
    RgbaImage pixels;
};
