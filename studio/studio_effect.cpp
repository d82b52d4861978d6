#include "studio/studio_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "decision/decision_constants.h"
#include "decision/diagnostic_codes.h"
#include "params/numeric.h"
#include "params/parameters.h"
#include "refine/refine_settings.h"

namespace {

constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
// The detector runs in pieces of at most this many samples, each copied first
// so that the refiner reads the input even where the host hands one buffer
// for input and output.
constexpr int32_t kPiece = 512;
// The detector decides a stroke within a few milliseconds of its onset (at
// its second or third half-cycle), and an instance that heard the same stroke
// louder closes this one's gate at its own decision: a stroke the refiner
// adds meets the gate as it stood from the onset to when the detector would
// have decided it.
constexpr double kGateReachMs = 10.0;
// A calibration section still running: it ends when Auto Input goes off.
constexpr int64_t kSectionOpen = RefineSettings::kSectionOpen;

unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

VstMidiEvent noteRecord(unsigned char status, int32_t note, int32_t velocity) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = static_cast<VstInt32>(sizeof(VstMidiEvent));
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(note & 0x7F);
    e.midiData[2] = static_cast<char>(velocity & 0x7F);
    return e;
}

// The rate the detector's time base uses, so that the two agree on every rate.
double usableRate(float rate) { return timeBaseFromRate(rate) * 1000.0; }

}  // namespace

StudioEffect::StudioEffect(audioMasterCallback audioMaster, double lookAheadMs)
    : AGain(audioMaster), lookAheadMs(lookAheadMs) {
    setUniqueID(fourCharCode('K', 'B', 'R', 'S'));
    constexpr size_t kListBytes = offsetof(VstEvents, events) + PairedDelayLine::kCapacity * sizeof(VstEvent*);
    outList = static_cast<VstEvents*>(::operator new(kListBytes, std::nothrow));
    if (outList) std::memset(outList, 0, kListBytes);
    detector.setGateWatch(
        [](void* fx, int32_t from, bool closed, int32_t level) {
            auto& self = *static_cast<StudioEffect*>(fx);
            self.gate.change(self.blockStartTime + from, closed, level);  // the piece the detector runs
        },
        this);
    prepareRefiner(usableRate(getSampleRate()));
    reportedLatency = refiner.latency();
    autoInputWasOn = detector.calInput;
    calibrationEnd = autoInputWasOn ? kSectionOpen : -1;
}

StudioEffect::~StudioEffect() {
    ::operator delete(outList);
    outList = nullptr;
}

bool StudioEffect::getEffectName(char* name) {
    vstStrncpy(name, "Tamborix Studio", kVstMaxEffectNameLen);
    return true;
}

bool StudioEffect::getProductString(char* text) {
    vstStrncpy(text, "Tamborix Studio", kVstMaxProductStrLen);
    return true;
}

void StudioEffect::prepareRefiner(double rate) {
    refiner.prepare(rate, lookAheadMs);
    refinerToHost = blockStartTime + blockFrames;  // the refiner starts at 0 with the next block
    setInitialDelay(static_cast<VstInt32>(refiner.latency()));
}

// Off the audio thread. The strokes the refiner holds are decided on silence
// and join the delay line at their own times before it starts afresh at the
// new rate; what it learned of the drum goes with the old rate.
void StudioEffect::resume() {
    const double rate = usableRate(updateSampleRate());
    const bool newRate = rate != refiner.sampleRate();
    if (newRate) drainRefiner();  // on the old time base, note lengths included
    AGain::resume();
    if (newRate) {
        prepareRefiner(rate);
        refiner.restartCalibration();
        calibrationEnd = autoInputWasOn ? kSectionOpen : -1;
    }
    const int64_t latencyNow = refiner.latency();
    if (latencyNow != reportedLatency) {
        reportedLatency = latencyNow;
        callHost(audioMasterIOChanged);
    }
}

void StudioEffect::drainRefiner() {
    static const float kSilence[kPiece] = {};
    int64_t left = refiner.latency() + std::llround(refiner.sampleRate() * 0.05);
    StreamStroke s;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, kPiece);
        refiner.process(kSilence, static_cast<size_t>(n));
        left -= n;
        while (refiner.popStroke(s)) scheduleStroke(s);
    }
}

// Auto Input on from the start, or switched on again (Reset does), opens a
// calibration section; switching it off ends the section at that sample, and
// from then on the refiner hears the kit's sounds as learned there.
void StudioEffect::followAutoInput() {
    const bool on = detector.calInput;
    if (on == autoInputWasOn) return;
    autoInputWasOn = on;
    if (on) {
        calibrationEnd = kSectionOpen;
        refiner.restartCalibration();
    } else {
        calibrationEnd = blockStartTime + blockFrames - refinerToHost;
    }
}

void StudioEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    if (sampleFrames <= 0 || !outList) {
        AGain::processReplacing(inputs, outputs, sampleFrames);
        return;
    }
    const int64_t blockStart = blockStartTime + blockFrames;
    float pieceCopy[kPiece];
    for (int32_t done = 0; done < sampleFrames;) {
        const int32_t n = std::min(kPiece, sampleFrames - done);
        followAutoInput();
        const float* channel = inputs ? inputs[detector.swapInputs ? 1 : 0] : nullptr;
        if (channel) std::memcpy(pieceCopy, channel + done, sizeof(float) * static_cast<size_t>(n));
        else std::memset(pieceCopy, 0, sizeof(float) * static_cast<size_t>(n));

        float* in[2] = {inputs && inputs[0] ? inputs[0] + done : nullptr, inputs && inputs[1] ? inputs[1] + done : nullptr};
        float* out[2] = {outputs && outputs[0] ? outputs[0] + done : nullptr,
                         outputs && outputs[1] ? outputs[1] + done : nullptr};
        // The detector's notes of this piece reach the refiner before the
        // refiner reads the piece (sendVstEventsToHost).
        AGain::processReplacing(inputs ? in : nullptr, outputs ? out : nullptr, n);
        refineBlock(pieceCopy, n);
        done += n;
    }
    sendDue(blockStart, sampleFrames);
}

void StudioEffect::refineBlock(const float* channel, int32_t frames) {
    float values[kNumParams];
    for (int32_t i = 0; i < kNumParams; ++i) values[i] = getParameter(i);
    RefineSettings s = settingsFromParameters(values, kNumParams);
    s.calibrationEnd = calibrationEnd;
    refiner.setSettings(s);
    refiner.process(channel, static_cast<size_t>(frames));
    StreamStroke stroke;
    while (refiner.popStroke(stroke)) scheduleStroke(stroke);
}

// A decided stroke: its note-on exactly the latency after its onset, its
// note-off the plug-in's note length later. Hit On off sends no hits; with
// side-sticks off the refiner decides every stroke a hit.
void StudioEffect::scheduleStroke(const StreamStroke& s) {
    if (!s.sideStick && !detector.hitOn) return;
    if (s.detectorSample < 0 && heldBackByGate(s)) return;
    const int32_t note = s.sideStick ? detector.ssNote : detector.hitNote;
    const int32_t velocity = std::clamp(s.velocity, 1, 127);
    const int64_t on = s.onset + refinerToHost + refiner.latency();
    const int64_t off = on + truncSaturated(detector.samplesPerMs * decision_constants::kNoteLengthMs);
    delayLine.holdPair(noteRecord(kNoteOn, note, velocity), on, noteRecord(kNoteOff, note, velocity), off);
}

// A stroke the detector did not send (the refiner added it) meets the gate
// as the detector's notes do: while it is closed a hit must peak above the
// gate's ratio after the input gain, a side-stick, scaled as its calibration
// scales it, above that share of the recorded level. The detector's own
// notes passed it already.
bool StudioEffect::heldBackByGate(const StreamStroke& s) const {
    const int64_t onset = s.onset + refinerToHost;
    const GateLog::Reading g = gate.over(onset, onset + std::llround(kGateReachMs * refiner.sampleRate() / 1000.0));
    if (!g.closed) return false;
    const float ratio = detector.crosstalkRatio;
    if (s.sideStick) return !(s.level / detector.ssCalPeak > static_cast<float>(g.level) * ratio / 127.0f);
    return !(s.level * detector.inputGain > ratio);
}

bool StudioEffect::sendVstEventsToHost(VstEvents* events) {
    if (!outList) return AGain::sendVstEventsToHost(events);  // no delay line: as Tamborix FREE
    if (!events) return false;
    // The list is declared with two entries and really holds numEvents of them.
    VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* e = list[i];
        if (!e || e->type != kVstMidiType) continue;
        takeDetectorEvent(*reinterpret_cast<const VstMidiEvent*>(e), blockStartTime + e->deltaFrames);
    }
    return true;
}

// The detector's trigger notes (on its hit and side-stick note numbers,
// neither passed through nor marked as diagnostics, which may use the same
// note numbers) go to the refiner, which decides the notes; everything else
// the detector sends keeps its place in the stream, the latency later.
void StudioEffect::takeDetectorEvent(const VstMidiEvent& e, int64_t time) {
    const unsigned char status = byteOf(e.midiData[0]);
    const int32_t note = byteOf(e.midiData[1]);
    const int32_t hit = detector.hitNote, sideStick = detector.ssNote;
    const bool trigger = e.reserved1 == 0 && (status == kNoteOn || status == kNoteOff) && (note == hit || note == sideStick);
    if (!trigger) {
        VstMidiEvent out = e;
        if (out.reserved1 == diag::kMark) out.reserved1 = 0;  // a diagnostic, as Tamborix FREE sends it
        delayLine.hold(out, time + refiner.latency());
        return;
    }
    // A note is stamped one past the sample that decided it.
    if (status == kNoteOn && byteOf(e.midiData[2]) > 0)
        refiner.addDetectorNote(time - 1 - refinerToHost, note == sideStick && note != hit);
}

void StudioEffect::sendDue(int64_t blockStart, int32_t frames) {
    delayLine.startBlock(blockStart, frames);
    const int n = delayLine.takeDue(blockStart + frames - 1, blockStart, outgoing);
    if (n == 0) return;
    VstEvent** list = outList->events;  // room for kCapacity entries, allocated with the effect
    for (int i = 0; i < n; ++i) list[i] = reinterpret_cast<VstEvent*>(&outgoing[i]);
    outList->numEvents = n;
    AudioEffectX::sendVstEventsToHost(outList);
}
