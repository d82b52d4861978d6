// The Windows window back end inside a host-like top-level window: a child
// window of the editor's size, the picture on the screen (also after Windows
// asks for a repaint), input queued by the window procedure and handed over
// only at the editor's idle, and the window gone with its back end.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_window.h"
#include "platform/gui/rgba_image.h"
#include "platform/gui/window_backend.h"

namespace {

struct RecordingSink : WindowEventSink {
    std::vector<std::string> log;
    static std::string at(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    void windowMouseDown(CPoint p, int32_t b) override { log.push_back("down " + at(p) + " " + std::to_string(b)); }
    void windowMouseMoved(CPoint p, int32_t b) override { log.push_back("move " + at(p) + " " + std::to_string(b)); }
    void windowMouseUp(CPoint p, int32_t b) override { log.push_back("up " + at(p) + " " + std::to_string(b)); }
    void windowWheel(CPoint p, float d, int32_t b) override {
        log.push_back("wheel " + at(p) + " " + std::to_string(d) + " " + std::to_string(b));
    }
    bool windowKeyDown(const KeyEvent& k) override {
        log.push_back("key " + std::to_string(k.character) + " " + std::to_string(k.virtualKey));
        return true;
    }
    void windowExposed(const CRect&) override { log.push_back("exposed"); }
};

}  // namespace

TEST_F(HostWindow, ChildWindowOfTheEditorsSizeGoesWithItsBackend) {
    auto backend = createPlatformBackend(host, kWidth, kHeight);
    ASSERT_NE(backend, nullptr);
    HWND window = static_cast<HWND>(backend->nativeHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, child());
    EXPECT_EQ(GetParent(window), host);
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT r{};
    GetClientRect(window, &r);
    EXPECT_EQ(r.right - r.left, kWidth);
    EXPECT_EQ(r.bottom - r.top, kHeight);

    // A second editor window of the same module at the same time.
    auto second = createPlatformBackend(host, kWidth, kHeight);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->nativeHandle(), backend->nativeHandle());
    second.reset();
    EXPECT_TRUE(IsWindow(window));

    backend.reset();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(child(), nullptr);

    // The window class was released with the last window and comes back.
    backend = createPlatformBackend(host, kWidth, kHeight);
    EXPECT_NE(backend, nullptr);
}

TEST_F(HostWindow, HostClosingItsWindowFirstLeavesTheBackendHarmless) {
    auto backend = createPlatformBackend(host, kWidth, kHeight);
    ASSERT_NE(backend, nullptr);
    HWND window = static_cast<HWND>(backend->nativeHandle());
    DestroyWindow(host);
    host = nullptr;
    EXPECT_FALSE(IsWindow(window));
    // Drawing, input and the end are harmless without the window.
    RgbaImage picture(kWidth, kHeight, {255, 0, 0, 255});
    backend->present(picture, picture.bounds());
    backend->focusKeyboard();
    RecordingSink sink;
    backend->pollEvents(sink);
    EXPECT_TRUE(sink.log.empty());
    backend.reset();
}

TEST_F(HostWindow, NoWindowWithoutAUsableParent) {
    EXPECT_EQ(createPlatformBackend(nullptr, kWidth, kHeight), nullptr);
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(createPlatformBackend(gone, kWidth, kHeight), nullptr);
}

TEST_F(HostWindow, PresentedAreasReachTheScreenAndSurviveARepaint) {
    auto backend = createPlatformBackend(host, kWidth, kHeight);
    ASSERT_NE(backend, nullptr);
    HWND window = static_cast<HWND>(backend->nativeHandle());
    pumpMessages();

    RgbaImage picture(kWidth, kHeight, {10, 20, 30, 255});
    picture.setPixel(0, 0, {200, 0, 0, 255});
    picture.setPixel(kWidth - 1, kHeight - 1, {0, 0, 250, 255});
    picture.setPixel(300, 100, {1, 128, 254, 255});
    backend->present(picture, picture.bounds());
    EXPECT_EQ(onScreen(window, 0, 0), (CColor{200, 0, 0, 255}));
    EXPECT_EQ(onScreen(window, kWidth - 1, kHeight - 1), (CColor{0, 0, 250, 255}));
    EXPECT_EQ(onScreen(window, 300, 100), (CColor{1, 128, 254, 255}));
    EXPECT_EQ(onScreen(window, 5, 200), (CColor{10, 20, 30, 255}));

    // Only the given area is shown anew.
    picture.fill({90, 90, 90, 255});
    backend->present(picture, {290, 90, 310, 110});
    EXPECT_EQ(onScreen(window, 300, 100), (CColor{90, 90, 90, 255}));
    EXPECT_EQ(onScreen(window, 289, 100), (CColor{10, 20, 30, 255}));
    EXPECT_EQ(onScreen(window, 0, 0), (CColor{200, 0, 0, 255}));

    // Something paints over the window; Windows asks it to paint itself again.
    HDC dc = GetDC(window);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(window, dc);
    ASSERT_EQ(onScreen(window, 0, 0), (CColor{255, 255, 255, 255}));
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    EXPECT_EQ(onScreen(window, 0, 0), (CColor{200, 0, 0, 255}));
    EXPECT_EQ(onScreen(window, 300, 100), (CColor{90, 90, 90, 255}));
}

TEST_F(HostWindow, InputIsHandedOverAtIdleInOrder) {
    auto backend = createPlatformBackend(host, kWidth, kHeight);
    ASSERT_NE(backend, nullptr);
    HWND window = static_cast<HWND>(backend->nativeHandle());
    pumpMessages();

    POINT wheelAt{30, 40};
    ClientToScreen(window, &wheelAt);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(10, 20));
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, 25));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(12, 26));
    PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(1, 2));
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)),
                 MAKELPARAM(wheelAt.x, wheelAt.y));
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(window, WM_CHAR, 8, 0);  // Backspace's character: it comes as a key
    PostMessageW(window, WM_KEYDOWN, VK_BACK, 0);
    pumpMessages();
    // A typing key: the host loop's TranslateMessage turns it into WM_CHAR.
    PostMessageW(window, WM_KEYDOWN, '5', 0);

    RecordingSink sink;
    pumpMessages();
    EXPECT_TRUE(sink.log.empty());  // nothing reaches the views outside idle
    backend->pollEvents(sink);
    // The display's real pointer may move over the window meanwhile.
    std::erase_if(sink.log, [](const std::string& e) { return e.starts_with("move ") && e != "move 12,25 1"; });
    EXPECT_EQ(sink.log, (std::vector<std::string>{
                            "down 10,20 " + std::to_string(kLButton | kControl),
                            "move 12,25 " + std::to_string(kLButton),
                            "up 12,26 " + std::to_string(kLButton),
                            "down 1,2 " + std::to_string(kRButton | kShift),
                            "wheel 30,40 " + std::to_string(-2.0f) + " 0",
                            "key 0 " + std::to_string(VKEY_RETURN),
                            "key 0 " + std::to_string(VKEY_BACK),
                            "key 53 0",
                        }));
    sink.log.clear();
    backend->pollEvents(sink);
    EXPECT_TRUE(sink.log.empty());  // each input once
}
