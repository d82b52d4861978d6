// A minimal host for the reference-model comparison: loads the built plug-in
// file through its exported entry point (with the host library), runs one take
// through it in blocks and prints every automation call and every MIDI event it
// is handed, so that tools/model/compare.py can hold the streams against the
// Python model.
//
// Take file (text, one item a line):
//   rate <Hz>
//   blocks <n> [<n> ...]        block sizes, used in turn
//   frames <count>
//   audio <file>                interleaved stereo 32-bit floats, little endian
//   set <sample> <index> <value> parameter set by the host before that sample
//                                (a block always starts there); value as C float
//   reset-on <index> <n>         the host asks for a Reset from inside the n-th
//                                automation call of that index during processing
//                                (so the Reset is served inside a block)
// Output (one line each):
//   flags <AEffect flags>
//   A <block start> <index> <value as %a>       automation inside processReplacing
//   H <next block start> <index> <value as %a>  automation outside it
//   M <absolute sample> <4 MIDI bytes> <noteOffVelocity> <reserved1>   (bytes in hex)
//   BAD <text>                                   an event outside the block it came in
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vst2/aeffect.h"
#include "tools/host/host.h"
#include "tools/host/plugin_module.h"

namespace {

struct ParameterSet {
    int64_t sample;
    int index;
    float value;
};

struct Take {
    double rate = 44100;
    std::vector<int> blocks{512};
    int64_t frames = 0;
    std::string audio;
    std::vector<ParameterSet> sets;
    int resetOnIndex = -1;
    int resetOnCount = 0;
};

// The host side: every automation call and every event list is printed the
// moment the plug-in makes it, so the lines keep the plug-in's own order.
class PrintingHost : public host::Host {
public:
    PrintingHost(const host::HostSettings& settings, const Take& take)
        : host::Host(settings), resetOnIndex(take.resetOnIndex), resetOnCount(take.resetOnCount) {}
    AEffect* effect = nullptr;

protected:
    // Outside processReplacing a call belongs to the next block.
    int64_t callTime() const { return inProcess() ? blockStart() : position(); }

    void automated(VstInt32 index, float value) override {
        std::printf("%c %" PRId64 " %d %a\n", inProcess() ? 'A' : 'H', callTime(), index, static_cast<double>(value));
        if (inProcess() && index == resetOnIndex && --resetOnCount == 0) effect->setParameter(effect, 22, 1.0f);
    }

    void eventsHandedOver(const VstEvents* list) override {
        if (!list) return;
        VstEvent* const* events = list->events;
        for (VstInt32 i = 0; i < list->numEvents; ++i) {
            const VstEvent* e = events[i];
            if (!e || e->type != kVstMidiType) {
                std::printf("BAD non-MIDI event\n");
                continue;
            }
            const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
            if (!inProcess() || m->deltaFrames < 0 || m->deltaFrames >= blockFrames())
                std::printf("BAD event at %d in block %" PRId64 "+%d%s\n", m->deltaFrames, callTime(), blockFrames(),
                            inProcess() ? "" : " outside processing");
            auto byte = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)); };
            std::printf("M %" PRId64 " %02x %02x %02x %02x %02x %02x\n", callTime() + m->deltaFrames,
                        byte(m->midiData[0]), byte(m->midiData[1]), byte(m->midiData[2]), byte(m->midiData[3]),
                        byte(m->noteOffVelocity), byte(m->reserved1));
        }
    }

private:
    int resetOnIndex;
    int resetOnCount;
};

bool readTake(const char* path, Take& take) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        if (key == "rate") {
            words >> take.rate;
        } else if (key == "blocks") {
            take.blocks.clear();
            int n;
            while (words >> n)
                if (n > 0) take.blocks.push_back(n);
        } else if (key == "frames") {
            words >> take.frames;
        } else if (key == "audio") {
            words >> take.audio;
        } else if (key == "reset-on") {
            words >> take.resetOnIndex >> take.resetOnCount;
        } else if (key == "set") {
            ParameterSet set{};
            std::string value;
            words >> set.sample >> set.index >> value;
            set.value = std::strtof(value.c_str(), nullptr);
            take.sets.push_back(set);
        }
    }
    if (take.blocks.empty()) take.blocks.push_back(512);
    // The audio file is named relative to the take file.
    std::string dir(path);
    auto slash = dir.find_last_of('/');
    if (!take.audio.empty() && take.audio[0] != '/' && slash != std::string::npos)
        take.audio = dir.substr(0, slash + 1) + take.audio;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <plug-in file> <take file>\n", argv[0]);
        return 2;
    }
    Take take;
    if (!readTake(argv[2], take)) {
        std::fprintf(stderr, "cannot read take %s\n", argv[2]);
        return 2;
    }
    std::vector<float> audio(static_cast<size_t>(take.frames) * 2, 0.0f);
    if (FILE* f = std::fopen(take.audio.c_str(), "rb")) {
        size_t got = std::fread(audio.data(), sizeof(float), audio.size(), f);
        std::fclose(f);
        if (got != audio.size()) {
            std::fprintf(stderr, "audio file %s is short\n", take.audio.c_str());
            return 2;
        }
    } else {
        std::fprintf(stderr, "cannot open audio %s\n", take.audio.c_str());
        return 2;
    }

    std::string error;
    auto module = host::PluginModule::load(argv[1], error);
    if (!module) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    host::HostSettings settings;
    settings.sampleRate = take.rate;
    settings.blockSize = 512;
    settings.record = false;  // printed as it comes
    PrintingHost host(settings, take);
    AEffect* effect = module->createEffect(host::Host::callback());
    if (!effect) {
        std::fprintf(stderr, "no effect\n");
        return 2;
    }
    std::printf("flags %d\n", effect->flags);
    host.effect = effect;
    host.bind(effect);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(take.rate));
    effect->dispatcher(effect, effSetBlockSize, 0, 8192, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::vector<float> in0, in1, out0, out1;
    size_t nextSet = 0, nextBlock = 0;
    int64_t pos = 0;
    while (pos < take.frames) {
        while (nextSet < take.sets.size() && take.sets[nextSet].sample <= pos) {
            effect->setParameter(effect, take.sets[nextSet].index, take.sets[nextSet].value);
            ++nextSet;
        }
        int64_t len = take.blocks[nextBlock++ % take.blocks.size()];
        if (len > take.frames - pos) len = take.frames - pos;
        if (nextSet < take.sets.size() && take.sets[nextSet].sample < pos + len) len = take.sets[nextSet].sample - pos;
        in0.resize(len), in1.resize(len), out0.assign(len, 1.0f), out1.assign(len, 1.0f);
        for (int64_t i = 0; i < len; ++i) {
            in0[i] = audio[2 * (pos + i)];
            in1[i] = audio[2 * (pos + i) + 1];
        }
        float* inputs[2] = {in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        host.process(effect, inputs, outputs, static_cast<int32_t>(len));
        for (int64_t i = 0; i < len; ++i)
            if (out0[i] != 0.0f || out1[i] != 0.0f) std::printf("BAD output not silent at %" PRId64 "\n", pos + i);
        pos += len;
    }
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    host.unbind(effect);
    return 0;
}
