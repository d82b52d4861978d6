// The host's threads change parameters while the audio thread processes: every
// shared field is written whole, and nothing here may race (ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "core/again.h"
#include "support/fake_host.h"

// Both random streams have fixed seeds, so their values repeat from run to run while the
// interleaving of the threads does not. The audio thread sets the length of the test: 400 blocks
// of 256 samples.
TEST(Threads, HostParameterChangesDuringProcessing) {
    FakeHost host;
    auto fx = host.makeEffect();
    AEffect* e = fx->getAeffect();
    std::atomic<bool> stop{false};

    std::thread audio([&] {
        std::vector<float> in0(256), in1(256, 0.0f), out0(256), out1(256);
        float* ins[2] = {in0.data(), in1.data()};
        float* outs[2] = {out0.data(), out1.data()};
        uint32_t seed = 1;
        for (int block = 0; block < 400; ++block) {
            for (size_t i = 0; i < in0.size(); ++i) {
                // Unsigned arithmetic wraps modulo 2^32; the top 24 bits become noise in [-0.5,
                // 0.5), which is scaled below to at most 0.001 either way.
                seed = seed * 1664525u + 1013904223u;
                // A decaying burst every few blocks over low noise.
                float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
                float burst = (block % 8 == 0) ? 0.8f * std::exp(-static_cast<float>(i) / 60.0f) *
                                                     std::sin(static_cast<float>(i) * 0.3f)
                                               : 0.0f;
                in0[i] = burst + 0.002f * noise;
            }
            e->processReplacing(e, ins, outs, 256);
        }
        // Set only after the last block, so the other thread can keep changing parameters until
        // then.
        stop = true;
    });

    std::thread hostThread([&] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> index(0, kNumParams - 1);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        char text[64];
        while (!stop) {
            int i = index(rng);
            if (i == kReset || i == kSaveDefault) continue;  // requests touch files and the whole state
            e->setParameter(e, i, value(rng));
            (void)e->getParameter(e, index(rng));
            e->dispatcher(e, effGetParamDisplay, index(rng), 0, text, 0.0f);
        }
    });

    // The audio thread ends by itself and its stop flag ends the other one. After both joins the
    // values are read without concurrency, and nothing uses the captured locals any more.
    audio.join();
    hostThread.join();
    for (int i = 0; i < kNumParams; ++i) {
        float v = fx->getParameter(i);
        EXPECT_TRUE(std::isfinite(v)) << i;
    }
}
