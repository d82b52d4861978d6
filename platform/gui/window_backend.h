// The seam between the kit and the operating system's windows.
//
// A CFrame owns one WindowBackend. The back end makes the on-screen window as a
// child of the host's window, puts parts of the frame's RGBA picture on the
// screen when asked (present), and, when the host calls the editor's idle,
// hands the window's pending input to the frame (pollEvents). It starts no
// threads or timers and is used from the GUI thread only. The frame does all
// drawing into its own picture; a back end never draws views itself.
//
// Back ends: headless (no window; tests and snapshots), X11 (window_x11.cpp),
// and, on Windows, one built on a child HWND that implements the same four calls:
// create the child window in the parent HWND, blit the picture (RGBA bytes, rows
// top to bottom) in present, turn WM_LBUTTONDOWN/WM_MOUSEMOVE/WM_MOUSEWHEEL/
// WM_CHAR/WM_PAINT into the sink calls in pollEvents or its window procedure.
#pragma once

#include <memory>

#include "platform/gui/geometry.h"
#include "platform/gui/input_events.h"
#include "platform/gui/rgba_image.h"

// What a back end reports to (implemented by CFrame). Points are in window pixels.
class WindowEventSink {
public:
    virtual ~WindowEventSink() = default;
    virtual void windowMouseDown(CPoint where, int32_t buttons) = 0;
    virtual void windowMouseMoved(CPoint where, int32_t buttons) = 0;
    virtual void windowMouseUp(CPoint where, int32_t buttons) = 0;
    // distance > 0 is away from the user (wheel up).
    virtual void windowWheel(CPoint where, float distance, int32_t buttons) = 0;
    virtual bool windowKeyDown(const KeyEvent& key) = 0;
    // Part of the window must be shown again (the frame presents it).
    virtual void windowExposed(const CRect& area) = 0;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Shows `area` of `picture` (the frame's whole picture, window-sized).
    virtual void present(const RgbaImage& picture, const CRect& area) = 0;
    // Delivers pending input and exposure to the sink.
    virtual void pollEvents(WindowEventSink& sink) = 0;
    // A text field started editing: let key presses reach this window.
    virtual void focusKeyboard() {}
    // The window's id (X11 Window, HWND), or null for the headless back end.
    virtual void* nativeHandle() const { return nullptr; }
};

// A back end with no window: presenting and polling do nothing.
std::unique_ptr<WindowBackend> createHeadlessBackend();
// The platform's window inside `parent`, or null when it cannot be made.
std::unique_ptr<WindowBackend> createPlatformBackend(void* parent, int width, int height);
