/*
 * Places each group's controls at pixel offsets from an origin, adds them to the frame and later
 * feeds values into them. Each bitmap or font made here is handed to its control and then
 * released, so the control's own reference keeps it alive. The setters write to views that the
 * frame owns, so they may run only while those views exist. Velocity and curve changes also go to
 * the curve view, which renders its picture again before it is marked for painting.
 */
#include "editor/editor_groups.h"

#include "editor/curve_view.h"
#include "editor/custom_text_edit.h"
#include "params/control_tags.h"
#include "editor/note_text.h"
#include "platform/gui/cbitmap.h"
#include "platform/gui/cfontdesc.h"
#include "platform/gui/cframe.h"

namespace {

CRect at(CPoint origin, int left, int top, int right, int bottom) {
    return {origin.x + left, origin.y + top, origin.x + right, origin.y + bottom};
}

// A two-state button: a square with the side of its picture's width, or, for
// wide pictures, picture width x half the picture height.
COnOffButton* makeButton(CFrame* frame, CPoint topLeft, const char* picture, CControlListener* listener, int32_t tag,
                         bool wide = false) {
    CBitmap* bitmap = new CBitmap(picture);
    const int w = bitmap->getWidth();
    // A wide 40 x 24 picture gives a 40 x 12 button; without the flag it would be 40 x 40.
    const int h = wide ? bitmap->getHeight() / 2 : w;
    auto* button = new COnOffButton({topLeft.x, topLeft.y, topLeft.x + w, topLeft.y + h}, listener, tag, bitmap);
    bitmap->forget();
    frame->addView(button);
    return button;
}

CVerticalSlider* makeSlider(CFrame* frame, CPoint topLeft, CControlListener* listener, int32_t tag, float def) {
    CBitmap* track = new CBitmap("vertSliderBackground.png");
    CBitmap* handle = new CBitmap("handle.png");
    const CRect r{topLeft.x, topLeft.y, topLeft.x + track->getWidth(), topLeft.y + track->getHeight()};
    // The handle starts 2 pixels below the top, so 2 + travel + handle height equals the track
    // height: an 80 pixel track with a 10 pixel handle travels 68.
    const int travel = track->getHeight() - 2 - handle->getHeight();
    auto* slider = new CVerticalSlider(r, listener, tag, {2, 2}, travel, handle, track, kBottom);
    handle->forget();
    track->forget();
    slider->setDefaultValue(def);
    frame->addView(slider);
    return slider;
}

// Background and frame share one colour, the same as the curve's background, so the label shows no
// border.
CTextLabel* makeVelocityLabel(CFrame* frame, const CRect& r, CFontDesc* font) {
    auto* label = new CTextLabel(r);
    label->setFont(font);
    label->setFontColor(kWhiteCColor);
    label->setBackColor(kNearBlackBrown);
    label->setFrameColor(kNearBlackBrown);
    label->setHoriAlign(TextAlign::Center);
    frame->addView(label);
    return label;
}

}  // namespace

// The base is added to each control's tag, so two groups with the same listener need bases that
// keep their tags apart.
VelocityGroup::VelocityGroup(CFrame* frame, CPoint o, int32_t base, CControlListener* listener) {
    onButton = makeButton(frame, {o.x + 5, o.y + 1}, "powerButton.png", listener, base + kTagOn);
    minSlider = makeSlider(frame, {o.x + 112, o.y + 16}, listener, base + kTagMinSlider, 0.0f);
    maxSlider = makeSlider(frame, {o.x + 128, o.y + 16}, listener, base + kTagMaxSlider, 1.0f);

    CBitmap* knob = new CBitmap("knobSmall.png");
    curveKnob = new CAnimKnob(at(o, 151, 33, 185, 67), listener, base + kTagCurveKnob, knob);
    knob->forget();
    curveKnob->setDefaultValue(0.5f);
    frame->addView(curveKnob);

    noteField = new CustomTextEdit(at(o, 154, 94, 179, 107), listener, base + kTagNoteField, "");
    noteField->setFont(kNormalFont);
    noteField->setFontColor(kWhiteCColor);
    noteField->setBackColor(kDarkGrey);
    noteField->setFrameColor(kDarkGrey);
    noteField->setHoriAlign(TextAlign::Center);
    frame->addView(noteField);

    // Both labels share this font, so it is released only after the second has taken it.
    CFontDesc* labelFont = new CFontDesc("Arial", 11);
    minLabel = makeVelocityLabel(frame, at(o, 83, 95, 103, 108), labelFont);
    maxLabel = makeVelocityLabel(frame, at(o, 83, 17, 103, 30), labelFont);
    labelFont->forget();

    // Attaching this view creates its picture and resets its curve, maximum and minimum to 0.2, 1
    // and 0, so values set earlier are lost.
    curveView = new CurveView(at(o, 17, 32, 101, 93));
    frame->addView(curveView);
}

// The curve view must hold the new value before it renders, and since painting only copies the
// finished picture, rendering comes before the dirty mark. A value of 0.25 puts 33 in the label:
// 126 * 0.25 + 1 = 32.5, rounded up.
void VelocityGroup::setMinVelocity(float v) {
    minSlider->setValue(v);
    minLabel->setText(velocityText(v).c_str());
    curveView->velocityMin = v;
    curveView->renderCurve();
    curveView->setDirty(true);
}

void VelocityGroup::setMaxVelocity(float v) {
    maxSlider->setValue(v);
    maxLabel->setText(velocityText(v).c_str());
    curveView->velocityMax = v;
    curveView->renderCurve();
    curveView->setDirty(true);
}

// The curve has no number label. A value of 0.5 gives the exponent 1 / (1.5 + 0.3), about 0.56, so
// the curve rises steeply first and then flattens.
void VelocityGroup::setCurve(float v) {
    curveKnob->setValue(v);
    curveView->curve = v;
    curveView->renderCurve();
    curveView->setDirty(true);
}

// Leaves the curve alone, as it does not depend on the note; 0.3 shows as 38.
void VelocityGroup::setNoteText(float v) { noteField->setText(noteText(v).c_str()); }

InputGroup::InputGroup(CFrame* frame, CPoint o, CControlListener* listener) {
    CBitmap* lit = new CBitmap("Vu.png");
    CBitmap* unlit = new CBitmap("VuBackground.png");
    levelMeter = new CVuMeter(at(o, 38, 68, 46, 164), lit, unlit, 12, kVertical);
    lit->forget();
    unlit->forget();
    frame->addView(levelMeter);

    phaseButton = makeButton(frame, {o.x + 34, o.y + 180}, "phaseButton.png", listener, kTagPhase);

    CBitmap* channels = new CBitmap("leftRight.png");
    // The picture holds two frames stacked vertically, so the view and each frame step are half
    // its height.
    const int cw = channels->getWidth(), ch = channels->getHeight() / 2;
    channelPicture = new CMovieBitmap({o.x + 32, o.y + 197, o.x + 32 + cw, o.y + 197 + ch}, listener, 0, 2, ch,
                                      channels);
    channels->forget();
    frame->addView(channelPicture);

    swapButton = makeButton(frame, {o.x + 26, o.y + 213}, "swapButton.png", listener, kTagSwap, /*wide*/ true);

    CBitmap* plate = new CBitmap("smallerKnobBack.png");
    // The plate is 33 x 33 and the knob 22 x 22 inside it, so the plate is added first; otherwise
    // it would paint over the knob.
    knobPlate = new CView(at(o, 24, 23, 57, 56));
    knobPlate->setBackground(plate);
    plate->forget();
    frame->addView(knobPlate);

    CBitmap* knob = new CBitmap("smallerKnob.png");
    gainKnob = new CAnimKnob(at(o, 29, 29, 51, 51), listener, kTagGain, knob);
    knob->forget();
    gainKnob->setDefaultValue(kGainKnobDefault);
    frame->addView(gainKnob);

    // Carries tag 0 like the channel picture, so the tag alone cannot tell the two apart.
    clipLamp = makeButton(frame, {o.x + 38, o.y + 60}, "clip.png", listener, 0);
}
