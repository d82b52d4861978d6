// The figures every processing benchmark reports beside its time: the time per
// sample and how many times faster than real time the samples went through.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

inline void reportPerSample(benchmark::State& state, int64_t samples, double sampleRate) {
    state.SetItemsProcessed(samples);
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(samples) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(samples) / sampleRate, benchmark::Counter::kIsRate);
}
