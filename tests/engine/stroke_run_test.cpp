// The stroke run of the sample loop against the full steps of a stroke's
// samples: two detectors, both with the quiet run between strokes, one with
// the stroke run and one that takes every sample of a stroke the full way,
// give the same event streams and the same state to the bit after every
// block. The strokes go where the run hands a sample over: rings of every
// length, flams (a stroke inside another's scan), second lobes that flip the
// polarity or outgrow the first, long half-cycles that re-split, clipping,
// long negative first lobes decided early, block ends inside strokes, the
// meter rising inside strokes (from its hold and from its fall), and
// settings changed inside a stroke, between blocks and from a hand-over
// (the meter's among them).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "engine/clip_level.h"
#include "engine/detector.h"
#include "support/detector_twins.h"
#include "support/drum_signals.h"
#include "support/midi_event.h"

namespace {

using namespace detector_twins;

// Strokes of random lobes over a noise bed: each lobe's peak a random factor
// of the one before (up to 3.5 times: polarity flips, new references, jumps),
// some lobes far longer than the rest (re-splits), and every third stroke
// joined by a second one a few lobes in (a flam). `loudest` above 1 clips.
std::vector<float> randomStrokes(uint32_t seed, float loudest) {
    std::vector<float> out = noise(44100 * 3, 2e-4f, seed);
    std::mt19937 rng(seed + 7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto lobes = [&](int count) {
        std::vector<Lobe> l;
        float peak = 0.04f + (loudest - 0.04f) * unit(rng);
        for (int k = 0; k < count; ++k) {
            const int32_t length = rng() % 9 == 0 ? 150 + static_cast<int32_t>(rng() % 600) : 3 + static_cast<int32_t>(rng() % 140);
            l.push_back({length, std::min(peak, loudest)});
            peak *= 0.3f + 3.2f * unit(rng) * unit(rng);
        }
        return l;
    };
    int stroke = 0;
    for (size_t at = 4000; at + 20000 < out.size(); at += 2500 + rng() % 6000, ++stroke) {
        std::vector<float> s;
        appendStroke(s, lobes(2 + static_cast<int>(rng() % 14)), rng() % 2 == 0 ? 1.0f : -1.0f);
        if (stroke % 3 == 2) {
            std::vector<float> flam;
            appendStroke(flam, lobes(3 + static_cast<int>(rng() % 6)), rng() % 2 == 0 ? 1.0f : -1.0f);
            const size_t offset = 10 + rng() % 400;
            if (s.size() < offset + flam.size()) s.resize(offset + flam.size(), 0.0f);
            for (size_t k = 0; k < flam.size(); ++k) s[offset + k] += flam[k];
        }
        for (size_t k = 0; k < s.size() && at + k < out.size(); ++k) out[at + k] += s[k];
    }
    return out;
}

// Decaying sines of drum pitches, hits and side-sticks, one every 4000
// samples from 30000 on: the act of a case below lands inside one of them.
std::vector<float> ringingStrokes(uint32_t seed) {
    std::vector<float> out = noise(44100 * 2, 1e-4f, seed);
    std::mt19937 rng(seed + 3);
    for (size_t at = 30000; at + 4000 < out.size(); at += 4000) {
        const bool hit = rng() % 3 != 0;
        const double freq = hit ? 150.0 + rng() % 120 : 600.0 + rng() % 400;
        const double decay = hit ? 1.0 / (0.015 * 44100.0) : 1.0 / (0.005 * 44100.0);
        const float l = 0.1f + 0.8f * static_cast<float>(rng() % 100) / 100.0f;
        for (size_t k = 0; k < 3500; ++k)
            out[at + k] += static_cast<float>(l * std::exp(-static_cast<double>(k) * decay) *
                                              std::sin(2.0 * M_PI * freq * static_cast<double>(k) / 44100.0) *
                                              (hit ? -1.0 : 1.0));
    }
    return out;
}

// Negative strokes whose first lobe is long (a stroke decided once the second
// half-cycle outlasts the first) and positive ones as a contrast.
std::vector<float> longFirstLobes() {
    std::vector<float> out = noise(44100 * 2, 1e-4f, 31);
    std::vector<float> strokes;
    appendSilence(strokes, 20000);
    for (int k = 0; k < 12; ++k) {
        const int32_t first = 90 + 23 * k;
        appendStroke(strokes, {{first, 0.3f + 0.05f * k}, {first + 40 * (k % 3), 0.2f}, {60, 0.1f}, {60, 0.05f}},
                     k % 4 == 3 ? 1.0f : -1.0f);
        appendSilence(strokes, 4000);
    }
    for (size_t k = 0; k < strokes.size() && k < out.size(); ++k) out[k] += strokes[k];
    return out;
}

// Strokes whose third or fourth half-cycle is far louder than the stroke so
// far (a new stroke begins) or lasts far longer than the first lobe and
// outgrows it (a re-split), at random lengths and levels around those edges.
std::vector<float> outgrowingStrokes(uint32_t seed) {
    std::vector<float> out = noise(44100 * 3, 1e-4f, seed);
    std::mt19937 rng(seed + 5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (size_t at = 3000; at + 6000 < out.size(); at += 3000 + rng() % 2000) {
        const int32_t length = 8 + static_cast<int32_t>(rng() % 140);
        const float peak = 0.05f + 0.25f * unit(rng);
        std::vector<Lobe> lobes{{length, peak}, {length, peak * 0.7f}};
        if (rng() % 2 == 0) {
            lobes.push_back({length, peak * (0.5f + unit(rng))});
            lobes.push_back({length + static_cast<int32_t>(rng() % 40), peak * (2.5f + unit(rng))});  // near 3 x
        } else {
            const int32_t longer = static_cast<int32_t>(static_cast<float>(length) * (2.0f + 1.5f * unit(rng)));
            lobes.push_back({longer, peak * (1.5f + 1.2f * unit(rng))});  // near 2 x, near 2.5 x the length
        }
        lobes.push_back({length, peak * 0.3f});
        std::vector<float> s;
        appendStroke(s, lobes, rng() % 2 == 0 ? 1.0f : -1.0f);
        for (size_t k = 0; k < s.size(); ++k) out[at + k] += s[k];
    }
    return out;
}

// The same signal with each change of sign landing on an exact zero (+0 and
// -0 in turn, now and then two zeros in a row): a half-cycle that ends on a
// zero, and one that begins on it, where every next sample is a crossing.
std::vector<float> crossingsOnZeros(std::vector<float> out) {
    for (size_t k = 1; k < out.size(); ++k) {
        if (out[k - 1] == 0.0f || (out[k - 1] < 0.0f) == (out[k] < 0.0f)) continue;
        out[k] = k % 2 == 0 ? 0.0f : -0.0f;
        if (k % 3 == 0 && k + 1 < out.size()) out[++k] = 0.0f;
    }
    return out;
}

// At 8 kHz: one clipping stroke, and 10 s later (the clip lamp's hold) a
// dense run of long strokes, inside one of which the lamp goes out.
std::vector<float> clipLampOutInStroke() {
    std::vector<float> out;
    appendSilence(out, 2000);
    appendStroke(out, {{40, 1.5f}, {40, 0.5f}, {40, 0.2f}}, 1.0f);
    appendSilence(out, 76000);
    for (int k = 0; k < 12; ++k) {
        appendStroke(out, {{16 + k % 4, 0.4f}, {200, 0.3f}, {200, 0.2f}, {200, 0.1f}, {200, 0.05f}}, 1.0f);
        appendSilence(out, 100);
    }
    return out;
}

// At 8 kHz, for the settings given: strokes whose third lobe holds one sample
// that scales exactly to the smallest clipping level (where there is such an
// input, else the first input above it), each after the lamp's 10 s hold, and
// strokes between them that stop one step below it.
std::vector<float> strokesOnTheClipEdge(const Settings& settings) {
    Detector probe;
    apply(probe, settings);
    const float gain = probe.inputGain;
    const float edge = clip_level::smallestClipping(gain);
    float x = edge / gain;
    for (int k = 0; k < 64 && x * gain < edge; ++k) x = std::nextafter(x, INFINITY);
    for (int k = 0; k < 64 && std::nextafter(x, 0.0f) * gain >= edge; ++k) x = std::nextafter(x, 0.0f);
    std::vector<float> out;
    appendSilence(out, 2000);
    for (int k = 0; k < 12; ++k) {
        const size_t begin = out.size();
        appendStroke(out, {{12, 0.8f * x}, {14, 0.7f * x}, {16, 0.9f * x}, {14, 0.5f * x}, {12, 0.2f * x}},
                     k % 2 == 0 ? 1.0f : -1.0f);
        const size_t top = begin + 12 + 14 + 8;
        const float level = k % 4 == 3 ? x : std::nextafter(x, 0.0f);
        out[top] = std::copysign(level, out[top]);
        appendSilence(out, k % 4 == 3 ? 84000 : 3000);
    }
    return out;
}

void strokeStepsOnly(Detector& d) { d.strokeRuns = false; }

// A note passed through from MIDI input.
void thru(Detector& d) {
    VstMidiEvent note = midiEvent(0x90, 40, 100);
    const VstEvent* list[1] = {reinterpret_cast<const VstEvent*>(&note)};
    d.passThrough(list, 1);
}

TEST(StrokeRun, GivesTheStreamsAndStateOfTheFullSteps) {
    const Settings autoInput{};
    const Settings manual = autoInput.manual();
    const Settings manualDebug = manual.debugOn();
    const Settings debugNoEditor = manualDebug.noEditor();
    const Settings manualNoEditor = manual.noEditor();
    const Settings autoNoEditor = autoInput.noEditor();
    const Settings clipAt8k = manualNoEditor.at(8000.0f);
    const Settings autoDebug = autoInput.debugOn();
    const Settings flipped = manualDebug.flippedAndSwapped();
    const Settings fast = manual.at(96000.0f);
    const Settings slow = autoDebug.at(8000.0f);

    NoEffects none;
    auto scanLonger = [&none](Detector& d) { d.applyParameter(kCyclesToScan, 1.0f, none); };
    auto scanShorter = [](Detector& d) { d.applyParameter(kCyclesToScan, 0.0f, d.events()); };
    auto louder = [&none](Detector& d) { d.applyParameter(kGain1, 1.0f, none); };
    // Applied inside a hand-over with nothing told to the host: only the
    // settings' epoch says that they changed.
    auto softer = [&none](Detector& d) { d.applyParameter(kGain1, 0.7f, none); };
    auto flipInside = [&none](Detector& d) { d.applyParameter(kFlipPhase1, 1.0f, none); };
    auto threshold = [&none](Detector& d) { d.applyParameter(kThresh, 0.3f, none); };
    auto debugOn = [&none](Detector& d) { d.applyParameter(kDebug, 1.0f, none); };
    auto flip = [&none](Detector& d) { d.applyParameter(kFlipPhase1, 1.0f, none); };
    auto reset = [&none](Detector& d) { d.applyParameter(kReset, 1.0f, none); };
    auto save = [&none](Detector& d) { d.applyParameter(kSaveDefault, 1.0f, none); };
    auto autoInputAgain = [&none](Detector& d) { d.applyParameter(kCalInput, 1.0f, none); };

    // Acts at the block that starts inside the stroke at 34000 (blocks of 96).
    constexpr int64_t kInStroke = 34000 + 50;
    const Case cases[] = {
        {"random strokes", manual, {512}, [] { return randomStrokes(1, 0.9f); }, -1, {}, -1, {}},
        {"random strokes, debug, odd blocks", manualDebug, {64, 1, 37, 512, 5}, [] { return randomStrokes(2, 0.9f); },
         -1, {}, -1, {}},
        {"random strokes, debug, no editor", debugNoEditor, {512, 3}, [] { return randomStrokes(3, 0.9f); }, -1, {}, -1,
         {}},
        {"random strokes, Auto Input", autoInput, {256}, [] { return randomStrokes(4, 0.9f); }, -1, {}, -1, {}},
        {"random strokes, Auto Input, debug", autoDebug, {512, 64}, [] { return randomStrokes(5, 0.6f); }, -1, {}, -1,
         {}},
        {"clipping strokes", manualDebug, {512}, [] { return randomStrokes(6, 2.5f); }, -1, {}, -1, {}},
        {"clipping strokes, Auto Input", autoInput, {100, 1}, [] { return randomStrokes(7, 1.5f); }, -1, {}, -1, {}},
        {"flipped and swapped", flipped, {512, 7}, [] { return randomStrokes(8, 0.9f); }, -1, {}, -1, {}},
        {"96 kHz", fast, {1024}, [] { return randomStrokes(9, 0.9f); }, -1, {}, -1, {}},
        {"8 kHz, Auto Input, debug, the clip lamp's hold", slow, {160}, [] { return randomStrokes(10, 1.5f); }, -1, {}, -1, {}},
        {"outgrowing strokes", manualNoEditor, {512}, [] { return outgrowingStrokes(23); }, -1, {}, -1, {}},
        {"outgrowing strokes, debug", debugNoEditor, {64, 512}, [] { return outgrowingStrokes(24); }, -1, {}, -1, {}},
        {"outgrowing strokes, Auto Input", autoNoEditor, {512}, [] { return outgrowingStrokes(25); }, -1, {}, -1, {}},
        {"the clip lamp out inside a stroke", clipAt8k, {512}, clipLampOutInStroke, -1, {}, -1, {}},
        {"strokes on the clip lamp's edge", clipAt8k, {512}, [clipAt8k] { return strokesOnTheClipEdge(clipAt8k); }, -1,
         {}, -1, {}},
        {"rings", manualDebug, {96}, [] { return ringingStrokes(11); }, -1, {}, -1, {}},
        {"rings crossing on zeros", manualDebug, {96}, [] { return crossingsOnZeros(ringingStrokes(28)); }, -1, {}, -1,
         {}},
        {"random strokes crossing on zeros", manual, {512, 3}, [] { return crossingsOnZeros(randomStrokes(29, 0.9f)); },
         -1, {}, -1, {}},
        {"long first lobes", manualDebug, {512, 2}, longFirstLobes, -1, {}, -1, {}},
        {"long first lobes, Auto Input", autoDebug, {64}, longFirstLobes, -1, {}, -1, {}},
        {"scan made longer inside a stroke", manual, {96}, [] { return ringingStrokes(12); }, kInStroke, scanLonger, -1, {}},
        {"the gain raised inside a stroke", manualDebug, {96}, [] { return ringingStrokes(13); }, kInStroke, louder, -1, {}},
        {"a threshold inside a stroke", manual, {96}, [] { return ringingStrokes(14); }, kInStroke, threshold, -1, {}},
        {"Debug switched on inside a stroke", manual, {96}, [] { return ringingStrokes(15); }, kInStroke, debugOn, -1, {}},
        {"the phase flipped inside a stroke", manual, {96}, [] { return ringingStrokes(16); }, kInStroke, flip, -1, {}},
        {"a Reset inside a stroke", manualDebug, {96}, [] { return ringingStrokes(17); }, kInStroke, reset, -1, {}},
        {"Save Default inside a stroke", autoInput, {96}, [] { return ringingStrokes(18); }, kInStroke, save, -1, {}},
        {"Auto Input again inside a stroke", manual, {96}, [] { return ringingStrokes(19); }, kInStroke, autoInputAgain,
         -1, {}},
        {"MIDI thru inside a stroke", manual, {96}, [] { return ringingStrokes(20); }, kInStroke, thru, -1, {}},
        {"scan made shorter inside a hand-over", manualDebug, {4096}, [] { return randomStrokes(21, 0.9f); }, -1, {}, 30,
         scanShorter},
        // In short blocks: the state is compared right after the act.
        {"the gain changed inside a hand-over", manualDebug, {5, 3, 8}, [] { return randomStrokes(26, 0.9f); }, -1, {},
         41, softer},
        {"the phase flipped inside a hand-over", manualDebug, {7, 2, 4}, [] { return randomStrokes(27, 0.9f); }, -1, {},
         77, flipInside},
        {"a Reset asked for inside a hand-over", manualDebug, {4096}, [] { return randomStrokes(22, 0.9f); }, -1, {}, 45,
         reset},
    };
    for (const Case& c : cases) {
        expectSameRuns(c, strokeStepsOnly);
        // And with held events handed on once due, as the glue does (the
        // runs go on after a diagnostic's hand-over), to a glue that watches
        // the crosstalk gate.
        Case delivering = c;
        delivering.delivers = true;
        delivering.watchesGate = true;
        expectSameRuns(delivering, strokeStepsOnly);
    }
}

// At 8 kHz (a hold of 800 samples): strokes whose lobes stop growing for
// longer than the meter's hold, so that the meter falls inside the stroke and
// rises again from the fall, and then grow lobe by lobe (the meter rises
// from its hold). The first lobe is short, so that no early decision ends the
// stroke; with the longest scan it lasts through every lobe.
std::vector<float> strokesOutlastingTheHold() {
    std::vector<float> out = noise(8000 * 3, 1e-4f, 41);
    std::vector<float> strokes;
    appendSilence(strokes, 2000);
    for (int k = 0; k < 6; ++k) {
        std::vector<Lobe> lobes{{16, 0.3f}};
        for (int j = 0; j < 6; ++j) lobes.push_back({120 + 10 * k, 0.25f});
        for (int j = 0; j < 8; ++j) lobes.push_back({110, 0.26f * std::pow(1.12f, static_cast<float>(j))});
        lobes.push_back({110, 0.1f});
        appendStroke(strokes, lobes, k % 2 == 0 ? 1.0f : -1.0f);
        appendSilence(strokes, 1500);
    }
    for (size_t k = 0; k < strokes.size() && k < out.size(); ++k) out[k] += strokes[k];
    return out;
}

// Strokes whose second and third half-cycles are slow (a report at each
// crossing with Debug on) and whose fourth outgrows the first lobe: the meter
// rises after those reports, inside the same run.
std::vector<float> risesAfterReports() {
    std::vector<float> out = noise(44100, 1e-4f, 44);
    for (size_t at = 2000, k = 0; at + 2000 < out.size(); at += 3000, ++k) {
        std::vector<float> s;
        appendStroke(s, {{10, 0.3f}, {60, 0.25f}, {60, 0.25f}, {60, 0.33f}, {60, 0.1f}},
                     k % 2 == 0 ? 1.0f : -1.0f);
        for (size_t j = 0; j < s.size(); ++j) out[at + j] += s[j];
    }
    return out;
}

// The meter rising inside a stroke: the run raises it and hands it over
// itself, and goes on while the receiver asked for nothing. Acts inside the
// meter's hand-over (the receiver applies a parameter, presses Reset or Save
// Default, passes MIDI through, closes the editor, brings held events due)
// end the run there and leave the rest of that sample to the full steps.
TEST(StrokeRun, TheMeterRisingInsideAStrokeGivesTheFullSteps) {
    const Settings manual = Settings{}.manual();
    const Settings manualDebug = manual.debugOn();
    const Settings autoInput{};
    const Settings slow = manualDebug.at(8000.0f);
    const Settings slowQuiet = manual.at(8000.0f);

    NoEffects none;
    auto scanLongest = [&none](Detector& d) { d.applyParameter(kCyclesToScan, 1.0f, none); };
    auto softer = [&none](Detector& d) { d.applyParameter(kGain1, 0.7f, none); };
    auto scanShorter = [](Detector& d) { d.applyParameter(kCyclesToScan, 0.0f, d.events()); };
    auto reset = [&none](Detector& d) { d.applyParameter(kReset, 1.0f, none); };
    auto save = [&none](Detector& d) { d.applyParameter(kSaveDefault, 1.0f, none); };
    auto editorClosed = [](Detector& d) { d.editorAttached = false; };
    // And nothing held falls due in the block: the run may go on after it.
    auto editorClosedNothingHeld = [](Detector& d) {
        d.editorAttached = false;
        d.setHeldEventsDueFrame(INT32_MAX);
    };
    // At the end of this very sample, or two samples later.
    auto heldDueNow = [](Detector& d) { d.setHeldEventsDueFrame(d.blockPos + 1); };
    auto heldDueSoon = [](Detector& d) { d.setHeldEventsDueFrame(d.blockPos + 3); };
    // Another instance's note closes the gate from the next sample on.
    auto otherNote = [](Detector&) { storeSharedNoteLevel(90); };
    auto nothing = [](Detector&) {};
    // What the checks after the meter's hand-over look at, each alone (a
    // parameter applied moves the settings' epoch as well).
    auto resetRequest = [](Detector& d) { d.resetPending = true; };
    auto saveRequest = [](Detector& d) { d.saveDefaultPending = true; };
    auto somethingUrgent = [](Detector& d) { d.events().toEditor(kGuiRst, 0.0f); };
    auto noteQueued = [](Detector& d) { d.queueNote(40, 100); };

    auto holdsMeterRise = [](DetectorEvents& e) {
        for (int k = 0; k < e.size(); ++k)
            if (e[k].kind == Kind::Editor && e[k].index == kGuiVU) return true;
        return false;
    };
    auto holdsMeterFall = [](DetectorEvents& e) {
        for (int k = 0; k < e.size(); ++k)
            if (e[k].kind == Kind::MeterFall) return true;
        return false;
    };
    // A crossing's diagnostics handed over inside a stroke.
    const auto reportInStroke = [](const Detector& d, DetectorEvents& e) {
        for (int k = 0; k < e.size(); ++k)
            if (e[k].kind == Kind::Midi && e[k].count != 0) return d.strokeActive;
        return false;
    };
    const auto riseInStroke = [holdsMeterRise](const Detector& d, DetectorEvents& e) {
        return d.strokeActive && holdsMeterRise(e);
    };
    // The meter's fall may reach a receiver with anything handed over
    // before the rise that ends it.
    auto riseFromTheFall = [=, fell = false](const Detector& d, DetectorEvents& e) mutable {
        fell = fell || holdsMeterFall(e);
        if (!holdsMeterRise(e)) return false;
        const bool fromTheFall = fell;
        fell = false;
        return d.strokeActive && fromTheFall;
    };

    struct MeterCase {
        const char* name;
        Settings settings;
        std::vector<int32_t> blocks;
        std::function<std::vector<float>()> signal;
        int64_t actAt;
        std::function<void(Detector&)> act;
        int rise;  // the meter's hand-over that acts, counted from 0 among those `counts` picks
        std::function<void(Detector&)> inHandOver;
        std::function<bool(const Detector&, DetectorEvents&)> counts;
    };
    const auto outlasting = [] { return strokesOutlastingTheHold(); };
    const auto random = [] { return randomStrokes(42, 0.9f); };
    const auto clipping = [] { return randomStrokes(43, 2.5f); };  // the lamp lit inside strokes
    const MeterCase cases[] = {
        {"outlasting the hold", slow, {4096}, outlasting, 0, scanLongest, 5, nothing, riseFromTheFall},
        {"outlasting the hold, Debug off", slowQuiet, {4096}, outlasting, 0, scanLongest, 4, nothing, riseFromTheFall},
        {"outlasting the hold, odd blocks", slowQuiet, {1000, 77, 3}, outlasting, 0, scanLongest, 5, nothing,
         riseFromTheFall},
        {"outlasting the hold, no editor", slow.noEditor(), {4096}, outlasting, 0, scanLongest, -1, {}, {}},
        {"another instance's note inside the first lobe", slow, {4}, outlasting, 2004, otherNote, 3, nothing,
         riseInStroke},
        {"the gain changed at a rise from the fall", slow, {4096}, outlasting, 0, scanLongest, 1, softer, riseFromTheFall},
        {"a Reset at a rise from the fall", slow, {4096}, outlasting, 0, scanLongest, 2, reset, riseFromTheFall},
        {"the editor closed at a rise from the fall", slow, {4096}, outlasting, 0, scanLongest, 0, editorClosed,
         riseFromTheFall},
        {"held events due at a rise from the fall", slow, {4096}, outlasting, 0, scanLongest, 3, heldDueNow,
         riseFromTheFall},
        {"the gain changed at a rise", manualDebug, {512}, random, -1, {}, 7, softer, riseInStroke},
        {"a parameter told to the host at a rise", manualDebug, {512}, random, -1, {}, 30, scanShorter, riseInStroke},
        {"a Reset at a rise", manual, {512}, random, -1, {}, 12, reset, riseInStroke},
        {"Save Default at a rise", autoInput, {512}, random, -1, {}, 20, save, riseInStroke},
        {"MIDI thru at a rise", manual, {512}, random, -1, {}, 9, thru, riseInStroke},
        {"the editor closed at a crossing's report", manualDebug, {512}, random, -1, {}, 11, editorClosedNothingHeld,
         reportInStroke},
        {"the editor closed at a crossing's report, a rise after it", manualDebug, {4096}, risesAfterReports, -1, {}, 0,
         editorClosedNothingHeld, reportInStroke},
        {"the editor closed at a later crossing's report", manualDebug, {4096}, risesAfterReports, -1, {}, 3,
         editorClosedNothingHeld, reportInStroke},
        {"the editor closed at a rise", manualDebug, {512}, random, -1, {}, 15, editorClosed, riseInStroke},
        {"held events due at a rise", manualDebug, {512}, random, -1, {}, 25, heldDueNow, riseInStroke},
        {"only the Reset request at a rise", manual, {512}, random, -1, {}, 13, resetRequest, riseInStroke},
        {"only the Save Default request at a rise", manual, {512}, random, -1, {}, 14, saveRequest, riseInStroke},
        {"editor feedback left at a rise", manual, {512}, random, -1, {}, 16, somethingUrgent, riseInStroke},
        {"a note queued at a rise", manual, {512}, random, -1, {}, 17, noteQueued, riseInStroke},
        {"held events due soon after a rise", manual, {512}, random, -1, {}, 40, heldDueSoon, riseInStroke},
        {"clipping strokes, odd blocks", manualDebug, {64, 5, 300}, clipping, -1, {}, 50, nothing, riseInStroke},
        {"clipping strokes, a Reset at a rise", manual, {512}, clipping, -1, {}, 33, reset, riseInStroke},
    };
    for (const MeterCase& m : cases) {
        // Each twin acts once, at the hand-over the case names.
        int acted = 0;
        auto counted = [&acted, act = m.inHandOver](Detector& d) {
            ++acted;
            act(d);
        };
        Case c{m.name, m.settings, m.blocks, m.signal, m.actAt, m.act, m.rise, {}};
        if (m.inHandOver) c.inHandOver = counted;
        c.countsHandOver = m.counts;
        expectSameRuns(c, strokeStepsOnly);
        c.delivers = true;
        c.watchesGate = true;
        expectSameRuns(c, strokeStepsOnly);
        EXPECT_EQ(acted, m.inHandOver ? 4 : 0) << m.name << " (" << acted << ")";
    }
}

// A stroke's samples after the onset run in one call, through its zero
// crossings, up to the crossing at which the scan decides the note (the
// third slow half-cycle after the second crossing), and leave the state and
// the events the full steps leave.
TEST(StrokeRun, RunsThroughTheCrossingsToTheDecision) {
    std::vector<float> signal;
    appendSilence(signal, 2000);
    appendStroke(signal, {{120, 0.5f}, {120, 0.3f}, {120, 0.2f}, {120, 0.1f}, {120, 0.05f}, {120, 0.02f}}, 1.0f);
    Detector runs, steps;
    steps.strokeRuns = false;
    const Settings manual = Settings{}.manual().noEditor();
    apply(runs, manual);
    apply(steps, manual);
    std::vector<float> out(signal.size());
    // Sample by sample up to the onset's sample.
    storeSharedNoteLevel(0);
    size_t at = 0;
    for (; at < signal.size() && !runs.strokeActive; ++at) {
        runs.beginBlock();
        runs.process(&signal[at], nullptr, &out[at], nullptr, 1);
        steps.beginBlock();
        steps.process(&signal[at], nullptr, &out[at], nullptr, 1);
    }
    ASSERT_TRUE(runs.strokeActive);
    ASSERT_LT(at, size_t{2000 + 120});
    // The fourth crossing, at the start of the fifth lobe, decides.
    constexpr size_t kDecision = 2000 + 4 * 120;
    const int32_t left = static_cast<int32_t>(signal.size() - at);
    EXPECT_EQ(runs.runStroke(&signal[at], &out[at], nullptr, 0, left), static_cast<int32_t>(kDecision + 1 - at));
    EXPECT_FALSE(runs.strokeActive);
    // The note's level, shared by every instance, would close the other's gate.
    storeSharedNoteLevel(0);
    for (size_t k = at; k <= kDecision; ++k) steps.process(&signal[k], nullptr, &out[k], nullptr, 1);
    EXPECT_FALSE(steps.strokeActive);
    // As process leaves it at the block's end.
    runs.settlePeakTime();
    runs.settleGrowth();
    steps.settleGrowth();
    const std::vector<int64_t> a = state(runs), b = state(steps);
    for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k], b[k]) << "state entry " << k;
    runs.events().settle();
    steps.events().settle();
    ASSERT_EQ(runs.events().size(), steps.events().size());
    for (int k = 0; k < runs.events().size(); ++k) {
        EXPECT_EQ(runs.events()[k].kind, steps.events()[k].kind) << "event " << k;
        EXPECT_EQ(runs.events()[k].index, steps.events()[k].index) << "event " << k;
        EXPECT_EQ(std::bit_cast<int32_t>(runs.events()[k].value), std::bit_cast<int32_t>(steps.events()[k].value))
            << "event " << k;
    }
}

}  // namespace
