/*
 * Gives the fuzz targets their two shared halves: a host that judges what the plug-in sends back,
 * and generators that turn fuzzer bytes into samples, parameter values, sample rates and event
 * lists. The host lives for the whole process, so its counters and settings carry over from one
 * input to the next. The generators draw from the caller's provider in a fixed order, so changing
 * that order changes what a stored input means. The event, automation and state checks all end in
 * fail(), which aborts on the first broken rule.
 */
#include "fuzz_host.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "params/numeric.h"
#include "persist/defaults_location.h"

namespace fuzz {

namespace {

void checkEvents(const VstEvents* list) {
    if (!list) fail("event list is null");
    // An empty list is a failure too: handing over a list means there is at least one event in it.
    if (list->numEvents < 1 || list->numEvents > kEventListSlots) fail("event count", list->numEvents);
    // The list is declared with two slots and really has numEvents of them.
    VstEvent* const* entries = list->events;
    for (VstInt32 i = 0; i < list->numEvents; ++i) {
        const VstEvent* e = entries[i];
        if (!e) fail("null event in list", i);
        if (e->type != kVstMidiType) fail("non-MIDI event handed over", e->type);
        // Offsets count from the start of the block, so with 64 frames 0 to 63 pass and 64 fails.
        if (e->deltaFrames < 0 || e->deltaFrames >= host().blockFrames())
            fail("event outside the block", e->deltaFrames, host().blockFrames());
        VstMidiEvent m;
        // Copied out instead of read through a cast pointer, which avoids aliasing trouble. The
        // type check has to come first, since only a MIDI entry can be taken to hold a whole
        // VstMidiEvent.
        std::memcpy(&m, e, sizeof m);
        // Thru events have already passed the null, type and offset checks; only the checks on
        // their bytes are skipped.
        if (m.reserved1 == 99) continue;  // MIDI thru: the host's own bytes, passed on
        // char may be signed, and 0x90 would then read as -112 and match no status below.
        const auto status = static_cast<unsigned char>(m.midiData[0]);
        const auto note = static_cast<unsigned char>(m.midiData[1]);
        const auto velocity = static_cast<unsigned char>(m.midiData[2]);
        // The whole byte is compared, channel bits included, so 0x91 fails.
        if (status != 0x90 && status != 0x80) fail("status byte", status);
        if (note > 127) fail("note number", note);
        // The lower bound of 1 holds for note-offs as well as note-ons.
        if (velocity < 1 || velocity > 127) fail("velocity", velocity, note);
        if (m.byteSize != static_cast<VstInt32>(sizeof(VstMidiEvent))) fail("byteSize", m.byteSize);
    }
    host().eventsSeen += list->numEvents;
}

::host::HostSettings quietSettings() {
    ::host::HostSettings s;
    s.record = false;
    return s;
}

}  // namespace

Host::Host() : ::host::Host(quietSettings()) {}

void Host::eventsHandedOver(const VstEvents* list) { checkEvents(list); }

void Host::automated(VstInt32 index, float) {
    if (!isValidParameter(index)) fail("automation of an unknown index", index);
}

Host& host() {
    // Built once, on the first call, and shared by later inputs.
    static Host h;
    return h;
}

audioMasterCallback hostCallback() {
    host();  // made on first use, on the fuzzing thread
    return ::host::Host::callback();
}

const std::filesystem::path& privateDataFolder() {
    // The initialiser runs once per process, and the process id in the name keeps parallel fuzzers
    // out of each other's files. The folders are made before useDataFolder() points the plug-in at
    // them.
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / ("tamborix-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f / "Corvinthal" / "Tamborix");
        useDataFolder(f);
        return f;
    }();
    return folder;
}

void fail(const char* what, long a, long b) {
    std::fprintf(stderr, "plug-in promise broken: %s (%ld, %ld)\n", what, a, b);
    std::abort();
}

void checkEffectState(AGain& fx) {
    auto in = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    if (!in(fx.detector.hitNote, 0, 127) || !in(fx.detector.ssNote, 0, 127)) fail("note field", fx.detector.hitNote, fx.detector.ssNote);
    // Each end is checked by itself, so a minimum of 100 with a maximum of 20 passes.
    if (!in(fx.detector.hitMin, 1, 127) || !in(fx.detector.hitMax, 1, 127)) fail("hit velocity range", fx.detector.hitMin, fx.detector.hitMax);
    if (!in(fx.detector.ssMin, 1, 127) || !in(fx.detector.ssMax, 1, 127)) fail("side-stick velocity range", fx.detector.ssMin, fx.detector.ssMax);
    if (fx.detector.eventCount < 0 || fx.detector.eventCount > kMaxQueuedEvents) fail("queue count", fx.detector.eventCount);
    if (fx.detector.halfCycleSamples < 0) fail("half-cycle counter", fx.detector.halfCycleSamples);
    if (fx.detector.samplesSinceNote < 0 || fx.detector.samplesSinceStroke < 0)
        fail("post-stroke clocks", fx.detector.samplesSinceNote, fx.detector.samplesSinceStroke);
    // NaN fails the negated comparison, while infinity passes it and is caught by isfinite. Zero
    // is allowed.
    if (!(fx.detector.samplesPerMs >= 0.0) || !std::isfinite(fx.detector.samplesPerMs)) fail("time base");
}

float specialValue(FuzzedDataProvider& in) {
    static const float kSpecial[] = {
        NAN,       -NAN,     INFINITY, -INFINITY, 0.0f,     -0.0f,  1e-40f,  -1e-40f, 1e-45f, FLT_MIN,
        FLT_MAX,   -FLT_MAX, 1e38f,    -1e38f,    1e20f,    -1e20f, 2.0f,    -1.0f,   1.0f,   0.5f,
        0.999f,    0.9995f,  1e-7f,    -1e-6f,    100.0f,   3e9f,   -3e9f,   0.06f,   0.07f,  127.0f,
    };
    // Both limits are inclusive, hence the -1: 30 entries give indices 0 to 29.
    return kSpecial[in.ConsumeIntegralInRange<size_t>(0, sizeof kSpecial / sizeof kSpecial[0] - 1)];
}

float parameterValue(FuzzedDataProvider& in) {
    // Half the draws (2 and 3) fall to the default and stay within 0 to 1.
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return specialValue(in);
        case 1: {
            uint32_t bits = in.ConsumeIntegral<uint32_t>();
            float v;
            // Keeps the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        default: return in.ConsumeProbability<float>();
    }
}

VstIntPtr sampleRateAnswer(FuzzedDataProvider& in) {
    static const VstIntPtr kRates[] = {8000, 11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000};
    // Six of the eight draws pick a usual rate; the others give any integer or one close to zero.
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: return in.ConsumeIntegral<VstIntPtr>();
        case 1: return in.ConsumeIntegralInRange<VstIntPtr>(-10, 10);
        default: return kRates[in.ConsumeIntegralInRange<size_t>(0, sizeof kRates / sizeof kRates[0] - 1)];
    }
}

void fillBlock(FuzzedDataProvider& in, float* x, int32_t frames) {
    const int mode = in.ConsumeIntegralInRange<int>(0, 4);
    switch (mode) {
        case 0:  // raw bit patterns, as long as the input lasts
            for (int32_t i = 0; i < frames; ++i) {
                // Once fewer than four bytes remain, the rest of the block is silence.
                uint32_t bits = in.remaining_bytes() >= 4 ? in.ConsumeIntegral<uint32_t>() : 0;
                std::memcpy(&x[i], &bits, sizeof(float));
            }
            break;
        case 1:
        case 2: {  // a decaying burst over a little noise: what a drum makes
            const float amplitude = in.ConsumeBool() ? specialValue(in) : 1.5f * in.ConsumeProbability<float>();
            const float period = 4.0f + 400.0f * in.ConsumeProbability<float>();
            // Dividing by the period ties the decay to the cycle: the burst falls to no less than
            // exp(-0.5), about 0.61, per cycle, whatever its pitch. The period is at least 4
            // samples, so it never divides by zero.
            const float decay = 0.5f * in.ConsumeProbability<float>() / period;
            const float noise = 0.01f * in.ConsumeProbability<float>();
            const float sign = in.ConsumeBool() ? 1.0f : -1.0f;
            const int32_t start = frames > 0 ? in.ConsumeIntegralInRange<int32_t>(0, frames - 1) : 0;
            uint32_t seed = in.ConsumeIntegral<uint32_t>();
            for (int32_t i = 0; i < frames; ++i) {
                // A small generator that relies on unsigned wrap-around; one four-byte seed
                // supplies noise for the whole block.
                seed = seed * 1664525u + 1013904223u;
                // The top 24 bits fit a float exactly and scale to between -0.5 and 0.5, so noise
                // of 0.01 stays within 0.005 of zero.
                float n = noise * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
                float t = static_cast<float>(i - start);
                // Before the start t is negative and the exponential would grow instead of decay.
                float burst = i < start ? 0.0f
                                        : sign * amplitude * std::exp(-decay * t) *
                                              std::sin(6.2831853f * t / period);
                x[i] = burst + n;
            }
            break;
        }
        case 3: {  // DC
            const float dc = in.ConsumeBool() ? specialValue(in) : in.ConsumeProbability<float>() - 0.5f;
            for (int32_t i = 0; i < frames; ++i) x[i] = dc;
            break;
        }
        default:
            for (int32_t i = 0; i < frames; ++i) x[i] = 0.0f;
            break;
    }
    // Without this the range 0 to frames - 1 below would be reversed, which the provider answers
    // by aborting.
    if (frames <= 0) return;
    const int injections = in.ConsumeIntegralInRange<int>(0, 3);
    for (int k = 0; k < injections; ++k) x[in.ConsumeIntegralInRange<int32_t>(0, frames - 1)] = specialValue(in);
}

void EventList::build(FuzzedDataProvider& in) {
    const int n = in.ConsumeIntegralInRange<int>(0, in.ConsumeBool() ? 8 : 200);
    // Sized in full before any address is taken: growing it later would move the slots and leave
    // the entries dangling. For the same reason a list is good only until the next build().
    slots.assign(static_cast<size_t>(n), Slot{});
    // Counted in 8-byte words: 200 events take 204, and an empty list still has four, enough for
    // the header and both declared pointers, which are then null.
    storage.assign(2 + static_cast<size_t>(n) + 2, 0);  // header, pointers, the declared two
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    VstEvent** entries = list->events;  // declared with two slots, really n
    for (int i = 0; i < n; ++i) {
        Slot& s = slots[static_cast<size_t>(i)];
        VstMidiEvent m{};
        const int kind = in.ConsumeIntegralInRange<int>(0, 9);
        m.type = kind < 6 ? kVstMidiType : (kind < 8 ? kVstSysExType : in.ConsumeIntegral<VstInt32>());
        m.byteSize = in.ConsumeBool() ? static_cast<VstInt32>(sizeof(VstMidiEvent)) : in.ConsumeIntegral<VstInt32>();
        m.deltaFrames = in.ConsumeBool() ? in.ConsumeIntegralInRange<VstInt32>(0, 511) : in.ConsumeIntegral<VstInt32>();
        m.flags = in.ConsumeIntegral<VstInt32>();
        for (char& c : m.midiData) c = static_cast<char>(in.ConsumeIntegral<uint8_t>());
        // Half the time the status is forced into 0x80 to 0x9F, note-off or note-on on any
        // channel; a random byte lands there once in eight.
        if (in.ConsumeBool()) m.midiData[0] = static_cast<char>(0x80 | in.ConsumeIntegralInRange<int>(0, 0x1F));
        m.noteOffVelocity = static_cast<char>(in.ConsumeIntegral<uint8_t>());
        m.reserved1 = static_cast<char>(in.ConsumeIntegral<uint8_t>());
        std::memcpy(s.bytes, &m, sizeof m);
        entries[i] = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : reinterpret_cast<VstEvent*>(s.bytes);
    }
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
        case 0: list->numEvents = 0; break;
        // Negating 1 to INT32_MAX cannot overflow, as negating INT32_MIN would.
        case 1: list->numEvents = -in.ConsumeIntegralInRange<VstInt32>(1, INT32_MAX); break;
        // A count below n leaves valid entries beyond the end that the plug-in is told about.
        case 2: list->numEvents = n > 0 ? in.ConsumeIntegralInRange<VstInt32>(0, n) : 0; break;
        default: list->numEvents = n; break;
    }
}

}  // namespace fuzz
