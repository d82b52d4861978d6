// The Windows back end: a child window inside the host's window (the parent the
// host passes is an HWND). The frame's RGBA picture is kept as a top-down 32-bit
// DIB and blitted with GDI, both when the frame presents and when Windows asks
// the window to paint itself. The window procedure runs inside the host's
// message loop on the GUI thread; it queues the input, and the editor's idle
// hands the queue to the frame, as on the other platforms.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gui/window_backend.h"
#include "platform/os/module_instance.h"

namespace {

constexpr wchar_t kWindowClass[] = L"TamborixFreeEditorFrame";

int32_t modifierBits(WPARAM keys) {
    int32_t b = 0;
    if (keys & MK_LBUTTON) b |= kLButton;
    if (keys & MK_MBUTTON) b |= kMButton;
    if (keys & MK_RBUTTON) b |= kRButton;
    if (keys & MK_SHIFT) b |= kShift;
    if (keys & MK_CONTROL) b |= kControl;
    if (GetKeyState(VK_MENU) < 0) b |= kAlt;
    return b;
}

int32_t keyboardModifiers() {
    int32_t b = 0;
    if (GetKeyState(VK_SHIFT) < 0) b |= kShift;
    if (GetKeyState(VK_CONTROL) < 0) b |= kControl;
    if (GetKeyState(VK_MENU) < 0) b |= kAlt;
    return b;
}

// Keys that type no character of their own; the others arrive as WM_CHAR.
int32_t virtualKeyOf(WPARAM key) {
    switch (key) {
        case VK_BACK: return VKEY_BACK;
        case VK_TAB: return VKEY_TAB;
        case VK_RETURN: return VKEY_RETURN;
        case VK_ESCAPE: return VKEY_ESCAPE;
        case VK_DELETE: return VKEY_DELETE;
        case VK_LEFT: return VKEY_LEFT;
        case VK_RIGHT: return VKEY_RIGHT;
        case VK_UP: return VKEY_UP;
        case VK_DOWN: return VKEY_DOWN;
        case VK_HOME: return VKEY_HOME;
        case VK_END: return VKEY_END;
        default: return VKEY_NONE;
    }
}

struct QueuedInput {
    enum Kind { Down, Moved, Up, Wheel, Key } kind = Down;
    CPoint where;
    int32_t buttons = 0;
    float distance = 0.0f;
    KeyEvent key;

    static QueuedInput mouse(Kind kind, CPoint where, int32_t buttons) {
        QueuedInput e;
        e.kind = kind, e.where = where, e.buttons = buttons;
        return e;
    }
    static QueuedInput keyPress(int32_t character, int32_t virtualKey) {
        QueuedInput e;
        e.kind = Key;
        e.key.character = character;
        e.key.virtualKey = virtualKey;
        e.key.modifiers = keyboardModifiers();
        return e;
    }
};

class Win32Backend;

// One window class for every editor window of this module; registered while
// at least one window exists, so that nothing points into an unloaded DLL.
int liveWindows = 0;
LRESULT CALLBACK windowProcedure(HWND, UINT, WPARAM, LPARAM);

bool registerWindowClass(HINSTANCE instance) {
    if (liveWindows++ > 0) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = windowProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kWindowClass;
    if (RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
    --liveWindows;
    return false;
}

void unregisterWindowClass(HINSTANCE instance) {
    if (--liveWindows == 0) UnregisterClassW(kWindowClass, instance);
}

class Win32Backend final : public WindowBackend {
public:
    ~Win32Backend() override {
        if (window) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            DestroyWindow(window);
        }
        if (memoryDc) {
            if (previousBitmap) SelectObject(memoryDc, previousBitmap);
            DeleteDC(memoryDc);
        }
        if (bitmap) DeleteObject(bitmap);
        if (classRegistered) unregisterWindowClass(instance);
    }

    bool create(HWND parent, int w, int h) {
        if (!parent || !IsWindow(parent) || w <= 0 || h <= 0) return false;
        instance = static_cast<HINSTANCE>(moduleInstance());
        if (!registerWindowClass(instance)) return false;
        classRegistered = true;
        width = w, height = h;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // rows top to bottom
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        memoryDc = CreateCompatibleDC(nullptr);
        if (!bitmap || !bits || !memoryDc) return false;
        previousBitmap = SelectObject(memoryDc, bitmap);
        pixels = static_cast<uint32_t*>(bits);
        std::fill(pixels, pixels + static_cast<size_t>(w) * h, 0u);
        window = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, w, h, parent,
                                 nullptr, instance, nullptr);
        if (!window) return false;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }

    void present(const RgbaImage& picture, const CRect& area) override {
        const CRect r = area.intersect({0, 0, width, height}).intersect(picture.bounds());
        if (r.isEmpty() || !window) return;
        GdiFlush();  // GDI is done with the bits before we write them
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint8_t* p = picture.at(x, y);
                pixels[static_cast<size_t>(y) * width + x] =
                    (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[2]};
            }
        if (HDC dc = GetDC(window)) {
            blit(dc, r);
            ReleaseDC(window, dc);
        }
    }

    void pollEvents(WindowEventSink& sink) override {
        // A view may open or close things while it handles input: take the
        // queue first so that nothing queued meanwhile is lost or repeated.
        std::vector<QueuedInput> pending;
        pending.swap(queue);
        for (const QueuedInput& e : pending) {
            switch (e.kind) {
                case QueuedInput::Down: sink.windowMouseDown(e.where, e.buttons); break;
                case QueuedInput::Moved: sink.windowMouseMoved(e.where, e.buttons); break;
                case QueuedInput::Up: sink.windowMouseUp(e.where, e.buttons); break;
                case QueuedInput::Wheel: sink.windowWheel(e.where, e.distance, e.buttons); break;
                case QueuedInput::Key: sink.windowKeyDown(e.key); break;
            }
        }
    }

    void focusKeyboard() override {
        if (window) SetFocus(window);
    }

    void* nativeHandle() const override { return window; }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
        const CPoint at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                if (HDC dc = BeginPaint(window, &ps)) {
                    blit(dc, {ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
                    EndPaint(window, &ps);
                }
                return 0;
            }
            case WM_ERASEBKGND: return 1;  // the picture covers the whole window
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                return mouseDown(at, wParam, kLButton);
            case WM_MBUTTONDOWN:
            case WM_MBUTTONDBLCLK:
                return mouseDown(at, wParam, kMButton);
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
                return mouseDown(at, wParam, kRButton);
            case WM_LBUTTONUP:
            case WM_MBUTTONUP:
            case WM_RBUTTONUP:
                if (!(wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON))) ReleaseCapture();
                queue.push_back(QueuedInput::mouse(QueuedInput::Up, at, modifierBits(wParam) | releasedButton(message)));
                return 0;
            case WM_MOUSEMOVE: queue.push_back(QueuedInput::mouse(QueuedInput::Moved, at, modifierBits(wParam))); return 0;
            case WM_MOUSEWHEEL: {
                POINT p{at.x, at.y};  // the wheel reports screen coordinates
                ScreenToClient(window, &p);
                QueuedInput e = QueuedInput::mouse(QueuedInput::Wheel, {p.x, p.y}, modifierBits(GET_KEYSTATE_WPARAM(wParam)));
                e.distance = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
                queue.push_back(e);
                return 0;
            }
            case WM_KEYDOWN: {
                const int32_t key = virtualKeyOf(wParam);
                if (key == VKEY_NONE) break;  // its character follows as WM_CHAR
                queue.push_back(QueuedInput::keyPress(0, key));
                return 0;
            }
            case WM_CHAR:
                // Control characters (Backspace, Tab, Return, Escape) came as keys.
                if (wParam >= 0x20 && wParam != 0x7F)
                    queue.push_back(QueuedInput::keyPress(static_cast<int32_t>(wParam), VKEY_NONE));
                return 0;
            case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
            case WM_NCDESTROY: {
                // The host destroyed its window, and ours with it, before closing
                // the editor: forget the handle, which Windows may give to another.
                HWND gone = window;
                SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
                window = nullptr;
                queue.clear();
                return DefWindowProcW(gone, message, wParam, lParam);
            }
            default: break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

private:
    LRESULT mouseDown(CPoint at, WPARAM wParam, int32_t button) {
        SetCapture(window);  // moves and the release reach us outside the window too
        const int32_t mods = modifierBits(wParam) & ~(kLButton | kMButton | kRButton);
        queue.push_back(QueuedInput::mouse(QueuedInput::Down, at, mods | button));
        return 0;
    }

    static int32_t releasedButton(UINT message) {
        return message == WM_LBUTTONUP ? kLButton : message == WM_MBUTTONUP ? kMButton : kRButton;
    }

    void blit(HDC dc, const CRect& area) {
        const CRect r = area.intersect({0, 0, width, height});
        if (r.isEmpty()) return;
        BitBlt(dc, r.left, r.top, r.width(), r.height(), memoryDc, r.left, r.top, SRCCOPY);
    }

    HINSTANCE instance = nullptr;
    bool classRegistered = false;
    HWND window = nullptr;
    int width = 0, height = 0;
    HBITMAP bitmap = nullptr;
    HDC memoryDc = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    uint32_t* pixels = nullptr;  // the DIB section's bits: 0x00RRGGBB, rows top to bottom
    std::vector<QueuedInput> queue;
};

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* backend = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return backend ? backend->handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<WindowBackend> createPlatformBackend(void* parent, int width, int height) {
    auto backend = std::make_unique<Win32Backend>();
    if (!backend->create(static_cast<HWND>(parent), width, height)) return nullptr;
    return backend;
}
