// The offline refinement's cost, alone and inside a whole render: the built
// plug-in streamed through tamborix-render's host, the note stages, refinement
// included. Counter "x_realtime": seconds of audio per second of wall time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "refine/streaming_refiner.h"
#include "tools/render/options.h"
#include "tools/render/render_job.h"
#include "tools/render/refine/refine.h"
#include "tools/host/plugin_module.h"

namespace {

constexpr double kRate = 44100.0;
constexpr double kSeconds = 60.0;

// A minute of snare: strokes every 125 ms at changing levels, every fourth a
// side-stick click, over a faint noise floor.
std::vector<float> snareMinute() {
    std::vector<float> x(static_cast<size_t>(kSeconds * kRate));
    uint32_t seed = 1;
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(1e-4 * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0));
    }
    const double pi = 3.141592653589793;
    int k = 0;
    for (double t = 0.1; t < kSeconds - 0.5; t += 0.125, ++k) {
        const double level = 0.05 + 0.9 * ((k * 37) % 17) / 16.0;
        const bool stick = k % 4 == 3;
        const long start = std::lround(t * kRate);
        for (long i = 0; i < std::lround(0.4 * kRate); ++i) {
            const double s = i / kRate;
            const double v = stick ? std::sin(2 * pi * 4500 * s) * std::exp(-s / 0.003)
                                   : std::sin(2 * pi * 185 * s) * std::exp(-s / 0.08);
            x[static_cast<size_t>(start + i)] += static_cast<float>(level * v);
        }
    }
    return x;
}

const std::vector<float>& take() {
    static const std::vector<float> t = snareMinute();
    return t;
}

void BM_RefineAlone(benchmark::State& state) {
    const std::vector<float>& x = take();
    std::vector<PluginNote> notes;
    for (double t = 0.1; t < kSeconds - 0.5; t += 0.125) notes.push_back({std::lround((t + 0.004) * kRate), false, 64});
    for (auto _ : state) {
        auto out = refineNotes(x.data(), x.size(), kRate, notes, {});
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RefineAlone)->Unit(benchmark::kMillisecond);

// The streaming refinement on the same minute, in blocks of 512 samples with
// the detector's notes given as they come, at the look-ahead in ms.
void BM_StreamingRefine(benchmark::State& state) {
    const std::vector<float>& x = take();
    StreamingRefiner r;
    r.prepare(kRate, static_cast<double>(state.range(0)));
    constexpr size_t kBlock = 512;
    for (auto _ : state) {
        r.reset();
        long note = std::lround(0.104 * kRate);
        const long every = std::lround(0.125 * kRate);
        for (size_t i = 0; i < x.size(); i += kBlock) {
            const size_t n = std::min(kBlock, x.size() - i);
            for (; note < static_cast<long>(i + n); note += every) r.addDetectorNote(note, false);
            r.process(x.data() + i, n);
            StreamStroke out;
            while (r.popStroke(out)) benchmark::DoNotOptimize(out.onset);
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamingRefine)->Arg(30)->ArgName("lookahead_ms")->Unit(benchmark::kMillisecond);

// The whole render of one take, as `tamborix-render TAKE` does it without
// writing files: plug-in, capture, note stages (refinement on, or off).
void BM_WholeRender(benchmark::State& state) {
    std::string error;
    auto module = host::PluginModule::load(TAMBORIX_PLUGIN_PATH, error);
    if (!module) {
        state.SkipWithError(error.c_str());
        return;
    }
    render::Options options;
    options.stages.refine = state.range(0) != 0;
    options.calibrateSeconds = 4.0;
    render::PluginSetup setup;
    bool usage = false;
    if (!render::preparePluginSetup(*module, options, setup, error, usage)) {
        state.SkipWithError(error.c_str());
        return;
    }
    render::Take t;
    t.name = "bench";
    t.sampleRate = kRate;
    t.channel1 = take();
    for (auto _ : state) {
        render::TakeResult r = render::renderLoadedTake(*module, setup, options, t, render::TakeOutputs{}, nullptr);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.notes.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeRender)->Arg(1)->Arg(0)->ArgName("refine")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
