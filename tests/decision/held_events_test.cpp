// Events not yet due are held back and handed over in the call of their own time
// in the block that contains it, with deltaFrames counted from that block's start.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numeric>

#include "support/detector_setup.h"
#include "support/fake_host.h"
#include "support/recording_editor.h"

namespace {

unsigned char status(const HostEvent& e) { return static_cast<unsigned char>(e.midi.midiData[0]) & 0xF0; }

// A signal whose meter rises at each of `positions` (impulses of growing size,
// all below the Auto Input gain's reach); the editor plays a note each time.
std::vector<float> risingImpulses(const std::vector<int>& positions, size_t length) {
    std::vector<float> s(length, 0.0f);
    float a = 0.0001f;
    for (int p : positions) {
        s[static_cast<size_t>(p)] = a;
        a += 0.0001f;
    }
    return s;
}

void runInBlocks(FakeHost& host, AGain& fx, const std::vector<float>& signal, const std::vector<int>& sizes) {
    size_t start = 0;
    for (size_t k = 0; start < signal.size(); ++k) {
        size_t n = std::min(signal.size() - start, static_cast<size_t>(sizes[k % sizes.size()]));
        host.process(fx, signal.data() + start, nullptr, static_cast<int32_t>(n));
        start += n;
    }
}

}  // namespace

TEST(HeldEvents, EveryEventInsideItsBlockAndNoteOffsFiftyMsLater) {
    const std::vector<std::vector<int>> blockPatterns = {{32}, {64}, {100}, {512}, {4096}, {17, 300, 1, 2048, 64, 5}};
    std::vector<int> positions;
    for (int p = 3; p < 30000; p += 611) positions.push_back(p);  // notes every 13.9 ms, overlapping note-offs
    positions.push_back(31);                                       // last sample of a 32-block
    std::sort(positions.begin(), positions.end());
    const auto signal = risingImpulses(positions, 36000);

    for (const auto& sizes : blockPatterns) {
        FakeHost host;
        auto fx = makeEditedEffect(host);
        int notes = 0;
        fx->recorder->onMeterRise = [&](float) { fx->detector.queueNote(40 + notes++ % 40, 100); };
        runInBlocks(host, *fx, signal, sizes);

        std::map<int, int64_t> onTime;
        int offs = 0;
        for (const auto& e : host.events()) {
            EXPECT_GE(e.midi.deltaFrames, 0);
            EXPECT_LT(e.midi.deltaFrames, e.blockFrames) << "block size " << sizes[0];
            const int note = e.midi.midiData[1];
            if (status(e) == 0x90) {
                onTime[note] = e.sample;
            } else {
                ASSERT_TRUE(onTime.count(note));
                EXPECT_EQ(e.sample - onTime[note], 2205) << "note " << note << " block size " << sizes[0];
                ++offs;
            }
        }
        EXPECT_EQ(static_cast<int>(positions.size()), notes);
        EXPECT_EQ(offs, notes) << "block size " << sizes[0];
        // Each note-on sits where its sample was.
        std::vector<int64_t> ons;
        for (const auto& e : host.events())
            if (status(e) == 0x90) ons.push_back(e.sample);
        EXPECT_EQ(ons, std::vector<int64_t>(positions.begin(), positions.end()));
    }
}

TEST(HeldEvents, HandedOverInTheBlockThatContainsTheirTime) {
    FakeHost host;
    auto fx = host.makeEffect();
    host.process(*fx, nullptr, nullptr, 1000);
    // A note-on on the last position of a 1000-sample block lies one past its end.
    DetectorState::edit(fx->detector, [](DetectorState& s) { s.blockPos = 1000; });
    fx->detector.queueNote(38, 90);
    fx->sendQueuedEvents();
    EXPECT_EQ(host.sendCalls(), 0);

    host.process(*fx, nullptr, nullptr, 2000);  // holds 1000 + 2205: not yet
    ASSERT_EQ(host.events().size(), 1u);
    EXPECT_EQ(host.events()[0].midi.deltaFrames, 0);
    EXPECT_EQ(host.events()[0].sample, 1000);
    host.process(*fx, nullptr, nullptr, 100);
    host.process(*fx, nullptr, nullptr, 4096);
    ASSERT_EQ(host.events().size(), 2u);
    EXPECT_EQ(host.events()[1].blockStart, 3100);
    EXPECT_EQ(host.events()[1].midi.deltaFrames, 1000 + 2205 - 3100);
    EXPECT_EQ(host.events()[1].sendCall, 2);
}

TEST(HeldEvents, DueEventsGoOutInTheCallOfTheirOwnTime) {
    FakeHost host;
    auto fx = makeEditedEffect(host);
    std::vector<float> signal(4096, 0.0f);
    signal[100] = 0.001f;
    fx->recorder->onMeterRise = [&](float) { fx->detector.queueNote(38, 100); };
    host.process(*fx, signal.data(), nullptr, 2048);  // note-off due at 2305
    // MIDI thru for the next block, earlier than the due note-off.
    VstMidiEvent cc{kVstMidiType, 32, 5, 0, 0, 0, {char(0xB0), 7, 100, 0}, 0, 0, 0, 0};
    VstEvents list{1, 0, {reinterpret_cast<VstEvent*>(&cc), nullptr}};
    fx->processEvents(&list);
    host.clear();
    host.process(*fx, signal.data() + 2048, nullptr, 2048);
    ASSERT_EQ(host.sendCalls(), 2);
    ASSERT_EQ(host.events().size(), 2u);
    EXPECT_EQ(host.events()[0].midi.deltaFrames, 5);
    EXPECT_EQ(host.events()[0].sendCall, 1);
    EXPECT_EQ(host.events()[1].midi.deltaFrames, 2305 - 2048);
    EXPECT_EQ(host.events()[1].sendCall, 2);
}

TEST(HeldEvents, SuspendSendsThemAtTheNextBlock) {
    FakeHost host;
    auto fx = host.makeEffect();
    fx->detector.queueNote(38, 90);
    host.process(*fx, nullptr, nullptr, 64);  // note-off held for 2205
    fx->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
    fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    host.clear();
    host.process(*fx, nullptr, nullptr, 64);
    ASSERT_EQ(host.events().size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(host.events()[0].midi.midiData[0]), 0x80);
    EXPECT_EQ(host.events()[0].midi.deltaFrames, 0);
    EXPECT_EQ(host.events()[0].sendCall, 1);
}

TEST(HeldEvents, ResetReleasesThoseHeldBeforeItOnly) {
    FakeHost host;
    auto fx = makeEditedEffect(host);
    int rises = 0;
    fx->recorder->onMeterRise = [&](float) {
        if (rises++ == 0) fx->detector.queueNote(38, 90);
        else fx->detector.queueNote(40, 90);
    };
    std::vector<float> signal(8192, 0.0f);
    signal[10] = 0.001f;   // note 38 in the first block
    signal[300] = 0.002f;  // note 40 in the second block, after the reset
    host.process(*fx, signal.data(), nullptr, 256);
    fx->setParameter(kReset, 1.0f);  // served at the first sample of the next block
    host.clear();
    host.process(*fx, signal.data() + 256, nullptr, 256);
    host.process(*fx, signal.data() + 512, nullptr, 256);
    std::vector<std::pair<int, int64_t>> offs;
    for (const auto& e : host.events())
        if (status(e) == 0x80) offs.emplace_back(e.midi.midiData[1], e.sample);
    ASSERT_GE(offs.size(), 1u);
    EXPECT_EQ(offs[0], (std::pair<int, int64_t>{38, 512}));  // first sample of the block after the reset
    host.process(*fx, signal.data() + 768, nullptr, 4096);
    offs.clear();
    for (const auto& e : host.events())
        if (status(e) == 0x80) offs.emplace_back(e.midi.midiData[1], e.sample);
    ASSERT_EQ(offs.size(), 2u);
    EXPECT_EQ(offs[1], (std::pair<int, int64_t>{40, 300 + 2205}));
}

TEST(HeldEvents, ResetInsideABlockKeepsEventTimesFromTheBlockStart) {
    FakeHost host;
    auto fx = makeEditedEffect(host);
    int rises = 0;
    fx->recorder->onMeterRise = [&](float) {
        if (rises++ == 0) fx->setParameter(kReset, 1.0f);  // served in this very sample
        else fx->detector.queueNote(38, 90);
    };
    std::vector<float> signal(512, 0.0f);
    signal[5] = 0.001f;
    signal[20] = 0.002f;
    host.process(*fx, signal.data(), nullptr, 512);
    ASSERT_EQ(rises, 2);
    auto ons = host.notesOn();
    ASSERT_EQ(ons.size(), 1u);
    EXPECT_EQ(ons[0].midi.deltaFrames, 20);
}

TEST(HeldEvents, FullStoreSendsEarlyInsteadOfLosing) {
    FakeHost host;
    auto fx = host.makeEffect();
    host.process(*fx, nullptr, nullptr, 16);
    int queued = 0;
    // Far more note-offs than the store holds, queued block after block.
    for (int block = 0; block < 200 && queued < PendingEvents::kCapacity + 100; ++block) {
        for (int k = 0; k < 14; ++k, ++queued) fx->detector.queueDiagnostic(1, 50, 0);
        host.process(*fx, nullptr, nullptr, 1);
    }
    host.process(*fx, nullptr, nullptr, 8192);
    int ons = 0, offs = 0;
    for (const auto& e : host.events()) {
        EXPECT_LT(e.midi.deltaFrames, e.blockFrames);
        (status(e) == 0x90 ? ons : offs) += 1;
    }
    EXPECT_EQ(ons, queued);
    EXPECT_EQ(offs, queued);
}

namespace {
VstMidiEvent tagged(int tag) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.midiData[0] = static_cast<char>(0x80);
    e.midiData[1] = static_cast<char>(tag);
    return e;
}
std::vector<std::pair<int, int>> take(PendingEvents& store, int64_t reach, int64_t blockStart) {
    static VstMidiEvent out[PendingEvents::kCapacity];
    std::vector<std::pair<int, int>> got;  // tag, deltaFrames
    const int n = store.anyDueBy(reach) ? store.takeDue(reach, blockStart, out) : 0;
    for (int i = 0; i < n; ++i) got.emplace_back(out[i].midiData[1], out[i].deltaFrames);
    return got;
}
using Got = std::vector<std::pair<int, int>>;
}  // namespace

TEST(PendingEventsStore, HandsOverInTimeOrderAndEqualTimesInTheOrderHeld) {
    auto store = std::make_unique<PendingEvents>();
    const std::pair<int, int64_t> held[] = {{1, 50}, {2, 10}, {3, 50}, {4, 30}, {5, 10}};
    for (const auto& [tag, time] : held) ASSERT_TRUE(store->hold(tagged(tag), time));
    EXPECT_EQ(take(*store, 9, 0), Got{});
    EXPECT_EQ(take(*store, 10, 0), (Got{{2, 10}, {5, 10}}));
    EXPECT_EQ(take(*store, 49, 0), (Got{{4, 30}}));
    EXPECT_EQ(take(*store, 100, 0), (Got{{1, 50}, {3, 50}}));
    EXPECT_EQ(store->size(), 0);
}

// Released to a block's start: those past the block go at its first sample,
// among the others of that time in the order they were held; those inside it
// at their own time; those held after the release keep theirs.
TEST(PendingEventsStore, ReleasedOnesPastTheBlockGoAtItsStartInTheOrderHeld) {
    auto store = std::make_unique<PendingEvents>();
    store->hold(tagged(1), 100);   // the block's first sample
    store->hold(tagged(2), 5000);  // far past the block
    store->hold(tagged(3), 150);   // inside the block
    store->releaseAllFrom(100);
    store->hold(tagged(4), 100);
    store->hold(tagged(5), 6000);
    store->startBlock(100, 64);
    EXPECT_EQ(take(*store, 101, 100), (Got{{1, 0}, {2, 0}, {4, 0}}));
    EXPECT_EQ(take(*store, 149, 100), Got{});
    EXPECT_EQ(take(*store, 163, 100), (Got{{3, 50}}));
    EXPECT_EQ(store->size(), 1);
    EXPECT_FALSE(store->anyDueBy(5999));
    EXPECT_EQ(take(*store, 6000, 6000), (Got{{5, 0}}));
}

// Taking from the front and holding at the back never runs out of room while
// fewer than kCapacity events are held.
TEST(PendingEventsStore, RoomIsReusedAsEventsGoOut) {
    auto store = std::make_unique<PendingEvents>();
    int64_t t = 0;
    for (int round = 0; round < 5 * PendingEvents::kCapacity; ++round, ++t) {
        ASSERT_TRUE(store->hold(tagged(round & 0x7F), t + 100)) << "round " << round;
        if (t >= 100) {
            ASSERT_EQ(take(*store, t, t).size(), 1u);
        }
    }
    EXPECT_EQ(store->size(), 100);
    for (int i = store->size(); i < PendingEvents::kCapacity; ++i) ASSERT_TRUE(store->hold(tagged(0), t + 200));
    EXPECT_FALSE(store->hold(tagged(0), t + 200));
}

// Releases one after another, each served in the first block that starts at
// or after its time and never before: blocks in between release nothing, and
// events held after a release (or once the store ran empty) wait for the
// next one.
TEST(PendingEventsStore, EachReleaseGoesOutInTheFirstBlockFromItsTime) {
    auto store = std::make_unique<PendingEvents>();
    auto block = [&](int64_t start) {
        store->startBlock(start, 64);
        return take(*store, start + 63, start);
    };
    store->hold(tagged(1), 5000);
    EXPECT_EQ(block(0), Got{});
    store->releaseAllFrom(128);
    store->hold(tagged(2), 8000);
    store->releaseAllFrom(320);  // 2 from there; 1 keeps the earlier time
    EXPECT_EQ(block(64), Got{});
    EXPECT_EQ(block(128), (Got{{1, 0}}));
    store->hold(tagged(3), 9000);
    store->hold(tagged(4), 200);
    EXPECT_EQ(block(192), (Got{{4, 8}}));
    store->releaseAllFrom(600);  // 3 from there; 2 keeps the earlier time
    EXPECT_EQ(block(256), Got{});
    EXPECT_EQ(block(320), (Got{{2, 0}}));
    EXPECT_EQ(block(576), Got{});
    EXPECT_EQ(block(640), (Got{{3, 0}}));
    EXPECT_EQ(store->size(), 0);
    store->hold(tagged(5), 20000);
    store->releaseAllFrom(720);
    EXPECT_EQ(block(704), Got{});
    store->hold(tagged(6), 30000);
    EXPECT_EQ(block(768), (Got{{5, 0}}));
    EXPECT_EQ(block(832), Got{});
    EXPECT_EQ(store->size(), 1);
    store->releaseAllFrom(0);  // a time already past: the next block
    EXPECT_EQ(block(896), (Got{{6, 0}}));
}
