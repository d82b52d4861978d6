#include "editor/curve_view.h"

#include <algorithm>
#include <cmath>

#include "params/numeric.h"

namespace {
// A pixel position from a float, truncated toward zero. A host may send any
// parameter value: beyond four view sizes the position is limited (every 0..1
// value lands well inside), so no conversion overflows and no line runs for
// billions of pixels; NaN gives 0.
int pixel(float v, int extent) { return std::clamp(truncSaturated(static_cast<double>(v)), -4 * extent, 4 * extent); }
}  // namespace

CurveView::CurveView(const CRect& r) : CView(r) {}

CurveView::~CurveView() {
    delete offscreen;
    offscreen = nullptr;
}

bool CurveView::attached(CView* parent) {
    offscreen = new COffscreenContext(parent ? parent->getFrame() : nullptr, getWidth(), getHeight(), kBlackCColor);
    curve = 0.2f;
    velocityMax = 1.0f;
    velocityMin = 0.0f;
    renderCurve();
    return CView::attached(parent);
}

bool CurveView::removed(CView* parent) {
    delete offscreen;
    offscreen = nullptr;
    return CView::removed(parent);
}

void CurveView::draw(CDrawContext* context) {
    if (offscreen) offscreen->copyFrom(context, size, {0, 0});
    setDirty(false);
}

void CurveView::renderCurve() {
    if (!offscreen) return;
    const int W = getWidth(), H = getHeight();
    offscreen->setFillColor(kBackgroundColor);
    offscreen->fillRect({0, 0, W, H});

    // The engine's velocity exponent: 3c as a float product, the rest in double.
    const float exponent = static_cast<float>(1.0 / (static_cast<double>(curve * 3.0f) + 0.3));
    offscreen->setFrameColor(kCurveColor);

    // The height of the minimum velocity: row H - off is the curve's start.
    const int off = pixel(static_cast<float>(H - 1) * velocityMin + 1.0f, H);
    offscreen->drawPoint({0, H - off}, kCurveColor);
    offscreen->moveTo({1, H - off});

    // 101 levels from 0 to just below 1 in steps of 0.01, each step rounded to float.
    float x = 0.0f;
    do {
        const int px = pixel(static_cast<float>(W) * x, W);
        const float y = std::pow(x, exponent);
        const float rise = (velocityMax - velocityMin) * static_cast<float>(H);
        const int py = H - pixel(y * rise + static_cast<float>(off), H);
        offscreen->lineTo({px, py});
        x = static_cast<float>(static_cast<double>(x) + 0.01);
    } while (1.0f >= x);
}
