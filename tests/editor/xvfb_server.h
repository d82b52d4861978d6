// A private X server for tests: Xvfb on a display number it picks itself,
// started on construction and stopped on destruction. Tests skip when the Xvfb
// program is not installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Kept free of Xlib's headers (their macros and typedefs clash with ours).

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool installed();
    bool running() const { return !display.empty(); }
    // ":N", also put into DISPLAY for the code under test.
    const std::string& name() const { return display; }

private:
    int pid = -1;
    std::string display;
};

// A top-level window standing in for the host's editor window.
class HostWindow {
public:
    HostWindow(int width, int height);
    ~HostWindow();
    bool ok() const { return dpy != nullptr; }
    uintptr_t window() const { return win; }
    void* handle() const { return reinterpret_cast<void*>(win); }
    // The window's pixels as RGBA bytes (alpha 255).
    std::string screenshot(int width, int height) const;

    struct WindowInfo {
        bool exists = false;
        uintptr_t parent = 0;
        int width = 0, height = 0;
        bool viewable = false;
    };
    WindowInfo info(uintptr_t window) const;
    int childCount() const;

    // Real input through the XTest extension, at window coordinates of this window.
    void movePointer(int x, int y) const;
    void pressButton(int button, bool down) const;  // 1 left, 4 wheel up, 5 wheel down
    void click(int x, int y, bool withControl = false) const;
    void drag(int x0, int y0, int x1, int y1) const;
    void wheel(int x, int y, bool up) const;
    void typeText(const char* text) const;  // digits, letters, space and '-'
    void pressKey(const char* keysymName) const;  // for example "Return"
    void sync() const;

    // The host keeping the keyboard focus on a window of its own (a focus
    // proxy, as toolkits use), so that keys typed reach the host, not the editor.
    void holdKeyboardFocus();
    // One key press the host read from its focus window, as it would forward
    // it through effEditKeyDown: the character it types and its virtual key.
    struct ForwardedKey {
        int character = 0;
        int virtualKey = 0;
    };
    std::vector<ForwardedKey> takeForwardedKeys() const;
    // Clears a window to its background and has the server report it exposed.
    void clearAndExpose(uintptr_t window) const;

private:
    void*  dpy = nullptr;  // Display*
    uintptr_t win = 0;
    uintptr_t focusProxy = 0;
};
