// Two detectors with the same settings read the same signals in the same
// blocks, one as it runs and one in a reference form (without the quiet run,
// say, or without the stroke run), and after every block their event streams
// (editor feedback and the meter's runs included) and their whole detection
// state must be the same to the bit. Shared by the tests of the sample loop's
// runs (tests/engine/quiet_run_test.cpp, tests/engine/stroke_run_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/detector.h"

namespace detector_twins {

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
    int actEvery = 0;                      // and, if not 0, every actEvery-th one after it
    std::function<void(Detector&)> act;    // inside that hand-over, as a host may
    // The hand-overs counted towards actAt (unset: every one), told what the
    // hand-over holds.
    std::function<bool(const Detector&, DetectorEvents&)> counts;
    int counted = 0;
    bool delivers = false;                 // held events, once due, are handed on (see receive)

    // The crosstalk gate as a glue that watches it hears of it (Tamborix
    // Studio): from which sample of the block it stands otherwise.
    static void watchGate(void* context, int32_t from, bool closed, int32_t level) {
        auto* r = static_cast<Receiver*>(context);
        r->stream.insert(r->stream.end(), {-2, from, closed, level});
    }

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
        // The hand-overs that count (all of them unless told otherwise), from
        // actAt on: the first acts, and then every actEvery-th if that is set.
        bool acts = false;
        if (r->act && r->actAt >= 0 && (!r->counts || r->counts(*r->detector, events))) {
            const int sinceFirst = r->counted++ - r->actAt;
            acts = sinceFirst == 0 || (r->actEvery > 0 && sinceFirst > 0 && sinceFirst % r->actEvery == 0);
        }
        // As the plug-in's glue does: MIDI handed over may bring held events
        // due a little later in the block.
        bool midi = false, records = false;
        for (int i = 0; i < events.size(); ++i) {
            midi |= events[i].kind == Kind::Midi;
            records |= events[i].kind == Kind::Midi && events[i].count != 0;
        }
        // A hand-over that only reached the held events' time: as the glue
        // does, they are handed on and nothing more falls due in the block.
        if (midi && r->delivers && !records)
            r->detector->setHeldEventsDueFrame(INT32_MAX);
        else if (midi)
            r->detector->setHeldEventsDueFrame(r->detector->blockPos + 1 + r->handOvers % 3);
        events.clear();
        if (acts) r->act(*r->detector);
        ++r->handOvers;
    }
};

// The detection state, field by field, as bit patterns.
inline std::vector<int64_t> state(const Detector& d) {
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

    // The same settings with one thing changed.
    Settings manual() const { return with([](Settings& s) { s.autoInput = false; }); }
    Settings debugOn() const { return with([](Settings& s) { s.debug = true; }); }
    Settings noEditor() const { return with([](Settings& s) { s.editor = false; }); }
    Settings flippedAndSwapped() const { return with([](Settings& s) { s.flip = s.swap = true; }); }
    Settings at(float r) const { return with([r](Settings& s) { s.rate = r; }); }

private:
    template <class Change>
    Settings with(Change change) const {
        Settings s = *this;
        change(s);
        return s;
    }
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
    // Which hand-overs handOverAct counts (unset: every one).
    std::function<bool(const Detector&, DetectorEvents&)> countsHandOver = nullptr;
    // The receiver hands held events on once they fell due (Receiver::delivers).
    bool delivers = false;
    // The gate's changes join the stream (Receiver::watchGate).
    bool watchesGate = false;
    // The hand-over act comes again every so many hand-overs after the first (0: once).
    int handOverEvery = 0;
};

inline std::vector<float> noise(size_t n, float rms, uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> gauss(0.0f, rms);
    std::vector<float> out(n);
    for (auto& v : out) v = gauss(rng);
    return out;
}

inline void apply(Detector& d, const Settings& s) {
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

// `asReference` turns the second detector into the form the first is held
// against (the full steps for some or all samples).
inline void expectSameRuns(const Case& c, void (*asReference)(Detector&)) {
    std::unique_ptr<Detector> runs = std::make_unique<Detector>(), reference = std::make_unique<Detector>();
    asReference(*reference);
    Receiver rq, rf;
    rq.detector = runs.get();
    rf.detector = reference.get();
    rq.actAt = rf.actAt = c.handOverAct;
    rq.act = rf.act = c.inHandOver;
    rq.counts = rf.counts = c.countsHandOver;
    rq.actEvery = rf.actEvery = c.handOverEvery;
    rq.delivers = rf.delivers = c.delivers;
    runs->setReceiver(&Receiver::receive, &rq);
    reference->setReceiver(&Receiver::receive, &rf);
    if (c.watchesGate) {
        runs->setGateWatch(&Receiver::watchGate, &rq);
        reference->setGateWatch(&Receiver::watchGate, &rf);
    }
    apply(*runs, c.settings);
    apply(*reference, c.settings);

    const std::vector<float> signal = c.signal();
    std::vector<float> other(signal.size(), 0.0f);
    std::vector<float> out0(8192), out1(8192);
    size_t block = 0;
    int32_t sharedRuns = 0, sharedReference = 0;
    for (int64_t at = 0; at < static_cast<int64_t>(signal.size()); ++block) {
        const int32_t len = static_cast<int32_t>(std::min<int64_t>(c.blocks[block % c.blocks.size()],
                                                                   static_cast<int64_t>(signal.size()) - at));
        if (c.act && at >= c.actAt && at < c.actAt + len) {
            storeSharedNoteLevel(sharedRuns);
            c.act(*runs);
            sharedRuns = loadSharedNoteLevel();
            storeSharedNoteLevel(sharedReference);
            c.act(*reference);
            sharedReference = loadSharedNoteLevel();
        }
        const float* main = signal.data() + at;
        const float* side = other.data() + at;
        // The shared note level belongs to each detector's own world here: the
        // two must not gate each other.
        for (auto [d, shared] : {std::pair{runs.get(), &sharedRuns}, std::pair{reference.get(), &sharedReference}}) {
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
        const std::vector<int64_t> sq = state(*runs), sf = state(*reference);
        for (size_t k = 0; k < sq.size(); ++k)
            ASSERT_EQ(sq[k], sf[k]) << c.name << ": state entry " << k << " differs after the block at " << at;
        at += len;
    }
}

}  // namespace detector_twins
