#include "editor/curve_view.h"

#include <cmath>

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
    const int off = static_cast<int>(static_cast<float>(H - 1) * velocityMin + 1.0f);
    offscreen->drawPoint({0, H - off}, kCurveColor);
    offscreen->moveTo({1, H - off});

    // 101 levels from 0 to just below 1 in steps of 0.01, each step rounded to float.
    float x = 0.0f;
    do {
        const int px = static_cast<int>(static_cast<float>(W) * x);
        const float y = std::pow(x, exponent);
        const float rise = (velocityMax - velocityMin) * static_cast<float>(H);
        const int py = H - static_cast<int>(y * rise + static_cast<float>(off));
        offscreen->lineTo({px, py});
        x = static_cast<float>(static_cast<double>(x) + 0.01);
    } while (1.0f >= x);
}
