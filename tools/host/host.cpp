#include "tools/host/host.h"

#include <cstring>
#include <map>

namespace host {

namespace {

std::mutex registryMutex;
std::map<AEffect*, Host*>& registry() {
    static std::map<AEffect*, Host*> hosts;
    return hosts;
}
// Moves on, under the registry's mutex, whenever an effect is bound, unbound
// or its host goes: a thread's last look-up below holds while it is unchanged.
// It starts at 1, so that the empty look-up (version 0) never matches.
std::atomic<uint64_t> registryVersion{1};
void registryChanged() { registryVersion.fetch_add(1, std::memory_order_release); }

// The newest host on this thread answers calls from effects it does not know
// yet (the entry's version query and a constructor's calls come before the
// effect record is known).
thread_local Host* newestHost = nullptr;

// The effect this thread was last answered for and its host. An effect calls
// back many times from the thread that processes it (each event list it hands
// over, each automation): this answers those without the registry's lock, as
// a host that keeps its plug-in at hand. The effect's record is not written:
// what the plug-in finds in it stays the plug-in's own.
struct LastLookup {
    AEffect* effect = nullptr;
    Host* host = nullptr;
    uint64_t version = 0;
};
thread_local LastLookup lastLookup;

// The registry's host for `effect` (or the newest on this thread), kept for
// the next call. Out of line, so that the usual call, which finds its host
// kept, goes straight on to the answer.
[[gnu::noinline]] VstIntPtr answerAfterLookUp(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                              void* ptr, float opt) {
    Host* host = nullptr;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        auto it = registry().find(effect);
        if (it != registry().end()) {
            host = it->second;
            lastLookup = {effect, host, registryVersion.load(std::memory_order_relaxed)};
        }
    }
    if (!host) host = newestHost;
    return host ? host->answer(opcode, index, value, ptr, opt) : 0;
}

VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
    if (effect == lastLookup.effect && registryVersion.load(std::memory_order_acquire) == lastLookup.version)
        return lastLookup.host->answer(opcode, index, value, ptr, opt);
    return answerAfterLookUp(effect, opcode, index, value, ptr, opt);
}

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

constexpr VstIntPtr kProcessLevelOffline = 4;
constexpr VstIntPtr kAutomationStateWrite = 3;  // every automation call is recorded

}  // namespace

Host::Host(const HostSettings& settings)
    : sampleRateAnswer(static_cast<VstIntPtr>(settings.sampleRate)),
      blockSizeAnswer(settings.blockSize),
      settings_(settings) {
    // The registry is made before the first host is complete, so that it
    // outlives even a host with static storage (the fuzzers' one).
    registry();
    newestHost = this;
}

Host::~Host() {
    if (newestHost == this) newestHost = nullptr;
    std::lock_guard<std::mutex> lock(registryMutex);
    for (auto it = registry().begin(); it != registry().end();)
        it = it->second == this ? registry().erase(it) : std::next(it);
    registryChanged();
}

audioMasterCallback Host::callback() { return hostCallback; }

void Host::bind(AEffect* effect) {
    std::lock_guard<std::mutex> lock(registryMutex);
    registry()[effect] = this;
    registryChanged();
}

void Host::unbind(AEffect* effect) {
    std::lock_guard<std::mutex> lock(registryMutex);
    auto it = registry().find(effect);
    if (it != registry().end() && it->second == this) registry().erase(it);
    registryChanged();
}

void Host::process(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    const int64_t start = position();
    blockStart_.store(start, std::memory_order_relaxed);
    blockFrames_.store(frames, std::memory_order_relaxed);
    inProcess_.store(true, std::memory_order_relaxed);
    effect->processReplacing(effect, inputs, outputs, frames);
    inProcess_.store(false, std::memory_order_relaxed);
    if (frames > 0) position_.store(start + frames, std::memory_order_relaxed);
}

void Host::setPosition(int64_t sample) {
    position_.store(sample, std::memory_order_relaxed);
    blockStart_.store(sample, std::memory_order_relaxed);
}

void Host::clearRecords() {
    std::lock_guard<SpinLock> lock(recordLock_);
    capture_ = Capture{};
    calls_.clear();
    sendCalls_ = 0;
}

void Host::recordEvents(const VstEvents* list) {
    std::lock_guard<SpinLock> lock(recordLock_);
    ++sendCalls_;
    if (!list || !settings_.record) return;
    VstEvent* const* slots = list->events;  // declared with two slots, really numEvents
    for (VstInt32 i = 0; i < list->numEvents; ++i) {
        const VstEvent* e = slots[i];
        if (!e) continue;
        CapturedEvent c;
        c.type = e->type;
        c.deltaFrames = e->deltaFrames;
        c.blockStart = blockStart();
        c.blockFrames = blockFrames();
        c.sendCall = sendCalls_;
        c.sample = c.blockStart + e->deltaFrames;
        if (e->type == kVstMidiType) {
            std::memcpy(&c.midi, e, sizeof c.midi);
            c.status = static_cast<uint8_t>(c.midi.midiData[0]);
            c.data1 = static_cast<uint8_t>(c.midi.midiData[1]);
            c.data2 = static_cast<uint8_t>(c.midi.midiData[2]);
            c.noteOffVelocity = static_cast<uint8_t>(c.midi.noteOffVelocity);
            c.reserved1 = static_cast<uint8_t>(c.midi.reserved1);
        }
        capture_.events.push_back(c);
    }
}

// Event lists come with every sample that queued something: they go straight
// to their record; everything else through the switch.
VstIntPtr Host::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    if (settings_.recordCalls) recordCall(opcode, index, value, opt);
    if (opcode == audioMasterProcessEvents) return takeEvents(static_cast<const VstEvents*>(ptr));
    return answerOther(opcode, index, ptr, opt);
}

void Host::recordCall(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt) {
    std::lock_guard<SpinLock> lock(recordLock_);
    calls_.push_back({opcode, index, value, opt});
}

VstIntPtr Host::takeEvents(const VstEvents* list) {
    eventsHandedOver(list);
    recordEvents(list);
    return 1;
}

VstIntPtr Host::answerOther(VstInt32 opcode, VstInt32 index, void* ptr, float opt) {
    switch (opcode) {
    case audioMasterAutomate:
        if (settings_.record) {
            std::lock_guard<SpinLock> lock(recordLock_);
            capture_.automation.push_back({blockStart(), index, opt, inProcess()});
        }
        automated(index, opt);
        return 0;
    case audioMasterVersion:
        return versionAnswer;
    case audioMasterGetTime: {
        const double pos = static_cast<double>(blockStart());
        const double fields[8] = {pos, settings_.sampleRate, 0.0, pos / settings_.sampleRate * settings_.tempoBpm / 60.0,
                                  settings_.tempoBpm, 0.0, 0.0, 0.0};
        const VstInt32 ints[6] = {4, 4, 0, 0, 0, kTransportPlaying | kPpqPosValid | kTempoValid | kTimeSigValid};
        std::memcpy(timeInfo_, fields, sizeof fields);
        std::memcpy(timeInfo_ + sizeof fields, ints, sizeof ints);
        return reinterpret_cast<VstIntPtr>(timeInfo_);
    }
    case audioMasterGetSampleRate:
        return sampleRateAnswer;
    case audioMasterGetBlockSize:
        return blockSizeAnswer;
    case audioMasterGetCurrentProcessLevel:
        return kProcessLevelOffline;
    case audioMasterGetAutomationState:
        return kAutomationStateWrite;
    case audioMasterGetVendorString:
        return copyText(ptr, "Corvinthal", kVstMaxVendorStrLen) ? 1 : 0;
    case audioMasterGetProductString:
        return copyText(ptr, settings_.productString, kVstMaxProductStrLen) ? 1 : 0;
    case audioMasterGetVendorVersion:
        return 1000;
    case audioMasterCanDo: {
        const char* what = static_cast<const char*>(ptr);
        if (!what) return 0;
        static const char* const yes[] = {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents",
                                          "receiveVstMidiEvent", "sendVstTimeInfo", "offline"};
        for (const char* y : yes)
            if (std::strcmp(what, y) == 0) return 1;
        return 0;
    }
    case audioMasterGetLanguage:
        return 1;
    case audioMasterUpdateDisplay: {
        std::lock_guard<SpinLock> lock(recordLock_);
        ++capture_.updateDisplayCalls;
        return 1;
    }
    case audioMasterIOChanged: {
        // The plug-in changed its inputs, outputs or initialDelay: the host
        // reads them again from the effect record when it needs them.
        std::lock_guard<SpinLock> lock(recordLock_);
        ++capture_.ioChangedCalls;
        return 1;
    }
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        return 1;
    default:
        return 0;
    }
}

}  // namespace host
