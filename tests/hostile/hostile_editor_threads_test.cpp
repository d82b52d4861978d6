// The editor opened and closed from another thread while the audio thread runs.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "editor/again_editor.h"
#include "editor/editor_groups.h"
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

    // Three rounds of the take at least, and more until the GUI thread has
    // opened and closed the editor a few times beside them: a fast detector
    // may finish three rounds before a starved GUI thread is first scheduled.
    // Bounded, so that a GUI thread that never comes round fails the test.
    const std::vector<float> take = hostile::drumTake(6, 0.7f);
    std::vector<float> in1(256, 0.0f), out0(256), out1(256);
    for (int round = 0; round < 3 || (guiCycles.load() < 3 && round < 5000); ++round) {
        for (size_t start = 0; start + 256 <= take.size(); start += 256) {
            float* inputs[2] = {const_cast<float*>(take.data() + start), in1.data()};
            float* outputs[2] = {out0.data(), out1.data()};
            e->processReplacing(e, inputs, outputs, 256);
        }
    }
    audioDone = true;
    gui.join();
    hostThread.join();
    EXPECT_GE(guiCycles.load(), 3);
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
}

namespace {

// A host whose GUI thread stops inside the automation call of an editor
// gesture until the audio thread has finished its blocks. If the effect side
// waited on anything the GUI thread holds during the gesture, the two threads
// would wait on each other for ever.
std::atomic<bool> audioFinished{false};
std::atomic<std::thread::id> guiThreadId{};
std::atomic<int> parkedGestures{0};

VstIntPtr VSTCALLBACK parkingHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterGetSampleRate) return 44100;
    if (opcode == audioMasterAutomate && std::this_thread::get_id() == guiThreadId.load() && !audioFinished) {
        ++parkedGestures;
        while (!audioFinished) std::this_thread::yield();
    }
    return 0;
}

}  // namespace

TEST(HostileEditorThreads, AudioNeverWaitsForTheGuiThread) {
    AGain fx(parkingHost);
    fx.setParameter(kDefaultsApplied, 1.0f);
    fx.setParameter(kCalInput, 0.0f);
    AEffect* e = fx.getAeffect();
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f), 1);
    AGainEditor* editor = fx.agEditor();
    ASSERT_NE(editor->hitGroup, nullptr);

    std::atomic<bool> gestureStarted{false};
    std::thread gui([&] {
        guiThreadId = std::this_thread::get_id();
        // The user drags the hit minimum: the editor hands the change to the
        // effect and the host, and the host keeps this thread there.
        editor->hitGroup->minSlider->setValue(0.3f);
        gestureStarted = true;
        editor->valueChanged(editor->hitGroup->minSlider);
    });
    while (!gestureStarted) std::this_thread::yield();
    while (parkedGestures.load() == 0) std::this_thread::yield();

    // Meanwhile the audio thread plays strokes, with all its feedback to the
    // editor (meter, lamps) and to the host.
    const std::vector<float> take = hostile::drumTake(4, 0.7f);
    std::vector<float> in1(256, 0.0f), out0(256), out1(256);
    for (size_t start = 0; start + 256 <= take.size(); start += 256) {
        float* inputs[2] = {const_cast<float*>(take.data() + start), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        e->processReplacing(e, inputs, outputs, 256);
    }
    audioFinished = true;
    gui.join();
    EXPECT_EQ(fx.detector.hitMin, 39);  // the gesture went through: 126 * 0.3 + 1 = 38.8, rounded
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
}
