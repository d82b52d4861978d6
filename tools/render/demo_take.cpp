#include "tools/render/demo_take.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Small deterministic generator (the take must be the same on every machine).
struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double uniform() { return (next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
    double between(double a, double b) { return a + (b - a) * uniform(); }
};

}  // namespace

// A head hit: the drum's fundamental (its first lobe is longer than 3 ms) with
// an overtone, and the snare wires rattling in a moment later.
void addHit(std::vector<float>& out, int64_t at, float level, double sampleRate, uint32_t seed) {
    const double f = 140.0, tau = 0.020;
    const int64_t length = static_cast<int64_t>(0.5 * sampleRate);
    Random noise(seed);
    double wires = 0.0;
    for (int64_t i = 0; i < length && at + i < static_cast<int64_t>(out.size()); ++i) {
        if (at + i < 0) continue;
        const double t = i / sampleRate;
        double v = std::sin(2 * kPi * f * t) * std::exp(-t / tau) +
                   0.25 * std::sin(2 * kPi * 2.31 * f * t) * std::exp(-t / (tau / 3));
        // Wires: low-passed noise that swells in over 2 ms and dies in 80 ms.
        wires += 0.25 * (noise.between(-1.0, 1.0) - wires);
        const double swell = std::min(1.0, t / 0.002);
        v += 0.08 * wires * swell * std::exp(-t / 0.040);
        out[static_cast<size_t>(at + i)] += static_cast<float>(level * v);
    }
}

// A side-stick: the stick's click on the rim (short lobes, gone in a few ms;
// recorded side-sticks click around 4 kHz, far brighter than a head hit, at a
// pitch that depends on where the stick meets the rim) over a little of the
// shell's ring.
void addSideStick(std::vector<float>& out, int64_t at, float level, double sampleRate, double click) {
    const double body = 140.0;
    const int64_t length = static_cast<int64_t>(0.2 * sampleRate);
    for (int64_t i = 0; i < length && at + i < static_cast<int64_t>(out.size()); ++i) {
        if (at + i < 0) continue;
        const double t = i / sampleRate;
        const double v = std::sin(2 * kPi * click * t) * std::exp(-t / 0.002) +
                         0.3 * std::sin(2 * kPi * body * t) * std::exp(-t / 0.035);
        out[static_cast<size_t>(at + i)] += static_cast<float>(level * v);
    }
}

DemoTake makeDemoTake(const DemoSettings& settings) {
    DemoTake demo;
    const double sr = settings.sampleRate;
    Random random(settings.seed);
    auto at = [&](double seconds) { return static_cast<int64_t>(std::llround(seconds * sr)); };

    // Calibration: side-sticks only, the loudest first so that the gain settles
    // at once; a second of room tone before them lets Auto Input learn the noise.
    const float calibrationLevels[] = {0.50f, 0.30f, 0.45f, 0.20f, 0.35f, 0.15f, 0.40f, 0.25f};
    double t = 1.2;
    for (const float level : calibrationLevels) {
        demo.strokes.push_back({at(t), StrokeClass::SideStick, level, true});
        t += 0.8;
    }
    demo.calibrateSeconds = t - 0.3;

    // The groove: eighth notes at 100 bpm; hits on the backbeat and accents,
    // side-sticks and ghost notes between them.
    const double eighth = 0.3;
    const double playSeconds = settings.playSeconds > 0.0 ? settings.playSeconds : 48 * eighth;
    t += 0.4;
    const double end = t + playSeconds;
    for (int step = 0; t < end; ++step, t += eighth) {
        const int beat = step % 8;
        const double jitter = random.between(-0.004, 0.004);
        if (beat == 2 || beat == 6) {
            demo.strokes.push_back({at(t + jitter), StrokeClass::Hit, static_cast<float>(random.between(0.25, 0.5)), false});
        } else if (beat == 0 || beat == 4) {
            demo.strokes.push_back({at(t + jitter), StrokeClass::SideStick, static_cast<float>(random.between(0.1, 0.5)), false});
        } else if (random.uniform() < 0.6) {
            demo.strokes.push_back({at(t + jitter), StrokeClass::Hit, static_cast<float>(random.between(0.04, 0.2)), false});
        }
    }

    const int64_t frames = at(end + 1.0);
    Take& take = demo.take;
    take.name = "demo";
    take.sampleRate = sr;
    take.fileChannels = settings.stereo ? 2 : 1;
    take.channel1.assign(static_cast<size_t>(frames), 0.0f);
    // Room tone: mains hum with a little of its third harmonic, and some rumble.
    // (Auto Input learns its threshold from steady half-cycles: broadband hiss
    // loud enough to split the hum's half-cycles keeps it from arming.)
    Random room(settings.seed + 17);
    double rumble = 0.0;
    const double rumbleCoefficient = 1.0 - std::exp(-2 * kPi * 150.0 / sr);
    for (int64_t i = 0; i < frames; ++i) {
        const double s = i / sr;
        rumble += rumbleCoefficient * (room.between(-1.0, 1.0) - rumble);
        take.channel1[static_cast<size_t>(i)] =
            static_cast<float>(0.0015 * std::sin(2 * kPi * 50.0 * s) + 0.0003 * std::sin(2 * kPi * 150.0 * s + 0.7) +
                               0.002 * rumble);
    }
    uint32_t strokeSeed = settings.seed * 7919u;
    for (const KnownStroke& k : demo.strokes) {
        if (k.kind == StrokeClass::Hit)
            addHit(take.channel1, k.onset, k.level, sr, ++strokeSeed);
        else
            addSideStick(take.channel1, k.onset, k.level, sr, 3600.0 + 800.0 * random.uniform());
    }
    if (settings.stereo) {
        take.channel2.resize(take.channel1.size());
        for (size_t i = 0; i < take.channel1.size(); ++i) take.channel2[i] = 0.3f * take.channel1[i];
    }
    return demo;
}

}  // namespace render
