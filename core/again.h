// AGain: the drum-trigger effect. It holds every piece of engine state as plain
// fields (named as the engine's rules name them), owns the programs, the editor
// and the MIDI output queue, and answers the host through AudioEffectX.
//
// The per-sample work is split by subsystem: core/ has the lifecycle, the
// parameter table, texts, programs and the block frame; engine/ the input stage,
// peak tracking, stroke scanning and Auto Input learning; decision/ the onset
// test, side-stick decision, velocity mapping, MIDI queue and crosstalk gate;
// persist/ the defaults file.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/parameters.h"
#include "core/program.h"
#include "core/time_limits.h"
#include "decision/pending_events.h"
#include "platform/vst2/audioeffect.h"
#include "platform/vst2/relaxed.h"

class AGainEditor;
class DefaultsWorker;
struct DefaultsSnapshot;

// The one value shared by every instance in the process: the level of the last
// note of any instance, or of the last note event passed through from MIDI input.
extern std::atomic<int32_t> sharedNoteLevel;
inline int32_t loadSharedNoteLevel() { return sharedNoteLevel.load(std::memory_order_relaxed); }
inline void storeSharedNoteLevel(int32_t v) { sharedNoteLevel.store(v, std::memory_order_relaxed); }

constexpr int kMaxQueuedEvents = 29;
// The list handed to the host: the queue, plus the held-back events that fall
// due at the start of a block.
constexpr int kEventListSlots = kMaxQueuedEvents + 1 + PendingEvents::kCapacity;

class AGain : public AudioEffectX {
public:
    explicit AGain(audioMasterCallback audioMaster);
    ~AGain() override;

    // Host interface.
    void resume() override;
    void suspend() override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

    void resetEngine();

    // ---- block frame (core/process.cpp) -------------------------------------
    void processSample(float x);

    // ---- input stage and metering (engine/input_stage.cpp) -------------------
    void calibrateInputGain(float x);
    void updateVuMeter(float level);
    void updateClipLamp(float level);
    void serveResetRequest();
    void runStartupDefaultsCheck();
    void serveSaveRequest();
    void advanceCounters();

    // ---- peak tracking and onset (engine/peak_tracking.cpp) ------------------
    void trackSlopeAndValleys(float s, float level);
    bool isZeroCrossing(float s) const;
    void handleZeroCrossing();
    int32_t lobeStart(int32_t n, float peak);
    int32_t lobeEnd(int32_t n, float peak, int32_t start);
    void updateHalfCyclePeak(float level);
    void detectOnset(float s, float level);
    void endStroke();

    // ---- stroke scanning (engine/stroke_scanner.cpp) -------------------------
    void scanStroke(float s, float level, bool zeroCrossing);
    void decideEarly(int32_t firstLobe);
    void correctPolarity(float s, float level);

    // ---- Auto Input learning (engine/auto_input.cpp) -------------------------
    void learnNoiseThreshold();
    void learnScanLengthAndDecay();

    // ---- note decision (decision/) -------------------------------------------
    bool onsetQualifies(float s);
    bool checkSideStick(int32_t length);
    void decideNote(float level, int32_t length, bool sideStick);

    // ---- MIDI queue and crosstalk (decision/midi_queue.cpp) ------------------
    void queueNote(int32_t note, int32_t velocity);
    void queueDiagnostic(int32_t code, int32_t value, int32_t extra);
    void sendQueuedEvents();
    void updateCrosstalk();
    void startEventBlock(VstInt32 sampleFrames);
    void releaseHeldEventsAfterReset();

    // ---- crosstalk gate of the note decision (decision/crosstalk_gate.cpp) ---
    void sendHitThroughGate(float level, int32_t velocity);
    void sendSideStickThroughGate(float sideStickLevel, int32_t velocity);

    // ---- defaults file (persist/defaults_file.cpp) ----------------------------
    // On the audio thread: hand the current program to the writer thread; take
    // the file as read ahead (null when there is none) and apply it.
    void queueDefaultsSave();
    const DefaultsSnapshot* takeReadAheadDefaults();
    void applyDefaults(const DefaultsSnapshot& read);
    // On any other thread, at once: write or read and apply the file; wait
    // until the writer thread has written the saves handed to it so far and
    // read the file again if it changed.
    void saveDefaults();
    void loadDefaults();
    void finishDefaultsWrites();

    AGainProgram* programsArray() { return programs; }
    AGainProgram& currentProgram() { return programs[curProgram.load()]; }
    AGainEditor* agEditor() const { return guiEditor; }

    // ================= engine state =================
    // Settings derived from parameters (written by setParameter on any thread).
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
    int32_t noteOwnerTag = 0;
    bool thruNoteActive = false;
    int32_t thruHoldSamples = 0;
    int32_t eventCount = 0;

    // The output queue and the list handed to the host.
    VstMidiEvent midiEvents[kMaxQueuedEvents] = {};
    VstEvents* vstEvents = nullptr;

    // Events not yet due wait for the sample they are due at.
    PendingEvents heldEvents;
    VstMidiEvent dueEvents[PendingEvents::kCapacity] = {};
    int64_t blockStartTime = 0;    // samples handed to processReplacing before this block
    int32_t blockFrames = 0;       // length of the block being processed; 0 before the first
    Relaxed<bool> releaseHeldEvents{false};  // set by suspend: send them all at the next block

protected:
    AGainProgram* programs = nullptr;
    DefaultsWorker* defaultsWorker = nullptr;
    AGainEditor* guiEditor = nullptr;

private:
    void setVelocityPartner(VstInt32 index, int32_t velocity);
    void startAutoInput(float value);
};
