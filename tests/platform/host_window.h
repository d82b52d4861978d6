// A host-like top-level window for the Windows window tests, and the message
// pump a host runs between its calls into the plug-in. The tests need an X
// display for Wine; without one they are skipped.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/gui/geometry.h"

inline void pumpMessages() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

class HostWindow : public ::testing::Test {
protected:
    static constexpr int kWidth = 524, kHeight = 269;

    void SetUp() override {
        char display[256] = {};
        if (GetEnvironmentVariableA("DISPLAY", display, sizeof display) == 0)
            GTEST_SKIP() << "needs an X display for Wine (make test-wine runs under xvfb-run)";
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TamborixTestHost";
        RegisterClassW(&wc);
        host = CreateWindowExW(0, L"TamborixTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 700, 400,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host, nullptr);
        pumpMessages();
    }
    void TearDown() override {
        if (host) DestroyWindow(host);
        pumpMessages();
    }
    // The editor's window inside the host's, if there is one.
    HWND child() const { return FindWindowExW(host, nullptr, L"TamborixFreeEditorFrame", nullptr); }
    static CColor onScreen(HWND window, int x, int y) {
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return {GetRValue(c), GetGValue(c), GetBValue(c), 255};
    }

    HWND host = nullptr;
};
