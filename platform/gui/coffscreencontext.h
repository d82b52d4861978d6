// A drawing context with its own picture, for views that render once and copy
// the result to the screen on every paint.
#pragma once

#include "platform/gui/cdrawcontext.h"

class CFrame;

namespace detail {
// Holds the picture; a base so that it exists before CDrawContext refers to it.
struct OffscreenPixels {
    RgbaImage offscreenPixels;
};
}  // namespace detail

class COffscreenContext : private detail::OffscreenPixels, public CDrawContext {
public:
    COffscreenContext(CFrame* frame, int width, int height, CColor background = kBlackCColor);

    int getWidth() const { return offscreenPixels.width(); }
    int getHeight() const { return offscreenPixels.height(); }
    const RgbaImage& getPicture() const { return offscreenPixels; }

    // Copies the part starting at srcOffset onto destRect of the other context.
    void copyFrom(CDrawContext* dest, const CRect& destRect, CPoint srcOffset = {});
};
