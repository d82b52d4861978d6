// The DLL's editor as a Windows host opens it: a child of the host's window,
// showing the pictures the DLL finds among its own resources through the
// handle its load hook recorded (this program has no copy of them), gone
// again with effEditClose.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <windows.h>

#include "host_window.h"
#include "platform/vst2/aeffect.h"
#include "tools/host/plugin_module.h"

namespace {

VstIntPtr VSTCALLBACK answeringHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

}  // namespace

TEST(DllResources, PicturesAreDataResourcesOfTheDllUnderTheirFileNames) {
    std::string loadError;
    std::unique_ptr<host::PluginModule> lib = host::PluginModule::load(TAMBORIX_PLUGIN_PATH, loadError);
    ASSERT_NE(lib, nullptr) << loadError;
    HMODULE dll = GetModuleHandleA("TamborixFREE.dll");
    ASSERT_NE(dll, nullptr);
    for (const char* name : {"background.png", "ledRedLarge.png", "ledGreenLarge.png", "powerButton.png",
                             "phaseButton.png", "swapButton.png", "clip.png", "knobSmall.png", "smallerKnob.png",
                             "smallerKnobBack.png", "vertSliderBackground.png", "handle.png", "leftRight.png",
                             "Vu.png", "VuBackground.png", "hit.png", "rim.png", "lcdShade.png"}) {
        HRSRC picture = FindResourceA(dll, name, "DATA");
        ASSERT_NE(picture, nullptr) << name;
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(dll, picture)));
        ASSERT_NE(bytes, nullptr) << name;
        EXPECT_GT(SizeofResource(dll, picture), 8u) << name;
        EXPECT_EQ(bytes[1], 'P') << name;  // a PNG: \x89 P N G
    }
    EXPECT_NE(FindResourceA(dll, "VU.PNG", "DATA"), nullptr);
    EXPECT_EQ(FindResourceA(dll, "Vu.pn", "DATA"), nullptr);
    // This program holds none: the DLL can only have used its own.
    EXPECT_EQ(FindResourceA(GetModuleHandleW(nullptr), "background.png", "DATA"), nullptr);
}

TEST_F(HostWindow, TheDllsEditorOpensInTheHostWindowAndCloses) {
    std::string loadError;
    std::unique_ptr<host::PluginModule> lib = host::PluginModule::load(TAMBORIX_PLUGIN_PATH, loadError);
    ASSERT_NE(lib, nullptr) << loadError;
    AEffect* fx = lib->createEffect(answeringHost);
    ASSERT_NE(fx, nullptr);
    fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);

    for (int round = 0; round < 2; ++round) {  // an editor can be opened again
        EXPECT_EQ(fx->dispatcher(fx, effEditOpen, 0, 0, host, 0.0f), 1);
        HWND window = child();
        ASSERT_NE(window, nullptr);
        pumpMessages();
        fx->dispatcher(fx, effEditIdle, 0, 0, nullptr, 0.0f);
        RECT r{};
        GetClientRect(window, &r);
        EXPECT_EQ(r.right, kWidth);
        EXPECT_EQ(r.bottom, kHeight);
        // The background picture is on the screen, not an empty window.
        HDC dc = GetDC(window);
        int coloured = 0;
        for (int y = 0; y < kHeight; y += 13)
            for (int x = 0; x < kWidth; x += 13) coloured += GetPixel(dc, x, y) != 0;
        ReleaseDC(window, dc);
        EXPECT_GT(coloured, 100);

        fx->dispatcher(fx, effEditClose, 0, 0, nullptr, 0.0f);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(child(), nullptr);
    }
    fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
}
