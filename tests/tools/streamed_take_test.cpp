// The note stages from what was gathered while the take streamed past: the
// same notes as from the whole take in memory, however the take arrives in
// pieces; and the kept windows hold the take's own samples, whatever order
// they were asked for in.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/tools/refine_fixtures.h"
#include "tools/render/onset_align.h"
#include "tools/render/refine/refine.h"
#include "tools/render/take_features.h"

using namespace refine_fixtures;

namespace {

// A busy take: a fast run on a ringing head, a ghost note under its ring,
// side-sticks, a flam and a stroke in the take's last milliseconds.
Take busyTake() {
    Take t{2.0};
    // Strokes 70 ms apart from 0.10 s to 0.59 s, their levels cycling through 0.3, 0.35 and 0.4.
    for (int i = 0; i < 8; ++i) t.hit(0.10 + 0.07 * i, 0.3 + 0.05 * (i % 3), 20 + i);
    t.hit(0.80, 0.7, 31);
    t.hit(0.86, 0.05, 32);
    t.sideStick(1.10, 0.4);
    t.sideStick(1.30, 0.2);
    t.tightHit(1.50, 0.5, 33);
    t.tightHit(1.525, 0.35, 34);
    t.rimShot(1.70, 0.6, 35);
    t.hit(1.995, 0.5, 36);
    return t;
}

// Reports only 8 of the 16 strokes in busyTake, each 178 samples late, so the refinement has both
// times to correct and strokes to add. Comparing s with 1.10 exactly is sound because both come
// from the same literal; the side-stick at 1.30 is deliberately left unmarked by it.
std::vector<PluginNote> heardNotes() {
    std::vector<PluginNote> notes;
    for (double s : {0.10, 0.17, 0.31, 0.80, 1.10, 1.30, 1.50, 1.70}) notes.push_back({at(s) + 178, s == 1.10, 90});
    return notes;
}

void expectSame(const std::vector<RefinedNote>& a, const std::vector<RefinedNote>& b) {
    // ASSERT leaves only this helper, not the calling test, but it keeps the loop from indexing
    // past the shorter list.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].sample, b[i].sample);
        EXPECT_EQ(a[i].sideStick, b[i].sideStick);
        EXPECT_EQ(a[i].velocity, b[i].velocity);
        // Comparing bytes demands the same bit pattern, which is stricter than ==: 0.0 and -0.0
        // would differ.
        EXPECT_EQ(std::memcmp(&a[i].level, &b[i].level, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&a[i].brightness, &b[i].brightness, sizeof(double)), 0);
        EXPECT_EQ(a[i].pluginNote, b[i].pluginNote);
    }
}

void expectSameCandidates(const RefineReport& a, const RefineReport& b) {
    ASSERT_EQ(a.candidates.size(), b.candidates.size());
    for (size_t i = 0; i < a.candidates.size(); ++i) {
        EXPECT_EQ(a.candidates[i].onset, b.candidates[i].onset);
        EXPECT_EQ(a.candidates[i].brightness, b.candidates[i].brightness);
    }
}

// The result from the whole take in memory is the reference. The same audio then goes through two
// streams in pieces of several sizes, and both must lead to identical notes; the second stream
// also serves the comparison of candidates.
TEST(StreamedTake, RefinementAsFromTheWholeTakeHoweverItArrives) {
    const Take take = busyTake();
    const std::vector<PluginNote> notes = heardNotes();
    RefineReport whole;
    whole.wantCandidates = true;
    const auto expected = refineNotes(take.audio.data(), take.audio.size(), kRate, notes, {}, &whole);
    // The plug-in notes number eight, so at least ten results show that the refinement added
    // strokes and the comparisons below cover added notes too.
    ASSERT_GE(expected.size(), 10u);
    for (const size_t piece : {size_t{1}, size_t{21}, size_t{512}, size_t{3000}, take.audio.size()}) {
        SCOPED_TRACE(piece);
        // Both streams are built anew for each piece size, since finish() closes a take. Only the
        // one created with `true` is used with a report that wants candidates.
        RefineTakeStream stream(kRate), everyCandidate(kRate, {}, true);
        for (size_t at = 0; at < take.audio.size(); at += piece) {
            stream.feed(take.audio.data() + at, std::min(piece, take.audio.size() - at));
            everyCandidate.feed(take.audio.data() + at, std::min(piece, take.audio.size() - at));
        }
        const RefineTake streamed = stream.finish();
        // Not the whole take: the candidates' windows, in this busy take
        // with those of the soft rises 60 to 110 ms after a stroke.
        EXPECT_LT(streamed.audio.keptSamples(), take.audio.size() * 3 / 5);
        expectSame(refineNotes(streamed, kRate, notes, {}), expected);
        RefineReport report;
        report.wantCandidates = true;
        expectSame(refineNotes(everyCandidate.finish(), kRate, notes, {}, &report), expected);
        expectSameCandidates(report, whole);
    }
}

// A replay of the take in pieces of `piece` samples, with `extra` samples
// more (or fewer, when negative) than the take has.
ReplayAccess::Replay replayOf(const std::vector<float>& audio, size_t piece, long extra = 0) {
    // The audio is captured by reference, so the vector must outlive the returned replay. A piece
    // of 0 would never advance the loop.
    return [&audio, piece, extra](const ReplayAccess::Sink& sink, std::string&) {
        std::vector<float> x(audio);
        // The sum is done in signed arithmetic so that a negative `extra` can shorten the copy: -1
        // drops the last sample, while 1 appends one of value 0.25.
        x.resize(static_cast<size_t>(static_cast<long>(x.size()) + extra), 0.25f);
        for (size_t at = 0; at < x.size(); at += piece) sink(x.data() + at, std::min(piece, x.size() - at));
        return true;
    };
}

TEST(StreamedTake, RefinementFromASecondReadAsFromTheWholeTake) {
    const Take take = busyTake();
    const std::vector<PluginNote> notes = heardNotes();
    RefineReport whole;
    whole.wantCandidates = true;
    const auto expected = refineNotes(take.audio.data(), take.audio.size(), kRate, notes, {}, &whole);
    // This stream keeps envelopes but no samples, which the check on audio.empty() confirms.
    // Whatever the refinement needs from the audio itself must therefore come through the
    // ReplayAccess below.
    RefineTakeStream stream = RefineTakeStream::envelopesOnly(kRate);
    for (size_t at = 0; at < take.audio.size(); at += 700) stream.feed(take.audio.data() + at, std::min<size_t>(700, take.audio.size() - at));
    const RefineTake envelopes = stream.finish();
    EXPECT_TRUE(envelopes.audio.empty());
    for (const size_t piece : {size_t{1}, size_t{21}, size_t{4096}, take.audio.size()}) {
        SCOPED_TRACE(piece);
        // The expected sample count comes from the first pass, which is how a second read of
        // another length can be noticed. A new access per piece size keeps one run's error state
        // out of the next.
        ReplayAccess reread(envelopes.count, refineSampleReach(kRate), replayOf(take.audio, piece));
        RefineReport report;
        report.wantCandidates = true;
        expectSame(refineNotes(envelopes, reread, kRate, notes, {}, &report), expected);
        EXPECT_EQ(reread.error(), "");
        expectSameCandidates(report, whole);
    }
}

TEST(StreamedTake, ASecondReadThatDiffersIsAnError) {
    const Take take = busyTake();
    RefineTakeStream stream = RefineTakeStream::envelopesOnly(kRate);
    stream.feed(take.audio.data(), take.audio.size());
    const RefineTake envelopes = stream.finish();
    struct Case {
        const char* what;
        ReplayAccess::Replay replay;
        // The text the reported error must begin with; anything after it is left open.
        const char* error;
    };
    const Case cases[] = {
        {"one sample short", replayOf(take.audio, 512, -1), "the file changed while it was rendered"},
        {"one sample more", replayOf(take.audio, 512, 1), "the file changed while it was rendered"},
        {"a read error", [](const ReplayAccess::Sink&, std::string& error) { return error = "read error: gone", false; },
         "read error: gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayAccess reread(envelopes.count, refineSampleReach(kRate), c.replay);
        // The refinement has to run before error() is looked at, as it is what sets off the second
        // read. A failed read must give no notes at all, not those finished up to that point.
        EXPECT_TRUE(refineNotes(envelopes, reread, kRate, heardNotes(), {}).empty());
        EXPECT_EQ(reread.error().substr(0, std::strlen(c.error)), c.error);
    }
}

host::CapturedEvent noteOn(int64_t sample) {
    host::CapturedEvent e;
    e.sample = sample;
    e.type = 1;
    e.status = 0x90;
    e.data1 = 38;
    e.data2 = 100;
    return e;
}

// Checks only what the alignment may change: start, end and the aligned flag.
void expectSameOnsets(const render::NoteList& got, const render::NoteList& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].on, expected[i].on);
        EXPECT_EQ(got[i].off, expected[i].off);
        EXPECT_EQ(got[i].aligned, expected[i].aligned);
    }
}

// Aligns the same notes in three ways: with the whole take in memory as the reference, from the
// windows a TakeFeatureStream kept, and from a second read. All must agree, and a failing second
// read must leave the notes untouched.
TEST(StreamedTake, AlignmentAsFromTheWholeTake) {
    const Take take = busyTake();
    // Decisions as the plug-in hands them over, one past the take's end among them.
    const std::vector<int64_t> decided = {at(0.104), at(0.175), at(0.31) + 3, at(0.805), at(1.104), at(1.504),
                                          at(1.53), static_cast<int64_t>(take.audio.size()) + 40};
    render::NoteList notes;
    for (int64_t d : decided) {
        render::Note n;
        // Each note starts one sample after its decision. The captured events further down use the
        // same d + 1, so the windows kept for them belong to these notes.
        n.pluginOn = n.on = d + 1;
        n.pluginOff = n.off = d + 1 + at(0.05);
        n.kind = render::StrokeClass::Hit;
        notes.push_back(n);
    }
    render::NoteList expected = notes;
    render::alignOnsets(take.audio, kRate, expected);
    // Guards against an empty success: if few notes were aligned, results that merely stayed put
    // would also match. Six of eight leaves room for the decision past the end.
    ASSERT_GE(std::count_if(expected.begin(), expected.end(), [](const render::Note& n) { return n.aligned; }), 6);

    host::Capture capture;
    for (const size_t piece : {size_t{1}, size_t{64}, size_t{4096}}) {
        SCOPED_TRACE(piece);
        // The capture is shared by all piece sizes, so the last run's events must go before a new
        // stream looks at it.
        capture.events.clear();
        render::TakeFeatureStream stream(kRate, {false, true, false});
        // Index of the first decision not yet handed over. Walking it forward works only because
        // `decided` is in ascending order.
        size_t next = 0;
        for (size_t at = 0; at < take.audio.size(); at += piece) {
            const size_t n = std::min(piece, take.audio.size() - at);
            stream.feed(take.audio.data() + at, n);
            // Each event reaches the capture in the block that holds its time.
            while (next < decided.size() && decided[next] + 1 < static_cast<int64_t>(at + n))
                capture.events.push_back(noteOn(decided[next++] + 1));
            // Called after every feed, with the events of that block already in the capture. With
            // pieces of 4096 the first call sees the events at samples 0 to 4095.
            stream.eventsSeen(capture);
        }
        while (next < decided.size()) capture.events.push_back(noteOn(decided[next++] + 1));
        // The decision past the take's end fits no block, so it is added after the loop and
        // reaches the stream only through the capture given here.
        const render::TakeFeatures features = stream.finish(capture);
        EXPECT_LT(features.decisions.keptSamples(), take.audio.size());
        render::NoteList got = notes;
        render::alignOnsets(features.decisions, features.frames, kRate, got);
        expectSameOnsets(got, expected);
    }
    // From a second read of the take, however it arrives; from a read that
    // fails, the notes stay where the plug-in put them.
    const auto size = static_cast<int64_t>(take.audio.size());
    int64_t first = 0, end = 0;
    // Fills first and end by reference. Their distance, the full width of the window, is then
    // passed as the reach, which a ReplayAccess grants on both sides of a moment.
    render::alignWindow(kRate, 0, 1, first, end);
    for (const size_t piece : {size_t{1}, size_t{64}, size_t{4096}, take.audio.size()}) {
        SCOPED_TRACE(piece);
        ReplayAccess reread(take.audio.size(), end - first, replayOf(take.audio, piece));
        render::NoteList got = notes;
        render::alignOnsets(reread, size, kRate, got);
        EXPECT_EQ(reread.error(), "");
        expectSameOnsets(got, expected);
    }
    ReplayAccess shorter(take.audio.size(), end - first, replayOf(take.audio, 64, -1));
    render::NoteList got = notes;
    render::alignOnsets(shorter, size, kRate, got);
    EXPECT_NE(shorter.error(), "");
    // Compared with the original notes, not the aligned ones: a read one sample short must not
    // leave some notes moved and others not.
    expectSameOnsets(got, notes);
}

// Each measurement of a second read sees the take's own samples within its
// reach, however the read arrives and in whatever order the moments come;
// each is made once.
TEST(ReplayAccessTest, EachMomentSeesItsReach) {
    std::vector<float> x(50000);
    // A ramp gives every index its own value, and steps of 0.25 are exact in float here, so a span
    // shifted by even one sample fails the equality check.
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i) * 0.25f - 3.0f;
    const int64_t reach = 700, n = static_cast<int64_t>(x.size());
    // Unsorted on purpose, with a duplicate (12), both ends of the take, neighbours (29999 and
    // 30000) and moments whose reach is cut off by the start or the end.
    const std::vector<int64_t> moments = {40000, 0, 12, 12, 25000, n - 1, 699, 30000, 29999, n - 600};
    for (const size_t piece : {size_t{1}, size_t{333}, size_t{8192}, x.size()}) {
        SCOPED_TRACE(piece);
        ReplayAccess reread(x.size(), reach, replayOf(x, piece));
        // Counted by index rather than by moment, so the two entries of 12 must each be visited
        // once.
        std::vector<int> seen(moments.size(), 0);
        ASSERT_TRUE(reread.visit(moments, [&](size_t i, const SampleSpan& span) {
            ++seen[i];
            // The reach is clamped to the take: moment 699 needs 0 to 1400, and n - 600 = 49400
            // needs 48700 to 50000, the upper bounds being exclusive.
            const int64_t from = std::max<int64_t>(0, moments[i] - reach), to = std::min(n, moments[i] + reach + 1);
            ASSERT_TRUE(span.holds(from, to)) << moments[i] << ": " << span.begin << " to " << span.end;
            for (int64_t j = from; j < to; ++j) ASSERT_EQ(span[j], x[static_cast<size_t>(j)]) << j;
        }));
        EXPECT_EQ(seen, std::vector<int>(moments.size(), 1));
    }
}

// Windows asked for in any order within the history: each kept sample is
// the take's own, and the windows never overlap.
TEST(SampleWindows, KeepTheTakesOwnSamplesInAnyOrder) {
    std::vector<float> x(20000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i) * 0.5f + 1.0f;
    struct Request {
        int64_t fedBefore, from, to;  // after this much is fed, keep [from, to)
    };
    // Within a case fedBefore must not fall, since the difference is cast to an unsigned size.
    // Each `from` also lies within the 4000 samples of history at the time it is asked for; the
    // furthest back is 2500, from 6500 to 4000.
    const std::vector<std::pair<const char*, std::vector<Request>>> cases = {
        {"in order, apart", {{3000, 2500, 3500}, {9000, 8000, 9100}}},
        {"in order, joining after the first stopped growing", {{3000, 2500, 3200}, {5000, 3100, 5600}}},
        {"reaching back before the window", {{6000, 5000, 7000}, {6500, 4000, 4500}}},
        {"reaching back over the previous window", {{6000, 5000, 5200}, {6100, 5900, 6400}, {6200, 4900, 6000}}},
        {"ahead of what was fed", {{1000, 1500, 2500}, {1200, 1100, 1300}}},
        {"inside a window", {{8000, 6000, 9000}, {8100, 6500, 6600}}},
    };
    for (const auto& [name, requests] : cases) {
        SCOPED_TRACE(name);
        SampleWindows w(4000);
        int64_t fed = 0;
        // The union of all requested ranges, against which the kept windows are checked.
        std::vector<bool> wanted(x.size(), false);
        for (const Request& r : requests) {
            w.feed(x.data() + fed, static_cast<size_t>(r.fedBefore - fed));
            fed = r.fedBefore;
            w.keep(r.from, r.to);
            for (int64_t i = r.from; i < r.to; ++i) wanted[static_cast<size_t>(i)] = true;
        }
        // The rest must be fed before finish(), because some requests end beyond what had arrived
        // when they were made, such as [1500, 2500) after 1000 samples.
        w.feed(x.data() + fed, x.size() - static_cast<size_t>(fed));
        w.finish();
        for (size_t i = 0; i < x.size(); ++i) {
            const SampleSpan s = w.around(static_cast<int64_t>(i));
            // A missing sample is an error only if it was asked for. Samples kept beyond the
            // requests are allowed, but must still hold the right values.
            if (s.data == nullptr) {
                EXPECT_FALSE(wanted[i]) << "sample " << i << " was not kept";
                continue;
            }
            // The span is indexed by position in the take, not from the window's start.
            ASSERT_EQ(s[static_cast<int64_t>(i)], x[i]) << "sample " << i;
        }
    }
}

}  // namespace
