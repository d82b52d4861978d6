// The host side of one plug-in instance: creates it through the module's entry,
// answers its callbacks the way an offline host does, streams audio through
// processReplacing in blocks and records what the plug-in hands back.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst2/aeffect.h"
#include "tools/render/capture.h"
#include "tools/render/system.h"

namespace render {

struct HostSettings {
    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    double tempoBpm = 120.0;
    bool record = true;  // keep events and automation (off for probe instances)
};

class HostedPlugin {
public:
    // Creates and opens an instance; null with a one-line reason on failure
    // (no entry, entry refused, not a VST 2.4 effect, no processReplacing).
    static std::unique_ptr<HostedPlugin> create(const PluginModule& module, const HostSettings& settings,
                                                std::string& error);
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    int32_t numParams() const { return effect_->numParams; }
    int32_t numInputs() const { return effect_->numInputs; }
    int32_t uniqueId() const { return effect_->uniqueID; }
    std::string paramName(int32_t index) const { return text(effGetParamName, index); }
    std::string paramLabel(int32_t index) const { return text(effGetParamLabel, index); }
    std::string paramDisplay(int32_t index) const { return text(effGetParamDisplay, index); }
    std::string productString() const { return text(effGetProductString, 0); }
    std::string effectName() const { return text(effGetEffectName, 0); }
    float getParameter(int32_t index) const;
    void setParameter(int32_t index, float value);

    // Switches the instance on (effMainsChanged 1, effStartProcess) or off.
    void resume();
    void suspend();

    // Hands MIDI to the plug-in before the next block (effProcessEvents).
    void sendMidi(const std::vector<VstMidiEvent>& events);
    // One block; in2 may be null (silence). frames <= the block size.
    void process(const float* in1, const float* in2, int32_t frames);

    int64_t position() const { return position_; }
    // Starts the time line again at sample 0 and forgets what was recorded
    // (after a pre-roll that is not part of the take).
    void restartTimeline();
    const Capture& capture() const { return capture_; }
    Capture& capture() { return capture_; }
    // Time spent inside the plug-in's processReplacing and effProcessEvents.
    double pluginSeconds() const { return std::chrono::duration<double>(pluginTime_).count(); }
    const HostSettings& settings() const { return settings_; }

    // The host callback's answer; public so that the C callback can reach it.
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

private:
    explicit HostedPlugin(const HostSettings& settings);
    std::string text(VstInt32 opcode, VstInt32 index) const;
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;

    AEffect* effect_ = nullptr;
    HostSettings settings_;
    bool running_ = false;
    int64_t position_ = 0;    // absolute sample of the next block
    int64_t blockStart_ = 0;  // absolute sample of the block being processed
    bool inProcess_ = false;
    Capture capture_;
    std::vector<std::vector<float>> inputs_, outputs_;
    std::vector<float*> inputPtrs_, outputPtrs_;
    std::vector<unsigned char> eventList_;  // VstEvents header plus pointers, for sendMidi
    std::vector<VstMidiEvent> pendingMidi_;
    std::chrono::steady_clock::duration pluginTime_{};
    unsigned char timeInfo_[88] = {};
};

}  // namespace render
