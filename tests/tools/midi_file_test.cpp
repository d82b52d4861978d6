// The MIDI file writer, read back with the independent reader.
#include <gtest/gtest.h>

#include <cmath>

#include "smf_reader.h"
#include "tools/render/midi_file.h"

using namespace render;

namespace {

Note note(int64_t on, int64_t off, uint8_t number, uint8_t velocity, uint8_t channel = 0) {
    Note n;
    n.pluginOn = n.on = on;
    n.pluginOff = n.off = off;
    n.note = number;
    n.velocity = velocity;
    n.channel = channel;
    n.kind = StrokeClass::Hit;
    return n;
}

SmfFile readBack(const std::string& bytes) {
    SmfFile f;
    std::string error;
    EXPECT_TRUE(readSmf(bytes, f, error)) << error;
    return f;
}

int64_t sampleOf(const SmfNote& n, double rate) { return std::llround(n.seconds * rate); }

}  // namespace

// Every sample time survives the file to the sample, at the rates and tempos
// a user meets; the default resolution is one tick per sample where that fits
// the format, and the nearest tick otherwise.
TEST(MidiFile, NoteTimesComeBackToTheSample) {
    struct Case {
        double rate, tempo;
        int64_t tolerance;  // samples: 0 where a tick is one sample, else the rounding of ticks
    } cases[] = {{44100, 120, 0}, {48000, 120, 0}, {44100, 97.3, 0}, {22050, 60, 0}, {96000, 120, 1}, {192000, 60, 3}};
    const int64_t times[] = {0, 1, 2205, 44099, 123457, 26460000 - 3};  // up to ten minutes
    for (const Case& c : cases) {
        NoteList notes;
        for (const int64_t t : times) notes.push_back(note(t, t + 2205, 38, 100));
        MidiFileSettings settings;
        settings.tempoBpm = c.tempo;
        const SmfFile f = readBack(midiFileBytes(notes, c.rate, settings, "take"));
        ASSERT_EQ(f.events.size(), notes.size() * 2);
        size_t k = 0;
        for (const SmfNote& e : f.events) {
            if (!e.on) continue;
            EXPECT_LE(std::llabs(sampleOf(e, c.rate) - times[k]), c.tolerance)
                << "rate " << c.rate << " tempo " << c.tempo << " ppq " << f.division << " sample " << times[k];
            ++k;
        }
        EXPECT_EQ(k, std::size(times));
    }
}

TEST(MidiFile, HeaderTempoAndNameAreThere) {
    MidiFileSettings settings;
    settings.tempoBpm = 90.0;
    const SmfFile f = readBack(midiFileBytes({note(100, 200, 37, 5, 9)}, 44100, settings, "snare.wav"));
    EXPECT_EQ(f.format, 0);
    EXPECT_EQ(f.tracks, 1);
    EXPECT_EQ(f.division, 29400);  // 44100 * 60 / 90 samples per quarter
    ASSERT_EQ(f.tempos.size(), 1u);
    EXPECT_EQ(f.tempos[0], 666667u);
    ASSERT_EQ(f.trackNames.size(), 1u);
    EXPECT_EQ(f.trackNames[0], "snare.wav");
    EXPECT_TRUE(f.endOfTrackSeen);
    ASSERT_EQ(f.events.size(), 2u);
    EXPECT_TRUE(f.events[0].on);
    EXPECT_EQ(f.events[0].channel, 9);
    EXPECT_EQ(f.events[0].note, 37);
    EXPECT_EQ(f.events[0].velocity, 5);
    EXPECT_FALSE(f.events[1].on);
}

// A coarse resolution rounds each time to its nearest tick, and a note that
// starts where the previous one of the same number ends is not swallowed:
// the note-off comes first at that tick.
TEST(MidiFile, CoarseTicksRoundAndKeepRetriggersApart) {
    MidiFileSettings settings;
    settings.ticksPerQuarter = 960;
    const NoteList notes = {note(0, 1000, 38, 90), note(1000, 3000, 38, 80), note(22059, 23000, 38, 70)};
    const SmfFile f = readBack(midiFileBytes(notes, 44100, settings, "t"));
    ASSERT_EQ(f.events.size(), 6u);
    const double tick = 0.5 / 960;
    for (const SmfNote& e : f.events) {
        bool near = false;
        for (const Note& n : notes)
            near |= std::fabs(e.seconds - (e.on ? n.on : n.off) / 44100.0) <= tick / 2 + 1e-9;
        EXPECT_TRUE(near) << e.tick;
    }
    // At the shared tick: the first note's off, then the second note's on.
    EXPECT_EQ(f.events[1].tick, f.events[2].tick);
    EXPECT_FALSE(f.events[1].on);
    EXPECT_TRUE(f.events[2].on);
}

TEST(MidiFile, AutomaticResolutionStaysInsideTheFormat) {
    EXPECT_EQ(automaticTicksPerQuarter(44100, 120), 22050);
    EXPECT_EQ(automaticTicksPerQuarter(48000, 120), 24000);
    EXPECT_EQ(automaticTicksPerQuarter(192000, 120), 32767);
    EXPECT_EQ(automaticTicksPerQuarter(8000, 999), 480);
}

TEST(MidiFile, NoNotesStillMakesAValidFile) {
    const SmfFile f = readBack(midiFileBytes({}, 44100, {}, ""));
    EXPECT_TRUE(f.events.empty());
    EXPECT_TRUE(f.endOfTrackSeen);
}

// A delta time holds at most 28 bits (four bytes). Longer silences are bridged
// with events that carry no note, so the file stays valid and every note keeps
// its exact tick; the independent reader refuses longer delta times.
TEST(MidiFile, SilencesLongerThanOneDeltaTimeStayValid) {
    constexpr int64_t kMaxDelta = 0x0FFFFFFF;
    struct Case {
        double rate, tempo;
        int ppq;
        std::vector<int64_t> onsets;  // samples
    } cases[] = {
        // At 44.1 kHz and 120 bpm a tick is a sample: gaps right at the limit.
        {44100, 120, 0, {kMaxDelta}},
        {44100, 120, 0, {kMaxDelta + 1}},
        {44100, 120, 0, {10, 10 + kMaxDelta, 10 + 3 * kMaxDelta + 2}},
        {44100, 120, 0, {int64_t{6150} * 44100}},           // about 6150 s at the defaults
        {44100, 999, 32767, {int64_t{600} * 44100}},        // 600 s at the finest resolution and fastest tempo
        {44100, 999, 32767, {0, int64_t{7200} * 44100}},    // two hours
    };
    for (const Case& c : cases) {
        NoteList notes;
        for (const int64_t t : c.onsets) notes.push_back(note(t, t + 2205, 38, 100));
        MidiFileSettings settings;
        settings.tempoBpm = c.tempo;
        settings.ticksPerQuarter = c.ppq;
        const std::string bytes = midiFileBytes(notes, c.rate, settings, "take");
        SmfFile f;
        std::string error;
        ASSERT_TRUE(readSmf(bytes, f, error)) << error << " at " << c.onsets.back();
        ASSERT_EQ(f.events.size(), notes.size() * 2);
        EXPECT_TRUE(f.endOfTrackSeen);
        const int ppq = c.ppq ? c.ppq : automaticTicksPerQuarter(c.rate, c.tempo);
        const uint32_t us = microsecondsPerQuarter(c.tempo);
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(f.events[2 * i].tick, tickOfSample(notes[i].on, c.rate, us, ppq)) << c.onsets.back();
            EXPECT_EQ(f.events[2 * i + 1].tick, tickOfSample(notes[i].off, c.rate, us, ppq)) << c.onsets.back();
        }
    }
}

// Data bytes have seven bits: a note number or velocity above 127 (or a
// note-on of velocity 0, which means a note-off) never reaches the file.
TEST(MidiFile, DataBytesStaySevenBits) {
    const NoteList notes = {note(0, 10, 200, 255), note(20, 30, 38, 0)};
    const SmfFile f = readBack(midiFileBytes(notes, 44100, MidiFileSettings{}, "take"));
    ASSERT_EQ(f.events.size(), 4u);
    EXPECT_EQ(f.events[0].note, 127);
    EXPECT_EQ(f.events[0].velocity, 127);
    EXPECT_TRUE(f.events[2].on);
    EXPECT_EQ(f.events[2].velocity, 1);
}
