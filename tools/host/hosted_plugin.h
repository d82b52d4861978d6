// One plug-in instance hosted the way an offline host does: created through a
// module's entry, switched on, fed audio in blocks through processReplacing,
// with everything it hands back recorded on a time line (see Host).
//
//     std::string error;
//     auto module = host::PluginModule::load(path, error);
//     auto plugin = host::HostedPlugin::create(*module, host::HostSettings{}, error);
//     plugin->resume();
//     plugin->process(left, nullptr, 512);               // the time line moves on by 512
//     for (const host::CapturedEvent& e : plugin->capture().events) ... e.sample ...
//     plugin->initialDelay();                            // the latency it reports, in samples
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst2/aeffect.h"
#include "tools/host/capture.h"
#include "tools/host/host.h"
#include "tools/host/plugin_module.h"

namespace host {

class HostedPlugin {
public:
    // Creates and opens an instance, tells it the sample rate and block size;
    // null with a one-line reason on failure (no entry, entry refused, not a
    // VST 2.4 effect, no processReplacing).
    static std::unique_ptr<HostedPlugin> create(const PluginModule& module, const HostSettings& settings,
                                                std::string& error);
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    AEffect* effect() const { return effect_; }
    int32_t numParams() const { return effect_->numParams; }
    int32_t numInputs() const { return effect_->numInputs; }
    int32_t numOutputs() const { return effect_->numOutputs; }
    int32_t uniqueId() const { return effect_->uniqueID; }
    // The latency the plug-in reports now, in samples (read again after an
    // audioMasterIOChanged; capture().ioChangedCalls counts those).
    int32_t initialDelay() const { return effect_->initialDelay; }
    std::string paramName(int32_t index) const { return text(effGetParamName, index); }
    std::string paramLabel(int32_t index) const { return text(effGetParamLabel, index); }
    std::string paramDisplay(int32_t index) const { return text(effGetParamDisplay, index); }
    std::string productString() const { return text(effGetProductString, 0); }
    std::string effectName() const { return text(effGetEffectName, 0); }
    float getParameter(int32_t index) const;
    void setParameter(int32_t index, float value);
    // Any dispatcher call, and one whose answer is a text (the buffer is
    // generous: plug-ins often write past the nominal limits).
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;
    std::string text(VstInt32 opcode, VstInt32 index) const;

    // Switches the instance on (effMainsChanged 1, effStartProcess) or off.
    void resume();
    void suspend();

    // Hands MIDI to the plug-in before the next block (effProcessEvents).
    void sendMidi(const std::vector<VstMidiEvent>& events);
    // One block; in2 may be null (silence). frames <= the block size; the
    // outputs stay in the host's buffers (output(channel)).
    void process(const float* in1, const float* in2, int32_t frames);
    const float* output(size_t channel) const { return outputs_[channel].data(); }

    int64_t position() const { return host_.position(); }
    // Starts the time line again at sample 0 and forgets what was recorded
    // (after a pre-roll that is not part of the take).
    void restartTimeline();
    const Capture& capture() const { return host_.capture(); }
    Capture& capture() { return host_.capture(); }
    // Time spent inside the plug-in's processReplacing and effProcessEvents.
    double pluginSeconds() const { return std::chrono::duration<double>(pluginTime_).count(); }
    const HostSettings& settings() const { return host_.settings(); }

    // The host callback's answer (what the plug-in gets when it calls back).
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
        return host_.answer(opcode, index, value, ptr, opt);
    }

private:
    explicit HostedPlugin(const HostSettings& settings);

    Host host_;
    AEffect* effect_ = nullptr;
    bool running_ = false;
    std::vector<std::vector<float>> inputs_, outputs_;
    std::vector<float*> inputPtrs_, outputPtrs_;
    std::vector<unsigned char> eventList_;  // VstEvents header plus pointers, for sendMidi
    std::vector<VstMidiEvent> pendingMidi_;
    std::chrono::steady_clock::duration pluginTime_{};
};

}  // namespace host
