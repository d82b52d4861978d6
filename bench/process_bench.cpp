// processReplacing per sample at 44.1 kHz in blocks of 512, on digital silence,
// steady noise at about -50 dBFS and dense strokes (sixteenths at 180 bpm of a
// decaying burst, hits and side-sticks over the noise), each with the
// diagnostic stream off and on. Reported: ns per sample and the real-time
// factor (seconds of audio per second of processing on one core).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench_signals.h"
#include "core/again.h"
#include "per_sample_counters.h"

namespace {

constexpr int32_t kBlock = 512;
using bench_signals::kRate;

VstIntPtr VSTCALLBACK benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    switch (opcode) {
        case audioMasterVersion: return 2400;
        case audioMasterGetSampleRate: return 44100;
        case audioMasterProcessEvents: return 1;
        default: return 0;
    }
}

enum Signal { kSilence, kNoise, kStrokes };

const std::vector<float>& signalFor(Signal which) {
    constexpr size_t kLength = static_cast<size_t>(4 * kRate);
    static const std::vector<float> silent(kLength, 0.0f);
    static const std::vector<float> steady = bench_signals::steadyNoise(kLength);
    static const std::vector<float> strokes = bench_signals::denseStrokes(kLength);
    return which == kSilence ? silent : which == kNoise ? steady : strokes;
}

void BM_ProcessReplacing(benchmark::State& state) {
    const auto which = static_cast<Signal>(state.range(0));
    const bool diagnostics = state.range(1) != 0;
    const std::vector<float>& input = signalFor(which);

    AGain fx(benchHost);
    fx.dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    fx.setParameter(kDefaultsApplied, 1.0f);  // no file access while measuring
    fx.setParameter(kDebug, diagnostics ? 1.0f : 0.0f);

    std::vector<float> zeros(kBlock, 0.0f), out0(kBlock), out1(kBlock);
    float* outputs[2] = {out0.data(), out1.data()};
    auto block = [&](size_t start) {
        float* inputs[2] = {const_cast<float*>(input.data() + start), zeros.data()};
        fx.processReplacing(inputs, outputs, kBlock);
    };
    // Half a second of steady noise first, so that Auto Input has armed detection.
    const std::vector<float>& lead = signalFor(kNoise);
    for (size_t start = 0; start + kBlock <= 44100; start += kBlock) {
        float* inputs[2] = {const_cast<float*>(lead.data() + start), zeros.data()};
        fx.processReplacing(inputs, outputs, kBlock);
    }

    size_t pos = 0;
    int64_t samples = 0;
    for (auto _ : state) {
        block(pos);
        pos += kBlock;
        if (pos + kBlock > input.size()) pos = 0;
        samples += kBlock;
        benchmark::DoNotOptimize(out0.data());
    }
    reportPerSample(state, samples, kRate);
}

void signals(benchmark::internal::Benchmark* b) {
    b->ArgNames({"signal", "debug"});
    for (int debug : {0, 1})
        for (int s : {kSilence, kNoise, kStrokes}) b->Args({s, debug});
}

}  // namespace

BENCHMARK(BM_ProcessReplacing)->Apply(signals);
BENCHMARK_MAIN();
