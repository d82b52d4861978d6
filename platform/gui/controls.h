// The kit's controls: two-state buttons, picture-strip knobs, vertical
// sliders, picture strips, a segmented level meter, text labels and fields.
#pragma once

#include <string>

#include "platform/gui/cview.h"

class CFontDesc;

// Off picture in the upper half of the bitmap, on picture in the lower half.
// Shown on when the value is above 0.5; a left click toggles 0/1 and reports.
class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* bitmap);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
};

// Frames of the rect's height stacked vertically; the value selects the frame.
// Dragging up or down turns it (the full range over 200 pixels, ten times
// finer with Shift); Ctrl + click restores the default.
class CAnimKnob : public CControl {
public:
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* bitmap);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const int32_t& buttons) override;

    int getFrameCount() const { return frameCount; }
    // The frame the current value shows.
    int currentFrame() const;

private:
    int frameCount = 1;
    CPoint dragStart;
    float dragStartValue = 0.0f;
};

enum SliderStyle : int32_t { kBottom = 1, kTop = 2 };

// A handle picture moving over a background picture. In the bottom style the
// value 0 puts the handle at the bottom of its travel and 1 at the top.
class CVerticalSlider : public CControl {
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, CPoint handleOffset,
                    int handleTravel, CBitmap* handle, CBitmap* background, int32_t style = kBottom);
    ~CVerticalSlider() override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const int32_t& buttons) override;

    // Window position of the handle's top-left corner for the current value.
    CPoint handlePosition() const;

private:
    float valueForHandleTop(int top) const;

    CBitmap* handle;
    CPoint offset;
    int travel;
    int32_t style;
    int grabY = 0;  // pointer position inside the handle while dragging
};

// One frame of a strip of `frames` pictures of `frameHeight` rows: for a value
// above 0, frame trunc((frames - 1) * value + 0.5) with the value capped at 1,
// else frame 0.
class CMovieBitmap : public CControl {
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int frames, int frameHeight,
                 CBitmap* bitmap);
    void draw(CDrawContext* context) override;
    int currentFrame() const;

private:
    int frames;
    int frameHeight;
};

enum VuMeterStyle : int32_t { kVertical = 1, kHorizontal = 2 };

// A level meter: the lit picture over the unlit one, growing from the bottom in
// whole segments. Each redraw shows max(value, last shown - 0.1), so peaks fall
// back smoothly; the meter stays dirty until it shows the value.
class CVuMeter : public CControl {
public:
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int segments, int32_t style = kVertical);
    ~CVuMeter() override;
    void draw(CDrawContext* context) override;
    bool isDirty() const override;
    int litSegments() const { return lit; }

private:
    CBitmap* onBitmap;
    int segments;
    float shown = 0.0f;
    int lit = 0;
};

// A line of text on a filled and framed background. Text white and centred
// unless set otherwise.
class CTextLabel : public CControl {
public:
    explicit CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr);
    ~CTextLabel() override;
    void draw(CDrawContext* context) override;

    void setText(const char* text);  // copies
    const char* getText() const { return text.c_str(); }
    void setFont(CFontDesc* font);  // remembers it
    CFontDesc* getFont() const { return font; }
    void setFontColor(CColor c) { fontColor = c, dirty = true; }
    void setBackColor(CColor c) { backColor = c, dirty = true; }
    void setFrameColor(CColor c) { frameColor = c, dirty = true; }
    void setHoriAlign(TextAlign a) { align = a, dirty = true; }
    CColor getFontColor() const { return fontColor; }
    CColor getBackColor() const { return backColor; }
    CColor getFrameColor() const { return frameColor; }

protected:
    CTextLabel(const CRect& size, CControlListener* listener, int32_t tag, const char* text, CBitmap* background);
    void drawBox(CDrawContext* context, CColor frame);
    void drawLine(CDrawContext* context, const std::string& line);

    std::string text;
    CFontDesc* font = nullptr;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    TextAlign align = TextAlign::Center;
};

// A text field edited in place: a click starts editing (the first typed
// character replaces the whole text), Enter ends it and tells the listener, so
// does a click elsewhere; Escape gives the old text back.
class CTextEdit : public CTextLabel {
public:
    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    int32_t onKeyDown(const KeyEvent& key) override;
    void takeFocus() override;
    void looseFocus() override;
    bool isEditing() const { return editing; }

private:
    void endEditing(bool apply);

    bool editing = false;
    bool replaceAll = false;
    bool cancelled = false;
    std::string edited;
};
