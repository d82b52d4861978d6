/*
 * Draws the editor's controls and turns mouse, wheel and key input into values or edited text. A
 * drag runs from onMouseDown, which opens the edit, through onMouseMoved, which notifies the
 * listener when the value changed, to onMouseUp, which closes it. The pictures are strips of
 * stacked frames or layers, and the value picks the row where drawing starts. Each draw clears the
 * dirty mark, so the frame repaints a control only after another change; the meter alone also asks
 * for repaints while its bar is moving.
 */
#include "platform/gui/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cfontdesc.h"
#include "platform/gui/cframe.h"

// ---- COnOffButton -----------------------------------------------------------

COnOffButton::COnOffButton(const CRect& r, CControlListener* l, int32_t t, CBitmap* bitmap)
    : CControl(r, l, t, bitmap) {}

void COnOffButton::draw(CDrawContext* context) {
    if (background) {
        // The picture stacks both states, off above on: with a height of 40, the on state starts
        // at row 20.
        const int off = value > 0.5f ? background->getHeight() / 2 : 0;
        background->draw(context, size, {0, off});
    }
    setDirty(false);
}

// The whole edit happens within the press. The result returned keeps the frame from capturing the
// mouse, so no release will come and endEdit has to be called here.
CMouseEventResult COnOffButton::onMouseDown(CPoint&, const int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    value = value > 0.5f ? 0.0f : 1.0f;
    notifyListener();
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

namespace {
// A control's value limited to 0..1 for drawing; a host may hand over NaN,
// which draws as 0 (a NaN frame or handle position cannot be converted to a
// pixel).
float inUnitRange(float v) { return !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v); }
}  // namespace

// ---- CAnimKnob --------------------------------------------------------------

namespace {
// Pointer travel, in pixels, that covers the full value range without Shift.
constexpr float kKnobDragPixels = 200.0f;
}

CAnimKnob::CAnimKnob(const CRect& r, CControlListener* l, int32_t t, CBitmap* bitmap) : CControl(r, l, t, bitmap) {
    // One frame is as high as the view: a strip of 640 rows in a view 40 high holds 16 frames. The
    // minimum of 1 keeps the last frame index from going negative.
    if (bitmap && r.height() > 0) frameCount = bitmap->getHeight() / r.height();
    if (frameCount < 1) frameCount = 1;
}

int CAnimKnob::currentFrame() const {
    const float v = inUnitRange(value);
    // Rounded to the nearest frame: with 16 frames, 0.5 gives 7.5 + 0.5, so frame 8, and 1.0 gives
    // frame 15.
    return static_cast<int>(v * static_cast<float>(frameCount - 1) + 0.5f);
}

void CAnimKnob::draw(CDrawContext* context) {
    if (background) background->draw(context, size, {0, currentFrame() * size.height()});
    setDirty(false);
}

CMouseEventResult CAnimKnob::onMouseDown(CPoint& where, const int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // Tested before beginEdit, because this result brings no onMouseUp that would close the edit.
    if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    dragStart = where;
    dragStartValue = value;
    return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseMoved(CPoint& where, const int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    const float range = (buttons & kShift) ? kKnobDragPixels * 10.0f : kKnobDragPixels;
    const float old = value;
    // Measured from where the drag began, so rounding does not add up over many moves. y grows
    // downwards, so pulling up raises the value: 50 pixels add 0.25, or 0.025 with Shift.
    value = dragStartValue + static_cast<float>(dragStart.y - where.y) / range;
    bounceValue();
    if (value != old) notifyListener();
    return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseUp(CPoint&, const int32_t&) {
    endEdit();
    return kMouseEventHandled;
}

bool CAnimKnob::onWheel(const CPoint&, const float& distance, const int32_t& buttons) {
    // One wheel step is a hundredth of the range, or a thousandth with Shift.
    nudgeValue(distance * ((buttons & kShift) ? 0.001f : 0.01f));
    return true;
}

// ---- CVerticalSlider --------------------------------------------------------

CVerticalSlider::CVerticalSlider(const CRect& r, CControlListener* l, int32_t t, CPoint handleOffset, int handleTravel,
                                 CBitmap* handleBitmap, CBitmap* backgroundBitmap, int32_t sliderStyle)
    : CControl(r, l, t, backgroundBitmap),
      handle(handleBitmap),
      offset(handleOffset),
      travel(handleTravel > 0 ? handleTravel : 1),
      style(sliderStyle) {
    // The slider holds its own reference to the handle picture, given back in the destructor.
    if (handle) handle->remember();
}

CVerticalSlider::~CVerticalSlider() {
    if (handle) handle->forget();
}

// Top left corner of the handle. With kBottom the value grows upwards: at travel 100, a value of
// 0.25 puts the handle 75 pixels below its highest position, without kBottom 25 pixels.
CPoint CVerticalSlider::handlePosition() const {
    float v = inUnitRange(value);
    if (style & kBottom) v = 1.0f - v;
    return {size.left + offset.x, size.top + offset.y + static_cast<int>(v * static_cast<float>(travel) + 0.5f)};
}

// The inverse of handlePosition, with the same flip: 75 pixels down at travel 100 gives 0.75,
// which kBottom turns back into 0.25. Positions beyond either end are held at 0 or 1. The
// constructor keeps travel at 1 or more, so the division is defined.
float CVerticalSlider::valueForHandleTop(int top) const {
    float v = static_cast<float>(top - size.top - offset.y) / static_cast<float>(travel);
    if (v < 0.0f) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    return (style & kBottom) ? 1.0f - v : v;
}

void CVerticalSlider::draw(CDrawContext* context) {
    if (background) background->draw(context, size);
    if (handle) {
        const CPoint p = handlePosition();
        handle->draw(context, {p.x, p.y, p.x + handle->getWidth(), p.y + handle->getHeight()});
    }
    setDirty(false);
}

CMouseEventResult CVerticalSlider::onMouseDown(CPoint& where, const int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    const CPoint p = handlePosition();
    // Without a handle picture the height is 0, so every press counts as one on the track.
    const int handleHeight = handle ? handle->getHeight() : 0;
    if (where.y >= p.y && where.y < p.y + handleHeight) {
        grabY = where.y - p.y;  // on the handle: it follows the pointer from here
    } else {
        grabY = handleHeight / 2;  // on the track: the handle jumps under the pointer
        const float old = value;
        value = valueForHandleTop(where.y - grabY);
        if (value != old) notifyListener();
    }
    return kMouseEventHandled;
}

CMouseEventResult CVerticalSlider::onMouseMoved(CPoint& where, const int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    const float old = value;
    // grabY is the distance from the handle's top to the pointer, fixed at the press; taking it
    // off keeps the handle from jumping when the drag starts.
    value = valueForHandleTop(where.y - grabY);
    if (value != old) notifyListener();
    return kMouseEventHandled;
}

CMouseEventResult CVerticalSlider::onMouseUp(CPoint&, const int32_t&) {
    endEdit();
    return kMouseEventHandled;
}

bool CVerticalSlider::onWheel(const CPoint&, const float& distance, const int32_t&) {
    nudgeValue(distance / static_cast<float>(travel));  // one pixel of handle travel per step
    return true;
}

// ---- CMovieBitmap -----------------------------------------------------------

CMovieBitmap::CMovieBitmap(const CRect& r, CControlListener* l, int32_t t, int frameCount, int height, CBitmap* bitmap)
    : CControl(r, l, t, bitmap), frames(frameCount > 0 ? frameCount : 1), frameHeight(height) {}

int CMovieBitmap::currentFrame() const {
    const float v = value > 1.0f ? 1.0f : value;
    // Written as a negated test so that NaN, which fails every comparison, gives frame 0 just as
    // negative values do.
    if (!(v > 0.0f)) return 0;
    return static_cast<int>(static_cast<float>(frames - 1) * v + 0.5f);
}

void CMovieBitmap::draw(CDrawContext* context) {
    // The row step is the frame height given to the constructor, which may differ from the height
    // of the view.
    if (background) background->draw(context, size, {0, currentFrame() * frameHeight});
    setDirty(false);
}

// ---- CVuMeter ---------------------------------------------------------------

CVuMeter::CVuMeter(const CRect& r, CBitmap* on, CBitmap* off, int segmentCount, int32_t)
    : CControl(r, nullptr, 0, off), onBitmap(on), segments(segmentCount > 0 ? segmentCount : 1) {
    if (onBitmap) onBitmap->remember();
    // The frame passes over views with the mouse disabled, so a click on the meter reaches
    // whatever lies beneath it.
    setMouseEnabled(false);
}

CVuMeter::~CVuMeter() {
    if (onBitmap) onBitmap->forget();
}

// A bar still on its way to the value counts as dirty, so each idle of the frame repaints it and
// moves it one step further.
bool CVuMeter::isDirty() const { return dirty || shown != value; }

void CVuMeter::draw(CDrawContext* context) {
    const float v = inUnitRange(value);
    // The bar rises at once but falls by at most 0.1 per paint: after 1.0, a value of 0.75 shows
    // as 0.9, 0.8, then 0.75. The speed of the fall therefore depends on how often the meter is
    // painted.
    shown = std::max(v, shown - 0.1f);
    if (shown < 0.0f) shown = 0.0f;
    lit = static_cast<int>(shown * static_cast<float>(segments) + 0.5f);
    if (lit > segments) lit = segments;
    // Whole segments only: with 10 segments in 100 rows, 0.34 lights 3 segments, so 30 rows.
    const int litRows = lit * size.height() / segments;
    if (background) background->draw(context, size);
    if (onBitmap && litRows > 0) {
        const CRect litRect{size.left, size.bottom - litRows, size.right, size.bottom};
        // The offset skips the unlit rows, so the lit picture lines up with the one below it: 30
        // lit rows of 100 start at its row 70.
        onBitmap->draw(context, litRect, {0, size.height() - litRows});
    }
    dirty = false;
    drawnValue = value;
}

// ---- CTextLabel -------------------------------------------------------------

CTextLabel::CTextLabel(const CRect& r, const char* t, CBitmap* bitmap) : CTextLabel(r, nullptr, 0, t, bitmap) {}

CTextLabel::CTextLabel(const CRect& r, CControlListener* l, int32_t tg, const char* t, CBitmap* bitmap)
    : CControl(r, l, tg, bitmap), text(t ? t : "") {
    setFont(kNormalFont);
}

CTextLabel::~CTextLabel() { setFont(nullptr); }

void CTextLabel::setText(const char* t) {
    const std::string next = t ? t : "";
    // Setting the same text again causes no repaint; null counts as empty text.
    if (next != text) {
        text = next;
        dirty = true;
    }
}

void CTextLabel::setFont(CFontDesc* f) {
    // The new font is taken before the old one is released, so setting the current font again
    // cannot drop its last reference. Null only releases, which is how the destructor uses it.
    if (f) f->remember();
    if (font) font->forget();
    font = f;
    dirty = true;
}

// The frame colour is a parameter so that a text field can mark itself while it is edited.
void CTextLabel::drawBox(CDrawContext* context, CColor frame) {
    if (background) {
        background->draw(context, size);
    } else {
        context->setFillColor(backColor);
        context->fillRect(size);
    }
    context->setFrameColor(frame);
    context->drawRect(size);
}

void CTextLabel::drawLine(CDrawContext* context, const std::string& line) {
    context->setFont(font);
    context->setFontColor(fontColor);
    context->drawString(line, size, align);
}

void CTextLabel::draw(CDrawContext* context) {
    drawBox(context, frameColor);
    drawLine(context, text);
    setDirty(false);
}

// ---- CTextEdit --------------------------------------------------------------

CTextEdit::CTextEdit(const CRect& r, CControlListener* l, int32_t t, const char* txt, CBitmap* bitmap)
    : CTextLabel(r, l, t, txt, bitmap) {}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // The frame answers by calling takeFocus, which starts the editing. A click during editing
    // leaves the typed text as it is.
    if (!editing && parentFrame) parentFrame->setFocusView(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// Typing goes into a copy, so text keeps its old content until the edit is applied. replaceAll
// marks the copy as selected: the first character or Backspace replaces all of it.
void CTextEdit::takeFocus() {
    editing = true;
    replaceAll = true;
    cancelled = false;
    edited = text;
    dirty = true;
}

void CTextEdit::looseFocus() {
    // Losing the focus for any reason but Escape, such as a click elsewhere, applies the text.
    if (editing) endEditing(!cancelled);
}

void CTextEdit::endEditing(bool apply) {
    // Cleared before the listener is called: if that call moves the focus, looseFocus finds no
    // edit to end a second time.
    editing = false;
    dirty = true;
    if (!apply) return;
    text = edited;
    notifyListener();
}

int32_t CTextEdit::onKeyDown(const KeyEvent& key) {
    if (!editing) return -1;
    switch (key.virtualKey) {
        case VKEY_RETURN:
        case VKEY_ENTER:
            // Ending goes through the frame where it can, so that its focus pointer is cleared
            // too; the direct call serves a field that does not hold the focus.
            if (parentFrame && parentFrame->getFocusView() == this)
                parentFrame->setFocusView(nullptr);  // ends editing through looseFocus
            else
                endEditing(true);
            return 1;
        case VKEY_ESCAPE:
            // Must be set before the focus is given up, because looseFocus reads it to decide
            // whether to apply.
            cancelled = true;
            if (parentFrame && parentFrame->getFocusView() == this)
                parentFrame->setFocusView(nullptr);
            else
                endEditing(false);
            return 1;
        case VKEY_BACK:
            if (replaceAll)
                edited.clear();
            else if (!edited.empty())
                edited.pop_back();
            replaceAll = false;
            dirty = true;
            return 1;
        default: break;
    }
    // Printable ASCII only, so one byte is one character and Backspace can remove a single byte.
    // Beyond 32 characters a key is dropped but still counts as handled.
    if (key.character >= 32 && key.character < 127) {
        if (replaceAll) edited.clear();
        replaceAll = false;
        if (edited.size() < 32) edited.push_back(static_cast<char>(key.character));
        dirty = true;
        return 1;
    }
    // Makes the frame's windowKeyDown return false, which reports the key as unused.
    return -1;
}

void CTextEdit::draw(CDrawContext* context) {
    if (!editing) {
        CTextLabel::draw(context);
        return;
    }
    // Editing: an orange frame, the text selected (inverted) until the first
    // key, then the text with a caret after it.
    constexpr CColor kEditFrame{255, 126, 8, 255};
    drawBox(context, kEditFrame);
    context->setFont(font);
    if (replaceAll && !edited.empty()) {
        const int size10 = font ? font->getSize() : 12;
        const float w = textWidth(edited, size10);
        const int cx = (size.left + size.right) / 2;
        // Half the text width, rounded up, plus a pixel of margin: a width of 41 gives 22 on each
        // side of the middle. The limits below keep the bar inside the outline.
        const int half = static_cast<int>(std::ceil(w * 0.5f)) + 1;
        context->setFillColor({255, 126, 8, 255});
        context->fillRect({std::max(size.left + 1, cx - half), size.top + 2, std::min(size.right - 1, cx + half),
                           size.bottom - 2});
        context->setFontColor(kBlackCColor);
        context->drawString(edited, size, align);
    } else {
        context->setFontColor(fontColor);
        const float w = textWidth(edited, font ? font->getSize() : 12);
        context->drawString(edited, size, align);
        // One pixel past the end of text centred in the field: from 100 to 200 with text 40 wide,
        // the caret stands at 171. Long text stops it at size.right - 2, just inside the outline.
        const int caretX = static_cast<int>((size.left + size.right) * 0.5f + w * 0.5f + 1.0f);
        context->setFrameColor(fontColor);
        context->moveTo({std::min(caretX, size.right - 2), size.top + 2});
        // lineTo paints its end point too, so ending at bottom - 3 leaves one free row above the
        // outline, as at the top.
        context->lineTo({std::min(caretX, size.right - 2), size.bottom - 3});
    }
    setDirty(false);
}
