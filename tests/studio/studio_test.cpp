// Tamborix Studio in a recording host: the same face as Tamborix FREE, the
// latency it reports, every note exactly that latency after its stroke's
// onset, and a delay line that neither loses nor doubles a note across block
// sizes, suspend, Reset and a change of rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "refine/refine_settings.h"
#include "studio_take.h"

namespace {

constexpr double kRate = 44100.0;

bool isNoteOn(const TimedBytes& e) { return (e.status & 0xF0) == 0x90 && e.data2 > 0; }

std::vector<TimedBytes> noteOns(const std::vector<TimedBytes>& events) {
    std::vector<TimedBytes> out;
    for (const TimedBytes& e : events)
        if (isNoteOn(e)) out.push_back(e);
    return out;
}

int64_t calibrationEnd() { return std::llround(shortDemo().calibrateSeconds * kRate); }

// The demo take as the renderer's --calibrate plays it: Auto Input off at
// the end of the calibration section.
std::vector<TimedBytes> studioEvents(const std::vector<int32_t>& blocks, const std::function<void(StudioRun&, int64_t)>& extra = {},
                                     std::vector<int64_t> cuts = {}) {
    StudioRun r;
    const int64_t end = calibrationEnd();
    cuts.push_back(end);
    r.run(withTail(shortDemoSignal(), kRate), blocks,
          [&](int64_t at) {
              if (at == end) r.fx->setParameter(kCalInput, 0.0f);
              if (extra) extra(r, at);
          },
          cuts);
    return timedBytes(r.host);
}

std::string text(AudioEffectX& fx, VstInt32 opcode, VstInt32 index = 0) {
    char buf[256] = {};
    fx.dispatcher(opcode, index, 0, buf, 0.0f);
    return buf;
}

}  // namespace

TEST(StudioFace, NamesItselfAndKeepsFreeParametersAndPrograms) {
    StudioRun studio;
    FakeHost freeHost;
    auto free = freeHost.makeEffect();
    AEffect* s = studio.fx->getAeffect();
    AEffect* f = free->getAeffect();
    EXPECT_EQ(s->uniqueID, fourCharCode('K', 'B', 'R', 'S'));
    EXPECT_EQ(f->uniqueID, fourCharCode('K', 'B', 'R', 'W'));
    EXPECT_EQ(text(*studio.fx, effGetEffectName), "Tamborix Studio");
    EXPECT_EQ(text(*studio.fx, effGetProductString), "Tamborix Studio");
    EXPECT_EQ(text(*studio.fx, effGetVendorString), "Corvinthal");
    EXPECT_EQ(s->numParams, 31);
    EXPECT_EQ(s->numParams, f->numParams);
    EXPECT_EQ(s->numPrograms, f->numPrograms);
    EXPECT_EQ(s->numInputs, f->numInputs);
    EXPECT_EQ(s->numOutputs, f->numOutputs);
    EXPECT_EQ(s->flags, f->flags);  // editor, replacing, programs as chunks or not: all as FREE's
    for (const char* can : {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent", "offline"}) {
        SCOPED_TRACE(can);
        EXPECT_EQ(studio.fx->dispatcher(effCanDo, 0, 0, const_cast<char*>(can), 0.0f),
                  free->dispatcher(effCanDo, 0, 0, const_cast<char*>(can), 0.0f));
    }
    for (VstInt32 p = 0; p < f->numPrograms; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(text(*studio.fx, effGetProgramNameIndexed, p), text(*free, effGetProgramNameIndexed, p));
        studio.fx->setProgram(p);
        free->setProgram(p);
        for (VstInt32 i = 0; i < f->numParams; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(text(*studio.fx, effGetParamName, i), text(*free, effGetParamName, i));
            EXPECT_EQ(text(*studio.fx, effGetParamLabel, i), text(*free, effGetParamLabel, i));
            EXPECT_EQ(text(*studio.fx, effGetParamDisplay, i), text(*free, effGetParamDisplay, i));
            EXPECT_EQ(studio.fx->getParameter(i), free->getParameter(i));
        }
    }
}

// The look-ahead in samples at each rate, reported before the first block,
// and told to the host when a new rate changes it.
TEST(StudioLatency, ReportedAtEveryRateAndAnnouncedWhenItChanges) {
    StudioRun r(44100.0);
    EXPECT_EQ(r.fx->getAeffect()->initialDelay, lookAheadSamples(44100.0));
    EXPECT_EQ(r.fx->latency(), lookAheadSamples(44100.0));
    EXPECT_EQ(r.host.countCalls(audioMasterIOChanged), 0u);
    struct Case {
        double rate;
        bool changes;
    };
    for (const Case c : {Case{48000.0, true}, Case{48000.0, false}, Case{96000.0, true}, Case{22050.0, true},
                         Case{192000.0, true}, Case{44100.0, true}, Case{44100.0, false}}) {
        SCOPED_TRACE(c.rate);
        const size_t before = r.host.countCalls(audioMasterIOChanged);
        r.fx->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
        r.host.sampleRateAnswer = static_cast<VstIntPtr>(c.rate);
        r.fx->dispatcher(effSetSampleRate, 0, 0, nullptr, static_cast<float>(c.rate));
        r.fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
        EXPECT_EQ(r.fx->getAeffect()->initialDelay, lookAheadSamples(c.rate));
        EXPECT_EQ(r.host.countCalls(audioMasterIOChanged) - before, c.changes ? 1u : 0u);
    }
}

// A rate that is no usable number gives the detector's fallback (44.1 kHz),
// one above its highest gives its highest: the refiner follows the detector's
// time base, and a take still runs through with every event inside its block.
TEST(StudioLatency, OddRatesFollowTheDetectorsTimeBase) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const float rate : {0.0f, -48000.0f, nan, inf, 1.0f, 8000.0f, 2.0e7f}) {
        SCOPED_TRACE(rate);
        StudioRun r;
        r.host.sampleRateAnswer = 0;  // the host does not say: the rate it set counts
        r.fx->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
        r.fx->dispatcher(effSetSampleRate, 0, 0, nullptr, rate);
        r.fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
        const double used = timeBaseFromRate(rate) * 1000.0;
        EXPECT_EQ(r.fx->getAeffect()->initialDelay, std::llround(StreamingRefiner::kDefaultLookAheadMs * used / 1000.0));
        std::vector<float> take(shortDemoSignal().begin(), shortDemoSignal().begin() + 88200);
        r.run(take, 1000);
        for (const HostEvent& e : r.host.events()) {
            EXPECT_GE(e.deltaFrames, 0);
            EXPECT_LT(e.deltaFrames, e.blockFrames);
        }
    }
}

// Every note is the refiner's decision, sent the latency after the onset it
// found: the same detector notes and audio through a refiner of its own give
// the same strokes, and those sit on the take's known strokes.
TEST(StudioNotes, EachNoteLeavesAtItsOnsetPlusTheLatency) {
    const std::vector<float> signal = withTail(shortDemoSignal(), kRate);
    // The take goes in blocks of 512, so Auto Input goes off at the first
    // block start at or after the calibration section's end; that sample ends
    // the section for Studio and for our own refiner alike.
    constexpr int64_t kBlock = 512;
    const int64_t end = (calibrationEnd() + kBlock - 1) / kBlock * kBlock;
    const auto switchOff = [&](AudioEffectX& fx, int64_t at) {
        if (at == end) fx.setParameter(kCalInput, 0.0f);
    };

    // Tamborix FREE's notes: what the detector decided.
    FakeHost freeHost;
    auto free = freeHost.makeEffect();
    for (size_t at = 0; at < signal.size(); at += kBlock) {
        switchOff(*free, static_cast<int64_t>(at));
        const size_t n = std::min<size_t>(kBlock, signal.size() - at);
        freeHost.process(*free, signal.data() + at, nullptr, static_cast<int32_t>(n));
    }
    // A refiner of our own, fed those notes and the audio as Studio feeds it,
    // with the settings Studio gives it (the program's after the section).
    StreamingRefiner own;
    own.prepare(kRate, StreamingRefiner::kDefaultLookAheadMs);
    std::vector<HostEvent> detectorNotes = freeHost.notesOn();
    std::vector<StreamStroke> strokes;
    StudioRun studio;
    size_t next = 0;
    for (size_t at = 0; at < signal.size(); at += kBlock) {
        switchOff(*studio.fx, static_cast<int64_t>(at));
        const size_t n = std::min<size_t>(kBlock, signal.size() - at);
        studio.host.process(*studio.fx, signal.data() + at, nullptr, static_cast<int32_t>(n));
        for (; next < detectorNotes.size() && detectorNotes[next].sample <= static_cast<int64_t>(at + n); ++next)
            own.addDetectorNote(detectorNotes[next].sample - 1, detectorNotes[next].data1 == 37);
        // The settings as the program has them once the detector ran the block.
        float values[kNumParams];
        for (int i = 0; i < kNumParams; ++i) values[i] = studio.fx->getParameter(i);
        RefineSettings s = settingsFromParameters(values, kNumParams);
        s.calibrationEnd = static_cast<int64_t>(at) >= end ? end : INT64_MAX;
        own.setSettings(s);
        own.process(signal.data() + at, n);
        StreamStroke st;
        while (own.popStroke(st)) strokes.push_back(st);
    }

    const int64_t latency = lookAheadSamples(kRate);
    const std::vector<TimedBytes> sent = noteOns(timedBytes(studio.host));
    ASSERT_EQ(sent.size(), strokes.size());
    size_t kept = 0;
    for (size_t i = 0; i < strokes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].time, strokes[i].onset + latency);
        EXPECT_EQ(sent[i].data1, strokes[i].sideStick ? 37 : 38);
        EXPECT_EQ(sent[i].data2, strokes[i].velocity);
        kept += strokes[i].detectorSample >= 0;
    }
    EXPECT_GT(kept, strokes.size() * 9 / 10);  // the detector's notes were there to keep

    // Moved back by the latency, each of the take's strokes has its note
    // within a millisecond of its onset.
    const std::vector<render::KnownStroke>& known = shortDemo().strokes;
    size_t onTime = 0;
    for (const render::KnownStroke& k : known) {
        int found = 0;
        for (const TimedBytes& e : sent)
            if (std::llabs(e.time - latency - k.onset) <= std::llround(0.001 * kRate)) ++found;
        onTime += found == 1;
    }
    EXPECT_EQ(onTime, known.size());
    EXPECT_EQ(sent.size(), known.size());
}

// The stream the host gets is the same, to the sample, whatever the blocks.
TEST(StudioDelayLine, SameEventsAtEveryBlockSize) {
    const std::vector<TimedBytes> reference = studioEvents({512});
    ASSERT_EQ(noteOns(reference).size(), shortDemo().strokes.size());
    const std::vector<std::vector<int32_t>> blockings = {{1}, {2}, {3}, {64}, {100}, {441}, {1000}, {1023}, {1024},
                                                         {4096}, {1, 4096, 7, 333, 2048, 5}, {4096, 1}};
    for (const auto& blocks : blockings) {
        SCOPED_TRACE(testing::PrintToString(blocks));
        EXPECT_EQ(studioEvents(blocks), reference);
    }
}

// Every block's events lie inside it, in time order.
TEST(StudioDelayLine, EventsLieInsideTheirBlockInOrder) {
    StudioRun r;
    r.run(withTail(shortDemoSignal(), kRate), std::vector<int32_t>{300, 4096, 17, 1024});
    const std::vector<HostEvent>& events = r.host.events();
    ASSERT_FALSE(events.empty());
    for (size_t i = 0; i < events.size(); ++i) {
        const HostEvent& e = events[i];
        EXPECT_GE(e.deltaFrames, 0);
        EXPECT_LT(e.deltaFrames, e.blockFrames);
        if (i > 0) {
            EXPECT_GE(e.sample, events[i - 1].sample);
        }
    }
}

// Switching the plug-in off and on again between blocks changes nothing of
// what it sends: the delay line and the refiner go on where they were.
TEST(StudioDelayLine, SuspendAndResumeChangeNothing) {
    const std::vector<TimedBytes> reference = studioEvents({512});
    for (int64_t at : std::vector<int64_t>{std::llround(2.0 * kRate), calibrationEnd() + 2000, calibrationEnd() + std::llround(1.5 * kRate)}) {
        SCOPED_TRACE(at);
        const auto suspend = [at](StudioRun& r, int64_t t) {
            if (t != at) return;
            r.fx->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
            r.fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
        };
        EXPECT_EQ(studioEvents({512}, suspend, {at}), reference);
    }
}

// Each of the take's strokes as one note, however the stream was interrupted.
void expectEachStrokeOnce(const std::vector<TimedBytes>& events, int64_t latency, int64_t skipFrom, int64_t skipTo) {
    const std::vector<TimedBytes> ons = noteOns(events);
    for (const render::KnownStroke& k : shortDemo().strokes) {
        if (k.onset >= skipFrom && k.onset < skipTo) continue;
        SCOPED_TRACE(k.onset);
        int found = 0;
        for (const TimedBytes& e : ons)
            if (std::llabs(e.time - latency - k.onset) <= std::llround(0.002 * kRate)) ++found;
        EXPECT_EQ(found, 1);
    }
    for (size_t i = 1; i < ons.size(); ++i) EXPECT_GT(ons[i].time - ons[i - 1].time, std::llround(0.02 * kRate));
}

// Reset restarts the detector and Auto Input but not the delay line: what
// was decided before goes out as it would have, and nothing is doubled.
TEST(StudioDelayLine, ResetLosesAndDoublesNothing) {
    const std::vector<TimedBytes> reference = studioEvents({512});
    const int64_t at = calibrationEnd() + std::llround(1.0 * kRate);
    const auto reset = [at](StudioRun& r, int64_t t) {
        if (t == at) r.fx->setParameter(kReset, 1.0f);
    };
    const std::vector<TimedBytes> events = studioEvents({512}, reset, {at});
    // Everything due before the Reset was decided before it.
    const auto before = [at](const std::vector<TimedBytes>& v) {
        std::vector<TimedBytes> out;
        for (const TimedBytes& e : v)
            if (e.time < at) out.push_back(e);
        return out;
    };
    EXPECT_EQ(before(events), before(reference));
    // The strokes near the Reset meet a detector that starts again.
    expectEachStrokeOnce(events, lookAheadSamples(kRate), at - std::llround(0.05 * kRate), at + std::llround(0.6 * kRate));
}

// A new rate: what the refiner held is decided before it starts again at the
// new rate, with the new latency.
TEST(StudioDelayLine, RateChangeLosesAndDoublesNothing) {
    const int64_t at = calibrationEnd() + std::llround(1.0 * kRate) + 300;
    const std::vector<TimedBytes> reference = studioEvents({512});
    const auto rate = [at](StudioRun& r, int64_t t) {
        if (t != at) return;
        r.fx->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
        r.host.sampleRateAnswer = 48000;
        r.fx->dispatcher(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        r.fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
        EXPECT_EQ(r.fx->getAeffect()->initialDelay, lookAheadSamples(48000.0));
        EXPECT_EQ(r.host.countCalls(audioMasterIOChanged), 1u);
    };
    const std::vector<TimedBytes> events = studioEvents({512}, rate, {at});
    // The strokes heard before the change come out once each, at their times.
    std::vector<TimedBytes> before, got;
    for (const TimedBytes& e : noteOns(reference))
        if (e.time - lookAheadSamples(kRate) < at) before.push_back(e);
    for (const TimedBytes& e : noteOns(events))
        if (e.time - lookAheadSamples(kRate) < at) got.push_back(e);
    EXPECT_EQ(got, before);
    // The take goes on at "48 kHz": the time base changed, but the strokes
    // after the change still each get one note. The latency in samples is
    // the new one.
    const int64_t newLatency = lookAheadSamples(48000.0);
    const std::vector<TimedBytes> ons = noteOns(events);
    for (const render::KnownStroke& k : shortDemo().strokes) {
        if (k.onset < at + std::llround(0.6 * kRate)) continue;
        SCOPED_TRACE(k.onset);
        int found = 0;
        for (const TimedBytes& e : ons)
            if (std::llabs(e.time - newLatency - k.onset) <= std::llround(0.002 * kRate)) ++found;
        EXPECT_EQ(found, 1);
    }
}

// MIDI thru keeps its place in the stream: the latency later, as it came,
// whatever the blocks (a long block's thru is held back across the pieces
// the detector runs it in).
TEST(StudioThru, PassesThroughTheLatencyLater) {
    const int64_t latency = lookAheadSamples(kRate);
    struct Thru {
        int64_t time;
        unsigned char status, data1, data2;
    };
    const Thru thru[] = {{2048, 0x90, 60, 100}, {3583, 0x80, 60, 0}, {4608 + 200, 0xB0, 7, 90}, {4608 + 201, 0xE0, 0, 64},
                         {8192 + 3000, 0x90, 61, 1}, {8192 + 4095, 0x80, 61, 0}};
    for (int32_t block : {1, 512, 4096}) {
        SCOPED_TRACE(block);
        StudioRun r;
        std::vector<float> silent(static_cast<size_t>(block), 0.0f);
        std::vector<VstMidiEvent> events;
        for (int64_t start = 0; start < 16384; start += block) {
            events.clear();
            for (const Thru& t : thru) {
                if (t.time < start || t.time >= start + block) continue;
                events.push_back(midiEvent(t.status, t.data1, t.data2, static_cast<VstInt32>(t.time - start)));
            }
            r.handMidi(events);
            r.host.process(*r.fx, silent.data(), nullptr, block);
        }
        const std::vector<TimedBytes> got = timedBytes(r.host);
        ASSERT_EQ(got.size(), std::size(thru));
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            const Thru& t = thru[i];
            EXPECT_EQ(got[i], (TimedBytes{t.time + latency, t.status, t.data1, t.data2}));
        }
    }
}

// Tamborix Studio keeps its own defaults file beside Tamborix FREE's.
TEST(StudioDefaults, SaveDefaultWritesItsOwnFile) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "studio-defaults";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path before = dataFolderInUse();
    useDataFolder(folder);
    {
        StudioRun r;
        r.fx->setParameter(kHitMin, 0.5f);
        r.fx->saveDefaults();
    }
    useDataFolder(before);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Corvinthal" / "Tamborix" / "TamborixStudio.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Corvinthal" / "Tamborix" / "TamborixFree.dat"));
    std::filesystem::remove_all(folder);
}

// MIDI thru at the most the detector passes in a block (29 events) in blocks
// of one sample fills the delay line within the latency. Whatever is dropped
// then, every note-on the host gets is ended by a note-off of its note.
TEST(StudioDelayLine, AFullLineSendsNoNoteWithoutItsEnd) {
    StudioRun r;
    const float silent[1] = {0.0f};
    std::vector<VstMidiEvent> events;
    int fullBlocks = 0;
    for (int block = 0; block < 4000; ++block) {
        events.clear();
        // For a while each block plays a new note and ends the one before,
        // and fills the rest of the queue with controller changes.
        if (block < 200) {
            events.push_back(midiEvent(0x90, block % 128, 100));
            if (block > 0) events.push_back(midiEvent(0x80, (block - 1) % 128, 0));
            while (events.size() < kMaxQueuedEvents) events.push_back(midiEvent(0xB0, 1, static_cast<int>(events.size())));
        } else if (block == 200) {
            events.push_back(midiEvent(0x80, (block - 1) % 128, 0));
        }
        r.handMidi(events);
        r.host.process(*r.fx, silent, nullptr, 1);
        fullBlocks += r.fx->delayedEvents() >= PendingEvents::kCapacity - 1;
    }
    EXPECT_GT(fullBlocks, 100);  // the line was full while notes came
    EXPECT_EQ(r.fx->delayedEvents(), 0);
    int sounding[128] = {};
    int notes = 0;
    for (const TimedBytes& e : timedBytes(r.host)) {
        if (e.status == 0x90) {
            ++sounding[e.data1];
            ++notes;
        }
        if (e.status == 0x80 && sounding[e.data1] > 0) --sounding[e.data1];
    }
    EXPECT_GT(notes, 20);
    for (int n = 0; n < 128; ++n) EXPECT_EQ(sounding[n], 0) << "note " << n << " hangs";
}
