// Views and controls. A view has a rect in window pixels, may have a
// background picture, and is repainted by its frame at the next idle after it
// became dirty. A control adds a value in 0..1, a tag and a listener told of
// user changes; setValue only stores (the frame sees the change at its idle).
#pragma once

#include <cstdint>

#include "platform/gui/cdrawcontext.h"
#include "platform/gui/input_events.h"
#include "platform/gui/reference_counter.h"

class CBitmap;
class CFrame;
class CControl;

class CView : public CReferenceCounter {
public:
    explicit CView(const CRect& size);
    ~CView() override;

    virtual void draw(CDrawContext* context);
    // Called by the frame when the view is added to it and taken from it.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);

    virtual CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const int32_t& buttons);
    virtual bool onWheel(const CPoint& where, const float& distance, const int32_t& buttons);
    // 1 when the key was used, -1 otherwise.
    virtual int32_t onKeyDown(const KeyEvent& key);
    // Keyboard focus given to and taken from the view by its frame.
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    virtual bool isDirty() const { return dirty; }
    virtual void setDirty(bool state = true) { dirty = state; }
    void invalid() { setDirty(true); }

    void setBackground(CBitmap* bitmap);  // remembers the new picture, forgets the old
    CBitmap* getBackground() const { return background; }

    const CRect& getViewSize() const { return size; }
    int getWidth() const { return size.width(); }
    int getHeight() const { return size.height(); }
    bool hitTest(CPoint where) const { return size.pointInside(where); }
    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }

    CFrame* getFrame() const { return parentFrame; }
    CView* getParentView() const { return parentView; }
    bool isAttached() const { return parentView != nullptr; }

protected:
    CRect size;
    CBitmap* background = nullptr;
    CFrame* parentFrame = nullptr;
    CView* parentView = nullptr;
    bool dirty = false;
    bool mouseEnabled = true;
};

class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    // A mouse gesture on the control starts and ends (for the host's automation).
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background);

    virtual void setValue(float v) { value = v; }
    float getValue() const { return value; }
    void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    int32_t getTag() const { return tag; }
    void setTag(int32_t t) { tag = t; }
    CControlListener* getListener() const { return listener; }

    // Dirty when the value differs from the one last drawn, or when marked.
    bool isDirty() const override;
    void setDirty(bool state = true) override;

protected:
    // Keeps the value inside 0..1.
    void bounceValue();
    // Ctrl + left click: the default value, reported like a user change.
    bool checkDefaultValue(int32_t buttons);
    void notifyListener();
    // A one-step gesture (a wheel step): moves the value and reports a change.
    void nudgeValue(float delta);
    void beginEdit();
    void endEdit();

    CControlListener* listener;
    int32_t tag;
    float value = 0.0f;
    float drawnValue = 0.0f;
    float defaultValue = 0.5f;
};
