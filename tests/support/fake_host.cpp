/*
 * Builds effects against a recording host, feeds them signals block by block and filters what was
 * recorded. makeEffect binds the effect that process and run then drive; automation, notesOn and
 * countCalls read the host's records afterwards.
 */
#include "support/fake_host.h"

#include "persist/defaults_location.h"

namespace {

// No test reads or writes the machine's own defaults file: every effect a test
// makes finds no folder there, unless the test points the folder somewhere.
[[maybe_unused]] const bool defaultsIsolated = [] {
    // On Linux /dev/null is a device, not a directory, so nothing can be found or created beneath
    // it.
    useDataFolder("/dev/null/no-data-folder");
    return true;
}();

host::HostSettings recordingEverything() {
    host::HostSettings s;
    s.recordCalls = true;
    return s;
}

}  // namespace

FakeHost::FakeHost() : host::Host(recordingEverything()) {}

std::unique_ptr<AGain> FakeHost::makeEffect(bool resume) {
    auto effect = std::make_unique<AGain>(callback());  // the newest host answers the construction
    bind(effect->getAeffect());
    if (resume) effect->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    return effect;
}

void FakeHost::process(AGain& effect, const float* in0, const float* in1, int32_t frames) {
    std::vector<float> zeros(frames > 0 ? static_cast<size_t>(frames) : 0, 0.0f);
    // The outputs start at 1 rather than silence and are dropped on return, so the caller never
    // gets the audio.
    std::vector<float> out0(zeros.size(), 1.0f), out1(zeros.size(), 1.0f);
    float* inputs[2] = {const_cast<float*>(in0 ? in0 : zeros.data()), const_cast<float*>(in1 ? in1 : zeros.data())};
    float* outputs[2] = {out0.data(), out1.data()};
    host::Host::process(effect.getAeffect(), inputs, outputs, frames);
}

void FakeHost::run(AGain& effect, const std::vector<float>& signal, int32_t blockSize) {
    // blockSize must be above 0, as it is the step. The last block may be shorter: 1200 samples at
    // 512 run as 512, 512 and 176.
    for (size_t start = 0; start < signal.size(); start += static_cast<size_t>(blockSize)) {
        size_t n = std::min(signal.size() - start, static_cast<size_t>(blockSize));
        process(effect, signal.data() + start, nullptr, static_cast<int32_t>(n));
    }
}

std::vector<std::pair<VstInt32, float>> FakeHost::automation() const {
    std::vector<std::pair<VstInt32, float>> out;
    for (const auto& a : capture().automation) out.emplace_back(a.index, a.value);
    return out;
}

std::vector<HostEvent> FakeHost::notesOn() const {
    std::vector<HostEvent> out;
    // The mask drops the channel, so 0x93 matches 0x90; a note-on with velocity 0 means note-off
    // in MIDI and is left out.
    for (const auto& e : events())
        if ((e.status & 0xF0) == 0x90 && e.data2 != 0) out.push_back(e);
    return out;
}

size_t FakeHost::countCalls(VstInt32 opcode) const {
    size_t n = 0;
    for (const auto& c : calls()) n += c.opcode == opcode;
    return n;
}

std::vector<float> silence(size_t n) { return std::vector<float>(n, 0.0f); }
