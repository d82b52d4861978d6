// The refinement as a stream: audio and the detector's notes go in as they
// come, and each stroke is decided a fixed look-ahead after it began, by the
// same rules the offline refinement applies to a whole take (ring and double
// triggers dropped, strokes the detector missed added, hit or side-stick from
// the sound, velocity through the plug-in's mapping, the note at the stroke's
// onset). What the offline rules learn from the whole take (the loud
// strokes' level, the band noise floors, whether the wires are on, the kit's
// sounds from a calibration section) comes from the take so far.
//
// prepare() sizes every buffer; after it nothing allocates, locks or waits.
// A stroke with onset o is decided by the time the stream has reached
// o + latency(), so a host that delays the notes by latency() samples sends
// each exactly at its onset plus that delay.
#pragma once

#include <cstdint>

#include "refine/attack_features.h"
#include "refine/bands.h"
#include "refine/level_percentile.h"
#include "refine/refine_constants.h"
#include "refine/refine_settings.h"
#include "refine/ring_model.h"
#include "refine/sound_split.h"
#include "refine/stroke_class.h"
#include "refine/stroke_rules.h"

#include <array>
#include <cstddef>
#include <vector>

struct StreamStroke {
    int64_t onset = 0;  // the stroke's onset, in samples since the stream began
    bool sideStick = false;
    int velocity = 1;
    float level = 0.0f;        // the stroke's peak in the input
    int64_t detectorSample = -1;  // the detector's note it kept (where it was decided), -1: added
};

class StreamingRefiner {
public:
    // The longest look-ahead prepare() takes.
    static constexpr double kMaxLookAheadMs = 50.0;
    // The look-ahead a host gets: from 20 ms on the strokes are found as the
    // offline refinement finds them, and from some 26 ms on the wires' sound
    // after the attack is heard for the class; 30 ms scored best on the
    // corpus's test part (README).
    static constexpr double kDefaultLookAheadMs = 30.0;

    // Allocates: every buffer for this rate and look-ahead (at most kMaxLookAheadMs).
    void prepare(double sampleRate, double lookAheadMs, const RefineConstants& c = {});
    void setSettings(const RefineSettings& s) { settings_ = s; }
    // Forgets the stream: the next sample is sample 0 again.
    void reset();
    // A new calibration section begins (settings' calibrationEnd says where it
    // ends): the kit's sounds learned from an earlier one are forgotten, and the
    // strokes decided from now on teach them again.
    void restartCalibration();

    int64_t latency() const { return latency_; }
    int64_t position() const { return now_; }  // samples streamed since the last reset
    double sampleRate() const { return rate_; }

    // The detector decided a note at `sample` (since the stream began). Give
    // it before the block that holds that sample, or with it.
    void addDetectorNote(int64_t sample, bool sideStick);
    void process(const float* in, size_t count);
    // The strokes decided so far, in the order they were decided.
    bool popStroke(StreamStroke& out);

    // The stream's recent frames, read through the shared envelope readers.
    struct FrameRing {
        int hopSamples = 1;
        std::array<float, kNumBands> noiseDb{};
        std::vector<float> levels;  // frame j's level of band b at ((j & mask) * kNumBands + b)
        size_t mask = 0, count = 0;

        size_t frames() const { return count; }
        float level(int band, size_t j) const { return levels[(j & mask) * kNumBands + static_cast<size_t>(band)]; }
        int64_t frameEndSample(size_t k) const { return static_cast<int64_t>((k + 1) * hopSamples); }
        size_t frameOf(int64_t sample) const { return sample <= 0 ? 0 : static_cast<size_t>(sample / hopSamples); }
    };

private:
    struct DetectorNote {
        int64_t sample = 0;
        bool sideStick = false;
        bool claimed = false;
    };

    void endOfHop();
    void decide(size_t frame);
    bool isPeak(size_t frame, size_t radius) const;
    int claimNote(int64_t onset);
    int64_t nextOnsetAfter(size_t frame) const;
    void classifyAndSend(const CandidateAttack& stroke, size_t frame, int note);
    void learnRing(size_t frame);

    RefineConstants c_;
    RefineSettings settings_;
    double rate_ = 44100.0;
    int64_t latency_ = 0, ahead_ = 0;  // the delay, and how far past a candidate's frame it is decided
    size_t aheadFrames_ = 0, radius_ = 1;
    int window_ = 4;

    BandFilterBank bank_;
    int64_t now_ = 0;
    int inHop_ = 0;
    std::array<double, kNumBands> hopEnergy_{}, windowSum_{};
    std::vector<double> hopRing_;  // the last window_ hops' energies, kNumBands each
    std::vector<float> audio_;
    size_t audioMask_ = 0;
    FrameRing frames_;
    std::vector<float> strength_;  // the onset function, frames_ indexing
    std::array<LevelPercentile, kNumBands> noise_;
    LevelPercentile loud_;
    std::vector<double> scratch_;

    std::vector<DetectorNote> notes_;  // a ring, oldest first from notesHead_
    size_t notesHead_ = 0, notesCount_ = 0;

    bool hasLast_ = false;
    CandidateAttack last_;
    RingPeak lastPeak_;         // the last stroke's peak in each band
    bool lastRingHeard_ = true;  // its ring was taught to the model, or it was no clear stroke
    RingModel ring_;             // how the take's clear strokes rang
    TakeWires wires_;
    TakeWires wiresBeforeSection_;  // what the strokes before the calibration section told
    SoundSplit split_;   // the latest strokes' sounds: the take's own sounds so far
    AttackVotes votes_;  // what the attacks so far say
    std::vector<StrokeSound> section_;  // the calibration section's strokes
    size_t sectionCount_ = 0;
    size_t sectionBySound_ = 0, sectionSideSticksBySound_ = 0;  // its strokes, and the side-sticks among them by their sound
    bool sectionRising_ = true;    // every stroke of the section so far louder than the one before
    float sectionLastLevel_ = 0.0f;
    std::vector<Sound> sectionSounds_, sectionHits_;
    std::vector<double> sectionScratch_;
    bool kitDone_ = false;
    KitSounds kit_;

    std::vector<StreamStroke> out_;  // a ring
    size_t outHead_ = 0, outCount_ = 0;
};
