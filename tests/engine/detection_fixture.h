// A detection test bench: one effect on a recording host at 44.1 kHz, either
// with Auto Input off and a fixed threshold (input gain 1, side-stick gain 1,
// diagnostics on) or in the default program.
#pragma once

#include <gtest/gtest.h>

#include "engine/detector_state.h"
#include "params/mappings.h"
#include "params/velocity_curve.h"
#include "support/drum_signals.h"

class DetectionTest : public ::testing::Test {
protected:
    FakeHost host;
    std::unique_ptr<AGain> fx = host.makeEffect();

    void SetUp() override {
        // Keep the machine's user defaults out of the tests.
        fx->setParameter(kDefaultsApplied, 1.0f);
    }

    void manualSettings(float threshold = 0.01f, bool diagnostics = true) {
        fx->setParameter(kCalInput, 0.0f);
        fx->setParameter(kGain1, 0.0f);     // input gain 1
        fx->setParameter(kSsScaler, 0.0f);  // side-stick gain 1
        fx->setParameter(kThresh, threshold);
        fx->setParameter(kDebug, diagnostics ? 1.0f : 0.0f);
        host.clear();
    }
    void window(float shortMs, float longMs) {
        fx->setParameter(kShortSS, shortMs / 1000.0f);
        fx->setParameter(kLongSS, longMs / 1000.0f);
    }
    void run(const std::vector<float>& signal, int32_t blockSize = 256) { host.run(*fx, signal, blockSize); }
    // The next step starts from a hand-made detection state.
    template <class Change>
    void state(Change change) {
        DetectorState::edit(fx->detector, change);
    }

    // What the host was told, once the detector's events reached it.
    std::vector<float> automated(VstInt32 index) {
        fx->deliverEvents();
        std::vector<float> out;
        for (auto [i, v] : host.automation())
            if (i == index) out.push_back(v);
        return out;
    }
};

// Diagnostic codes and trigger notes in the order the host received them.
inline std::vector<int> sequence(const FakeHost& host) { return codes(sentNotes(host)); }

// A stroke after enough silence for any hold-off, then silence.
inline std::vector<float> afterSilence(const std::vector<Lobe>& lobes, float sign, size_t tail = 4000) {
    std::vector<float> signal;
    appendSilence(signal, 3000);
    appendStroke(signal, lobes, sign);
    appendSilence(signal, tail);
    return signal;
}
