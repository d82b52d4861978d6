#include "tools/corpus/synth_snare.h"

#include "refine/biquad.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Modes of an ideal circular membrane, as multiples of its fundamental (the
// Bessel zeros' ratios); a real head detunes them a little.
constexpr double kMembraneRatios[] = {1.0, 1.594, 2.136, 2.296, 2.653, 2.918, 3.156, 3.501, 3.600, 4.060};

// A decaying two-pole resonance rung by `x`.
class Resonator {
public:
    Resonator(double hz, double decaySeconds, double rate) {
        const double r = std::pow(0.001, 1.0 / (decaySeconds * rate));
        a1_ = -2.0 * r * std::cos(kTwoPi * std::min(hz, 0.45 * rate) / rate);
        a2_ = r * r;
        gain_ = 1.0 - r;
    }
    double process(double x) {
        const double y = gain_ * x - a1_ * y1_ - a2_ * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double a1_ = 0, a2_ = 0, gain_ = 0, y1_ = 0, y2_ = 0;
};

double decayAt(double t, double seconds) { return std::pow(0.001, t / seconds); }

// The microphone's colour: a tilt between a low-passed and a high-passed copy,
// and one resonance.
void colour(std::vector<float>& s, const SynthSnareVoicing& v, int rate) {
    Biquad low = Biquad::lowPass(1200.0, rate), high = Biquad::highPass(1200.0, rate);
    Resonator peak(v.micPeakHz, 0.01, rate);
    for (float& x : s) {
        const double l = low.process(x), h = high.process(x);
        const double tilted = (1.0 - 0.5 * v.micTilt) * l + (1.0 + 0.5 * v.micTilt) * h;
        x = static_cast<float>(tilted + v.micPeakGain * 20.0 * peak.process(tilted));
    }
}

std::vector<float> headHit(const SynthSnareVoicing& v, int rate, double strength, CorpusRandom& rng) {
    const double seconds = std::max(v.headDecay, v.wireDecay) * 1.2 + 0.05;
    std::vector<float> out(static_cast<size_t>(seconds * rate), 0.0f);
    // The head's modes; a harder stroke excites the upper ones more.
    std::vector<double> head(out.size(), 0.0);
    int m = 0;
    for (double ratio : kMembraneRatios) {
        const double hz = v.headHz * ratio * (1.0 + 0.01 * rng.gauss());
        const double decay = v.headDecay / std::pow(ratio, v.modeDamping);
        const double amp = std::pow(ratio, -1.2 + 0.9 * strength * v.stickBrightness) * rng.uniform(0.4, 1.0);
        const double phase = rng.uniform(0.0, kTwoPi);
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            head[i] += amp * decayAt(t, decay) * std::sin(kTwoPi * hz * t + phase * (m > 0));
        }
        ++m;
    }
    // The stick's contact: a burst of noise a millisecond or two long.
    Biquad clickShape = Biquad::lowPass(1500.0 + 9000.0 * v.stickBrightness * (0.5 + strength), rate);
    const double clickLen = (2.0 - 1.4 * v.stickBrightness) * 0.001 * rate;
    // The wires: noise around their centre, driven by how hard the head moves;
    // a loose set lags behind the head and swells.
    Biquad wireHigh = Biquad::highPass(v.wireHz * 0.6, rate), wireLow = Biquad::lowPass(v.wireHz * 1.6, rate);
    const double lag = (1.0 - v.wireTension) * 0.004 * rate;
    double drive = 0.0;
    const double follow = 1.0 / (0.001 * rate * (1.0 + 4.0 * (1.0 - v.wireTension)));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double headNow = head[i];
        const size_t j = i >= static_cast<size_t>(lag) ? i - static_cast<size_t>(lag) : 0;
        drive += follow * (std::fabs(head[j]) - drive);
        // The wires buzz as long as the head swings them, and die on their own time.
        const double buzz = wireLow.process(wireHigh.process(rng.gauss())) * std::min(1.0, 4.0 * drive) *
                            decayAt(t, v.wireDecay);
        const double click = i < clickLen ? clickShape.process(rng.gauss()) * (1.0 - i / clickLen) : 0.0;
        out[i] = static_cast<float>(headNow + v.wireLevel * (0.6 + 0.6 * strength) * 3.0 * buzz +
                                    0.6 * v.stickBrightness * click);
    }
    return out;
}

std::vector<float> rimKnock(const SynthSnareVoicing& v, int rate, double strength, CorpusRandom& rng) {
    const double seconds = std::max(v.knockDecay * 4.0, 0.12);
    std::vector<float> out(static_cast<size_t>(seconds * rate), 0.0f);
    std::vector<Resonator> shell;
    for (double hz : v.knockHz) shell.emplace_back(hz * (1.0 + 0.01 * rng.gauss()), v.knockDecay * rng.uniform(0.6, 1.4), rate);
    Biquad clickShape = Biquad::highPass(2000.0, rate);
    const double clickLen = 0.0008 * rate;
    Biquad wireHigh = Biquad::highPass(v.wireHz * 0.6, rate), wireLow = Biquad::lowPass(v.wireHz * 1.6, rate);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The stick's strike on the rim: an impulse into the shell, a click in the air.
        const double impulse = i < 3 ? rng.uniform(0.5, 1.0) * rate / 2000.0 : 0.0;
        double knock = 0.0;
        for (Resonator& r : shell) knock += r.process(impulse);
        const double click = i < clickLen ? clickShape.process(rng.gauss()) * (1.0 - i / clickLen) : 0.0;
        const double head = v.knockHead * std::sin(kTwoPi * v.headHz * t) * decayAt(t, v.headDecay * 0.5);
        const double buzz = 0.1 * v.wireLevel * v.knockHead * wireLow.process(wireHigh.process(rng.gauss())) *
                            decayAt(t, v.wireDecay * 0.5);
        out[i] = static_cast<float>(knock + v.knockClick * (0.5 + strength) * click + head + buzz);
    }
    return out;
}

}  // namespace

SynthSnareVoicing randomSynthVoicing(uint64_t seed) {
    CorpusRandom rng(seed);
    SynthSnareVoicing v;
    v.headHz = rng.uniform(150.0, 280.0);
    v.headDecay = std::exp(rng.uniform(std::log(0.08), std::log(0.6)));
    v.modeDamping = rng.uniform(0.5, 2.5);
    // From wires nearly off to wires that drown the head.
    v.wireLevel = std::exp(rng.uniform(std::log(0.03), std::log(1.5)));
    v.wireHz = rng.uniform(2500.0, 6500.0);
    v.wireDecay = std::exp(rng.uniform(std::log(0.06), std::log(0.5)));
    v.wireTension = rng.uniform(0.0, 1.0);
    v.stickBrightness = rng.uniform(0.0, 1.0);
    for (double& hz : v.knockHz) hz = std::exp(rng.uniform(std::log(350.0), std::log(3500.0)));
    v.knockDecay = rng.uniform(0.01, 0.07);
    v.knockClick = rng.uniform(0.1, 1.0);
    v.knockHead = rng.uniform(0.02, 0.4);
    v.micTilt = rng.uniform(-1.0, 1.0);
    v.micPeakHz = std::exp(rng.uniform(std::log(400.0), std::log(8000.0)));
    v.micPeakGain = rng.uniform(0.0, 0.6);
    return v;
}

KitSounds synthSnareKit(const SynthSnareVoicing& v, int rate, int layers, uint64_t seed) {
    CorpusRandom rng(seed);
    KitSounds kit;
    for (int l = 0; l < layers; ++l) {
        const double strength = layers > 1 ? 0.15 + 0.85 * l / (layers - 1) : 1.0;
        std::vector<float> hit = headHit(v, rate, strength, rng), knock = rimKnock(v, rate, strength, rng);
        colour(hit, v, rate);
        colour(knock, v, rate);
        kit.snare.push_back(prepareOneShot(std::move(hit), rate));
        kit.sideStick.push_back(prepareOneShot(std::move(knock), rate));
    }
    return kit;
}
