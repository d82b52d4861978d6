// The quiet run of the sample loop against the full steps of every sample:
// two detectors with the same settings read the same signals in the same
// blocks, one with the quiet run and one without, and after every block their
// event streams (editor feedback and the meter's runs included) and their
// whole detection state must be the same to the bit. The signals go where the
// run plans ahead or hands over: noise at several levels, digital silence and
// zeros of both signs, strokes and rings, clipping, the meter's hold, held
// events falling due, MIDI thru, settings changed from inside a hand-over, and
// a Reset served within a block.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/detector.h"
#include "support/drum_signals.h"
#include "support/midi_event.h"

namespace {

using Kind = DetectorEvent::Kind;

struct NoEffects final : ParameterEffects {
    void store(ProgramField, float) override {}
    void toEditor(int32_t, float) override {}
    void automated(int32_t, float) override {}
};

// Everything a receiver is handed, flattened to numbers.
struct Receiver {
    Detector* detector = nullptr;
    std::vector<int64_t> stream;
    int handOvers = 0;
    int actAt = -1;                        // the hand-over, counted from 0, that acts
    std::function<void(Detector&)> act;    // inside that hand-over, as a host may

    static void receive(void* context) {
        auto* r = static_cast<Receiver*>(context);
        DetectorEvents& events = r->detector->events();
        events.settle();
        for (int i = 0; i < events.size(); ++i) {
            const DetectorEvent& e = events[i];
            r->stream.insert(r->stream.end(), {static_cast<int64_t>(e.kind), e.index, std::bit_cast<int32_t>(e.value),
                                               e.count, e.at});
            if (e.kind == Kind::Midi)
                for (int32_t k = 0; k < e.count; ++k) {
                    const VstMidiEvent& m = events.midiRecords()[e.index + k];
                    r->stream.insert(r->stream.end(), {m.deltaFrames, m.midiData[0], m.midiData[1], m.midiData[2],
                                                       m.noteOffVelocity, m.reserved1});
                }
        }
        r->stream.push_back(-1);  // one hand-over
        // As the plug-in's glue does: MIDI handed over may bring held events
        // due a little later in the block.
        bool midi = false;
        for (int i = 0; i < events.size(); ++i) midi |= events[i].kind == Kind::Midi;
        if (midi) r->detector->setHeldEventsDueFrame(r->detector->blockPos + 1 + r->handOvers % 3);
        events.clear();
        if (r->act && r->handOvers == r->actAt) r->act(*r->detector);
        ++r->handOvers;
    }
};

// The detection state, field by field, as bit patterns.
std::vector<int64_t> state(const Detector& d) {
    std::vector<int64_t> s;
    auto f = [&s](float v) { s.push_back(std::bit_cast<int32_t>(v)); };
    auto i = [&s](int64_t v) { s.push_back(v); };
    f(d.prevSample), f(d.slope), f(d.prevSlope), f(d.noiseFloor), f(d.vuLevel), f(d.peakTime), f(d.peakGrowth);
    f(d.calPeak), f(d.inputGain), f(d.thresh), f(d.decayCoeff), f(d.strokePeak), f(d.firstLobePeak);
    f(d.strokeDirection), f(d.lastNoteLevel), f(d.ssCalPeak), f(d.ssGain), f(d.shortSS), f(d.longSS);
    f(d.noiseReject), f(d.crosstalkRatio);
    for (float p : d.halfCyclePeaks) f(p);
    for (float v : d.valleyLevel) f(v);
    for (int32_t l : d.halfCycleLengths) i(l);
    for (int32_t v : d.valleyPos) i(v);
    i(d.blockPos), i(d.halfCycleSamples), i(d.samplesSinceNote), i(d.samplesSinceStroke), i(d.vuHoldSamples);
    i(d.clipShown), i(d.clipHoldSamples), i(d.silentCrossings), i(d.armed), i(d.strokeActive);
    i(d.strokeJustStarted), i(d.strokeStartPos), i(d.strokeHalfCycles), i(d.slowHalfCycles), i(d.refLobe);
    i(d.resplitDone), i(d.decaySlowCount), i(d.decayFastCount), i(d.crosstalkGate), i(d.ownNoteSent);
    i(d.thruNoteActive), i(d.thruHoldSamples), i(d.eventCount), i(d.defaultsChecked), i(d.saveTimer);
    i(d.resetPending), i(d.saveDefaultPending), i(d.calInput), i(d.cyclesToScan), i(d.hitMin), i(d.hitMax);
    i(d.peakTimePending), i(d.growthPending);
    return s;
}

struct Settings {
    bool autoInput = true;
    float threshold = 0.01f;  // with Auto Input off
    bool debug = false;
    bool flip = false;
    bool swap = false;
    bool editor = true;
    float rate = 44100.0f;
};

struct Case {
    const char* name;
    Settings settings;
    std::vector<int32_t> blocks;  // used in turn
    std::function<std::vector<float>()> signal;
    // Acts on both detectors before a block starts at this sample (-1: never).
    int64_t actAt = -1;
    std::function<void(Detector&)> act;
    // Acts inside this hand-over of each (-1: never), within a block.
    int handOverAct = -1;
    std::function<void(Detector&)> inHandOver;
};

std::vector<float> noise(size_t n, float rms, uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> gauss(0.0f, rms);
    std::vector<float> out(n);
    for (auto& v : out) v = gauss(rng);
    return out;
}

// Hits and side-sticks over a noise bed, with silences of exact zeros between
// some of them and rings that fall below the trigger.
std::vector<float> strokesOverNoise(float noiseRms, bool zeroGaps, uint32_t seed) {
    std::vector<float> out = noise(44100 * 3, noiseRms, seed);
    std::mt19937 rng(seed + 1);
    std::uniform_real_distribution<float> level(0.05f, 0.9f);
    for (size_t at = 30000; at + 6000 < out.size(); at += 3000 + rng() % 9000) {
        const bool hit = rng() % 2 == 0;
        const double freq = hit ? 180.0 + rng() % 60 : 700.0;
        const double decay = hit ? 1.0 / (0.012 * 44100.0) : 1.0 / (0.004 * 44100.0);
        const float l = level(rng);
        for (size_t k = 0; k < 5000; ++k) {
            const double v = l * std::exp(-static_cast<double>(k) * decay) *
                             std::sin(2.0 * M_PI * freq * static_cast<double>(k) / 44100.0);
            out[at + k] += static_cast<float>(hit ? -v : v);
        }
        if (zeroGaps && rng() % 2 == 0)
            for (size_t k = at + 5000; k < at + 5000 + 2000 && k < out.size(); ++k) out[k] = (k % 3 == 0) ? -0.0f : 0.0f;
    }
    return out;
}

// A noise floor with bleed: low thumps and ticks around the trigger level
// between strokes, which the onset test turns down, and long stretches of
// nothing but noise.
std::vector<float> strokesWithBleed(uint32_t seed) {
    std::vector<float> out = strokesOverNoise(4e-4f, false, seed);
    std::mt19937 rng(seed + 2);
    for (size_t at = 20000; at + 3000 < out.size(); at += 1500 + rng() % 6000) {
        const double freq = rng() % 2 == 0 ? 60.0 : 3000.0;
        const float l = 0.004f + 0.01f * static_cast<float>(rng() % 100) / 100.0f;
        for (size_t k = 0; k < 2500; ++k)
            out[at + k] += static_cast<float>(l * std::exp(-static_cast<double>(k) / 600.0) *
                                              std::sin(2.0 * M_PI * freq * static_cast<double>(k) / 44100.0));
    }
    return out;
}

// Strokes each followed by a steady tone under their level that the decaying
// envelope uncovers sample by sample: the first sample the onset test passes
// depends on the time since the note to the sample.
std::vector<float> strokesIntoTones(uint32_t seed) {
    std::vector<float> out = noise(44100 * 3, 3e-4f, seed);
    std::mt19937 rng(seed + 3);
    for (size_t at = 10000; at + 12000 < out.size(); at += 12000 + rng() % 3000) {
        const float l = 0.3f + 0.5f * static_cast<float>(rng() % 100) / 100.0f;
        for (size_t k = 0; k < 1500; ++k)
            out[at + k] += static_cast<float>(l * std::exp(-static_cast<double>(k) / 200.0) *
                                              std::sin(2.0 * M_PI * 200.0 * static_cast<double>(k) / 44100.0));
        const float tone = l * (0.02f + 1.2f * static_cast<float>(rng() % 100) / 100.0f);
        const double freq = 500.0 + rng() % 2000;
        for (size_t k = 1500; k < 10000; ++k)
            out[at + k] += static_cast<float>(tone * std::sin(2.0 * M_PI * freq * static_cast<double>(k) / 44100.0));
    }
    return out;
}

std::vector<float> zerosAndClicks() {
    std::vector<float> out(44100 * 2, 0.0f);
    for (size_t k = 0; k < out.size(); ++k) {
        if (k % 7919 == 0) out[k] = 0.3f;
        if (k % 12007 == 5) out[k] = -1e-30f;   // a tiny value among zeros
        if (k % 5003 == 9) out[k] = -0.0f;
        if (k % 20011 == 3) out[k] = 1.5f;      // clips
    }
    for (size_t k = 60000; k < 60010; ++k) out[k] = std::nanf("");
    out[61000] = INFINITY;
    out[61001] = 1e38f;
    return out;
}

std::vector<float> denormalsAndDc() {
    std::vector<float> out = noise(44100, 1e-39f, 9);  // denormal noise
    std::vector<float> dc(30000, 0.002f);
    out.insert(out.end(), dc.begin(), dc.end());
    std::vector<float> sweep(40000);
    for (size_t k = 0; k < sweep.size(); ++k)
        sweep[k] = 0.2f * static_cast<float>(std::sin(1e-7 * static_cast<double>(k * k)));
    out.insert(out.end(), sweep.begin(), sweep.end());
    return out;
}

void apply(Detector& d, const Settings& s) {
    NoEffects none;
    d.setSampleRate(s.rate);
    d.applyParameter(kDefaultsApplied, 1.0f, none);
    if (!s.autoInput) {
        d.applyParameter(kCalInput, 0.0f, none);
        d.applyParameter(kGain1, 0.0f, none);
        d.applyParameter(kThresh, s.threshold, none);
    }
    d.applyParameter(kDebug, s.debug ? 1.0f : 0.0f, none);
    d.applyParameter(kFlipPhase1, s.flip ? 1.0f : 0.0f, none);
    d.applyParameter(kSwap, s.swap ? 1.0f : 0.0f, none);
    d.editorAttached = s.editor;
}

void expectSameRuns(const Case& c) {
    std::unique_ptr<Detector> quiet = std::make_unique<Detector>(), full = std::make_unique<Detector>();
    full->quietRuns = false;
    Receiver rq, rf;
    rq.detector = quiet.get();
    rf.detector = full.get();
    rq.actAt = rf.actAt = c.handOverAct;
    rq.act = rf.act = c.inHandOver;
    quiet->setReceiver(&Receiver::receive, &rq);
    full->setReceiver(&Receiver::receive, &rf);
    apply(*quiet, c.settings);
    apply(*full, c.settings);

    const std::vector<float> signal = c.signal();
    std::vector<float> other(signal.size(), 0.0f);
    std::vector<float> out0(8192), out1(8192);
    size_t block = 0;
    int32_t sharedQuiet = 0, sharedFull = 0;
    for (int64_t at = 0; at < static_cast<int64_t>(signal.size()); ++block) {
        const int32_t len = static_cast<int32_t>(std::min<int64_t>(c.blocks[block % c.blocks.size()],
                                                                   static_cast<int64_t>(signal.size()) - at));
        if (c.act && at >= c.actAt && at < c.actAt + len) {
            storeSharedNoteLevel(sharedQuiet);
            c.act(*quiet);
            sharedQuiet = loadSharedNoteLevel();
            storeSharedNoteLevel(sharedFull);
            c.act(*full);
            sharedFull = loadSharedNoteLevel();
        }
        const float* main = signal.data() + at;
        const float* side = other.data() + at;
        // The shared note level belongs to each detector's own world here: the
        // two must not gate each other.
        for (auto [d, shared] : {std::pair{quiet.get(), &sharedQuiet}, std::pair{full.get(), &sharedFull}}) {
            storeSharedNoteLevel(*shared);
            std::fill(out0.begin(), out0.end(), 1.0f);
            std::fill(out1.begin(), out1.end(), 1.0f);
            d->beginBlock();
            // Held events fall due within some blocks.
            d->setHeldEventsDueFrame(block % 5 == 2 ? len / 2 : INT32_MAX);
            const bool swapped = c.settings.swap;
            d->process(swapped ? side : main, swapped ? main : side, out0.data(), out1.data(), len);
            for (int32_t k = 0; k < len; ++k) ASSERT_EQ(out0[k] + out1[k], 0.0f) << c.name << " output at " << k;
            *shared = loadSharedNoteLevel();
        }
        ASSERT_EQ(rq.stream, rf.stream) << c.name << ": events differ in the block at " << at;
        const std::vector<int64_t> sq = state(*quiet), sf = state(*full);
        for (size_t k = 0; k < sq.size(); ++k)
            ASSERT_EQ(sq[k], sf[k]) << c.name << ": state entry " << k << " differs after the block at " << at;
        at += len;
    }
}

TEST(QuietRun, GivesTheStreamsAndStateOfTheFullSteps) {
    const Settings autoInput{};
    Settings manual;
    manual.autoInput = false;
    Settings manualDebug = manual;
    manualDebug.debug = true;
    Settings flipped = manual;
    flipped.flip = true;
    flipped.swap = true;
    Settings noEditor = autoInput;
    noEditor.editor = false;
    Settings fast = manualDebug;
    fast.rate = 96000.0f;
    Settings slow = autoInput;
    slow.rate = 8000.0f;
    slow.debug = true;
    Settings slowDebug44 = autoInput;
    slowDebug44.debug = true;
    Settings noEditorManualDebug = manualDebug;
    noEditorManualDebug.editor = false;
    Settings lowThreshold = manual;
    lowThreshold.threshold = 0.0f;

    auto thru = [](Detector& d) {
        VstMidiEvent note = midiEvent(0x90, 40, 100);
        const VstEvent* list[1] = {reinterpret_cast<const VstEvent*>(&note)};
        d.passThrough(list, 1);
    };
    NoEffects none;
    auto reset = [&none](Detector& d) { d.applyParameter(kReset, 1.0f, none); };
    auto save = [&none](Detector& d) { d.applyParameter(kSaveDefault, 1.0f, none); };
    auto autoInputAgain = [&none](Detector& d) { d.applyParameter(kCalInput, 1.0f, none); };
    auto newThreshold = [](Detector& d) { d.applyParameter(kThresh, 0.002f, d.events()); };
    auto resetInside = [&none](Detector& d) { d.applyParameter(kReset, 1.0f, none); };

    const Case cases[] = {
        {"noise -50 dBFS, Auto Input", autoInput, {512}, [] { return noise(44100 * 3, 0.00316f, 3); }, -1, {}, -1, {}},
        {"noise -50 dBFS, Auto Input, debug", slowDebug44, {512, 64}, [] { return strokesOverNoise(3e-3f, false, 18); }, -1, {}, -1, {}},
        {"noise -70 dBFS, manual, odd blocks", manual, {64, 37, 512, 1, 300}, [] { return noise(44100 * 2, 3.16e-4f, 4); }, -1, {}, -1, {}},
        {"noise -90 dBFS, no editor", noEditor, {512}, [] { return noise(44100 * 3, 3.16e-5f, 5); }, -1, {}, -1, {}},
        {"strokes over noise, Auto Input", autoInput, {512}, [] { return strokesOverNoise(1e-4f, false, 6); }, -1, {}, -1, {}},
        {"strokes and zero gaps, debug", manualDebug, {256, 4096}, [] { return strokesOverNoise(3e-4f, true, 7); }, -1, {}, -1, {}},
        {"strokes flipped and swapped", flipped, {512, 3}, [] { return strokesOverNoise(1e-3f, true, 8); }, -1, {}, -1, {}},
        {"strokes at 96 kHz", fast, {1024}, [] { return strokesOverNoise(1e-4f, false, 9); }, -1, {}, -1, {}},
        {"strokes at 8 kHz, Auto Input, debug", slow, {160}, [] { return strokesOverNoise(1e-4f, true, 10); }, -1, {}, -1, {}},
        {"threshold 0", lowThreshold, {512}, [] { return strokesOverNoise(1e-5f, true, 11); }, -1, {}, -1, {}},
        {"bleed between strokes, long blocks", manual, {4096, 8192}, [] { return strokesWithBleed(19); }, -1, {}, -1, {}},
        {"bleed between strokes, no editor, debug", noEditorManualDebug, {512, 2048, 5}, [] { return strokesWithBleed(20); },
         -1, {}, -1, {}},
        {"tones uncovered by the envelope", manual, {4096}, [] { return strokesIntoTones(21); }, -1, {}, -1, {}},
        {"tones uncovered by the envelope, no editor", noEditorManualDebug, {1024}, [] { return strokesIntoTones(22); },
         -1, {}, -1, {}},
        {"zeros, clicks, clipping, not numbers", autoInput, {512, 100}, zerosAndClicks, -1, {}, -1, {}},
        {"zeros, clicks, clipping, manual", manualDebug, {77}, zerosAndClicks, -1, {}, -1, {}},
        {"denormals, DC, a sweep", autoInput, {512}, denormalsAndDc, -1, {}, -1, {}},
        {"MIDI thru within the noise", manual, {512}, [] { return strokesOverNoise(1e-4f, false, 12); }, 40000, thru, -1, {}},
        {"a Reset between strokes", manualDebug, {512}, [] { return strokesOverNoise(1e-4f, true, 13); }, 70000, reset, -1, {}},
        {"Save Default between strokes", autoInput, {512}, [] { return strokesOverNoise(1e-4f, true, 14); }, 50000, save, -1, {}},
        {"Auto Input again", manual, {333}, [] { return strokesOverNoise(2e-4f, true, 15); }, 60000, autoInputAgain, -1, {}},
        {"a threshold set inside a hand-over", manual, {4096}, [] { return strokesOverNoise(1e-4f, true, 16); }, -1, {},
         12, newThreshold},
        {"a Reset asked for inside a hand-over", autoInput, {4096}, [] { return strokesOverNoise(1e-4f, false, 17); },
         -1, {}, 20, resetInside},
    };
    for (const Case& c : cases) expectSameRuns(c);
}

}  // namespace
