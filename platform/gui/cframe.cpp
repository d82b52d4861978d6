/*
 * Keeps the views in paint order, routes window input to them and repaints the changed part of the
 * picture. Presses and wheel steps go to the topmost willing view first; moves and the release go
 * to the view that captured the press, and keys to the focused view. Changes are gathered as dirty
 * marks, which repaintDirtyViews turns into one redrawRect and one present.
 */
#include "platform/gui/cframe.h"

CFrame::CFrame(const CRect& r, void* systemWindow, AEffGUIEditor* ed)
    : CView(r), editor(ed), picture(r.width(), r.height(), kBlackCColor) {
    if (systemWindow) window = createPlatformBackend(systemWindow, r.width(), r.height());
    // The other methods use window without a null test, so the headless back end steps in whenever
    // no real one was made.
    if (!window) window = createHeadlessBackend();
    parentFrame = this;
}

CFrame::~CFrame() { removeAll(); }

bool CFrame::addView(CView* view) {
    if (!view) return false;
    views.push_back(view);
    view->attached(this);
    return true;
}

void CFrame::removeAll() {
    // Focus goes first, while the views are still attached: losing it can make a text field apply
    // its text and call its listener.
    setFocusView(nullptr);
    mouseView = nullptr;
    // Later views first, so nothing is left pointing at a released one.
    while (!views.empty()) {
        CView* view = views.back();
        views.pop_back();
        view->removed(this);
        // The frame's reference is given up last, since the view may not outlive it.
        view->forget();
    }
}

void CFrame::idle() {
    pollEvents();
    repaintDirtyViews();
}

// The dirty views are merged into one bounding rect, so two small ones at opposite corners repaint
// everything between them as well.
void CFrame::repaintDirtyViews() {
    CRect dirtyArea;
    for (CView* view : views)
        if (view->isDirty()) dirtyArea = dirtyArea.unite(view->getViewSize());
    if (!dirtyArea.isEmpty()) redrawRect(dirtyArea);
}

void CFrame::redrawRect(const CRect& area) {
    const CRect clip = area.intersect(picture.bounds());
    if (clip.isEmpty()) return;
    CDrawContext context(picture);
    // The frame's own ground first, so see-through pixels never keep old paint.
    context.setClipRect(clip);
    context.setFillColor(kBlackCColor);
    context.fillRect(clip);
    CView::draw(&context);
    for (CView* view : views) {
        if (!view->getViewSize().overlaps(clip)) continue;
        // Each view is clipped to its own rect, so it cannot paint over its neighbours.
        context.setClipRect(clip.intersect(view->getViewSize()));
        view->draw(&context);
    }
    window->present(picture, clip);
}

void CFrame::setFocusView(CView* view) {
    if (view == focusView) return;
    CView* old = focusView;
    // Switched before either view is told, so code run from looseFocus already sees the new focus,
    // and asking for the same view again returns at once.
    focusView = view;
    if (old) old->looseFocus();
    if (view) {
        view->takeFocus();
        window->focusKeyboard();
    }
}

void CFrame::windowMouseDown(CPoint where, int32_t buttons) {
    // A click anywhere but on the focused view ends its editing.
    if (focusView && !focusView->hitTest(where)) setFocusView(nullptr);
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        CView* view = *it;
        if (!view->getMouseEnabled() || !view->hitTest(where)) continue;
        CPoint p = where;
        const CMouseEventResult result = view->onMouseDown(p, buttons);
        if (result == kMouseEventNotHandled) continue;
        // Only a plain "handled" captures the mouse; a view that needs no more events gets neither
        // moves nor the release.
        mouseView = result == kMouseEventHandled ? view : nullptr;
        return;
    }
}

void CFrame::windowMouseMoved(CPoint where, int32_t buttons) {
    if (mouseView) mouseView->onMouseMoved(where, buttons);
}

void CFrame::windowMouseUp(CPoint where, int32_t buttons) {
    if (!mouseView) return;
    CView* view = mouseView;
    // Cleared before the call, so whatever the release sets off finds no capture left.
    mouseView = nullptr;
    view->onMouseUp(where, buttons);
}

void CFrame::windowWheel(CPoint where, float distance, int32_t buttons) {
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->getMouseEnabled() && (*it)->hitTest(where) && (*it)->onWheel(where, distance, buttons)) return;
}

bool CFrame::windowKeyDown(const KeyEvent& key) { return focusView && focusView->onKeyDown(key) > 0; }

void CFrame::windowExposed(const CRect& area) { window->present(picture, area.intersect(picture.bounds())); }
