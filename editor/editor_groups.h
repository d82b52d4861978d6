// The editor's two kinds of control groups and their builders. A builder makes
// the views from an origin point, adds them to the frame in paint order and
// keeps plain references (the frame owns the views).
#pragma once

#include <cstdint>

#include "platform/gui/controls.h"

class CFrame;
class CurveView;
class CustomTextEdit;

constexpr CColor kDarkGrey{42, 42, 42, 255};
constexpr CColor kNearBlackBrown{19, 8, 0, 255};

// The controls of one note kind (hits or side-stick strokes).
struct VelocityGroup {
    COnOffButton* onButton = nullptr;
    CVerticalSlider* minSlider = nullptr;
    CVerticalSlider* maxSlider = nullptr;
    CTextLabel* minLabel = nullptr;
    CTextLabel* maxLabel = nullptr;
    CAnimKnob* curveKnob = nullptr;
    CustomTextEdit* noteField = nullptr;
    CurveView* curveView = nullptr;

    // Builds the group at `origin` with tags baseTag + 1 .. + 5.
    VelocityGroup(CFrame* frame, CPoint origin, int32_t baseTag, CControlListener* listener);

    // Each writes the control, its label or field, and redraws the curve.
    void setMinVelocity(float v);
    void setMaxVelocity(float v);
    void setCurve(float v);
    void setNoteText(float v);
};

// The input controls: gain, phase, channel swap, level meter and clip lamp.
struct InputGroup {
    CAnimKnob* gainKnob = nullptr;
    CView* knobPlate = nullptr;
    COnOffButton* phaseButton = nullptr;
    COnOffButton* swapButton = nullptr;
    CMovieBitmap* channelPicture = nullptr;
    CVuMeter* levelMeter = nullptr;
    COnOffButton* clipLamp = nullptr;

    InputGroup(CFrame* frame, CPoint origin, CControlListener* listener);
};

// The gain knob's Ctrl + click default: the knob is given the range 0.2 to 5.0
// and restores the linear position of 1 in it, 1 / (max - min).
constexpr float kGainKnobMin = 0.2f;
constexpr float kGainKnobMax = 5.0f;
constexpr float kGainKnobDefault = 1.0f / (kGainKnobMax - kGainKnobMin);
