// The editor opened and closed from another thread while the audio thread runs.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "hostile_support.h"

// The GUI thread opens, idles and closes the editor over and over while the
// audio thread processes strokes (with all its feedback to the editor) and a
// host thread moves parameters. Under ThreadSanitizer nothing may race, and
// the audio thread must finish its work whatever the GUI thread is doing.
TEST(HostileEditorThreads, OpenAndCloseWhileAudioRuns) {
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setParameter(kDefaultsApplied, 1.0f);
    fx->setParameter(kCalInput, 0.0f);
    AEffect* e = fx->getAeffect();
    std::atomic<bool> audioDone{false};
    std::atomic<int> guiCycles{0};

    std::thread gui([&] {
        while (!audioDone) {
            e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f);
            for (int i = 0; i < 3; ++i) e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
            e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
            ++guiCycles;
        }
    });
    std::thread hostThread([&] {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        const VstInt32 moved[] = {kHitMin, kHitMax, kHitCurve, kSsCurve, kHitNote, kGain1, kSsOn};
        while (!audioDone) e->setParameter(e, moved[rng() % 7], value(rng));
    });

    const std::vector<float> take = hostile::drumTake(6, 0.7f);
    std::vector<float> in1(256, 0.0f), out0(256), out1(256);
    for (int round = 0; round < 3; ++round) {
        for (size_t start = 0; start + 256 <= take.size(); start += 256) {
            float* inputs[2] = {const_cast<float*>(take.data() + start), in1.data()};
            float* outputs[2] = {out0.data(), out1.data()};
            e->processReplacing(e, inputs, outputs, 256);
        }
    }
    audioDone = true;
    gui.join();
    hostThread.join();
    EXPECT_GT(guiCycles.load(), 0);
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
}
