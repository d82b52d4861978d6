// The drum detector: every piece of detection state as plain fields, the
// settings the parameters set, and the per-sample steps from the input stage to
// the note decision. It reads blocks of plain floats and writes what it decides
// (notes, diagnostics, automation, editor feedback, requests for the defaults
// file) into its event buffer; the plug-in's glue hands that on. It knows
// nothing of the host, the editor or files.
//
// The steps are split by subsystem: engine/ has the input stage, peak tracking,
// stroke scanning and Auto Input learning; decision/ the onset test, the
// side-stick decision, the crosstalk gate and the note queue.
#pragma once

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/clip_level.h"
#include "engine/detector_events.h"
#include "engine/pending_lobes.h"
#include "engine/engine_constants.h"
#include "engine/time_limits.h"
#include "params/numeric.h"
#include "params/parameters.h"
#include "platform/vst2/aeffect.h"
#include "platform/vst2/relaxed.h"

// The one value shared by every instance in the process: the level of the last
// note of any instance, or of the last note event passed through from MIDI input.
extern std::atomic<int32_t> sharedNoteLevel;
inline int32_t loadSharedNoteLevel() { return sharedNoteLevel.load(std::memory_order_relaxed); }
inline void storeSharedNoteLevel(int32_t v) { sharedNoteLevel.store(v, std::memory_order_relaxed); }

constexpr int kMaxQueuedEvents = 29;

class Detector {
public:
    Detector() { reset(); }
    Detector(const Detector&) = delete;
    Detector& operator=(const Detector&) = delete;

    // Detection state and settings back to their start values.
    void reset();

    // A parameter's new normalised value: the engine's side of it at once, and
    // what else it implies (program, editor, host) into `effects`.
    void applyParameter(int32_t index, float value, ParameterEffects& effects);
    // The normalised value the parameter has now.
    float getParameter(int32_t index) const;
    // The value in the units its text shows (the gain, a velocity, a note...).
    double shownValue(int32_t index) const;

    // Who empties the event buffer while a block runs: called at fixed points of
    // each sample (see processSample) whenever the buffer holds something.
    using Receiver = void (*)(void* context);
    void setReceiver(Receiver r, void* context) {
        receiver = r;
        receiverContext = context;
    }

    // The time base: a rate that is no positive finite number gives 44.1 kHz.
    void setSampleRate(float rate) {
        samplesPerMs = timeBaseFromRate(rate);
        ++settingsEpoch;
    }
    bool hasTimeBase() const { return samplesPerMs > 0.0; }

    // A new block starts: events are counted from its start.
    void beginBlock();
    // Runs n samples of the two input channels (either may be null: silence)
    // and writes silence to the outputs (either may be null). Without a
    // receiver it stops early, before the buffer could overflow, and returns how
    // many samples it ran.
    int32_t process(const float* in0, const float* in1, float* out0, float* out1, int32_t n);
    void processSample(float x);
    // The sample's steps after its input stage (the gain, the meter, the clip
    // lamp) and the hand-over that follows it, for the scaled sample s.
    void processSampleAfterInput(float s, float level);
    // MIDI input: what passes the crosstalk filter joins the note queue.
    void passThrough(const VstEvent* const* entries, int32_t n);
    // The queued records go into the event buffer (the end of a sample), and an
    // empty hand-over once the sample is reached at which held events fall due.
    // Inline: it runs after every sample of a stroke, and most have nothing to hand.
    void flushQueue() {
        if (eventCount == 0 && blockPos < heldEventsDueFrame) return;
        out.pushMidi(midiEvents, eventCount, blockPos);
        eventCount = 0;
    }
    // The first position in the block (blockPos at the end of a sample) at which
    // events held by the glue fall due; INT32_MAX for none in this block.
    void setHeldEventsDueFrame(int32_t frame) { heldEventsDueFrame = frame; }

    DetectorEvents& events() { return out; }
    // Told, each time the crosstalk gate comes to stand otherwise, from which
    // sample of the block it stands so: closed or open and, while closed, the
    // recorded level it holds notes against. For a glue that sends strokes
    // the detector did not decide (Tamborix Studio).
    using GateWatch = void (*)(void* context, int32_t from, bool closed, int32_t level);
    void setGateWatch(GateWatch w, void* context) {
        gateWatch = w;
        gateWatchContext = context;
    }

    // ---- input stage and metering (engine/input_stage.cpp) -------------------
    void calibrateInputGain(float x);
    void updateVuMeter(float level);
    void updateClipLamp(float level);
    void serveResetRequest();
    bool runStartupDefaultsCheck();
    void serveSaveRequest();
    void advanceCounters();

    // ---- peak tracking and onset (engine/peak_tracking.cpp) ------------------
    void trackSlopeAndValleys(float s, float level);
    bool isZeroCrossing(float s) const;
    void handleZeroCrossing();
    // The crossing's record in the histories and the noise learning; true when
    // the histories were settled in digital silence and stay as they were.
    bool recordHalfCycle();
    float growthOfPeaks() const;
    // Its parts, inline for the callers at every crossing (engine/lobe_record.h).
    template <bool MaybeInStroke>
    bool recordLobe(int32_t n, float peak);
    template <bool MaybeInStroke>
    int32_t takeLobe(int32_t n, float peak);
    int32_t valleyLobeStart(int32_t n, float peak) const;
    int32_t valleyLobeEnd(int32_t n, float peak, int32_t start) const;
    int32_t lobeStart(int32_t n, float peak);
    int32_t lobeEnd(int32_t n, float peak, int32_t start);
    void updateHalfCyclePeak(float level);
    void detectOnset(float s, float level);
    void endStroke();
    // The time of the half-cycle's peak, in ms since the last stroke.
    float peakTimeAt(int32_t count) const { return static_cast<float>(static_cast<double>(count) / samplesPerMs); }

    // ---- the quiet run of the sample loop (engine/quiet_run.cpp) -------------
    // Samples outside strokes that decide nothing run here, with the hot state
    // in locals; returns the first sample it leaves to the full steps.
    int32_t runQuiet(const float* channel, float* out0, float* out1, int32_t i, int32_t n);
    // The values the quiet run leaves to be worked out when they are read.
    void settlePeakTime() {
        if (!peakTimePending) return;
        peakTime = peakTimeAt(peakTimeCount);
        peakTimePending = false;
    }
    void settleGrowth() {
        if (!growthPending) return;
        peakGrowth = growthOfPeaks();
        growthPending = false;
    }

    // ---- the stroke run of the sample loop (engine/stroke_run.cpp) -----------
    // A stroke's samples between its crossings that decide nothing run here,
    // with the hot state in locals; returns the first sample it leaves to the
    // full steps.
    int32_t runStroke(const float* channel, float* out0, float* out1, int32_t i, int32_t n);

    // ---- stroke scanning (engine/stroke_scanner.cpp) -------------------------
    void scanStroke(float s, float level, bool zeroCrossing);
    void decideEarly(int32_t firstLobe);
    void correctPolarity(float s, float level);

    // ---- Auto Input learning (engine/auto_input.cpp) -------------------------
    void learnNoiseThreshold();
    // decayTestsPassed: the caller made the decay part's tests that change
    // nothing (engine/decay_learning.h) on these very values, and they passed.
    void learnScanLengthAndDecay(bool decayTestsPassed = false);

    // ---- note decision (decision/) -------------------------------------------
    bool onsetQualifies(float s);
    // The same test as if samplesSinceNote were `sinceNote`; it changes nothing.
    bool onsetQualifiesAt(float s, int32_t sinceNote) const;
    // A level at or below which the test fails for every samplesSinceNote up to
    // `latestSinceNote`, unless it is three times the last note's level.
    float onsetFloorUntil(int32_t latestSinceNote) const;
    bool checkSideStick(int32_t length);
    void decideNote(float level, int32_t length, bool sideStick);

    // ---- note queue and crosstalk (decision/note_queue.cpp) ------------------
    void queueNote(int32_t note, int32_t velocity);
    void queueDiagnostic(int32_t code, int32_t value, int32_t extra);
    void updateCrosstalk();

    // ---- crosstalk gate of the note decision (decision/crosstalk_gate.cpp) ---
    void sendHitThroughGate(float level, int32_t velocity);
    void sendSideStickThroughGate(float sideStickLevel, int32_t velocity);

    // One diagnostic report, made only while Debug is on.
    void report(int32_t code, int32_t value, int32_t extra = 0) {
        if (debug) queueDiagnostic(code, value, extra);
    }

    // ================= settings =================
    // Derived from parameters (written by applyParameter on any thread).
    Relaxed<float> inputGain{5.0f};
    Relaxed<bool> calInput{true};
    Relaxed<bool> flipPhase{false};
    Relaxed<bool> swapInputs{false};
    Relaxed<bool> hitOn{true};
    Relaxed<int32_t> hitMin{1}, hitMax{127};
    Relaxed<float> hitCurve{0.5f};
    Relaxed<int32_t> hitNote{38};
    Relaxed<bool> ssOn{true};
    Relaxed<int32_t> ssMin{1}, ssMax{127};
    Relaxed<float> ssCurve{0.5f};
    Relaxed<int32_t> ssNote{37};
    Relaxed<float> ssGain{12.0f};
    Relaxed<float> shortSS{0.0f}, longSS{0.0f};
    Relaxed<float> thresh{0.0f};
    Relaxed<float> decayCoeff{-0.02f};
    Relaxed<int32_t> cyclesToScan{2};
    Relaxed<float> noiseReject{0.0f};
    Relaxed<bool> debug{false};
    Relaxed<bool> defaultsApplied{false};
    // The editor's feedback changes what the meter holds, so the detector knows
    // whether there is one to feed.
    bool editorAttached = false;
    // Off: every sample takes the full steps, the form the quiet run is held
    // against in the tests.
    bool quietRuns = true;
    // Off (with the quiet run on): a stroke's samples all take the full steps,
    // the form the stroke run is held against in the tests.
    bool strokeRuns = true;
    // Moves on with every parameter applied, every reset, MIDI thru and a new
    // time base: the quiet run goes on after a hand-over only while what it
    // planned with stands.
    Relaxed<uint32_t> settingsEpoch{0};

    // ================= state =================
    // Requests and their timers.
    Relaxed<bool> resetPending{false};
    Relaxed<bool> saveDefaultPending{false};
    int32_t saveTimer = 0;
    bool defaultsChecked = false;

    // Time base and counters.
    double samplesPerMs = 0.0;
    TimeLimits timeLimits;  // sample counts of the durations tested every sample
    int32_t blockPos = 0;
    int32_t halfCycleSamples = 0;
    int32_t samplesSinceNote = 0;
    int32_t samplesSinceStroke = 0;

    // Input stage and metering.
    Relaxed<float> calPeak{0.0f};
    float noiseFloor = 0.003f;
    float vuLevel = 0.0f;
    int32_t vuHoldSamples = 0;
    bool clipShown = false;
    int32_t clipHoldSamples = 0;

    // Waveform tracking.
    float prevSample = 0.0f;
    float slope = 0.0f, prevSlope = 0.0f;
    float halfCyclePeaks[14] = {};
    int32_t halfCycleLengths[20] = {};
    int32_t valleyPos[5] = {};
    float valleyLevel[5] = {};
    float peakTime = 0.0f;
    float peakGrowth = 0.0f;
    // The quiet run keeps the peak's time as its count (samplesSinceStroke at
    // the peak) and the growth as due from the peak history: both are only
    // read at later decisions, and worked out from these when they are.
    bool peakTimePending = false;
    int32_t peakTimeCount = 0;
    bool growthPending = false;
    Relaxed<bool> armed{false};
    // Consecutive zero crossings of digital silence outside strokes; after 20 of
    // them the histories hold nothing but silence (engine/peak_tracking.cpp).
    int32_t silentCrossings = 0;

    // Stroke state.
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

    // Note output and crosstalk.
    Relaxed<float> ssCalPeak{0.0f};
    bool crosstalkGate = false;
    bool ownNoteSent = false;
    float crosstalkRatio = 0.1f;
    bool thruNoteActive = false;
    int32_t thruHoldSamples = 0;

    // The note queue of the current sample.
    int32_t eventCount = 0;
    VstMidiEvent midiEvents[kMaxQueuedEvents] = {};

private:
    void handOver();
    void stepsAfterInput(float s, float level);  // processSampleAfterInput's steps
    void automate(int32_t index, float value, ParameterEffects& effects);
    void setParameterAutomated(int32_t index, float value) { automate(index, value, out); }
    void setVelocityPartner(int32_t index, int32_t velocity, ParameterEffects& effects);
    void startAutoInput(float value, ParameterEffects& effects);

    // Values of the gain alone, worked out again only when its bits change:
    // the noise floor, and the clip test's level (for a positive finite gain).
    float noiseFloorFor(float gain) {
        if (std::bit_cast<uint32_t>(gain) != noiseFloorGainBits) {
            noiseFloorGainBits = std::bit_cast<uint32_t>(gain);
            noiseFloorOfGain = static_cast<float>(engine_constants::kRawNoiseFloor / static_cast<double>(gain));
        }
        return noiseFloorOfGain;
    }
    float clipLevelFor(float gain) {
        if (std::bit_cast<uint32_t>(gain) != clipGainBits) {
            clipGainBits = std::bit_cast<uint32_t>(gain);
            clipFrom = clip_level::smallestClipping(gain);
        }
        return clipFrom;
    }
    // The clip test as one comparison where the level per gain holds (a
    // level that is a number, at or above 0, a positive finite gain); the
    // division itself elsewhere.
    bool clipsAt(float level, float gain) {
        if (!(gain > 0.0f && gain < INFINITY && level >= 0.0f)) return clip_level::passesClipTest(level, gain);
        return level >= clipLevelFor(gain);
    }

    DetectorEvents out;
    uint32_t noiseFloorGainBits = 0;
    float noiseFloorOfGain = INFINITY;  // of a gain of +0, as the division gives it
    uint32_t clipGainBits = 0;
    float clipFrom = 0.0f;
    // The quiet run's limit on the raw sample for the gain and trip level
    // whose bits are kept beside it (a gain of +0 never runs quiet).
    uint32_t tripGainBits = 0, tripLevelBits = 0;
    float tripInput = 0.0f;
    // The onset floor's edge of the margin (decision/onset_test.cpp) for the
    // levels and the margin whose bits are kept beside it: the quiet run asks
    // for the floor at every start, mostly with the same ones.
    struct MarginEdge {
        uint32_t lowestBits = 0, floorLevelBits = 0, noiseFloorBits = 0;
        bool calibrating = false, known = false;
        float edge = 0.0f;
    };
    mutable MarginEdge marginEdge;
    // The quiet run's half-cycles not yet in the histories: none between runs
    // (each run moves them in before it ends); kept here, zeroed once, rather
    // than made afresh at every start.
    PendingLobes pendingLobes;
    int32_t heldEventsDueFrame = INT32_MAX;
    Receiver receiver = nullptr;
    void* receiverContext = nullptr;
    void watchGate(int32_t from) {
        const int32_t level = crosstalkGate ? loadSharedNoteLevel() : 0;
        if (crosstalkGate == gateWatched && level == gateWatchedLevel) return;
        gateWatched = crosstalkGate;
        gateWatchedLevel = level;
        gateWatch(gateWatchContext, from, gateWatched, level);
    }
    GateWatch gateWatch = nullptr;
    void* gateWatchContext = nullptr;
    bool gateWatched = false;
    int32_t gateWatchedLevel = 0;
};
