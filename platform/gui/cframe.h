// The editor's window: a view that holds the other views in paint order, owns
// the window-sized picture they are drawn into and the back end that shows it.
//
// Repaint model: setting a control's value, a label's text or marking a view
// dirty only records the change. The frame's idle (called from the editor's
// idle, on the GUI thread) first hands pending input to the views, then
// repaints every view that overlaps a dirty one, in the order they were added,
// and presents the repainted area.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/cview.h"
#include "platform/gui/rgba_image.h"
#include "platform/gui/window_backend.h"

class AEffGUIEditor;

class CFrame : public CView, public WindowEventSink {
public:
    // systemWindow: the host's parent window; null makes a frame without a
    // window (headless), as does a parent the platform cannot use.
    CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor);
    ~CFrame() override;

    // Appends the view (it paints over the earlier ones) and attaches it. The
    // frame takes over the caller's reference.
    bool addView(CView* view);
    // Detaches and releases every view.
    void removeAll();
    int getNbViews() const { return static_cast<int>(views.size()); }
    CView* getView(int i) const { return i >= 0 && i < getNbViews() ? views[i] : nullptr; }

    // Input first, then the repaint of everything dirty.
    void idle();
    void pollEvents() { window->pollEvents(*this); }
    void repaintDirtyViews();
    // Repaints every view over `area` into the picture and presents it.
    void redrawRect(const CRect& area);
    // Repaints the whole window now.
    void drawAll() { redrawRect(size); }
    const RgbaImage& getPicture() const { return picture; }

    AEffGUIEditor* getEditor() const { return editor; }
    WindowBackend& getBackend() { return *window; }
    void* getSystemWindow() const { return window->nativeHandle(); }

    // Keyboard focus: the view that receives key presses (a text field while it
    // is being edited). Changing it tells the old view it lost the focus.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    // Input from the back end (and from tests).
    void windowMouseDown(CPoint where, int32_t buttons) override;
    void windowMouseMoved(CPoint where, int32_t buttons) override;
    void windowMouseUp(CPoint where, int32_t buttons) override;
    void windowWheel(CPoint where, float distance, int32_t buttons) override;
    bool windowKeyDown(const KeyEvent& key) override;
    void windowExposed(const CRect& area) override;

private:
    AEffGUIEditor* editor;
    std::unique_ptr<WindowBackend> window;
    std::vector<CView*> views;
    RgbaImage picture;
    CView* mouseView = nullptr;
    CView* focusView = nullptr;
};
