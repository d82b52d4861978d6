// Runs a take through Tamborix Studio (or Tamborix FREE) in a recording host,
// with the host calls a test asks for between blocks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "support/midi_event.h"
#include "persist/defaults_location.h"
#include "studio/studio_effect.h"
#include "support/fake_host.h"
#include "tools/render/demo_take.h"

// The demo take (a calibration section of side-sticks, then a groove) cut to
// a few seconds of playing.
inline const render::DemoTake& shortDemo() {
    static const render::DemoTake take = [] {
        render::DemoSettings s;
        s.playSeconds = 4.0;
        return render::makeDemoTake(s);
    }();
    return take;
}

inline const std::vector<float>& shortDemoSignal() {
    static const std::vector<float> signal = shortDemo().take.channel1;
    return signal;
}

inline int64_t lookAheadSamples(double rate) { return std::llround(StreamingRefiner::kDefaultLookAheadMs * rate / 1000.0); }

struct StudioRun {
    FakeHost host;
    std::unique_ptr<StudioEffect> fx;

    explicit StudioRun(double rate = 44100.0) {
        host.sampleRateAnswer = static_cast<VstIntPtr>(rate);
        useDefaultsFileName("TamborixStudio.dat");
        fx = std::make_unique<StudioEffect>(host.callback());
        host.bind(fx->getAeffect());
        fx->dispatcher(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
        fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    }

    // Hands `events` to the plug-in for its next block, as a host's list.
    void handMidi(std::vector<VstMidiEvent>& events) {
        if (events.empty()) return;
        std::vector<char> storage(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<VstInt32>(events.size());
        for (size_t k = 0; k < events.size(); ++k) list->events[k] = reinterpret_cast<VstEvent*>(&events[k]);
        fx->dispatcher(effProcessEvents, 0, 0, list, 0.0f);
    }

    // The signal in blocks of the sizes given in turn, cut so that a block
    // starts at each of `cuts`; `between(time)` runs before each block, which
    // starts at `time`.
    void run(const std::vector<float>& signal, const std::vector<int32_t>& blocks,
             const std::function<void(int64_t)>& between = {}, const std::vector<int64_t>& cuts = {}) {
        size_t k = 0;
        for (size_t at = 0; at < signal.size();) {
            if (between) between(static_cast<int64_t>(at));
            size_t n = std::min(signal.size() - at, static_cast<size_t>(blocks[k++ % blocks.size()]));
            for (int64_t c : cuts)
                if (c > static_cast<int64_t>(at) && c < static_cast<int64_t>(at + n)) n = static_cast<size_t>(c) - at;
            host.process(*fx, signal.data() + at, nullptr, static_cast<int32_t>(n));
            at += n;
        }
    }
    void run(const std::vector<float>& signal, int32_t block = 512) { run(signal, std::vector<int32_t>{block}); }
};

// The events as the host got them: time and bytes, in the order handed over.
struct TimedBytes {
    int64_t time;
    unsigned char status, data1, data2;
    bool operator==(const TimedBytes&) const = default;
};

inline std::vector<TimedBytes> timedBytes(const FakeHost& host) {
    std::vector<TimedBytes> out;
    for (const HostEvent& e : host.events()) out.push_back({e.sample, e.status, e.data1, e.data2});
    return out;
}

// A take that ends in silence long enough for the last strokes' notes.
inline std::vector<float> withTail(std::vector<float> signal, double rate) {
    signal.resize(signal.size() + static_cast<size_t>(0.3 * rate), 0.0f);
    return signal;
}
