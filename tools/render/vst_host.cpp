/*
 * Loads a VST 2.4 effect, drives it block by block and records what it sends back. create checks
 * and opens the effect and sizes the buffers; the caller then uses resume, sendMidi and process,
 * with suspend to stop. While the effect runs it calls hostCallback, which finds the instance and
 * passes the request to answer. The two sides share blockStart_, which is set before each delivery
 * of events or audio and gives captured events and time queries their place on the timeline.
 */
#include "tools/render/vst_host.h"

#include <algorithm>
#include <cstring>

namespace render {

namespace {

// The instance being created: the plug-in calls back from inside its entry,
// before the host has had a chance to put its pointer into the effect record.
thread_local HostedPlugin* creating = nullptr;

// The version is answered before any instance is looked up, since a plug-in may ask from inside
// its entry. Other requests use the pointer in resvd1, or else the instance being created on this
// thread; with neither, the answer is 0.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
    if (opcode == audioMasterVersion) return 2400;
    HostedPlugin* host = (effect && effect->resvd1) ? reinterpret_cast<HostedPlugin*>(effect->resvd1) : creating;
    return host ? host->answer(opcode, index, value, ptr, opt) : 0;
}

// `room` includes the terminator, so at most room - 1 characters are kept. strncpy leaves a cut
// text unterminated, hence the explicit zero.
bool copyText(void* ptr, const char* text, size_t room) {
    if (!ptr) return false;
    std::strncpy(static_cast<char*>(ptr), text, room - 1);
    static_cast<char*>(ptr)[room - 1] = '\0';
    return true;
}

// Time-info record (88 bytes): eight doubles, then six 32-bit fields.
constexpr VstInt32 kTransportPlaying = 1 << 1;
constexpr VstInt32 kPpqPosValid = 1 << 9;
constexpr VstInt32 kTempoValid = 1 << 10;
constexpr VstInt32 kTimeSigValid = 1 << 13;

}  // namespace

HostedPlugin::HostedPlugin(const HostSettings& settings) : settings_(settings) {}

// Each failure returns null with a reason in `error`. The returned plug-in is open but not
// running: resume is a separate step.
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
    std::unique_ptr<HostedPlugin> host(new HostedPlugin(settings));
    creating = host.get();
    AEffect* effect = module.entry()(hostCallback);
    // Cleared at once, so that a later callback from an effect without a host pointer cannot reach
    // this instance by mistake.
    creating = nullptr;
    if (!effect) {
        error = "the plug-in's entry returned no effect";
        return nullptr;
    }
    if (effect->magic != kEffectMagic || !effect->dispatcher) {
        error = "not a VST 2.4 effect (bad magic number)";
        return nullptr;  // not ours to close: the record is unusable
    }
    // From here the destructor sends effClose, because it acts on effect_; the failures above
    // leave effect_ unset and the effect untouched.
    host->effect_ = effect;
    // Must come before effOpen, since `creating` is already null and callbacks made while opening
    // find the host only through this field.
    effect->resvd1 = reinterpret_cast<VstIntPtr>(host.get());
    host->dispatch(effOpen);
    const VstIntPtr version = host->dispatch(effGetVstVersion);
    if (version < 2400) {
        error = "not a VST 2.4 effect (reports version " + std::to_string(version) + ")";
        return nullptr;  // the destructor closes it
    }
    if (!(effect->flags & effFlagsCanReplacing) || !effect->processReplacing) {
        error = "not a VST 2.4 effect (no processReplacing)";
        return nullptr;
    }
    host->dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(settings.sampleRate));
    host->dispatch(effSetBlockSize, 0, settings.blockSize);

    // process fills inputs 0 and 1 whatever the effect declares, so there are at least two
    // buffers: an effect with one input still gets two.
    const size_t ins = static_cast<size_t>(std::max(effect->numInputs, 2));
    const size_t outs = static_cast<size_t>(std::max(effect->numOutputs, 2));
    host->inputs_.assign(ins, std::vector<float>(static_cast<size_t>(settings.blockSize), 0.0f));
    host->outputs_.assign(outs, std::vector<float>(static_cast<size_t>(settings.blockSize), 0.0f));
    // The effect is given these raw pointers on every block, so the buffers must not be resized
    // once they are taken.
    for (auto& b : host->inputs_) host->inputPtrs_.push_back(b.data());
    for (auto& b : host->outputs_) host->outputPtrs_.push_back(b.data());
    return host;
}

HostedPlugin::~HostedPlugin() {
    if (!effect_) return;
    // Processing is stopped before closing, so a caller may destroy a running plug-in directly.
    if (running_) suspend();
    dispatch(effClose);
}

VstIntPtr HostedPlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string HostedPlugin::text(VstInt32 opcode, VstInt32 index) const {
    // Hosts pass generous buffers: plug-ins often write past the nominal limits.
    char buf[256] = {};
    dispatch(opcode, index, 0, buf);
    // Ends the text even if the plug-in filled the buffer without a terminator.
    buf[sizeof buf - 1] = '\0';
    return buf;
}

float HostedPlugin::getParameter(int32_t index) const { return effect_->getParameter(effect_, index); }

void HostedPlugin::setParameter(int32_t index, float value) { effect_->setParameter(effect_, index, value); }

// Switches the effect on before announcing processing; suspend undoes the two in reverse. The
// running_ flag makes a repeated call to either harmless.
void HostedPlugin::resume() {
    if (running_) return;
    dispatch(effMainsChanged, 0, 1);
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
    // The list built below holds pointers, and an effect may read the events as late as the next
    // processReplacing. The copy in a member outlives this call, whatever the caller does with its
    // vector.
    pendingMidi_ = events;
    // VstEvents ends in a short fixed array that really runs on for numEvents pointers, so the
    // size is worked out by hand: with 8-byte pointers, five events need 40 bytes after the
    // header. The maximum keeps room for the whole declared struct when there is just one event.
    const size_t bytes = offsetof(VstEvents, events) + events.size() * sizeof(VstEvent*);
    eventList_.assign(std::max(bytes, sizeof(VstEvents)), 0);
    auto* list = reinterpret_cast<VstEvents*>(eventList_.data());
    list->numEvents = static_cast<VstInt32>(events.size());
    list->reserved = 0;
    auto** slots = reinterpret_cast<VstEvent**>(eventList_.data() + offsetof(VstEvents, events));
    for (size_t i = 0; i < pendingMidi_.size(); ++i) slots[i] = reinterpret_cast<VstEvent*>(&pendingMidi_[i]);
    // After a block, blockStart_ still names that block while position_ has moved on. Events
    // belong to the coming block, so callbacks made during delivery must be stamped with its
    // start.
    blockStart_ = position_;
    const auto t0 = std::chrono::steady_clock::now();
    dispatch(effProcessEvents, 0, 0, list);
    pluginTime_ += std::chrono::steady_clock::now() - t0;
}

void HostedPlugin::process(const float* in1, const float* in2, int32_t frames) {
    // A longer request is cut to the block size and position_ moves only by what was processed:
    // with blocks of 512, asking for 1000 handles 512. Callers split the audio themselves.
    frames = std::min(frames, settings_.blockSize);
    if (frames <= 0) return;
    const size_t n = static_cast<size_t>(frames);
    std::memcpy(inputs_[0].data(), in1, n * sizeof(float));
    if (in2)
        std::memcpy(inputs_[1].data(), in2, n * sizeof(float));
    else
        std::fill_n(inputs_[1].data(), n, 0.0f);
    blockStart_ = position_;
    inProcess_ = true;
    const auto t0 = std::chrono::steady_clock::now();
    effect_->processReplacing(effect_, inputPtrs_.data(), outputPtrs_.data(), frames);
    pluginTime_ += std::chrono::steady_clock::now() - t0;
    inProcess_ = false;
    // Advanced only after the effect returns; blockStart_ keeps the start of the block for
    // callbacks made during it.
    position_ += frames;
}

void HostedPlugin::restartTimeline() {
    position_ = 0;
    blockStart_ = 0;
    // Drops what was captured along with the position, as old events would carry times from the
    // previous timeline. The effect's own state and pluginTime_ are left alone.
    capture_ = Capture{};
}

VstIntPtr HostedPlugin::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    (void)value;
    switch (opcode) {
    case audioMasterAutomate:
        // The call carries no offset within the block, so a parameter change is dated to the start
        // of its block.
        if (settings_.record) capture_.automation.push_back({blockStart_, index, opt});
        return 0;
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime: {
        const double pos = static_cast<double>(blockStart_);
        // The fourth value is the position in quarter notes: sample 88200 at 44100 Hz and 120 BPM
        // is 2 seconds, so 4.0. The bar and cycle fields stay zero, and no flag below declares
        // them valid.
        const double fields[8] = {pos, settings_.sampleRate, 0.0, pos / settings_.sampleRate * settings_.tempoBpm / 60.0,
                                  settings_.tempoBpm, 0.0, 0.0, 0.0};
        const VstInt32 ints[6] = {4, 4, 0, 0, 0, kTransportPlaying | kPpqPosValid | kTempoValid | kTimeSigValid};
        std::memcpy(timeInfo_, fields, sizeof fields);
        std::memcpy(timeInfo_ + sizeof fields, ints, sizeof ints);
        // Points into this object, so the record outlives the call but is overwritten by the next
        // time request.
        return reinterpret_cast<VstIntPtr>(timeInfo_);
    }
    case audioMasterProcessEvents: {
        auto* list = static_cast<VstEvents*>(ptr);
        // With recording off the events are still reported as accepted; they are just not kept.
        if (!list || !settings_.record) return 1;
        auto** slots = reinterpret_cast<VstEvent**>(reinterpret_cast<unsigned char*>(list) + offsetof(VstEvents, events));
        for (VstInt32 i = 0; i < list->numEvents; ++i) {
            const VstEvent* e = slots[i];
            if (!e) continue;
            CapturedEvent c;
            c.type = e->type;
            c.deltaFrames = e->deltaFrames;
            c.blockStart = blockStart_;
            // Offsets count from the block's start: offset 37 in a block starting at 1024 is
            // sample 1061.
            c.sample = blockStart_ + e->deltaFrames;
            // Other event types keep only their type and timing, because the MIDI bytes exist only
            // in this layout.
            if (e->type == kVstMidiType) {
                const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
                c.status = static_cast<uint8_t>(m->midiData[0]);
                c.data1 = static_cast<uint8_t>(m->midiData[1]);
                c.data2 = static_cast<uint8_t>(m->midiData[2]);
                c.noteOffVelocity = static_cast<uint8_t>(m->noteOffVelocity);
                c.reserved1 = static_cast<uint8_t>(m->reserved1);
            }
            capture_.events.push_back(c);
        }
        return 1;
    }
    case audioMasterGetSampleRate:
        // The reply is an integer, so a fractional rate loses its fraction here, while the time
        // record carries it in full.
        return static_cast<VstIntPtr>(settings_.sampleRate);
    case audioMasterGetBlockSize:
        return settings_.blockSize;
    case audioMasterGetCurrentProcessLevel:
        return 4;  // offline
    case audioMasterGetAutomationState:
        return 3;  // write: every automation call is recorded
    case audioMasterGetVendorString:
        return copyText(ptr, "Corvinthal", kVstMaxVendorStrLen) ? 1 : 0;
    case audioMasterGetProductString:
        return copyText(ptr, "tamborix-render", kVstMaxProductStrLen) ? 1 : 0;
    case audioMasterGetVendorVersion:
        return 1000;
    case audioMasterCanDo: {
        const char* what = static_cast<const char*>(ptr);
        if (!what) return 0;
        static const char* const yes[] = {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents",
                                          "receiveVstMidiEvent", "sendVstTimeInfo", "offline"};
        // Names must match exactly, including case; anything unlisted gets 0, which in VST 2.4
        // means "don't know" rather than a refusal.
        for (const char* y : yes)
            if (std::strcmp(what, y) == 0) return 1;
        return 0;
    }
    case audioMasterGetLanguage:
        return 1;
    case audioMasterUpdateDisplay:
        // Counted even when recording is off, unlike events and automation.
        ++capture_.updateDisplayCalls;
        return 1;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        return 1;
    default:
        return 0;
    }
}

}  // namespace render
