// Tamborix Studio: the same detector, parameters, programs and editor as
// Tamborix FREE, with the refinement live. The detector's trigger notes go to
// a streaming refiner instead of the host; the refiner decides each stroke a
// fixed look-ahead after its onset, and every note leaves exactly that many
// samples after the onset. The look-ahead is the latency the host is told
// (initialDelay), so after the host's compensation each note sits on its
// stroke. Everything else the plug-in sends (MIDI thru, diagnostics) leaves
// with the same delay, so that the stream stays in order. A stroke the
// refiner adds passes the crosstalk gate the instances share as the
// detector's notes do.
#pragma once

#include <cstdint>

#include "core/again.h"
#include "studio/gate_log.h"
#include "studio/paired_delay_line.h"
#include "refine/streaming_refiner.h"

class StudioEffect final : public AGain {
public:
    explicit StudioEffect(audioMasterCallback audioMaster,
                          double lookAheadMs = StreamingRefiner::kDefaultLookAheadMs);
    ~StudioEffect() override;

    void resume() override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;

    // What the detector hands over during a block is taken here, not by the
    // host: trigger notes feed the refiner, the rest joins the delay line.
    bool sendVstEventsToHost(VstEvents* events) override;

    // The delay every note and event leaves with, in samples.
    int64_t latency() const { return refiner.latency(); }
    // Events in the delay line that have not gone out yet.
    int delayedEvents() const { return delayLine.size(); }

private:
    void takeDetectorEvent(const VstMidiEvent& e, int64_t time);
    void followAutoInput();
    void refineBlock(const float* channel, int32_t frames);
    void scheduleStroke(const StreamStroke& s);
    bool heldBackByGate(const StreamStroke& s) const;
    void sendDue(int64_t blockStart, int32_t frames);
    void prepareRefiner(double rate);
    void drainRefiner();

    StreamingRefiner refiner;
    double lookAheadMs;
    // A refiner position plus this is the host's sample time: the refiner is
    // fed extra silence when it has to decide what it holds before a rate change.
    int64_t refinerToHost = 0;
    int64_t reportedLatency = -1;

    // Auto Input's calibration section, as the refiner is told it.
    bool autoInputWasOn = false;
    int64_t calibrationEnd = -1;

    // Where the detector's crosstalk gate was closed, in the host's time.
    GateLog gate;

    // A full line (a thousand events within the latency and a note length)
    // drops the newest, never half a note: the host must never get an event
    // out of order, nor a note that does not end.
    PairedDelayLine delayLine;
    VstMidiEvent outgoing[PairedDelayLine::kCapacity] = {};
    VstEvents* outList = nullptr;  // the list handed to the host, allocated once
};
