// The detector's detection state as one plain record, for the unit tests of a
// single step: a test takes the state with DetectorState::of, changes what the
// step starts from, and puts it back with applyTo (or all three at once with
// DetectorState::edit). Some of these states take
// hours of audio (the clocks near their guards) or a stroke shaped to the
// sample (a peak history, a stroke half way through its scan); the rest of the
// detector is set through its interface (parameters, the sample rate, samples).
// The plug-in itself never uses it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "engine/detector.h"

struct DetectorState {
    // Clocks.
    int32_t blockPos = 0;
    int32_t halfCycleSamples = 0;
    int32_t samplesSinceNote = 0;
    int32_t samplesSinceStroke = 0;

    // Input stage: the peaks Auto Input calibrates the gains from, the noise floor.
    float calPeak = 0.0f;
    float ssCalPeak = 0.0f;
    float noiseFloor = 0.0f;

    // Waveform tracking.
    float slope = 0.0f, prevSlope = 0.0f;
    float halfCyclePeaks[14] = {};
    int32_t halfCycleLengths[20] = {};
    int32_t valleyPos[5] = {};
    float valleyLevel[5] = {};
    float peakTime = 0.0f;
    float peakGrowth = 0.0f;
    bool armed = false;

    // Stroke.
    bool strokeActive = false;
    bool strokeJustStarted = false;
    int32_t strokeStartPos = 0;
    int32_t strokeHalfCycles = 0;
    int32_t slowHalfCycles = 0;
    float strokePeak = 0.0f;
    float firstLobePeak = 0.0f;
    float strokeDirection = 0.0f;
    int32_t refLobe = 0;
    bool resplitDone = false;
    float lastNoteLevel = 0.0f;
    int32_t decaySlowCount = 0, decayFastCount = 0;

    // Note output, crosstalk and the note queue of the current sample.
    bool crosstalkGate = false;
    bool ownNoteSent = false;
    bool thruNoteActive = false;
    int32_t eventCount = 0;
    VstMidiEvent midiEvents[kMaxQueuedEvents] = {};

    static DetectorState of(const Detector& d) {
        DetectorState s;
        eachField(s, d, [](auto& mine, const auto& theirs) { copy(mine, theirs); });
        return s;
    }
    void applyTo(Detector& d) const {
        eachField(*this, d, [](const auto& mine, auto& theirs) { copy(theirs, mine); });
    }
    // Takes the state, lets `change` alter it, and puts it back.
    template <class Change>
    static void edit(Detector& d, Change change) {
        DetectorState s = of(d);
        change(s);
        s.applyTo(d);
    }

private:
    template <class To, class From>
    static void copy(To& to, const From& from) {
        if constexpr (std::is_array_v<To>)
            std::copy(std::begin(from), std::end(from), std::begin(to));
        else
            to = from;
    }
    // Calls f(state field, detector field) for every field of the record.
    template <class S, class D, class F>
    static void eachField(S& s, D& d, F f) {
        f(s.blockPos, d.blockPos);
        f(s.halfCycleSamples, d.halfCycleSamples);
        f(s.samplesSinceNote, d.samplesSinceNote);
        f(s.samplesSinceStroke, d.samplesSinceStroke);
        f(s.calPeak, d.calPeak);
        f(s.ssCalPeak, d.ssCalPeak);
        f(s.noiseFloor, d.noiseFloor);
        f(s.slope, d.slope);
        f(s.prevSlope, d.prevSlope);
        f(s.halfCyclePeaks, d.halfCyclePeaks);
        f(s.halfCycleLengths, d.halfCycleLengths);
        f(s.valleyPos, d.valleyPos);
        f(s.valleyLevel, d.valleyLevel);
        f(s.peakTime, d.peakTime);
        f(s.peakGrowth, d.peakGrowth);
        f(s.armed, d.armed);
        f(s.strokeActive, d.strokeActive);
        f(s.strokeJustStarted, d.strokeJustStarted);
        f(s.strokeStartPos, d.strokeStartPos);
        f(s.strokeHalfCycles, d.strokeHalfCycles);
        f(s.slowHalfCycles, d.slowHalfCycles);
        f(s.strokePeak, d.strokePeak);
        f(s.firstLobePeak, d.firstLobePeak);
        f(s.strokeDirection, d.strokeDirection);
        f(s.refLobe, d.refLobe);
        f(s.resplitDone, d.resplitDone);
        f(s.lastNoteLevel, d.lastNoteLevel);
        f(s.decaySlowCount, d.decaySlowCount);
        f(s.decayFastCount, d.decayFastCount);
        f(s.crosstalkGate, d.crosstalkGate);
        f(s.ownNoteSent, d.ownNoteSent);
        f(s.thruNoteActive, d.thruNoteActive);
        f(s.eventCount, d.eventCount);
        f(s.midiEvents, d.midiEvents);
    }
};
