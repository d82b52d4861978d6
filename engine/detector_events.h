// What the detector decided, in the order it decided it: the plug-in's glue
// hands each entry to the host, the editor, the programs or the defaults file.
// The buffer is a fixed array inside the detector: writing and reading it
// allocate nothing and take no lock.
#pragma once

#include <cstdint>

#include "params/parameters.h"
#include "platform/vst2/aeffect.h"

// The consequences of a parameter change outside the detector's own state. The
// detector reports them here; on the audio thread they go into its event buffer,
// on a host thread the glue carries them out at once.
class ParameterEffects {
public:
    virtual void store(ProgramField field, float value) = 0;    // the current program keeps it
    virtual void toEditor(int32_t index, float value) = 0;      // the editor shows it
    virtual void automated(int32_t index, float value) = 0;     // the host records it

protected:
    ~ParameterEffects() = default;
};

struct DetectorEvent {
    enum class Kind : uint8_t {
        Automated,       // index, value: the host records the parameter's new value
        Stored,          // index is a ProgramField: the current program keeps value
        Editor,          // index, value: editor feedback
        UpdateDisplay,   // the host redraws its parameter list
        Midi,            // the MIDI records [index, index + count) queued by one sample, and held ones due
        ReleaseHeld,     // a reset: every event held back now goes out at the next block
        StartupCheck,    // the once-per-lifetime check of the user defaults; detection waits for it
        SaveDefaults,    // the current program goes into the defaults file
        MeterFall,       // count samples of the meter at rest: the editor feedback kGuiVU = 0
    };
    Kind kind;
    int32_t index;
    float value;
    int32_t count;
    int32_t at;  // Midi: the detector's position in the block when the sample ended
};

// The most events the buffer holds, and the most one sample can add: a reset
// with the editor open automates the twenty parameters it restores (each
// stored, shown and redisplayed), and Auto Input's restart automates seven more.
class DetectorEvents final : public ParameterEffects {
public:
    static constexpr int kCapacity = 1024;
    static constexpr int kMostPerSample = 256;
    static constexpr int kMidiCapacity = 512;
    static constexpr int kMostMidiPerSample = 32;  // the 29-slot note queue, whole

    void store(ProgramField field, float value) override { push(DetectorEvent::Kind::Stored, field, value); }
    void toEditor(int32_t index, float value) override { push(DetectorEvent::Kind::Editor, index, value); }
    void automated(int32_t index, float value) override { push(DetectorEvent::Kind::Automated, index, value); }
    void push(DetectorEvent::Kind kind, int32_t index = 0, float value = 0.0f, int32_t count = 0) {
        settle();
        if (used < kCapacity) entries[used++] = {kind, index, value, count, 0};
        urgent = true;
    }
    // The meter's steady fall to zero, told to the editor every sample of quiet:
    // it may wait until something else is handed over. A run of them is only
    // counted (a plain field, so the sample loop keeps its values in registers)
    // and takes its place in the buffer before the next entry.
    void pushMeterFall() { ++meterFalls; }
    void pushMeterFalls(int32_t n) { meterFalls += n; }
    void settle() {
        if (meterFalls == 0) return;
        if (used < kCapacity) entries[used++] = {DetectorEvent::Kind::MeterFall, kGuiVU, 0.0f, meterFalls, 0};
        meterFalls = 0;
    }
    // The records one sample queued, copied out of the note queue, and the
    // position in the block the sample ended at.
    void pushMidi(const VstMidiEvent* records, int32_t n, int32_t at) {
        settle();
        if (midiUsed + n > kMidiCapacity || used >= kCapacity) return;
        const int32_t first = midiUsed;
        for (int32_t i = 0; i < n; ++i) midi[midiUsed++] = records[i];
        entries[used++] = {DetectorEvent::Kind::Midi, first, 0.0f, n, at};
        urgent = true;
    }

    // Room for whatever one more sample may decide (a run of the meter's fall
    // takes one entry).
    bool roomForAnotherSample() const {
        return used + 1 + kMostPerSample <= kCapacity && midiUsed + kMostMidiPerSample <= kMidiCapacity;
    }

    // Entries so far; a run of the meter's fall still being counted is not one yet (settle).
    int size() const { return used; }
    // Something a receiver may act on at once: anything but the meter's fall.
    bool holdsUrgent() const { return urgent; }
    const DetectorEvent& operator[](int i) const { return entries[i]; }
    VstMidiEvent* midiRecords() { return midi; }
    void clear() {
        meterFalls = 0;
        used = 0;
        midiUsed = 0;
        urgent = false;
    }

private:
    DetectorEvent entries[kCapacity] = {};
    VstMidiEvent midi[kMidiCapacity] = {};
    int used = 0;
    int midiUsed = 0;
    bool urgent = false;
    int32_t meterFalls = 0;
};
