/*
 * Turns a note list into the bytes of a MIDI file. Each note becomes two messages with absolute
 * ticks; these are sorted, then written as deltas from the one before. Ticks are computed from the
 * rounded tempo that goes into the file, so a reader applying that tempo gets the intended times.
 * The track is built first because its header needs its length.
 */
#include "tools/render/midi_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace render {

namespace {

// MIDI files store numbers with the high byte first, whatever the machine's own order.
void put32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v & 0xFF));
}
// Collects 7-bit groups from the low end and emits them in reverse, with the top bit set on all
// but the last: 200 becomes 0x81 0x48. Ten bytes hold any 64-bit value.
void putVarLen(std::string& s, uint64_t v) {
    unsigned char bytes[10];
    int n = 0;
    bytes[n++] = static_cast<unsigned char>(v & 0x7F);
    while (v >>= 7) bytes[n++] = static_cast<unsigned char>(0x80 | (v & 0x7F));
    while (n) s.push_back(static_cast<char>(bytes[--n]));
}

// A delta time is a variable-length quantity of at most four bytes.
constexpr uint64_t kMaxDelta = 0x0FFFFFFF;

// The delta to `tick`; a longer gap than one delta can hold is bridged by
// empty text events, which carry no note and which every reader skips.
void putDeltaTo(std::string& track, int64_t& last, int64_t tick) {
    // A tick before the last one gives a gap of 0, since a delta cannot be negative.
    uint64_t gap = static_cast<uint64_t>(std::max<int64_t>(tick - last, 0));
    while (gap > kMaxDelta) {
        putVarLen(track, kMaxDelta);
        track += std::string("\xFF\x01\x00", 3);
        gap -= kMaxDelta;
    }
    putVarLen(track, gap);
    last = std::max(last, tick);
}

struct TimedMessage {
    int64_t tick;
    int order;  // note-offs before note-ons at the same tick
    unsigned char bytes[3];
};

}  // namespace

int automaticTicksPerQuarter(double sampleRate, double tempoBpm) {
    const double perQuarter = sampleRate * 60.0 / tempoBpm;
    // The upper bound keeps bit 15 of the header's division field clear; when set, it would mean
    // SMPTE time.
    return static_cast<int>(std::clamp(std::llround(perQuarter), 1LL, 32767LL));
}

uint32_t microsecondsPerQuarter(double tempoBpm) {
    // The tempo event has three bytes for this value. 120 bpm gives 500000.
    return static_cast<uint32_t>(std::clamp(std::llround(60000000.0 / tempoBpm), 1LL, 0xFFFFFFLL));
}

int64_t tickOfSample(int64_t sample, double sampleRate, uint32_t usPerQuarter, int ticksPerQuarter) {
    const long double seconds = static_cast<long double>(sample) / sampleRate;
    return static_cast<int64_t>(std::llround(seconds * 1000000.0L / usPerQuarter * ticksPerQuarter));
}

std::string midiFileBytes(const NoteList& notes, double sampleRate, const MidiFileSettings& settings,
                          const std::string& trackName) {
    const int ppq = settings.ticksPerQuarter > 0 ? settings.ticksPerQuarter
                                                 : automaticTicksPerQuarter(sampleRate, settings.tempoBpm);
    const uint32_t us = microsecondsPerQuarter(settings.tempoBpm);

    std::vector<TimedMessage> messages;
    messages.reserve(notes.size() * 2);
    for (const Note& n : notes) {
        const auto ch = static_cast<unsigned char>(n.channel & 0x0F);
        // Data bytes are 7 bits; a note-on of velocity 0 would be a note-off.
        const auto number = static_cast<unsigned char>(std::min<int>(n.note, 127));
        const auto velocity = static_cast<unsigned char>(std::clamp<int>(n.velocity, 1, 127));
        messages.push_back({tickOfSample(n.on, sampleRate, us, ppq), 1,
                            {static_cast<unsigned char>(0x90 | ch), number, velocity}});
        messages.push_back({tickOfSample(n.off, sampleRate, us, ppq), 0,
                            {static_cast<unsigned char>(0x80 | ch), number, 0}});
    }
    // The stable sort keeps messages with equal tick and order in note order.
    std::stable_sort(messages.begin(), messages.end(), [](const TimedMessage& a, const TimedMessage& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    std::string track;
    // The explicit length is needed because the text starts with a zero byte, the event's delta.
    track += std::string("\x00\xFF\x03", 3);
    // At most 127 bytes, so the length fits in one byte.
    const std::string name = trackName.substr(0, 127);
    putVarLen(track, name.size());
    track += name;
    track += std::string("\x00\xFF\x51\x03", 4);
    track.push_back(static_cast<char>((us >> 16) & 0xFF));
    track.push_back(static_cast<char>((us >> 8) & 0xFF));
    track.push_back(static_cast<char>(us & 0xFF));
    track += std::string("\x00\xFF\x58\x04\x04\x02\x18\x08", 8);
    int64_t last = 0;
    for (const TimedMessage& m : messages) {
        putDeltaTo(track, last, m.tick);
        track.append(reinterpret_cast<const char*>(m.bytes), 3);
    }
    track += std::string("\x00\xFF\x2F\x00", 4);

    std::string file = "MThd";
    put32(file, 6);
    put16(file, 0);  // format 0: one track
    put16(file, 1);
    put16(file, static_cast<uint16_t>(ppq));
    file += "MTrk";
    put32(file, static_cast<uint32_t>(track.size()));
    file += track;
    return file;
}

}  // namespace render
