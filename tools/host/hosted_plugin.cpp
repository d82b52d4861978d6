/*
 * Drives one plug-in instance through its life: creation with checks, switching on and off, MIDI
 * and audio blocks, and closing. Calls go out through the effect record, and the plug-in's
 * callbacks come back to the Host bound to it, which keeps the time line and the records. create()
 * leaves the plug-in suspended, so the caller resumes it before processing. MIDI for a block is
 * sent before that block, because process() moves the time line on.
 */
#include "tools/host/hosted_plugin.h"

#include <algorithm>
#include <cstring>

namespace host {

HostedPlugin::HostedPlugin(const HostSettings& settings) : host_(settings) {}

std::unique_ptr<HostedPlugin> HostedPlugin::create(const PluginModule& module, const HostSettings& settings,
                                                   std::string& error) {
    if (!module.entry()) {
        error = "not a VST 2.4 plug-in (no VSTPluginMain entry)";
        return nullptr;
    }
    if (settings.blockSize <= 0 || !(settings.sampleRate > 0.0)) {
        error = "bad block size or sample rate";
        return nullptr;
    }
    // The new host is the newest on this thread: it answers the calls the
    // plug-in makes from inside its entry, before the record is bound.
    std::unique_ptr<HostedPlugin> plugin(new HostedPlugin(settings));
    AEffect* effect = module.createEffect(Host::callback());
    if (!effect) {
        error = "the plug-in's entry returned no effect";
        return nullptr;
    }
    if (effect->magic != kEffectMagic || !effect->dispatcher) {
        error = "not a VST 2.4 effect (bad magic number)";
        return nullptr;  // not ours to close: the record is unusable
    }
    // From here on the destructor closes and unbinds the effect. On the failures above effect_ is
    // still null, so the destructor leaves the plug-in alone.
    plugin->effect_ = effect;
    plugin->host_.bind(effect);
    plugin->dispatch(effOpen);
    const VstIntPtr version = plugin->dispatch(effGetVstVersion);
    if (version < 2400) {
        error = "not a VST 2.4 effect (reports version " + std::to_string(version) + ")";
        return nullptr;  // the destructor closes it
    }
    if (!(effect->flags & effFlagsCanReplacing) || !effect->processReplacing) {
        error = "not a VST 2.4 effect (no processReplacing)";
        return nullptr;
    }
    plugin->dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(settings.sampleRate));
    plugin->dispatch(effSetBlockSize, 0, settings.blockSize);

    // At least two channels each way, even for a mono plug-in, because process() always fills
    // inputs_[0] and inputs_[1].
    const size_t ins = static_cast<size_t>(std::max(effect->numInputs, 2));
    const size_t outs = static_cast<size_t>(std::max(effect->numOutputs, 2));
    plugin->inputs_.assign(ins, std::vector<float>(static_cast<size_t>(settings.blockSize), 0.0f));
    plugin->outputs_.assign(outs, std::vector<float>(static_cast<size_t>(settings.blockSize), 0.0f));
    // The pointers stay valid only while the channel buffers are not resized; process() keeps
    // within blockSize for that reason.
    for (auto& b : plugin->inputs_) plugin->inputPtrs_.push_back(b.data());
    for (auto& b : plugin->outputs_) plugin->outputPtrs_.push_back(b.data());
    return plugin;
}

HostedPlugin::~HostedPlugin() {
    if (!effect_) return;
    if (running_) suspend();
    // Unbound only after closing, so that callbacks made during effClose still reach this host.
    // The effect may be gone by then: unbind uses the pointer as a key and does not read through
    // it.
    dispatch(effClose);
    host_.unbind(effect_);
}

VstIntPtr HostedPlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string HostedPlugin::text(VstInt32 opcode, VstInt32 index) const {
    char buf[256] = {};
    dispatch(opcode, index, 0, buf);
    buf[sizeof buf - 1] = '\0';
    return buf;
}

float HostedPlugin::getParameter(int32_t index) const { return effect_->getParameter(effect_, index); }

void HostedPlugin::setParameter(int32_t index, float value) { effect_->setParameter(effect_, index, value); }

void HostedPlugin::resume() {
    if (running_) return;
    dispatch(effMainsChanged, 0, 1);
    // Processing starts only once the plug-in is switched on; suspend() undoes the two steps in
    // reverse order. The running_ flag makes repeated calls of either harmless.
    dispatch(effStartProcess);
    running_ = true;
}

void HostedPlugin::suspend() {
    if (!running_) return;
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    running_ = false;
}

void HostedPlugin::sendMidi(const std::vector<VstMidiEvent>& events) {
    if (events.empty()) return;
    // The list holds pointers to the events, so they are copied into a member that outlives the
    // call; the copy lasts until the next non-empty sendMidi().
    pendingMidi_ = events;
    // VstEvents declares two slots but carries numEvents of them. Five events with 8-byte pointers
    // need 24 bytes more than the declared record, while a single event still gets the full
    // record.
    const size_t bytes = offsetof(VstEvents, events) + events.size() * sizeof(VstEvent*);
    eventList_.assign(std::max(bytes, sizeof(VstEvents)), 0);
    auto* list = reinterpret_cast<VstEvents*>(eventList_.data());
    list->numEvents = static_cast<VstInt32>(events.size());
    list->reserved = 0;
    auto** slots = reinterpret_cast<VstEvent**>(eventList_.data() + offsetof(VstEvents, events));
    for (size_t i = 0; i < pendingMidi_.size(); ++i) slots[i] = reinterpret_cast<VstEvent*>(&pendingMidi_[i]);
    // Moves the block start up to the next block first, so that events the plug-in sends back from
    // inside this call are not stamped with the previous block's start.
    host_.beginEventsCall();
    const auto t0 = std::chrono::steady_clock::now();
    dispatch(effProcessEvents, 0, 0, list);
    pluginTime_ += std::chrono::steady_clock::now() - t0;
}

void HostedPlugin::process(const float* in1, const float* in2, int32_t frames) {
    // A longer request is cut, not split: with a block size of 512, a call for 600 frames
    // processes 512 and the time line moves on by 512.
    frames = std::min(frames, settings().blockSize);
    if (frames <= 0) return;
    const size_t n = static_cast<size_t>(frames);
    std::memcpy(inputs_[0].data(), in1, n * sizeof(float));
    if (in2)
        std::memcpy(inputs_[1].data(), in2, n * sizeof(float));
    else
        std::fill_n(inputs_[1].data(), n, 0.0f);
    // Copying the input is left out of the measured time, but whatever the host does in callbacks
    // during the block is counted.
    const auto t0 = std::chrono::steady_clock::now();
    host_.process(effect_, inputPtrs_.data(), outputPtrs_.data(), frames);
    pluginTime_ += std::chrono::steady_clock::now() - t0;
}

// Only the host's side starts again at sample 0; the plug-in is not told and keeps its state.
void HostedPlugin::restartTimeline() {
    host_.setPosition(0);
    host_.clearRecords();
}

}  // namespace host
