// AGain: the plug-in's glue between the host and the detector. It owns a
// Detector, the programs, the editor and the MIDI hand-over to the host; it
// turns parameter changes into the detector's settings and hands what the
// detector decided to the host, the editor, the programs and the defaults file,
// in the order the detector decided it.
#pragma once

#include <cstdint>

#include "core/program.h"
#include "decision/pending_events.h"
#include "engine/detector.h"
#include "params/parameters.h"
#include "platform/vst2/audioeffect.h"
#include "platform/vst2/relaxed.h"

class AGainEditor;
class DefaultsWorker;
struct DefaultsSnapshot;
struct DefaultsEntry;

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
    // The detector's events to the host, the mark its diagnostics carry
    // inside the plug-in cleared (decision/diagnostic_codes.h).
    bool sendVstEventsToHost(VstEvents* events) override;

    void resetEngine() { detector.reset(); }

    // ---- the detector's events to their receivers (core/midi_output.cpp) -----
    // Hands on everything in the detector's event buffer, in order, and empties it.
    void deliverEvents();
    // The detector's queued records, and the held-back events now due, to the host.
    void sendQueuedEvents();
    void startEventBlock(VstInt32 sampleFrames);

    // ---- defaults file (core/defaults_file.cpp) ------------------------------
    // On the audio thread: hand the current program to the writer thread; take
    // the file as read ahead (null when there is none) and apply it.
    void queueDefaultsSave();
    const DefaultsSnapshot* takeReadAheadDefaults();
    void applyDefaults(const DefaultsSnapshot& read);
    // A save this instance handed over before its startup check is what the
    // check finds in the file, whether or not the writer thread has written it.
    void applyOwnSave();
    // On any other thread, at once: write or read and apply the file; wait
    // until the writer thread has written the saves handed to it so far and
    // read the file again if it changed.
    void saveDefaults();
    void loadDefaults();
    void finishDefaultsWrites();

    AGainProgram* programsArray() { return programs; }
    AGainProgram& currentProgram() { return programs[curProgram.load()]; }
    AGainEditor* agEditor() const { return guiEditor; }

    Detector detector;

    // Events not yet due wait for the sample they are due at.
    PendingEvents heldEvents;
    VstMidiEvent dueEvents[PendingEvents::kCapacity] = {};
    VstEvents* vstEvents = nullptr;  // the list handed to the host
    int64_t blockStartTime = 0;    // samples handed to processReplacing before this block
    int32_t blockFrames = 0;       // length of the block being processed; 0 before the first
    Relaxed<bool> releaseHeldEvents{false};  // set by suspend: send them all at the next block

protected:
    AGainProgram* programs = nullptr;
    DefaultsWorker* defaultsWorker = nullptr;
    AGainEditor* guiEditor = nullptr;

private:
    // The parameter effects carried out at once, for changes from the host's threads.
    class ImmediateEffects final : public ParameterEffects {
    public:
        explicit ImmediateEffects(AGain& fx) : fx(fx) {}
        void store(ProgramField field, float value) override { fx.storeInProgram(field, value); }
        void toEditor(int32_t index, float value) override { fx.showInEditor(index, value); }
        void automated(int32_t index, float value) override { fx.tellHostAutomated(index, value); }

    private:
        AGain& fx;
    };

    void storeInProgram(ProgramField field, float value);
    void showInEditor(int32_t index, float value);
    void tellHostAutomated(int32_t index, float value);
    void handOverMidi(VstMidiEvent* records, int32_t count, int32_t blockPos);
    void sendList(VstMidiEvent* records, int32_t count, int due, int32_t blockPos, int32_t reachFrame);
    // Tells the detector the first sample of this block at which held events fall due.
    void updateHeldEventsDue();
    void serveStartupCheck();
    void applyDefaultsEntry(const DefaultsEntry& entry);

    // The values of the last save handed over before the startup check.
    float ownSaveValues[kNumProgramFields] = {};
    bool ownSaveBeforeStartupCheck = false;
    bool startupCheckServed = false;
};
