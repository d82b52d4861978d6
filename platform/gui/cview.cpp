/*
 * Base behaviour of views and controls: links to parent and frame, ownership of the background,
 * default event answers and change tracking. Drawing ends in setDirty(false), which in a control
 * also records the drawn value, so a later plain store shows up as a difference in isDirty.
 */
#include "platform/gui/cview.h"

#include "platform/gui/cbitmap.h"
#include "platform/gui/cframe.h"

CView::CView(const CRect& r) : size(r) {}

CView::~CView() { setBackground(nullptr); }

void CView::draw(CDrawContext* context) {
    if (background) background->draw(context, size);
    setDirty(false);
}

bool CView::attached(CView* parent) {
    parentView = parent;
    // A parent that is the frame itself is used directly; otherwise the parent's own frame is
    // copied, so a container must be attached before its children or they get a null frame.
    parentFrame = dynamic_cast<CFrame*>(parent);
    if (!parentFrame && parent) parentFrame = parent->getFrame();
    dirty = true;
    return true;
}

bool CView::removed(CView*) {
    parentView = nullptr;
    parentFrame = nullptr;
    return true;
}

CMouseEventResult CView::onMouseDown(CPoint&, const int32_t&) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseUp(CPoint&, const int32_t&) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseMoved(CPoint&, const int32_t&) { return kMouseEventNotHandled; }
bool CView::onWheel(const CPoint&, const float&, const int32_t&) { return false; }
int32_t CView::onKeyDown(const KeyEvent&) { return -1; }

void CView::setBackground(CBitmap* bitmap) {
    // Remembering first matters when the same picture is set again: forgetting first could drop
    // its last reference and delete it.
    if (bitmap) bitmap->remember();
    if (background) background->forget();
    background = bitmap;
    dirty = true;
}

CControl::CControl(const CRect& r, CControlListener* l, int32_t t, CBitmap* bitmap) : CView(r), listener(l), tag(t) {
    setBackground(bitmap);
}

bool CControl::isDirty() const { return dirty || value != drawnValue; }

void CControl::setDirty(bool state) {
    dirty = state;
    if (!state) drawnValue = value;
}

void CControl::bounceValue() {
    if (value > 1.0f) value = 1.0f;
    if (value < 0.0f) value = 0.0f;
}

bool CControl::checkDefaultValue(int32_t buttons) {
    if ((buttons & (kLButton | kControl)) != (kLButton | kControl)) return false;
    beginEdit();
    value = defaultValue;
    bounceValue();
    notifyListener();
    endEdit();
    return true;
}

void CControl::notifyListener() {
    if (listener) listener->valueChanged(this);
}
void CControl::nudgeValue(float delta) {
    const float old = value;
    value += delta;
    bounceValue();
    // A step against a limit reports nothing: at 1, a delta of 0.1 gives 1.1, which is clamped
    // back to 1.
    if (value == old) return;
    beginEdit();
    notifyListener();
    endEdit();
}

void CControl::beginEdit() {
    if (listener) listener->controlBeginEdit(this);
}
void CControl::endEdit() {
    if (listener) listener->controlEndEdit(this);
}
