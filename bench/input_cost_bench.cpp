// What the per-sample path costs for the kinds of input hosts send: silence,
// quiet noise, a drum take, and the same noise scaled into the denormal range
// (where x86 arithmetic can take a slow path) next to the same noise at a tiny
// but normal level, plus NaN. One 512-sample block
// per iteration, Auto Input off so that detection runs on every input.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/again.h"

namespace {

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterGetSampleRate) return 44100;
    return 0;
}

// The tiny and the denormal noise share their signs sample for sample, so the
// engine takes the same decisions on both: only the magnitude differs.
enum Input { kSilence, kNoise, kDrum, kTinyNoise, kDenormalNoise, kNaN };

std::vector<float> makeInput(Input kind, size_t n) {
    std::vector<float> x(n, 0.0f);
    uint32_t seed = 99;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        const double t = static_cast<double>(i % 13230) / 44100.0;  // a stroke every 300 ms
        switch (kind) {
            case kSilence: break;
            case kNoise: x[i] = 0.001f * noise; break;
            case kDrum:
                x[i] = 0.0005f * noise + static_cast<float>(0.6 * std::exp(-t / 0.02) * std::sin(2 * M_PI * 200 * t));
                break;
            case kTinyNoise: x[i] = 1e-30f * noise; break;
            case kDenormalNoise: x[i] = 1e-39f * noise; break;  // every sample below FLT_MIN
            case kNaN: x[i] = NAN; break;
        }
    }
    return x;
}

void perSamplePath(benchmark::State& state) {
    const auto kind = static_cast<Input>(state.range(0));
    constexpr int32_t kBlock = 512;
    const std::vector<float> signal = makeInput(kind, 44100 * 4);
    auto fx = std::make_unique<AGain>(quietHost);
    fx->setParameter(kDefaultsApplied, 1.0f);
    fx->setParameter(kCalInput, 0.0f);
    fx->resume();
    std::vector<float> in1(kBlock), out0(kBlock), out1(kBlock);
    size_t pos = 0;
    for (auto _ : state) {
        if (pos + kBlock > signal.size()) pos = 0;
        float* inputs[2] = {const_cast<float*>(signal.data() + pos), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        fx->processReplacing(inputs, outputs, kBlock);
        pos += kBlock;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

}  // namespace

BENCHMARK(perSamplePath)
    ->ArgName("input")
    ->Arg(kSilence)
    ->Arg(kNoise)
    ->Arg(kDrum)
    ->Arg(kTinyNoise)
    ->Arg(kDenormalNoise)
    ->Arg(kNaN);

BENCHMARK_MAIN();
