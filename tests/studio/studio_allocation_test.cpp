// Tamborix Studio's audio path allocates nothing: every operator new made
// while processReplacing and processEvents run is counted, over the demo
// take's calibration and groove, with MIDI thru, diagnostics on and off,
// block sizes from 1 to 4096, a suspend and a Reset on the way.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "studio/studio_effect.h"
#include "support/allocation_counter.h"
#include "support/midi_event.h"
#include "support/quiet_host.h"
#include "tools/render/demo_take.h"

namespace {

long allocationsWhileProcessing(bool diagnostics, int32_t block) {
    render::DemoSettings settings;
    settings.playSeconds = 3.0;
    const render::DemoTake demo = render::makeDemoTake(settings);
    std::vector<float> take = demo.take.channel1;
    take.resize(take.size() + 22050, 0.0f);
    const size_t calibrationEnd = static_cast<size_t>(demo.calibrateSeconds * 44100.0);

    StudioEffect fx(quietHost);
    fx.dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    fx.setParameter(kDefaultsApplied, 1.0f);
    fx.setParameter(kDebug, diagnostics ? 1.0f : 0.0f);
    std::vector<float> out0(static_cast<size_t>(block)), out1(static_cast<size_t>(block)), zeros(static_cast<size_t>(block), 0.0f);
    VstMidiEvent thru = midiEvent(0x90, 60, 100);
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[2];
    } list{1, 0, {reinterpret_cast<VstEvent*>(&thru), nullptr}};

    allocations = 0;
    notesHandedOver = 0;
    bool switchedOff = false, suspended = false, reset = false;
    for (size_t start = 0; start + static_cast<size_t>(block) <= take.size(); start += static_cast<size_t>(block)) {
        if (!switchedOff && start >= calibrationEnd) {
            fx.setParameter(kCalInput, 0.0f);
            switchedOff = true;
        }
        if (!suspended && start >= calibrationEnd + 22050) {  // the host's own calls, not the audio path
            fx.dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
            fx.dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
            suspended = true;
        }
        if (!reset && start >= calibrationEnd + 66150) {
            fx.setParameter(kReset, 1.0f);
            reset = true;
        }
        float* inputs[2] = {const_cast<float*>(take.data() + start), zeros.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        counting = true;
        if ((start / static_cast<size_t>(block)) % 50 == 0) fx.dispatcher(effProcessEvents, 0, 0, &list, 0.0f);
        fx.processReplacing(inputs, outputs, block);
        counting = false;
    }
    return allocations.load();
}

TEST(StudioAudioPath, AllocatesNothing) {
    // The count works: an allocation while counting is seen.
    allocations = 0;
    counting = true;
    ::operator delete(::operator new(16));
    counting = false;
    EXPECT_EQ(allocations.load(), 1);

    for (int32_t block : {1, 64, 512, 4096})
        for (bool diagnostics : {false, true}) {
            EXPECT_EQ(allocationsWhileProcessing(diagnostics, block), 0) << "block " << block << ", diagnostics " << diagnostics;
            EXPECT_GE(notesHandedOver, 12) << "the take must reach the refiner's notes";
        }
}

}  // namespace
