// The editor under the three threads a host runs: the audio thread (strokes,
// meter feedback every sample, pictures lit and reset), a host thread changing
// parameters at random, and the GUI thread opening, idling, touching controls
// and closing. Nothing may race (ThreadSanitizer) and, once the others stop,
// the controls show the parameters.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "core/again.h"
#include "editor/again_editor.h"
#include "editor/editor_groups.h"
#include "platform/gui/cframe.h"

namespace {

// A host that answers from any thread and keeps nothing.
VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    switch (opcode) {
        case audioMasterVersion: return 2400;
        case audioMasterGetSampleRate: return 44100;
        case audioMasterGetBlockSize: return 256;
        case audioMasterProcessEvents: return 1;
        default: return 0;
    }
}

TEST(EditorThreads, AudioHostAndGuiThreadsTogether) {
    auto effect = std::make_unique<AGain>(quietHost);
    AEffect* e = effect->getAeffect();
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->setParameter(kDefaultsApplied, 1.0f);  // no defaults file in this test
    effect->setParameter(kCalInput, 0.0f);         // detection armed from the start
    AGainEditor* editor = effect->agEditor();
    std::atomic<int> running{2};

    std::thread audio([&] {
        std::vector<float> in0(256), in1(256, 0.0f), out0(256), out1(256);
        float* ins[2] = {in0.data(), in1.data()};
        float* outs[2] = {out0.data(), out1.data()};
        uint32_t seed = 1;
        for (int block = 0; block < 300; ++block) {
            for (size_t i = 0; i < in0.size(); ++i) {
                seed = seed * 1664525u + 1013904223u;
                const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
                const float t = static_cast<float>(i);
                const float stroke = block % 6 == 0 ? 0.9f * std::exp(-t / 40.0f) * std::sin(t * 0.35f) : 0.0f;
                in0[i] = stroke + 0.001f * noise;
            }
            e->processReplacing(e, ins, outs, 256);
            // Feedback straight to the editor as the engine sends it: the meter
            // every sample, and the pictures.
            for (int i = 0; i < 256; ++i) editor->setParameter(kGuiVU, std::fabs(in0[static_cast<size_t>(i)]));
            editor->setParameter(block % 3 ? kGuiHit : kGuiSS, static_cast<float>(block % 128) / 127.0f);
            if (block % 5 == 0) editor->setParameter(kGuiRst, 0.0f);
        }
        --running;
    });

    std::thread hostThread([&] {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> index(0, kNumParams - 1);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        for (int n = 0; n < 20000; ++n) {
            const int i = index(rng);
            if (i == kSaveDefault || i == kReset) continue;  // requests write files and reset everything
            e->setParameter(e, i, value(rng));
            (void)e->getParameter(e, index(rng));
        }
        --running;
    });

    // The GUI thread: this one.
    std::mt19937 rng(3);
    int cycles = 0;
    while (running > 0 || cycles < 3) {
        ASSERT_TRUE(editor->open(nullptr));
        CFrame* frame = editor->getFrame();
        for (int k = 0; k < 20; ++k) {
            editor->idle();
            // A gesture on a random control (never Save Default: it writes a file).
            CView* v = frame->getView(std::uniform_int_distribution<int>(1, frame->getNbViews() - 1)(rng));
            if (v == editor->saveButton) continue;
            const CRect& r = v->getViewSize();
            const CPoint p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            const int32_t buttons = k % 4 == 0 ? (kLButton | kControl) : kLButton;
            frame->windowMouseDown(p, buttons);
            frame->windowMouseMoved({p.x, p.y - 7}, kLButton);
            frame->windowMouseUp({p.x, p.y - 7}, 0);
            frame->windowWheel(p, k % 2 ? 1.0f : -1.0f, 0);
            frame->windowKeyDown({0, VKEY_RETURN, 0});  // ends any note typing
        }
        editor->close();
        ++cycles;
    }
    audio.join();
    hostThread.join();

    ASSERT_TRUE(editor->open(nullptr));
    editor->idle();
    EXPECT_EQ(editor->inputGroup->gainKnob->getValue(), effect->getParameter(kGain1));
    EXPECT_EQ(editor->hitGroup->maxSlider->getValue(), effect->getParameter(kHitMax));
    EXPECT_EQ(editor->ssGroup->curveKnob->getValue(), effect->getParameter(kSsCurve));
    EXPECT_FALSE(editor->hitLit || editor->rimLit);
    editor->close();
    EXPECT_GE(cycles, 3);
}

}  // namespace
