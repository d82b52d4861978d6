// The velocity curve of one note kind: stroke level from left to right,
// velocity from bottom to top, drawn in orange on near-black brown. The curve
// is rendered into an off-screen picture whenever min, max or curve change;
// painting only copies that picture.
#pragma once

#include "platform/gui/coffscreencontext.h"
#include "platform/gui/cview.h"

class CurveView : public CView {
public:
    explicit CurveView(const CRect& size);
    ~CurveView() override;

    void draw(CDrawContext* context) override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;

    // Renders the curve from the three values into the off-screen picture.
    // Only while attached (the picture exists from attached to removed).
    void renderCurve();

    float curve = 0.2f;        // curve parameter, 0..1
    float velocityMax = 1.0f;  // maximum-velocity parameter, 0..1
    float velocityMin = 0.0f;  // minimum-velocity parameter, 0..1
    COffscreenContext* offscreen = nullptr;

    static constexpr CColor kBackgroundColor{19, 8, 0, 255};
    static constexpr CColor kCurveColor{255, 126, 8, 255};
};
