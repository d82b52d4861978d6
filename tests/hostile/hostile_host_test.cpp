// Host behaviour that real hosts show: parameter values outside 0..1 and NaN,
// unknown indices, processing before any resume, odd sample rates, no host
// callback at all, and event lists built carelessly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "params/mappings.h"
#include "params/numeric.h"
#include "platform/vst2/entry_point.h"
#include "hostile_support.h"

using hostile::drumTake;
using hostile::expectValidMidi;
using hostile::wildValues;

namespace {

std::unique_ptr<AGain> quietEffect(FakeHost& host, bool resume = true) {
    auto fx = host.makeEffect(resume);
    fx->setParameter(kDefaultsApplied, 1.0f);  // keep the machine's defaults file out of it
    return fx;
}

void expectFieldsInRange(const AGain& fx, const std::string& what) {
    EXPECT_GE(fx.detector.hitNote, 0) << what;
    EXPECT_LE(fx.detector.hitNote, 127) << what;
    EXPECT_GE(fx.detector.ssNote, 0) << what;
    EXPECT_LE(fx.detector.ssNote, 127) << what;
    for (int32_t v : {fx.detector.hitMin.load(), fx.detector.hitMax.load(), fx.detector.ssMin.load(), fx.detector.ssMax.load()}) {
        EXPECT_GE(v, 1) << what;
        EXPECT_LE(v, 127) << what;
    }
    EXPECT_LE(fx.detector.hitMin, fx.detector.hitMax) << what;
    EXPECT_LE(fx.detector.ssMin, fx.detector.ssMax) << what;
}

}  // namespace

// Every index, known or not, with every wild value, with the editor open (it
// is handed every value below 19 as it came): the engine keeps valid notes and
// velocities, the texts stay short and terminated, and processing afterwards
// sends only valid MIDI.
TEST(HostileParameters, WildValuesAtEveryIndex) {
    std::vector<VstInt32> indices = {-1, INT32_MIN, INT32_MAX, kNumParams, kNumParams + 1};
    for (VstInt32 i = 0; i < kNumParams; ++i)
        if (i != kSaveDefault) indices.push_back(i);  // Save Default would write the real file
    const std::vector<float> take = drumTake(2, 0.5f, 44100.0, 50.0, 150.0);
    for (VstInt32 index : indices) {
        FakeHost host;
        auto fx = quietEffect(host);
        fx->setParameter(kCalInput, 0.0f);
        AEffect* e = fx->getAeffect();
        ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f), 1);  // no parent: off screen
        for (const auto& [name, value] : wildValues()) {
            const std::string what = "index " + std::to_string(index) + " value " + name;
            e->setParameter(e, index, value);
            (void)e->getParameter(e, index);
            for (VstInt32 op : {effGetParamDisplay, effGetParamName, effGetParamLabel}) {
                char text[64];
                std::memset(text, 'x', sizeof text);
                e->dispatcher(e, op, index, 0, text, 0.0f);
                EXPECT_NE(std::memchr(text, 'x', sizeof text), nullptr) << what;  // not overrun
                if (text[0] != 'x') {
                    EXPECT_NE(std::memchr(text, 0, 13), nullptr) << what;
                }
            }
            expectFieldsInRange(*fx, what);
            host.run(*fx, take, 512);
            e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
            expectValidMidi(host);
        }
        e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
    }
}

// Where a mapping would leave the MIDI range or the integer range, the value
// lands on the nearest valid one; what getParameter then reports follows.
TEST(HostileParameters, MappingsThatWouldLeaveTheirRange) {
    const float nan = NAN, inf = INFINITY;
    struct Row {
        const char* name;
        VstInt32 index;
        float value;
        int32_t expected;
        float reported;
    };
    const Row rows[] = {
        {"note above", kHitNote, 2.0f, 127, 1.0f},
        {"note below", kHitNote, -1.0f, 0, 0.0f},
        {"note NaN", kSsNote, nan, 0, 0.0f},
        {"note inf", kSsNote, inf, 127, 1.0f},
        {"velocity above", kHitMax, 5.0f, 127, 1.0f},
        {"velocity below", kHitMin, -3.0f, 1, 0.0f},
        {"velocity NaN", kSsMin, nan, 1, 0.0f},
        {"velocity -inf", kSsMax, -inf, 1, 0.0f},
        {"scan huge", kCyclesToScan, 1e30f, kScanCountLimit, 1.0f},
        {"scan NaN", kCyclesToScan, nan, kShortestScan, 0.0f},
        {"scan -inf", kCyclesToScan, -inf, kShortestScan, 0.0f},
        {"scan below the knob", kCyclesToScan, -3.0f, kShortestScan, 0.0f},
    };
    for (const Row& r : rows) {
        FakeHost host;
        auto fx = quietEffect(host);
        fx->setParameter(r.index, r.value);
        int32_t got = 0;
        switch (r.index) {
            case kHitNote: got = fx->detector.hitNote; break;
            case kSsNote: got = fx->detector.ssNote; break;
            case kHitMin: got = fx->detector.hitMin; break;
            case kHitMax: got = fx->detector.hitMax; break;
            case kSsMin: got = fx->detector.ssMin; break;
            case kSsMax: got = fx->detector.ssMax; break;
            default: got = fx->detector.cyclesToScan; break;
        }
        EXPECT_EQ(got, r.expected) << r.name;
        EXPECT_EQ(fx->getParameter(r.index), r.reported) << r.name;
        expectFieldsInRange(*fx, r.name);
    }
}

// Inside 0..1 the mappings give exactly what the plain formulas give: checked
// on a dense grid and at the edges of every rounding step.
TEST(HostileParameters, InRangeMappingsUnchanged) {
    auto plain = [](float scaled) { return static_cast<int32_t>(static_cast<double>(scaled) + 0.5); };
    std::vector<float> grid;
    for (int k = 0; k <= 200000; ++k) grid.push_back(static_cast<float>(k) / 200000.0f);
    for (int n = 0; n <= 254; ++n) {
        const float edge = static_cast<float>(n) / 254.0f;
        grid.push_back(std::nextafter(edge, 0.0f));
        grid.push_back(std::nextafter(edge, 1.0f));
    }
    for (float v : grid) {
        if (v < 0.0f || v > 1.0f) continue;
        ASSERT_EQ(velocityFromValue(v), plain(126.0f * v + 1.0f)) << v;
        ASSERT_EQ(noteFromValue(v), plain(127.0f * v)) << v;
        ASSERT_EQ(cyclesFromValue(v), plain(8.0f * v + 2.0f)) << v;
    }
}

// Processing before any resume runs with the time base of the rate the host
// last set (44.1 kHz when it set none, or set nonsense); the next resume takes
// the host's rate as usual.
TEST(HostileHost, ProcessingBeforeResume) {
    struct Row {
        const char* name;
        bool setRate;
        float rate;
        double expected;
    };
    const Row rows[] = {
        {"no rate set", false, 0.0f, 44.1},    {"48 kHz set", true, 48000.0f, 48.0},
        {"8 kHz set", true, 8000.0f, 8.0},     {"NaN set", true, NAN, 44.1},
        {"negative set", true, -96000.0f, 44.1}, {"zero set", true, 0.0f, 44.1},
        {"inf set", true, INFINITY, 44.1},     {"absurd set", true, 1e12f, 10000.0},
    };
    for (const Row& r : rows) {
        FakeHost host;
        host.sampleRateAnswer = 0;  // a host that does not answer the rate query
        auto fx = quietEffect(host, false);
        AEffect* e = fx->getAeffect();
        if (r.setRate) e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, r.rate);
        EXPECT_EQ(fx->detector.samplesPerMs, 0.0) << r.name;
        std::vector<float> x = drumTake(1, 0.5f, 44100.0, 10.0, 100.0);
        host.run(*fx, x, 512);
        EXPECT_DOUBLE_EQ(fx->detector.samplesPerMs, r.expected) << r.name;
        expectValidMidi(host);
        host.sampleRateAnswer = 96000;
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
        EXPECT_DOUBLE_EQ(fx->detector.samplesPerMs, 96.0) << r.name;
    }
}

// Resume with the rates audio interfaces run at gives the exact time base,
// and a stroke at each rate comes out as valid MIDI. Answers that are no rate
// keep the one in use.
TEST(HostileHost, SampleRates) {
    for (VstIntPtr rate : {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000}) {
        FakeHost host;
        host.sampleRateAnswer = rate;
        auto fx = quietEffect(host);
        EXPECT_EQ(fx->detector.samplesPerMs, static_cast<double>(rate) / 1000.0) << rate;
        fx->setParameter(kCalInput, 0.0f);
        fx->setParameter(kDebug, 1.0f);
        host.run(*fx, drumTake(3, 0.5f, static_cast<double>(rate), 50.0, 200.0), 1024);
        expectValidMidi(host);
    }
    for (VstIntPtr answer : {VstIntPtr{0}, VstIntPtr{-48000}, VstIntPtr{1} << 62}) {
        FakeHost host;
        host.sampleRateAnswer = answer;
        auto fx = quietEffect(host);
        EXPECT_GT(fx->detector.samplesPerMs, 0.0) << answer;
        EXPECT_LE(fx->detector.samplesPerMs, 10000.0) << answer;
        host.run(*fx, drumTake(2, 0.5f, 44100.0, 50.0, 200.0), 1024);
        expectValidMidi(host);
    }
}

// An effect made without a host callback (the entry refuses to make one, but
// a host may construct through another path): every host call is skipped and
// the queue is emptied at the end of every sample.
TEST(HostileHost, NoHostCallback) {
    AGain fx(nullptr);
    AEffect* e = fx.getAeffect();
    EXPECT_EQ(VSTPluginMain(nullptr), nullptr);
    fx.setParameter(kDefaultsApplied, 1.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    EXPECT_DOUBLE_EQ(fx.detector.samplesPerMs, 44.1);
    fx.setParameter(kCalInput, 0.0f);
    fx.setParameter(kDebug, 1.0f);
    fx.setParameter(kHitMax, 0.0f);  // moves hitMin through the automated path
    fx.setParameter(kCalInput, 1.0f);
    fx.setParameter(kCalInput, 0.0f);
    std::vector<float> take = drumTake(3, 0.7f);
    std::vector<float> in1(take.size(), 0.0f), out0(512), out1(512);
    for (size_t start = 0; start + 512 <= take.size(); start += 512) {
        float* inputs[2] = {take.data() + start, in1.data() + start};
        float* outputs[2] = {out0.data(), out1.data()};
        e->processReplacing(e, inputs, outputs, 512);
        EXPECT_EQ(fx.detector.eventCount, 0);
    }
    fx.setParameter(kReset, 1.0f);
    float* inputs[2] = {take.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    e->processReplacing(e, inputs, outputs, 512);
    EXPECT_EQ(fx.detector.eventCount, 0);
    EXPECT_FALSE(fx.detector.resetPending);  // served at the first sample
    char rect[64] = {};
    e->dispatcher(e, effEditGetRect, 0, 0, rect, 0.0f);
}
