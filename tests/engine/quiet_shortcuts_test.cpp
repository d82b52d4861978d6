// The exact shortcuts of the quiet run, each held against the form it replaces:
// the raw-sample limit against the scaled trip test (at the float edges), the
// batched lobe records against one shift per crossing, and each vector form of
// the look-ahead (four lanes, eight lanes where the machine has them, and the
// one the run picks) against the single steps (where it stops, which crossings
// it found, and which samples it asked the onset test about), and the records
// of the scanned half-cycles against the quiet run's one-sample steps.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/crossing_scan.h"
#include "engine/detector.h"
#include "engine/history.h"
#include "engine/lobe_record.h"
#include "engine/pending_lobes.h"
#include "engine/quiet_input_limit.h"
#include "engine/scanned_half_cycles.h"
#include "engine/simd_lanes.h"

namespace {

TEST(QuietInputLimit, TheLimitOnTheRawSampleGivesTheScaledTripTest) {
    const float gains[] = {1.0f, 5.0f, 1.25f, 3.3333333f, 4.9999995f, 1.0000001f, 0.5f, 1e-30f, 1e30f};
    const float trips[] = {0.0f, 1e-45f, 1e-38f, 0.003f, 0.5f, 0.9989999f, 4.995f, 3.4028235e38f, INFINITY};
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (float gain : gains) {
        for (float trip : trips) {
            const float limit = quiet_input_limit::largestBelowTrip(gain, trip);
            ASSERT_GE(limit, 0.0f) << gain << " " << trip;
            ASSERT_TRUE(quiet_input_limit::staysBelowTrip(limit, gain, trip)) << gain << " " << trip;
            const float above = std::nextafter(limit, INFINITY);
            if (std::isfinite(above)) {
                ASSERT_FALSE(quiet_input_limit::staysBelowTrip(above, gain, trip)) << gain << " " << trip;
            }
            std::vector<float> magnitudes = {0.0f, limit, above, 1e-45f, 3.4028235e38f};
            float below = limit;
            for (int k = 0; k < 8; ++k) magnitudes.push_back(below = std::nextafter(below, 0.0f));
            const float scale = std::isfinite(trip / gain) && trip > 0.0f ? 2.0f * trip / gain : 1.0f;
            for (int k = 0; k < 2000; ++k) magnitudes.push_back(scale * unit(rng));
            for (float a : magnitudes) {
                if (!std::isfinite(a)) continue;
                ASSERT_EQ(a <= limit, quiet_input_limit::staysBelowTrip(a, gain, trip)) << gain << " " << trip << " " << a;
                ASSERT_EQ(a <= limit, quiet_input_limit::staysBelowTrip(-a, gain, trip)) << gain << " " << trip << " " << a;
            }
        }
    }
}

TEST(QuietInputLimit, BelowZeroNothingStaysAndAgainstNotANumberEverythingDoes) {
    for (float trip : {-1e-45f, -1.0f, -INFINITY}) {
        const float limit = quiet_input_limit::largestBelowTrip(2.0f, trip);
        EXPECT_FALSE(0.0f <= limit) << trip;  // a zero sample leaves the run too
    }
    // No level is above NaN: as the comparison itself, nothing finite trips.
    EXPECT_EQ(quiet_input_limit::largestBelowTrip(2.0f, NAN), 3.4028235e38f);
}

// The batch against one shift per record, for every count a batch can hold,
// into histories already full of older records: both forms of the move, each
// also on a batch that already moved a full one (its places past the count
// then hold older records, which must not reach the histories).
TEST(PendingLobes, ABatchLeavesTheHistoriesAsOneShiftPerRecord) {
    enum class Move { shortForm, byCopies };
    for (Move move : {Move::shortForm, Move::byCopies}) {
        for (bool reused : {false, true}) {
            std::mt19937 rng(5);
            for (int count = 0; count <= PendingLobes::kCapacity; ++count) {
                int32_t lengths[20], expectedLengths[20];
                float peaks[14], expectedPeaks[14];
                PendingLobes pending;
                if (reused) {
                    for (int r = 0; r < PendingLobes::kCapacity; ++r) pending.append(-7 - r, 9.0f + static_cast<float>(r));
                    pending.moveInto(lengths, peaks);
                }
                for (int k = 0; k < 20; ++k) lengths[k] = expectedLengths[k] = 1000 + k;
                for (int k = 0; k < 14; ++k) peaks[k] = expectedPeaks[k] = 0.5f + static_cast<float>(k);
                for (int r = 0; r < count; ++r) {
                    const int32_t length = static_cast<int32_t>(rng() % 500) - 3;
                    const float peak = static_cast<float>(rng() % 1000) * 1e-3f;
                    pending.append(length, peak);
                    shiftOlder(expectedLengths);
                    expectedLengths[0] = length;
                    const float running = expectedPeaks[0];
                    shiftOlder(expectedPeaks);
                    expectedPeaks[1] = peak;
                    expectedPeaks[0] = running;  // the running half-cycle's own, left to the caller
                }
                EXPECT_EQ(pending.full(), count == PendingLobes::kCapacity);
                if (move == Move::shortForm)
                    pending.moveInto(lengths, peaks);
                else
                    pending.moveIntoByCopies(lengths, peaks);
                EXPECT_EQ(pending.count, 0);
                const char* form = move == Move::shortForm ? "short form" : "by copies";
                for (int k = 0; k < 20; ++k)
                    ASSERT_EQ(lengths[k], expectedLengths[k])
                        << form << (reused ? ", reused, " : ", ") << count << " records, length " << k;
                for (int k = 0; k < 14; ++k)
                    ASSERT_EQ(peaks[k], expectedPeaks[k])
                        << form << (reused ? ", reused, " : ", ") << count << " records, peak " << k;
            }
        }
    }
}

// The forms of the look-ahead's scan and records, each forced.
enum class Form { each, fours, eights, widest };

const char* nameOf(Form f) {
    switch (f) {
        case Form::each: return "one at a time";
        case Form::fours: return "four lanes";
        case Form::eights: return "eight lanes";
        case Form::widest: return "the widest form";
    }
    return "?";
}

// The vector forms this machine runs.
std::vector<Form> vectorForms() {
    std::vector<Form> forms;
#if defined(__SSE2__)
    forms.push_back(Form::fours);
#endif
#if defined(TAMBORIX_EIGHT_LANES)
    if (simd_lanes::eightLanes()) forms.push_back(Form::eights);
#endif
    forms.push_back(Form::widest);
    return forms;
}

TEST(SimdLanes, TheMachineSaysWhetherEightLanesRun) {
    // Not a check of the answer (it is the machine's), but of the forms the
    // tests below hold against the single steps.
    const std::vector<Form> forms = vectorForms();
    std::string names;
    for (Form f : forms) names += std::string(" ") + nameOf(f);
    std::printf("look-ahead forms under test:%s\n", names.c_str());
#if defined(__SSE2__)
    EXPECT_EQ(forms.front(), Form::fours);
#endif
}

struct ScanResult {
    int32_t stop;
    int32_t count;
    std::vector<int32_t> kept;   // the crossings still held, oldest first
    std::vector<int32_t> asked;  // the samples the onset test was asked about
};

ScanResult runScan(Form form, const std::vector<float>& x, int32_t from, float prev, float limit, float gain,
                   float gate, int32_t qualifyEvery) {
    crossing_scan::Crossings found;
    ScanResult r;
    auto starts = [&r, qualifyEvery](int32_t j, float) {
        r.asked.push_back(j);
        return qualifyEvery > 0 && static_cast<int32_t>(r.asked.size()) % qualifyEvery == 0;
    };
    const int32_t to = static_cast<int32_t>(x.size());
    const float* c = x.data();
    switch (form) {
        case Form::each: r.stop = crossing_scan::scanEach(c, from, to, prev, limit, gain, gate, found, starts); break;
#if defined(__SSE2__)
        case Form::fours: r.stop = crossing_scan::scanSse2(c, from, to, prev, limit, gain, gate, found, starts); break;
#endif
#if defined(TAMBORIX_EIGHT_LANES)
        case Form::eights: r.stop = crossing_scan::scanAvx2(c, from, to, prev, limit, gain, gate, found, starts); break;
#endif
        default: r.stop = crossing_scan::scan(c, from, to, prev, limit, gain, gate, found, starts); break;
    }
    r.count = found.count;
    for (int32_t k = std::max(0, found.count - crossing_scan::Crossings::kKept + 1); k < found.count; ++k)
        r.kept.push_back(found.at(k));
    return r;
}

// The lobe's ends are truncated from floats straight: the same as through
// double at the ends of 32 bits, at NaN and the infinities, at the signed
// zeros and denormals, and on a sweep of bit patterns.
TEST(LobeRecord, TheFloatTruncationIsTheSaturatedOneThroughDouble) {
    const float edges[] = {0.0f, -0.0f, 1e-45f, -1e-45f, 0.999f, -0.999f, 1.0f, -1.0f, 1.5f, -1.5f, 12345.75f,
                           2147483648.0f, std::nextafter(2147483648.0f, 0.0f), -2147483648.0f,
                           std::nextafter(-2147483648.0f, 0.0f), std::nextafter(-2147483648.0f, -INFINITY),
                           3e9f, -3e9f, INFINITY, -INFINITY, NAN, -NAN};
    for (float x : edges) EXPECT_EQ(lobe_record::truncSaturatedFloat(x), truncSaturated(x)) << x;
    std::mt19937 rng(23);
    for (int k = 0; k < 200000; ++k) {
        const float x = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        ASSERT_EQ(lobe_record::truncSaturatedFloat(x), truncSaturated(x)) << x;
    }
}

// The crossings of a group of up to eight samples are counted without the
// POPCNT instruction outside the AVX2 forms: every mask a group can leave.
TEST(CrossingScan, TheBitCountsOfAGroupsMaskAreExact) {
    for (uint32_t m = 0; m < 256; ++m) {
        if (m < 16) {
            EXPECT_EQ(crossing_scan::bitsOf4(m), std::popcount(m)) << m;
        }
        EXPECT_EQ(crossing_scan::bitsOf8(m), std::popcount(m)) << m;
    }
}

// The single steps by hand on a short stretch: where it stops, and why.
TEST(CrossingScan, StopsAtATripAZeroOrAStrokeAndFindsEveryChangeOfSign) {
    struct Case {
        const char* name;
        std::vector<float> x;
        float limit, gate;
        int32_t qualifyEvery;
        int32_t stop;
        std::vector<int32_t> crossings;
    };
    const Case cases[] = {
        {"signs only", {0.1f, -0.1f, -0.2f, 0.3f, 0.1f}, 1.0f, 10.0f, 0, 5, {1, 3}},
        {"a trip", {0.1f, -0.1f, 2.0f, 0.3f}, 1.0f, 10.0f, 0, 2, {1}},
        {"not a number trips", {0.1f, NAN, 0.3f}, 1.0f, 10.0f, 0, 1, {}},
        {"a zero of either sign", {0.1f, -0.1f, -0.0f, 0.3f}, 1.0f, 10.0f, 0, 2, {1}},
        {"the smallest denormal is no zero", {0.1f, 1e-45f, -0.1f}, 1.0f, 10.0f, 0, 3, {2}},
        {"a stroke the onset test passes", {0.1f, 0.5f, 0.6f}, 1.0f, 0.4f, 1, 1, {}},
        {"above the gate, only rising samples are asked", {0.5f, 0.45f, 0.6f, -0.1f}, 1.0f, 0.4f, 2, 2, {}},
        {"the onset test fails", {0.1f, 0.5f, 0.6f, -0.1f}, 1.0f, 0.4f, 0, 4, {3}},
    };
    for (const Case& c : cases) {
        const ScanResult r = runScan(Form::each, c.x, 0, 0.05f, c.limit, 1.0f, c.gate, c.qualifyEvery);
        EXPECT_EQ(r.stop, c.stop) << c.name;
        EXPECT_EQ(r.kept, c.crossings) << c.name;
        for (Form form : vectorForms()) {
            const ScanResult v = runScan(form, c.x, 0, 0.05f, c.limit, 1.0f, c.gate, c.qualifyEvery);
            EXPECT_EQ(v.stop, r.stop) << c.name << ", " << nameOf(form);
            EXPECT_EQ(v.kept, r.kept) << c.name << ", " << nameOf(form);
            EXPECT_EQ(v.asked, r.asked) << c.name << ", " << nameOf(form);
        }
    }
}

// The sample before the stretch is the caller's (already scaled), never the
// channel's sample there: here they differ in sign, and the first sample of
// the stretch is a crossing after the one and not after the other. Past the
// first group the vector forms read the sample before each from the channel.
TEST(CrossingScan, TheSampleBeforeTheStretchIsTheCallersOwn) {
    std::vector<float> x(1 + 40);
    x[0] = 0.02f;  // not part of the stretch
    for (size_t k = 1; k < x.size(); ++k) x[k] = (k % 3 == 0 ? -1.0f : 1.0f) * (0.001f + 0.0001f * k);
    for (float prev : {-0.01f, 0.01f}) {
        const ScanResult r = runScan(Form::each, x, 1, prev, 1.0f, 1.0f, 10.0f, 0);
        ASSERT_EQ(r.stop, static_cast<int32_t>(x.size()));
        ASSERT_FALSE(r.kept.empty());
        EXPECT_EQ(r.kept.front() == 1, prev < 0.0f) << prev;
        for (Form form : vectorForms()) {
            const ScanResult v = runScan(form, x, 1, prev, 1.0f, 1.0f, 10.0f, 0);
            EXPECT_EQ(v.stop, r.stop) << prev << ", " << nameOf(form);
            EXPECT_EQ(v.count, r.count) << prev << ", " << nameOf(form);
            EXPECT_EQ(v.kept, r.kept) << prev << ", " << nameOf(form);
        }
    }
}

// Long random stretches: noise with rare trips, zeros, denormals and bursts
// above the gate, at every start offset of the groups of four and of eight.
TEST(CrossingScan, EachVectorFormGivesTheSingleSteps) {
    std::mt19937 rng(41);
    std::normal_distribution<float> gauss(0.0f, 1e-3f);
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<float> x(700 + rng() % 300);
        for (float& v : x) {
            v = gauss(rng);
            const uint32_t r = rng() % 4000;
            if (r == 0) v = 0.0f;
            if (r == 1) v = -0.0f;
            if (r == 2) v = 1e-44f;
            if (r == 3) v = 0.5f;   // beyond the limit below
            if (r == 4) v = NAN;
            if (r < 40 && r >= 10) v *= 8.0f;  // above the gate
        }
        const float gain = trial % 3 == 0 ? -3.0f : 2.5f;
        const float gate = trial % 5 == 0 ? INFINITY : 6e-3f;
        const int32_t from = static_cast<int32_t>(rng() % 8);
        const int32_t qualifyEvery = static_cast<int32_t>(rng() % 6);
        const float limit = 0.1f;
        const ScanResult r = runScan(Form::each, x, from, 1e-3f, limit, gain, gate, qualifyEvery);
        for (Form form : vectorForms()) {
            const ScanResult v = runScan(form, x, from, 1e-3f, limit, gain, gate, qualifyEvery);
            ASSERT_EQ(v.stop, r.stop) << trial << ", " << nameOf(form);
            ASSERT_EQ(v.count, r.count) << trial << ", " << nameOf(form);
            ASSERT_EQ(v.kept, r.kept) << trial << ", " << nameOf(form);
            ASSERT_EQ(v.asked, r.asked) << trial << ", " << nameOf(form);
        }
        // The crossings are the changes of sign up to the stop.
        int32_t changes = 0;
        float p = 1e-3f;
        for (int32_t j = from; j < r.stop; ++j) {
            const float s = x[j] * gain;
            changes += std::signbit(s) != std::signbit(p);
            p = s;
        }
        ASSERT_EQ(r.count, changes) << trial;
    }
}

// A stretch the scan passes: no zero once scaled. Noise, stretches of equal
// neighbours, denormals, slow swings whose half-cycles hold many valleys, and
// sharp turns at the crossings.
std::vector<float> scannedStretch(std::mt19937& rng, size_t n, float gain) {
    std::normal_distribution<float> gauss(0.0f, 1e-3f);
    std::vector<float> x(n);
    float phase = 0.0f;
    const int style = static_cast<int>(rng() % 4);
    for (size_t k = 0; k < n; ++k) {
        float v = gauss(rng);
        if (style == 1) v = 1e-39f * static_cast<float>(static_cast<int>(rng() % 9) - 4);  // denormals
        if (style == 2) {                                                                   // a slow swing with ripples
            phase += 0.05f;
            v = std::sin(phase) * 1e-2f + gauss(rng) * 0.3f;
        }
        if (style == 3 && k > 0 && rng() % 3 != 0) v = x[k - 1];  // equal neighbours
        if (rng() % 50 == 0) v = -v * 4.0f;                        // a sharp turn
        if (!(v * gain != 0.0f)) v = (rng() % 2 ? 1.0f : -1.0f) * 1e-30f;
        x[k] = v;
    }
    return x;
}

struct Records {
    scanned_half_cycles::Running running;
    PendingLobes pending;
    int32_t valleyPos[5];
    float valleyLevel[5];
    int32_t lengths[20];
    float peaks[14];
};

Records recordScanned(Form form, const std::vector<float>& x, int32_t from, float gain, const Records& start) {
    auto d = std::make_unique<Detector>();
    std::memcpy(d->valleyPos, start.valleyPos, sizeof d->valleyPos);
    std::memcpy(d->valleyLevel, start.valleyLevel, sizeof d->valleyLevel);
    std::memcpy(d->halfCycleLengths, start.lengths, sizeof d->halfCycleLengths);
    std::memcpy(d->halfCyclePeaks, start.peaks, sizeof d->halfCyclePeaks);
    Records r = start;
    const int32_t to = static_cast<int32_t>(x.size());
    switch (form) {
        case Form::each: scanned_half_cycles::recordEach(*d, x.data(), from, to, gain, r.running, r.pending); break;
#if defined(__SSE2__)
        case Form::fours: scanned_half_cycles::recordSse2(*d, x.data(), from, to, gain, r.running, r.pending); break;
#endif
#if defined(TAMBORIX_EIGHT_LANES)
        case Form::eights: scanned_half_cycles::recordAvx2(*d, x.data(), from, to, gain, r.running, r.pending); break;
#endif
        default: scanned_half_cycles::record(*d, x.data(), from, to, gain, r.running, r.pending); break;
    }
    std::memcpy(r.valleyPos, d->valleyPos, sizeof r.valleyPos);
    std::memcpy(r.valleyLevel, d->valleyLevel, sizeof r.valleyLevel);
    std::memcpy(r.lengths, d->halfCycleLengths, sizeof r.lengths);
    std::memcpy(r.peaks, d->halfCyclePeaks, sizeof r.peaks);
    return r;
}

std::vector<int64_t> bitsOf(const Records& r) {
    std::vector<int64_t> b;
    auto f = [&b](float v) { b.push_back(std::bit_cast<int32_t>(v)); };
    f(r.running.prev), f(r.running.prevSlope), f(r.running.peak);
    b.insert(b.end(), {r.running.peakIndex, r.running.newPeak, r.running.origin, r.pending.count});
    for (int k = 0; k < r.pending.count; ++k) b.push_back(r.pending.lengths[k]), f(r.pending.peaks[k]);
    for (int k = 0; k < 5; ++k) b.push_back(r.valleyPos[k]), f(r.valleyLevel[k]);
    for (int32_t l : r.lengths) b.push_back(l);
    for (float p : r.peaks) f(p);
    return b;
}

// The records of each vector form from a ring of valleys against the
// one-sample steps (one shift per valley), from running half-cycles with none
// to more than five valleys, at every start offset of the groups of four and
// of eight, with batches that fill on the way.
TEST(ScannedHalfCycles, EachVectorFormFromARingOfValleysGivesTheOneSampleSteps) {
    std::mt19937 rng(57);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int withManyValleys = 0, crossings = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const float gain = trial % 3 == 0 ? -2.5f : 1.75f;
        const std::vector<float> x = scannedStretch(rng, 1 + rng() % 400, gain);
        const int32_t from = static_cast<int32_t>(rng() % std::min<size_t>(x.size(), 10));
        Records start{};
        // The running half-cycle so far: opened `open` samples before `from`,
        // with some of its valleys already in the slots, newest first.
        const int32_t open = 1 + static_cast<int32_t>(rng() % 30);
        const float before = (rng() % 2 ? 1.0f : -1.0f) * (1e-4f + 1e-3f * unit(rng));
        start.running = {before, before * (unit(rng) - 0.5f), std::fabs(before) * (1.0f + unit(rng)),
                         from - 1, trial % 2 == 0, int64_t{from} - open};
        const int valleys = static_cast<int>(rng() % 6);
        for (int k = 0; k < valleys; ++k) {
            start.valleyPos[k] = std::max(1, open - 1 - 3 * k);
            start.valleyLevel[k] = std::fabs(before) * unit(rng);
        }
        start.pending.count = static_cast<int>(rng() % PendingLobes::kCapacity);
        for (int k = 0; k < start.pending.count; ++k) {
            start.pending.lengths[k] = static_cast<int32_t>(rng() % 90);
            start.pending.peaks[k] = unit(rng);
        }
        for (int32_t& l : start.lengths) l = static_cast<int32_t>(rng() % 200);
        for (float& p : start.peaks) p = unit(rng);

        const Records each = recordScanned(Form::each, x, from, gain, start);
        for (Form form : vectorForms()) {
            const Records grouped = recordScanned(form, x, from, gain, start);
            ASSERT_EQ(bitsOf(grouped), bitsOf(each)) << "trial " << trial << ", " << nameOf(form);
        }
        withManyValleys += each.valleyPos[4] != 0;
        crossings += each.running.origin >= from;
    }
    EXPECT_GT(withManyValleys, 100);
    EXPECT_GT(crossings, 1500);
}

}  // namespace
