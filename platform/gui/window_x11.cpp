// The X11 back end: a child window inside the host's window (the parent the
// host passes is an X11 Window id), on a display connection of its own that
// only the GUI thread uses. The frame's RGBA picture is converted to the
// screen's pixel layout and put with XPutImage; input is read when the host
// calls the editor's idle.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdint>
#include <vector>

#include "platform/gui/window_backend.h"

namespace {

// X errors go to a process-wide handler whose default ends the process. While
// we touch windows that the host may have destroyed already, errors are
// collected and ignored instead.
int lastXError = 0;
int collectXError(Display*, XErrorEvent* e) {
    lastXError = e->error_code;
    return 0;
}
// Xlib buffers requests and the server reports their errors later, so the trap syncs at both ends:
// the constructor's round trip hands earlier errors to the previous handler, and the destructor's
// collects those of the trapped requests before that handler returns. The error code is one
// global, so an inner trap would clear what an outer one had collected.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* d) : display(d) {
        XSync(display, False);
        lastXError = 0;
        previous = XSetErrorHandler(collectXError);
    }
    ~ErrorTrap() {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    // The round trip makes the answer cover each request sent so far, not just those the server
    // has already handled.
    bool failed() {
        XSync(display, False);
        return lastXError != 0;
    }

private:
    Display* display;
    int (*previous)(Display*, XErrorEvent*) = nullptr;
};

// Counts the zero bits below a colour mask: 0xFF0000 gives 16, 0xFF00 gives 8 and 0xFF gives 0. A
// zero mask gives 0; without the first test the loop would never end.
int shiftOf(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
}

// X reports the state from just before the event, so a press lacks its own button here while a
// release still includes it.
int32_t modifierBits(unsigned int state) {
    int32_t b = 0;
    if (state & Button1Mask) b |= kLButton;
    if (state & Button2Mask) b |= kMButton;
    if (state & Button3Mask) b |= kRButton;
    if (state & ShiftMask) b |= kShift;
    if (state & ControlMask) b |= kControl;
    if (state & Mod1Mask) b |= kAlt;
    return b;
}

// VKEY_NONE tells the KeyPress branch of pollEvents to use the typed character instead.
int32_t virtualKeyOf(KeySym sym) {
    switch (sym) {
        case XK_BackSpace: return VKEY_BACK;
        case XK_Tab: return VKEY_TAB;
        case XK_Return: return VKEY_RETURN;
        case XK_KP_Enter: return VKEY_ENTER;
        case XK_Escape: return VKEY_ESCAPE;
        case XK_Delete: return VKEY_DELETE;
        case XK_Left: return VKEY_LEFT;
        case XK_Right: return VKEY_RIGHT;
        case XK_Up: return VKEY_UP;
        case XK_Down: return VKEY_DOWN;
        case XK_Home: return VKEY_HOME;
        case XK_End: return VKEY_END;
        default: return VKEY_NONE;
    }
}

class X11Backend final : public WindowBackend {
public:
    ~X11Backend() override {
        // create opens the display before it makes anything else, so without one there is nothing
        // to release.
        if (!display) return;
        if (image) {
            // XDestroyImage would otherwise free the buffer that the pixels vector owns, and the
            // vector would free it again.
            image->data = nullptr;  // the pixels are ours
            XDestroyImage(image);
        }
        {
            // The inner block ends the trap before XCloseDisplay, because the trap's destructor
            // still syncs on this connection.
            ErrorTrap trap(display);  // the host may have destroyed our parent already
            if (gc) XFreeGC(display, gc);
            if (window) XDestroyWindow(display, window);
        }
        XCloseDisplay(display);
    }

    // May return false halfway through; the destructor then releases whatever was made up to that
    // point.
    bool create(Window parent, int w, int h) {
        display = XOpenDisplay(nullptr);
        if (!display) return false;
        width = w, height = h;
        const int screen = DefaultScreen(display);
        Visual* visual = DefaultVisual(display, screen);
        const int depth = DefaultDepth(display, screen);
        // present builds each pixel by shifting 8-bit channels into a 32-bit word, which needs
        // direct colour masks, so palette visuals and other depths are turned down.
        if (visual->c_class != TrueColor || (depth != 24 && depth != 32)) return false;
        redShift = shiftOf(visual->red_mask);
        greenShift = shiftOf(visual->green_mask);
        blueShift = shiftOf(visual->blue_mask);

        ErrorTrap trap(display);
        XSetWindowAttributes attributes{};
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                KeyPressMask | StructureNotifyMask | FocusChangeMask;
        attributes.background_pixel = BlackPixel(display, screen);
        window = XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, depth,
                               InputOutput, visual, CWEventMask | CWBackPixel, &attributes);
        // XCreateWindow returns an id before the server has accepted the request, so only this
        // check shows whether the window exists. Clearing the id keeps the destructor from
        // destroying a window that was never made.
        if (trap.failed()) {
            window = 0;
            return false;
        }
        gc = XCreateGC(display, window, 0, nullptr);
        // The image keeps a raw pointer to this storage, so the vector must not be resized or
        // reassigned while the image lives.
        pixels.assign(static_cast<size_t>(w) * h, 0);
        // Rows are packed without padding, w * 4 bytes each: a width of 300 gives 1200 bytes.
        // present relies on this when it indexes by y * width + x.
        image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                             reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 32, w * 4);
        if (!image || image->bits_per_pixel != 32) return false;
        XMapWindow(display, window);
        XFlush(display);
        return !trap.failed();
    }

    void present(const RgbaImage& picture, const CRect& area) override {
        // Clipping to both the window and the picture keeps the reads and the writes below in
        // range, even if their sizes differ.
        const CRect r = area.intersect({0, 0, width, height}).intersect(picture.bounds());
        if (r.isEmpty()) return;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint8_t* p = picture.at(x, y);
                // With shifts 16, 8 and 0, the bytes 0x12, 0x34, 0x56 become 0x00123456. Alpha is
                // not used.
                pixels[static_cast<size_t>(y) * width + x] =
                    (uint32_t{p[0]} << redShift) | (uint32_t{p[1]} << greenShift) | (uint32_t{p[2]} << blueShift);
            }
        XPutImage(display, window, gc, image, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.width()),
                  static_cast<unsigned>(r.height()));
        XSync(display, False);  // on the screen when we return
    }

    void pollEvents(WindowEventSink& sink) override {
        // A round trip first: every event the server made before now is read,
        // so a click comes in ahead of a key the host forwards after it.
        XSync(display, False);
        // Checked again after each event, so input that arrives while the sink is working is
        // delivered in this same call.
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            switch (e.type) {
                case Expose:
                    sink.windowExposed({e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                                        e.xexpose.y + e.xexpose.height});
                    break;
                case ButtonPress: {
                    const CPoint p{e.xbutton.x, e.xbutton.y};
                    // Buttons already held are dropped so that the sink sees only the one that
                    // went down: pressing right while left is held reports kRButton plus the
                    // modifier keys.
                    const int32_t mods = modifierBits(e.xbutton.state) & ~(kLButton | kMButton | kRButton);
                    switch (e.xbutton.button) {
                        case Button1: sink.windowMouseDown(p, mods | kLButton); break;
                        case Button2: sink.windowMouseDown(p, mods | kMButton); break;
                        case Button3: sink.windowMouseDown(p, mods | kRButton); break;
                        // X delivers the wheel as presses of buttons 4 and 5, one per notch, hence
                        // the fixed distance of 1.
                        case Button4: sink.windowWheel(p, 1.0f, mods); break;
                        case Button5: sink.windowWheel(p, -1.0f, mods); break;
                        default: break;
                    }
                    break;
                }
                case ButtonRelease:
                    // Wheel notches also send a release; passing it on would give the sink a
                    // mouse-up with no matching mouse-down.
                    if (e.xbutton.button <= Button3)
                        sink.windowMouseUp({e.xbutton.x, e.xbutton.y}, modifierBits(e.xbutton.state));
                    break;
                case MotionNotify:
                    sink.windowMouseMoved({e.xmotion.x, e.xmotion.y}, modifierBits(e.xmotion.state));
                    break;
                case KeyPress: {
                    char text[8] = {};
                    KeySym sym = NoSymbol;
                    const int n = XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
                    KeyEvent key;
                    key.virtualKey = virtualKeyOf(sym);
                    // Named keys such as Return also produce a control character, so the character
                    // is kept only when no virtual key matched. The unsigned cast keeps Latin-1
                    // codes positive: 0xE9 becomes 233, not -23.
                    key.character = (n == 1 && key.virtualKey == VKEY_NONE) ? static_cast<unsigned char>(text[0]) : 0;
                    key.modifiers = modifierBits(e.xkey.state);
                    sink.windowKeyDown(key);
                    break;
                }
                default: break;
            }
        }
    }

    void focusKeyboard() override {
        ErrorTrap trap(display);  // fails harmlessly while the window is not viewable
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }

    // The id travels as a pointer-sized number, not an address to dereference;
    // createPlatformBackend undoes the same conversion for the parent.
    void* nativeHandle() const override { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

private:
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    // create replaces these with the shifts of the screen's visual before the first present.
    int redShift = 16, greenShift = 8, blueShift = 0;
};

}  // namespace

std::unique_ptr<WindowBackend> createPlatformBackend(void* parent, int width, int height) {
    auto backend = std::make_unique<X11Backend>();
    // On failure the unique_ptr destroys the half-built back end, which closes its display
    // connection.
    if (!backend->create(static_cast<Window>(reinterpret_cast<uintptr_t>(parent)), width, height)) return nullptr;
    return backend;
}
