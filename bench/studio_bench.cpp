// Tamborix Studio's processReplacing (the detector, the streaming refinement
// and the delay line) per sample at 44.1 kHz in blocks of 512 and 64, on a
// dense take: the demo take's hit and side-stick sounds as sixteenths at
// 180 bpm over room noise, soft to loud. Reported: ns per sample and the
// real-time factor (seconds of audio per second of processing on one core).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "per_sample_counters.h"
#include "studio/studio_effect.h"
#include "tools/render/demo_take.h"

namespace {

constexpr double kRate = 44100.0;

VstIntPtr VSTCALLBACK benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    switch (opcode) {
        case audioMasterVersion: return 2400;
        case audioMasterGetSampleRate: return 44100;
        case audioMasterProcessEvents: return 1;
        default: return 0;
    }
}

const std::vector<float>& denseTake() {
    static const std::vector<float> take = [] {
        std::vector<float> out(static_cast<size_t>(8 * kRate));
        std::mt19937 rng(5);
        std::normal_distribution<float> gauss(0.0f, 0.002f);
        for (float& v : out) v = gauss(rng);
        const auto spacing = static_cast<int64_t>(kRate * 60.0 / 180.0 / 4.0);
        int k = 0;
        for (int64_t at = 2000; at + 10000 < static_cast<int64_t>(out.size()); at += spacing, ++k) {
            const float level = 0.2f + 0.2f * static_cast<float>(k % 4);
            if (k % 3 == 2) render::addSideStick(out, at, level, kRate);
            else render::addHit(out, at, level, kRate, static_cast<uint32_t>(k));
        }
        return out;
    }();
    return take;
}

void BM_StudioProcessReplacing(benchmark::State& state) {
    const auto block = static_cast<int32_t>(state.range(0));
    const std::vector<float>& input = denseTake();
    StudioEffect fx(benchHost);
    fx.dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    fx.setParameter(kDefaultsApplied, 1.0f);  // no file access while measuring
    std::vector<float> zeros(static_cast<size_t>(block), 0.0f), out0(zeros.size()), out1(zeros.size());
    float* outputs[2] = {out0.data(), out1.data()};

    size_t pos = 0;
    int64_t samples = 0;
    for (auto _ : state) {
        float* inputs[2] = {const_cast<float*>(input.data() + pos), zeros.data()};
        fx.processReplacing(inputs, outputs, block);
        pos += static_cast<size_t>(block);
        if (pos + static_cast<size_t>(block) > input.size()) pos = 0;
        samples += block;
        benchmark::DoNotOptimize(out0.data());
    }
    reportPerSample(state, samples, kRate);
}

}  // namespace

BENCHMARK(BM_StudioProcessReplacing)->ArgName("block")->Arg(512)->Arg(64);
BENCHMARK_MAIN();
