#include "support/fake_host.h"

#include <map>
#include <mutex>

#include "persist/defaults_location.h"

namespace {

// No test reads or writes the machine's own defaults file: every effect a test
// makes finds no folder there, unless the test points the folder somewhere.
[[maybe_unused]] const bool defaultsIsolated = [] {
    useDataFolder("/dev/null/no-data-folder");
    return true;
}();

std::mutex registryMutex;
std::map<AEffect*, FakeHost*>& registry() {
    static std::map<AEffect*, FakeHost*> hosts;
    return hosts;
}
// The host whose effect is being constructed (its record is not known yet).
thread_local FakeHost* constructingHost = nullptr;
// The newest host on this thread answers calls from effects it does not know yet
// (the entry point's version query comes before any effect exists).
thread_local FakeHost* fallbackHost = nullptr;

VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
    FakeHost* host = nullptr;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        auto it = registry().find(effect);
        if (it != registry().end()) host = it->second;
    }
    if (!host) host = constructingHost ? constructingHost : fallbackHost;
    return host ? host->handle(effect, opcode, index, value, ptr, opt) : 0;
}

}  // namespace

FakeHost::FakeHost() { fallbackHost = this; }

FakeHost::~FakeHost() {
    if (fallbackHost == this) fallbackHost = nullptr;
    std::lock_guard<std::mutex> lock(registryMutex);
    for (auto it = registry().begin(); it != registry().end();)
        it = it->second == this ? registry().erase(it) : std::next(it);
}

audioMasterCallback FakeHost::callback() const { return hostCallback; }

void FakeHost::bind(AEffect* effect) {
    std::lock_guard<std::mutex> lock(registryMutex);
    registry()[effect] = this;
}

std::unique_ptr<AGain> FakeHost::makeEffect(bool resume) {
    constructingHost = this;
    auto effect = std::make_unique<AGain>(hostCallback);
    constructingHost = nullptr;
    bind(effect->getAeffect());
    if (resume) effect->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    return effect;
}

VstIntPtr FakeHost::handle(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    std::lock_guard<std::mutex> lock(callMutex);
    calls.push_back({opcode, index, value, opt});
    switch (opcode) {
        case audioMasterVersion: return versionAnswer;
        case audioMasterGetSampleRate: return sampleRateAnswer;
        case audioMasterGetBlockSize: return blockSizeAnswer;
        case audioMasterProcessEvents: {
            auto* list = static_cast<VstEvents*>(ptr);
            ++sendCalls;
            for (VstInt32 i = 0; list && i < list->numEvents; ++i) {
                VstMidiEvent e{};
                e = *reinterpret_cast<VstMidiEvent*>(list->events[i]);
                events.push_back({e, samplePos + e.deltaFrames, samplePos, currentBlockFrames, sendCalls});
            }
            return 1;
        }
        default: return 0;
    }
}

void FakeHost::process(AGain& effect, const float* in0, const float* in1, int32_t frames) {
    std::vector<float> zeros(frames > 0 ? static_cast<size_t>(frames) : 0, 0.0f);
    std::vector<float> out0(zeros.size(), 1.0f), out1(zeros.size(), 1.0f);
    float* inputs[2] = {const_cast<float*>(in0 ? in0 : zeros.data()), const_cast<float*>(in1 ? in1 : zeros.data())};
    float* outputs[2] = {out0.data(), out1.data()};
    currentBlockFrames = frames;
    effect.getAeffect()->processReplacing(effect.getAeffect(), inputs, outputs, frames);
    if (frames > 0) samplePos += frames;
}

void FakeHost::run(AGain& effect, const std::vector<float>& signal, int32_t blockSize) {
    for (size_t start = 0; start < signal.size(); start += static_cast<size_t>(blockSize)) {
        size_t n = std::min(signal.size() - start, static_cast<size_t>(blockSize));
        process(effect, signal.data() + start, nullptr, static_cast<int32_t>(n));
    }
}

std::vector<std::pair<VstInt32, float>> FakeHost::automation() const {
    std::vector<std::pair<VstInt32, float>> out;
    for (const auto& c : calls)
        if (c.opcode == audioMasterAutomate) out.emplace_back(c.index, c.opt);
    return out;
}

std::vector<HostEvent> FakeHost::notesOn() const {
    std::vector<HostEvent> out;
    for (const auto& e : events)
        if ((static_cast<unsigned char>(e.event.midiData[0]) & 0xF0) == 0x90 && e.event.midiData[2] != 0)
            out.push_back(e);
    return out;
}

size_t FakeHost::countCalls(VstInt32 opcode) const {
    size_t n = 0;
    for (const auto& c : calls) n += c.opcode == opcode;
    return n;
}

void FakeHost::clear() {
    calls.clear();
    events.clear();
    sendCalls = 0;
}

std::vector<float> silence(size_t n) { return std::vector<float>(n, 0.0f); }
