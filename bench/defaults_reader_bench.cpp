// The defaults reader on text in memory: the 21 lines the writer makes, and
// megabytes of garbage (what a broken file costs the audio thread that loads
// it). Reported: time per text and bytes per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/program.h"
#include "persist/defaults_format.h"

namespace {

// The length formatDefaults returns sets the string's size, so the text isn't searched for a
// terminator.
std::string writtenText() {
    AGainProgram p;
    float values[kNumProgramFields];
    for (int f = 0; f < kNumProgramFields; ++f) values[f] = p.value[f];
    char text[kDefaultsTextCapacity];
    return std::string(text, formatDefaults(values, text));
}

// The fixed seed gives the same bytes on every run; all 256 values occur, zero and newline
// included.
std::string garbage(size_t n) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(byte(rng));
    return s;
}

// Returns the sum of the parse results, which gives the benchmarks a value to keep alive so the
// parsing isn't optimised away.
int readAll(const std::string& text) {
    int entries = 0;
    DefaultsLineSplitter lines;
    auto onLine = [&](std::string_view line) {
        DefaultsEntry e{};
        entries += parseDefaultsLine(line, e);
    };
    // Blocks ignore line ends, so a line may straddle two feeds; 10000 bytes go in as 4096, 4096
    // and 1808.
    for (size_t i = 0; i < text.size(); i += 4096) lines.feed(text.data() + i, std::min<size_t>(4096, text.size() - i), onLine);
    // Comes after the last feed and takes the same callback, so lines handed out here count too.
    lines.finish(onLine);
    return entries;
}

void BM_ReadWrittenFile(benchmark::State& state) {
    const std::string text = writtenText();
    for (auto _ : state) benchmark::DoNotOptimize(readAll(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadWrittenFile);

void BM_ReadGarbage(benchmark::State& state) {
    // Arg 8 gives 8 << 20 = 8388608 bytes, built before the timed loop.
    const std::string text = garbage(static_cast<size_t>(state.range(0)) << 20);
    for (auto _ : state) benchmark::DoNotOptimize(readAll(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadGarbage)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_WriteFile(benchmark::State& state) {
    AGainProgram p;
    float values[kNumProgramFields];
    // Copied once up front, so the loop times formatting alone.
    for (int f = 0; f < kNumProgramFields; ++f) values[f] = p.value[f];
    char text[kDefaultsTextCapacity];
    for (auto _ : state) benchmark::DoNotOptimize(formatDefaults(values, text));
}
BENCHMARK(BM_WriteFile);

}  // namespace

BENCHMARK_MAIN();
