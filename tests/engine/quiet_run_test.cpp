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
#include "support/detector_twins.h"
#include "support/drum_signals.h"
#include "support/midi_event.h"

namespace {

using namespace detector_twins;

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

// Slow attacks over a noise bed: each new peak of the rise lifts the held
// meter, from its fall at 0 and during its hold, some of them up to a stroke.
std::vector<float> slowAttacks(float noiseRms, uint32_t seed) {
    std::vector<float> out = noise(44100 * 3, noiseRms, seed);
    std::mt19937 rng(seed + 4);
    for (size_t at = 4000; at + 8000 < out.size(); at += 6000 + rng() % 6000) {
        const double rise = 200.0 + rng() % 3000;
        const double freq = 150.0 + rng() % 2000;
        const double l = 0.001 * std::pow(600.0, static_cast<double>(rng() % 100) / 100.0);
        for (size_t k = 0; k < 7000; ++k) {
            const double t = static_cast<double>(k);
            const double envelope = t < rise ? t / rise : std::exp(-(t - rise) / 900.0);
            out[at + k] += static_cast<float>(l * envelope * std::sin(2.0 * M_PI * freq * t / 44100.0));
        }
    }
    return out;
}

// Noise that grows, then rests of exact zeros and of near silence longer than
// the meter's hold: the meter falls to 0 and the next level lifts it again.
std::vector<float> burstsBetweenRests(uint32_t seed) {
    std::vector<float> out;
    std::mt19937 rng(seed);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    for (int burst = 0; burst < 12; ++burst) {
        const size_t length = 3000 + rng() % 12000;
        const float top = 1e-4f * static_cast<float>(1 + rng() % 40);
        for (size_t k = 0; k < length; ++k)
            out.push_back(gauss(rng) * top * static_cast<float>(k + 1) / static_cast<float>(length));
        const size_t rest = 4000 + rng() % 5000;
        const bool zeros = burst % 2 == 0;
        for (size_t k = 0; k < rest; ++k) out.push_back(zeros ? 0.0f : gauss(rng) * 1e-7f);
    }
    return out;
}

// Lone clicks in near silence, further apart than the meter's hold: the
// meter rises at a click, holds, falls, and rises again at the next level
// of the faint noise, all within one long block.
std::vector<float> loneClicks(uint32_t seed) {
    std::vector<float> out = noise(44100 * 3, 1e-7f, seed);
    std::mt19937 rng(seed + 5);
    for (size_t at = 3000; at + 10 < out.size(); at += 5000 + rng() % 9000)
        out[at] = 0.002f * static_cast<float>(1 + rng() % 5);
    return out;
}

// At 8 kHz, so that the clip lamp's 10 s pass: levels just below and at the
// clipping level, the meter rising while the lamp is lit, the lamp going out,
// and lit again.
std::vector<float> meterAroundTheClipLamp() {
    std::vector<float> out = noise(8000 * 25, 2e-4f, 31);
    auto ramp = [&out](size_t at, size_t length, float top) {
        for (size_t k = 0; k < length; ++k)
            out[at + k] += top * static_cast<float>(k) / static_cast<float>(length) *
                           static_cast<float>(std::sin(0.3 * static_cast<double>(k)));
    };
    ramp(1000, 3000, 0.998f);
    out[4000] = 0.999f;
    out[4001] = std::nextafter(0.999f, 1.0f);  // the first level the lamp lights at
    ramp(5000, 4000, 0.5f);
    ramp(20000, 3000, 0.9f);
    out[30000] = -1.2f;  // while lit
    ramp(40000, 5000, 0.99f);
    ramp(90000, 6000, 0.3f);  // the lamp goes out within it
    ramp(100000, 3000, 0.7f);
    out[104000] = 1.5f;
    ramp(105000, 4000, 0.8f);
    ramp(190000, 5000, 0.2f);  // and out again
    return out;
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
    for (const Case& c : cases) expectSameRuns(c, [](Detector& d) { d.quietRuns = false; });
}

// A level that only lifts the held meter is taken inside the run, with its
// hand-over: the same streams and state as the full steps give it, whatever
// the receiver does there.
TEST(QuietRun, TakesTheMetersRiseAsTheFullStepsDo) {
    const Settings autoInput{};
    const Settings manual = autoInput.manual();
    NoEffects none;
    auto threshold = [](Detector& d) { d.applyParameter(kThresh, 0.004f, d.events()); };
    auto quietThreshold = [&none](Detector& d) { d.applyParameter(kThresh, 0.003f, none); };
    auto quietGain = [&none](Detector& d) { d.applyParameter(kGain1, 0.3f + 0.01f * static_cast<float>(d.blockPos % 7), none); };
    auto reset = [&none](Detector& d) { d.applyParameter(kReset, 1.0f, none); };
    // Pressed where the meter has just risen, once the last press is
    // released (a press within its 900 ms changes nothing).
    auto save = [&none](Detector& d) {
        if (!d.saveDefaultPending && d.vuHoldSamples == 1) d.applyParameter(kSaveDefault, 1.0f, none);
    };
    // Held events due at this sample, at the next or a little later.
    auto heldDue = [](Detector& d) { d.setHeldEventsDueFrame(d.blockPos + d.blockPos % 3); };
    auto otherNote = [](Detector&) { storeSharedNoteLevel(90); };
    auto editorClosed = [](Detector& d) { d.editorAttached = false; };
    // The meter's hand-overs outside strokes.
    auto meterRiseOutsideStrokes = [](const Detector& d, DetectorEvents& e) {
        if (d.strokeActive) return false;
        for (int k = 0; k < e.size(); ++k)
            if (e[k].kind == DetectorEvent::Kind::Editor && e[k].index == kGuiVU) return true;
        return false;
    };

    auto attacks = [] { return slowAttacks(2e-4f, 41); };
    const Case cases[] = {
        {"slow attacks", manual, {512}, attacks, -1, {}, -1, {}},
        {"slow attacks, Auto Input, debug", autoInput.debugOn(), {512, 64}, [] { return slowAttacks(1e-3f, 42); },
         -1, {}, -1, {}},
        {"slow attacks, no editor", manual.noEditor(), {512}, attacks, -1, {}, -1, {}},
        {"slow attacks, flipped and swapped, at 96 kHz", manual.flippedAndSwapped().at(96000.0f), {1024},
         [] { return slowAttacks(1e-4f, 43); }, -1, {}, -1, {}},
        {"slow attacks, short blocks", manual.debugOn(), {1, 2, 3, 64, 5}, attacks, -1, {}, -1, {}},
        {"bursts between rests", manual, {512, 4096}, [] { return burstsBetweenRests(44); }, -1, {}, -1, {}},
        {"bursts between rests, Auto Input, odd blocks", autoInput, {37, 511, 1}, [] { return burstsBetweenRests(45); },
         -1, {}, -1, {}},
        {"the meter around the clip lamp", manual.at(8000.0f), {160, 7}, meterAroundTheClipLamp, -1, {}, -1, {}},
        {"the meter around the clip lamp, Auto Input", autoInput.at(8000.0f), {512}, meterAroundTheClipLamp,
         -1, {}, -1, {}},
        {"lone clicks, long blocks", manual, {8192}, [] { return loneClicks(47); }, -1, {}, -1, {}},
        {"lone clicks at 8 kHz", manual.at(8000.0f), {1000, 8192}, [] { return loneClicks(48); }, -1, {}, -1, {}},
        {"the gain set quietly at meter hand-overs", manual, {512}, attacks, -1, {}, 3, quietGain, nullptr, false, false, 9},
        {"a threshold told to the editor at meter hand-overs", manual, {512}, attacks, -1, {}, 5, threshold, nullptr, false, false,
         7},
        {"a threshold set quietly at meter hand-overs", manual, {4096}, attacks, -1, {}, 3, quietThreshold, nullptr, false, false,
         5},
        {"Reset pressed at meter hand-overs", manual.debugOn(), {512}, attacks, -1, {}, 10, reset, nullptr, false, false, 40},
        {"Reset pressed at meter hand-overs, Auto Input", autoInput, {512}, [] { return burstsBetweenRests(46); },
         -1, {}, 4, reset, nullptr, false, false, 25},
        {"Save Default pressed at meter hand-overs", manual, {512}, attacks, -1, {}, 15, save, nullptr, false, false, 1},
        {"held events falling due at meter hand-overs", manual, {512, 100}, attacks, -1, {}, 2, heldDue, nullptr, true, false,
         3},
        {"Reset at meter hand-overs, the gate watched", manual, {512}, attacks, -1, {}, 6, reset, nullptr, false, true, 30},
        // The gate closes for the whole block from its first sample: the glue
        // that watches it hears so before the meter's first hand-over.
        // The run feeds the editor's meter: it ends when the editor goes.
        {"the editor closed at a meter hand-over", manual, {512}, attacks, -1, {}, 15, editorClosed,
         meterRiseOutsideStrokes},
        {"another instance's note before a block, the gate watched", manual, {512}, attacks, 4100, otherNote, -1, {},
         nullptr, false, true},
        {"another instance's note before a block, short blocks", manual.debugOn(), {64, 7}, attacks, 4100, otherNote,
         -1, {}, nullptr, false, true},
    };
    for (const Case& c : cases) expectSameRuns(c, [](Detector& d) { d.quietRuns = false; });
}

}  // namespace
