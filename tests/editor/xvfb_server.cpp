/*
 * Runs a private virtual X server and plays the host application on it. The XvfbServer constructor
 * exports DISPLAY and the HostWindow constructor connects through that variable, so the server has
 * to be up first and outlive the windows. Input is injected with XTEST and reaches the window
 * under the pointer or the one with the focus, as from a real mouse and keyboard. Input methods
 * end in XSync, so the server has handled their requests before a test goes on to the editor.
 */
#include "xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {
const char* const kXvfbPaths[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};

const char* xvfbPath() {
    for (const char* p : kXvfbPaths)
        if (access(p, X_OK) == 0) return p;
    return nullptr;
}
}  // namespace

bool XvfbServer::installed() { return xvfbPath() != nullptr; }

// On failure display is not set here. pid is set as soon as the child exists, so the destructor
// also reaps a server that died before reporting its number.
XvfbServer::XvfbServer() {
    const char* path = xvfbPath();
    if (!path) return;
    // -displayfd: the server picks a free display number and writes it to the
    // pipe once it accepts connections, so no waiting or guessing is needed.
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {path, "-displayfd", fd, "-screen", "0", "640x480x24", "-nolisten", "tcp",
                                     "-noreset"};
    // These pointers refer into the strings of args, which must not change before the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int rc = posix_spawn(&child, path, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end: only then does the read below return 0 if
    // the server dies, instead of blocking forever.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return;
    }
    pid = child;
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;  // the server died before it was ready
    display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
}

// waitpid reaps the child, so no zombie is left, and blocks until the server has gone.
XvfbServer::~XvfbServer() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

#define DPY static_cast<Display*>(dpy)

// Without a connection dpy stays null and no window is made. The window is mapped because a child,
// here the editor's, is viewable only when its ancestors are mapped too.
HostWindow::HostWindow(int width, int height) {
    Display* d = XOpenDisplay(nullptr);
    dpy = d;
    if (!d) return;
    const int screen = DefaultScreen(d);
    win = XCreateSimpleWindow(d, RootWindow(d, screen), 10, 10, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 0, BlackPixel(d, screen), WhitePixel(d, screen));
    XMapWindow(d, win);
    XSync(d, False);
}

HostWindow::~HostWindow() {
    if (!dpy) return;
    XDestroyWindow(DPY, win);
    XCloseDisplay(DPY);
}

HostWindow::WindowInfo HostWindow::info(uintptr_t w) const {
    WindowInfo out;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XSync(DPY, False);
    if (!XQueryTree(DPY, w, &root, &parent, &children, &count)) return out;
    if (children) XFree(children);
    XWindowAttributes a;
    if (!XGetWindowAttributes(DPY, w, &a)) return out;
    out.exists = true;
    out.parent = parent;
    out.width = a.width;
    out.height = a.height;
    out.viewable = a.map_state == IsViewable;
    return out;
}

// Counts direct children; -1 means the query failed. The window made by holdKeyboardFocus counts
// as well.
int HostWindow::childCount() const {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XSync(DPY, False);
    if (!XQueryTree(DPY, win, &root, &parent, &children, &count)) return -1;
    if (children) XFree(children);
    return static_cast<int>(count);
}

void HostWindow::movePointer(int x, int y) const {
    XWarpPointer(DPY, None, win, 0, 0, 0, 0, x, y);
    XSync(DPY, False);
}

void HostWindow::pressButton(int button, bool down) const {
    XTestFakeButtonEvent(DPY, static_cast<unsigned>(button), down ? True : False, CurrentTime);
    XSync(DPY, False);
}

namespace {
// Skips a keysym that has no key in the server's map. Sends no modifiers, so callers hold Shift or
// Control themselves, and leaves the XSync to them.
void fakeKey(Display* d, KeySym sym, bool down) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code) XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
}
}  // namespace

void HostWindow::click(int x, int y, bool withControl) const {
    movePointer(x, y);
    if (withControl) fakeKey(DPY, XK_Control_L, true);
    pressButton(1, true);
    pressButton(1, false);
    if (withControl) fakeKey(DPY, XK_Control_L, false);
    XSync(DPY, False);
}

// Eight integer steps, the last exactly on the end point: from y 76 to 56 the first stop is 76 -
// 20 / 8 = 74.
void HostWindow::drag(int x0, int y0, int x1, int y1) const {
    movePointer(x0, y0);
    pressButton(1, true);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) movePointer(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    pressButton(1, false);
}

void HostWindow::wheel(int x, int y, bool up) const {
    movePointer(x, y);
    // X reports wheel notches as buttons 4 (up) and 5 (down).
    pressButton(up ? 4 : 5, true);
    pressButton(up ? 4 : 5, false);
}

void HostWindow::typeText(const char* text) const {
    for (; *text; ++text) {
        const char c = *text;
        KeySym sym = NoSymbol;
        bool shift = false;
        if (c >= '0' && c <= '9') sym = XK_0 + (c - '0');
        else if (c >= 'a' && c <= 'z') sym = XK_a + (c - 'a');
        else if (c >= 'A' && c <= 'Z') sym = XK_a + (c - 'A'), shift = true;
        else if (c == ' ') sym = XK_space;
        else if (c == '-') sym = XK_minus;
        if (sym == NoSymbol) continue;
        if (shift) fakeKey(DPY, XK_Shift_L, true);
        fakeKey(DPY, sym, true);
        fakeKey(DPY, sym, false);
        if (shift) fakeKey(DPY, XK_Shift_L, false);
    }
    XSync(DPY, False);
}

// Creates the proxy window once and reuses it. It has to be mapped first, since X refuses the
// focus to a window that is not viewable.
void HostWindow::holdKeyboardFocus() {
    if (!focusProxy) {
        focusProxy = XCreateSimpleWindow(DPY, win, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(DPY, focusProxy, KeyPressMask);
        XMapWindow(DPY, focusProxy);
        XLowerWindow(DPY, focusProxy);  // under the editor: the pointer never enters it
    }
    XSync(DPY, False);
    XSetInputFocus(DPY, focusProxy, RevertToParent, CurrentTime);
    XSync(DPY, False);
}

// Drains the waiting key presses without blocking. Shift is a key press of its own, so typing "A"
// gives two entries, the first with character 0.
std::vector<HostWindow::ForwardedKey> HostWindow::takeForwardedKeys() const {
    std::vector<ForwardedKey> keys;
    XSync(DPY, False);
    XEvent e;
    while (focusProxy && XCheckWindowEvent(DPY, focusProxy, KeyPressMask, &e)) {
        char text[8] = {};
        KeySym sym = NoSymbol;
        const int n = XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
        ForwardedKey key;
        key.character = n == 1 ? static_cast<unsigned char>(text[0]) : 0;  // Return types '\r'
        if (sym == XK_Return) key.virtualKey = 4;                           // VKEY_RETURN
        keys.push_back(key);
    }
    return keys;
}

void HostWindow::pressKey(const char* keysymName) const {
    const KeySym sym = XStringToKeysym(keysymName);
    fakeKey(DPY, sym, true);
    fakeKey(DPY, sym, false);
    XSync(DPY, False);
}

std::string HostWindow::screenshot(int width, int height) const {
    std::string rgba(static_cast<size_t>(width) * height * 4, '\0');
    XImage* image = XGetImage(DPY, win, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                              ZPixmap);
    if (!image) return {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Relies on the 24-bit screen asked for at server start, with red in the high byte:
            // 0x123456 becomes 0x12, 0x34, 0x56, then alpha 255.
            const unsigned long p = XGetPixel(image, x, y);
            char* q = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            q[0] = static_cast<char>((p >> 16) & 0xff);
            q[1] = static_cast<char>((p >> 8) & 0xff);
            q[2] = static_cast<char>(p & 0xff);
            q[3] = static_cast<char>(0xff);
        }
    XDestroyImage(image);
    return rgba;
}

void HostWindow::sync() const { XSync(DPY, False); }

void HostWindow::clearAndExpose(uintptr_t w) const {
    // Zero width and height reach to the window's edges; True makes the server send Expose events.
    XClearArea(DPY, w, 0, 0, 0, 0, True);
    XSync(DPY, False);
}
