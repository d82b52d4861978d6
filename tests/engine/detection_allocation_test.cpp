// The audio path allocates nothing: every operator new made while
// processReplacing runs is counted, over silence, noise and dense strokes, with
// diagnostics on and off, with Auto Input on and off.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/allocation_counter.h"
#include "support/drum_signals.h"
#include "support/quiet_host.h"

namespace {

// Builds the input for every run: noise first, so Auto Input has something to learn from, then
// twelve strokes of alternating sign whose level climbs from 0.2 to 0.86, then silence.
std::vector<float> busyTake() {
    std::vector<float> take;
    appendSteadyNoise(take, 44100, 0.003f);
    for (int i = 0; i < 12; ++i) {
        std::vector<float> stroke;
        appendStroke(stroke, ringing({i % 3 == 0 ? 150 : 30, 0.2f + 0.06f * i}, 30, 0.93f, 50),
                     i % 2 ? 1.0f : -1.0f);
        const size_t at = 44100 + static_cast<size_t>(i) * 3675;  // sixteenths at 180 bpm
        // Grows the take only when a stroke runs past its end; strokes are added in, so ringing
        // longer than 3675 samples overlaps the next one.
        if (take.size() < at + stroke.size()) take.resize(at + stroke.size(), 0.0f);
        for (size_t k = 0; k < stroke.size(); ++k) take[at + k] += stroke[k];
    }
    appendSilence(take, 30000);
    return take;
}

// Runs the take through a fresh plug-in and returns the count; notesHandedOver keeps this run's
// total for the caller to check.
long allocationsWhileProcessing(bool autoInput, bool diagnostics, const std::vector<float>& take) {
    AGain fx(quietHost);
    fx.dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    fx.setParameter(kDefaultsApplied, 1.0f);
    // With Auto Input off no threshold is learned, so one above the 0.003 noise is set by hand.
    if (!autoInput) {
        fx.setParameter(kCalInput, 0.0f);
        fx.setParameter(kThresh, 0.01f);
    }
    fx.setParameter(kDebug, diagnostics ? 1.0f : 0.0f);
    std::vector<float> out0(512), out1(512), zeros(512, 0.0f);
    allocations = 0;
    notesHandedOver = 0;
    // A tail shorter than 512 samples is dropped.
    for (size_t start = 0; start + 512 <= take.size(); start += 512) {
        float* inputs[2] = {const_cast<float*>(take.data() + start), zeros.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        // Counting brackets the call alone, which keeps setup and the buffers above out of the
        // result.
        counting = true;
        fx.processReplacing(inputs, outputs, 512);
        counting = false;
    }
    return allocations.load();
}

TEST(AudioPath, AllocatesNothing) {
    const auto take = busyTake();
    // The count works: an allocation while counting is seen.
    counting = true;
    ::operator delete(::operator new(16));
    counting = false;
    EXPECT_EQ(allocations.load(), 1);

    for (bool autoInput : {true, false})
        for (bool diagnostics : {false, true}) {
            EXPECT_EQ(allocationsWhileProcessing(autoInput, diagnostics, take), 0)
                << "Auto Input " << autoInput << ", diagnostics " << diagnostics;
            // Without this, a take that triggered nothing would pass with zero allocations.
            EXPECT_GE(notesHandedOver, 10) << "the take must reach the note decision";
        }
}

}  // namespace
