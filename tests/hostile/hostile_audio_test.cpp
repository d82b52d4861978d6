// Audio no microphone makes but hosts do send: NaN, infinities, denormals,
// values far beyond full scale, DC for hours, odd block shapes and missing
// buffers. The plug-in must not crash, must keep working afterwards and must
// only ever send valid MIDI.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "hostile_support.h"

using hostile::drumTake;
using hostile::expectValidMidi;

namespace {

// What a host saw, in a form two runs can be compared by.
std::vector<std::string> transcript(const FakeHost& host) {
    std::vector<std::string> out;
    for (const HostCall& c : host.calls()) {
        if (c.opcode == audioMasterProcessEvents) continue;  // the events follow below, by content
        char line[96];
        std::snprintf(line, sizeof line, "call %d %d %ld %a", c.opcode, c.index, static_cast<long>(c.value), c.opt);
        out.emplace_back(line);
    }
    for (const HostEvent& h : host.events()) {
        const VstMidiEvent& e = h.midi;
        char line[96];
        std::snprintf(line, sizeof line, "event %lld %02x %d %d %d", static_cast<long long>(h.sample),
                      static_cast<unsigned char>(e.midiData[0]), e.midiData[1], e.midiData[2], e.noteOffVelocity);
        out.emplace_back(line);
    }
    return out;
}

std::unique_ptr<AGain> manualEffect(FakeHost& host) {
    auto fx = host.makeEffect();
    fx->setParameter(kDefaultsApplied, 1.0f);  // keep the machine's defaults file out of it
    fx->setParameter(kCalInput, 0.0f);         // armed at once: every stroke counts
    fx->setParameter(kDebug, 1.0f);            // and every inner decision is reported
    return fx;
}

void expectEngineFinite(const AGain& fx) {
    EXPECT_TRUE(std::isfinite(fx.detector.lastNoteLevel));
    EXPECT_TRUE(std::isfinite(fx.detector.strokePeak));
    EXPECT_TRUE(std::isfinite(fx.detector.prevSample));
    EXPECT_TRUE(std::isfinite(fx.detector.peakGrowth));
    EXPECT_TRUE(std::isfinite(fx.detector.calPeak.load()));
    for (float p : fx.detector.halfCyclePeaks) EXPECT_TRUE(std::isfinite(p));
}

struct Injection {
    const char* name;
    float value;
    double atMs;  // where in the take: inside the first stroke, or in the quiet before it
};

void PrintTo(const Injection& inj, std::ostream* os) { *os << inj.name; }

class NonFiniteInput : public ::testing::TestWithParam<Injection> {};

}  // namespace

// A non-finite sample behaves exactly like a sample of 0.0, whatever the Auto
// Input state, the phase or the channel: same notes, same diagnostics, same
// automation, and no infinity or NaN left anywhere in the engine.
TEST_P(NonFiniteInput, ReadsAsSilence) {
    const Injection& inj = GetParam();
    for (bool autoInput : {false, true}) {
        std::vector<float> take = drumTake(4, 0.6f);
        const size_t at = static_cast<size_t>(inj.atMs * 44.1);
        std::vector<float> bad = take, zero = take;
        for (size_t k = 0; k < 3; ++k) {
            bad[at + k * 7] = inj.value;
            zero[at + k * 7] = 0.0f;
        }
        FakeHost hostBad, hostZero;
        auto fxBad = manualEffect(hostBad), fxZero = manualEffect(hostZero);
        if (autoInput) {
            fxBad->setParameter(kCalInput, 1.0f);
            fxZero->setParameter(kCalInput, 1.0f);
        }
        hostBad.clear();
        hostZero.clear();
        hostBad.run(*fxBad, bad, 256);
        hostZero.run(*fxZero, zero, 256);
        EXPECT_EQ(transcript(hostBad), transcript(hostZero)) << inj.name << " auto input " << autoInput;
        expectEngineFinite(*fxBad);
        expectValidMidi(hostBad);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, NonFiniteInput,
                         ::testing::Values(Injection{"NaN_in_stroke", NAN, 601.0},
                                           Injection{"inf_in_stroke", INFINITY, 601.0},
                                           Injection{"minus_inf_in_stroke", -INFINITY, 602.0},
                                           Injection{"NaN_in_quiet", NAN, 100.0},
                                           Injection{"inf_in_quiet", INFINITY, 100.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The swapped channel is guarded the same way, and the unread channel may hold
// anything at all.
TEST(HostileAudio, SwappedChannelAndUnreadChannel) {
    std::vector<float> take = drumTake(2, 0.5f);
    std::vector<float> garbage(take.size(), NAN);
    FakeHost a, b;
    auto fa = manualEffect(a), fb = manualEffect(b);
    fb->setParameter(kSwap, 1.0f);
    a.clear();
    b.clear();
    for (size_t start = 0; start < take.size(); start += 512) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(512, take.size() - start));
        a.process(*fa, take.data() + start, garbage.data() + start, n);
        b.process(*fb, garbage.data() + start, take.data() + start, n);
    }
    EXPECT_EQ(transcript(a), transcript(b));
    expectEngineFinite(*fa);
}

// Hours of DC leave no zero crossing: the half-cycle counter stops at the top
// of its range rather than wrapping, and the next crossing restarts it.
TEST(HostileAudio, HoursOfDcDoNotOverflowTheHalfCycleCounter) {
    for (float dc : {0.3f, -0.3f, 1e-30f}) {
        FakeHost host;
        auto fx = manualEffect(host);
        std::vector<float> x(1000, dc);
        host.process(*fx, x.data(), nullptr, 1000);
        fx->detector.halfCycleSamples = INT32_MAX - 100;  // as after 13.5 hours at 44.1 kHz
        host.process(*fx, x.data(), nullptr, 1000);
        EXPECT_EQ(fx->detector.halfCycleSamples, INT32_MAX) << dc;
        for (float& v : x) v = -v;
        host.process(*fx, x.data(), nullptr, 1000);
        EXPECT_LT(fx->detector.halfCycleSamples, 1000) << dc;
    }
}

// The post-stroke clocks are guarded at every block start, so a whole day of
// silence keeps them in range.
TEST(HostileAudio, PostStrokeClocksStayInRange) {
    FakeHost host;
    auto fx = manualEffect(host);
    std::vector<float> x(4096, 0.0f);
    fx->detector.samplesSinceNote = 100000001;
    fx->detector.samplesSinceStroke = 100000001;
    host.process(*fx, x.data(), nullptr, 4096);
    EXPECT_EQ(fx->detector.samplesSinceNote, 400 + 4096);
    EXPECT_EQ(fx->detector.samplesSinceStroke, 400 + 4096);
}

// Block lengths from none to far more than hosts use: the outputs are silent
// exactly for the processed samples, and nothing is written past them.
TEST(HostileAudio, BlockLengths) {
    for (VstInt32 frames : {0, -1, -4096, INT32_MIN, 1, 2, 8192, 100000}) {
        FakeHost host;
        auto fx = manualEffect(host);
        const size_t n = frames > 0 ? static_cast<size_t>(frames) : 0;
        std::vector<float> in0(n + 1, 0.1f), in1(n + 1, 0.1f), out0(n + 1, 7.0f), out1(n + 1, 7.0f);
        float* inputs[2] = {in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        AEffect* e = fx->getAeffect();
        e->processReplacing(e, inputs, outputs, frames);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(out0[i] + out1[i], 0.0f) << frames << " at " << i;
        EXPECT_EQ(out0[n], 7.0f) << frames;
        EXPECT_EQ(out1[n], 7.0f) << frames;
        EXPECT_EQ(fx->detector.blockPos, static_cast<int32_t>(n));
    }
}

// A host (or the old accumulating entry) that hands over no input buffer, a
// missing channel or no output buffers: the block is processed as silence.
TEST(HostileAudio, MissingBuffers) {
    FakeHost host;
    auto fx = manualEffect(host);
    AEffect* e = fx->getAeffect();
    std::vector<float> buf(256, 0.2f), out(256, 7.0f);
    float* noChannel[2] = {nullptr, nullptr};
    float* oneOutput[2] = {out.data(), nullptr};
    e->processReplacing(e, nullptr, nullptr, 256);
    EXPECT_EQ(fx->detector.blockPos, 256);
    e->processReplacing(e, noChannel, oneOutput, 256);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[255], 0.0f);
    float* inputs[2] = {buf.data(), nullptr};
    fx->setParameter(kSwap, 1.0f);  // the selected channel is the missing one
    e->processReplacing(e, inputs, noChannel, 256);
    EXPECT_EQ(fx->detector.prevSample, 0.0f);
    // The accumulating entry adds silence to what is there.
    std::vector<float> acc0(300, 0.5f), acc1(300, 0.5f);
    float* acc[2] = {acc0.data(), acc1.data()};
    e->process(e, nullptr, acc, 300);
    EXPECT_EQ(acc0[299], 0.5f);
    EXPECT_EQ(fx->detector.blockPos, 300 - 256);  // processed in chunks of 256
}

// One stroke far beyond full scale (finite, but with the gain it would be
// infinite) is a stroke like any other: it is sent at the top velocity, the
// engine stays finite, and once its modelled decay has passed the drum's
// strokes come out again, with Auto Input on and off.
TEST(HostileAudio, StrokeFarBeyondFullScaleDecaysAway) {
    for (bool autoInput : {false, true}) {
        for (float peak : {1e20f, 1e38f, 3.4e38f}) {
            FakeHost host;
            auto fx = manualEffect(host);
            fx->setParameter(kDebug, 0.0f);  // trigger notes only
            if (autoInput) fx->setParameter(kCalInput, 1.0f);
            host.run(*fx, drumTake(1, peak, 44100.0, 600.0, 300.0), 512);
            const auto loud = host.notesOn();
            ASSERT_FALSE(loud.empty()) << peak;
            EXPECT_EQ(loud.front().midi.midiData[2], 127) << peak;
            expectEngineFinite(*fx);
            host.run(*fx, silence(44100 * 5), 512);  // the modelled decay of the loud stroke
            const size_t before = host.notesOn().size();
            host.run(*fx, drumTake(5, 0.5f), 512);
            EXPECT_EQ(host.notesOn().size() - before, 5u) << peak << " auto input " << autoInput;
            expectEngineFinite(*fx);
            expectValidMidi(host);
        }
    }
}
