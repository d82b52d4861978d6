/*
 * Fills its own pixmap with the background colour, and copies it out pixel for pixel, alpha
 * included, instead of blending.
 */
#include "platform/gui/coffscreencontext.h"

COffscreenContext::COffscreenContext(CFrame*, int width, int height, CColor backgroundColor)
    : detail::OffscreenPixels{RgbaImage(width, height, backgroundColor)}, CDrawContext(offscreenPixels) {}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect, CPoint srcOffset) {
    if (dest) dest->drawImage(offscreenPixels, destRect, srcOffset, false);
}
