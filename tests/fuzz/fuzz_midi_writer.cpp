// Arbitrary note lists through the MIDI file writer, read back by the tests'
// independent reader: every file must be a valid Standard MIDI File that
// holds each note at the tick of its sample.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "tests/tools/smf_reader.h"
#include "tools/render/midi_file.h"

namespace {

[[noreturn]] void fail(const char* what, long long a = 0, long long b = 0) {
    std::fprintf(stderr, "fuzz_midi_writer: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

using Event = std::tuple<int64_t, bool, int, int, int>;  // tick, on, channel, note, velocity

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const double rates[] = {8000, 22050, 44100, 48000, 96000, 192000, 384000};
    const double rate = in.PickValueInArray(rates);
    // At 20 BPM a quarter note lasts 3,000,000 microseconds, which still fits the three bytes of a
    // MIDI tempo event.
    const double tempo = in.ConsumeFloatingPointInRange<double>(20.0, 999.0);
    render::MidiFileSettings settings;
    settings.tempoBpm = tempo;
    // Zero leaves the resolution to the writer. 32767 is the largest value the header can hold as
    // ticks per quarter, because the top bit of that field selects SMPTE time.
    settings.ticksPerQuarter = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<int>(24, 32767);
    // Takes up to the renderer's limit of 2^32 frames.
    constexpr int64_t kLongest = int64_t{1} << 32;
    render::NoteList notes(in.ConsumeIntegralInRange<size_t>(0, 64));
    for (render::Note& n : notes) {
        // The short range crowds notes together so that they share ticks; the long one exercises
        // large tick numbers.
        n.on = in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(0, 100000)
                                : in.ConsumeIntegralInRange<int64_t>(0, kLongest);
        // A length of 0 is allowed, so a note can start and end on the same tick. The latest end
        // is 2^33, far inside 64 bits.
        n.off = n.on + in.ConsumeIntegralInRange<int64_t>(0, in.ConsumeBool() ? 5000 : kLongest);
        n.note = in.ConsumeIntegral<uint8_t>();
        n.velocity = in.ConsumeIntegral<uint8_t>();
        n.channel = in.ConsumeIntegral<uint8_t>();
        // Both pairs of times are equal, so the ticks expected below hold whichever pair is
        // written.
        n.pluginOn = n.on;
        n.pluginOff = n.off;
    }
    const std::string name = in.ConsumeRandomLengthString(300);
    const std::string bytes = render::midiFileBytes(notes, rate, settings, name);

    SmfFile f;
    std::string error;
    if (!readSmf(bytes, f, error)) {
        std::fprintf(stderr, "fuzz_midi_writer: %s\n", error.c_str());
        fail("the file does not read back");
    }
    // The resolution is worked out again here, since the header and every expected tick depend on
    // it.
    const int ppq = settings.ticksPerQuarter ? settings.ticksPerQuarter
                                             : render::automaticTicksPerQuarter(rate, tempo);
    if (f.format != 0 || f.tracks != 1 || f.division != ppq) fail("header", f.format, f.division);
    if (!f.endOfTrackSeen) fail("no end of track");
    if (f.tempos.size() != 1 || f.tempos[0] != render::microsecondsPerQuarter(tempo)) fail("tempo");
    std::vector<Event> expected, found;
    // Ticks are computed from the whole microseconds stored in the file, not from the exact tempo,
    // because a reader has only the stored value.
    const uint32_t us = render::microsecondsPerQuarter(tempo);
    for (const render::Note& n : notes) {
        // Out-of-range values are expected folded or limited: channel 200 becomes 8 and note 200
        // becomes 127. Velocity is raised to at least 1, since a note-on with velocity 0 means
        // note-off in MIDI.
        const int channel = n.channel & 0x0F, number = std::min<int>(n.note, 127);
        expected.emplace_back(render::tickOfSample(n.on, rate, us, ppq), true, channel, number,
                              std::clamp<int>(n.velocity, 1, 127));
        expected.emplace_back(render::tickOfSample(n.off, rate, us, ppq), false, channel, number, 0);
    }
    for (const SmfNote& e : f.events) found.emplace_back(e.tick, e.on, e.channel, e.note, e.velocity);
    // Sorting both sides makes the comparison independent of order while duplicates still have to
    // match in number.
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    if (expected != found) fail("the notes differ", static_cast<long long>(expected.size()), static_cast<long long>(found.size()));
    // Within a tick the note-offs come first, so a repeated note is not cut.
    int64_t lastTick = -1;
    bool onSeen = false;
    for (const SmfNote& e : f.events) {
        // The flag covers one tick only. This loop needs the order in the file, which is intact
        // because only the copy in found was sorted.
        if (e.tick != lastTick) onSeen = false;
        if (!e.on && onSeen) fail("a note-off after a note-on of the same tick", e.tick);
        onSeen |= e.on;
        lastTick = e.tick;
    }
    return 0;
}
