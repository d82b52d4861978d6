// Small synthetic snare takes for the refinement's tests: a head hit (the
// head's two modes beating, a dark stick attack, wire buzz), a rim shot, a
// side-stick (a bright click over a little shell) and a woody cross-stick (a
// dull knock of the shell), with a faint noise floor.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace refine_fixtures {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.141592653589793;

inline long at(double seconds) { return std::lround(seconds * kRate); }

class Noise {
public:
    explicit Noise(uint32_t seed) : s_(seed) {}
    double next() {  // uniform in -1..1
        s_ = s_ * 1664525u + 1013904223u;
        return static_cast<double>(s_ >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t s_;
};

struct Take {
    std::vector<float> audio;
    explicit Take(double seconds, double noise = 1e-4, uint32_t seed = 7) : audio(static_cast<size_t>(seconds * kRate)) {
        Noise n(seed);
        for (float& v : audio) v = static_cast<float>(noise * n.next());
    }

    // A head hit whose first peak is about `level`. Its two modes beat, so the
    // ring swells again some 70 to 100 ms after the stroke, as real heads do.
    void hit(double seconds, double level, uint32_t seed = 11) { snareHit(seconds, level, seed, 0.12, 0.0, 0.050); }

    // A head hit on a snare whose wires are set tight: they start to rattle a
    // few milliseconds after the head moves and buzz on as long as it rings,
    // in the 1-7 kHz bands within some 6 dB of the stick's attack 20 to 50 ms
    // on, as on most recorded snares.
    void tightHit(double seconds, double level, uint32_t seed = 11) {
        snareHit(seconds, level, seed, 0.8, 0.004, 0.090);
    }

    // A rim shot on such a snare: the stick strikes the head and the rim at
    // once, so the rim's crack (high, short) is as bright as a side-stick's
    // click, but the wires buzz on as long as the head rings.
    void rimShot(double seconds, double level, uint32_t seed = 11) {
        tightHit(seconds, level, seed);
        const long start = at(seconds);
        for (long i = 0; i < at(0.02) && start + i < static_cast<long>(audio.size()); ++i) {
            const double t = i / kRate;
            audio[static_cast<size_t>(start + i)] +=
                static_cast<float>(1.3 * level * std::sin(2 * kPi * 6500.0 * t) * std::exp(-t / 0.002));
        }
    }

    // `wires`: how loudly the snare wires buzz; `wireOnset` and `wireDecay`
    // (s): how soon they start and for how long they go on.
    void snareHit(double seconds, double level, uint32_t seed, double wires, double wireOnset, double wireDecay) {
        Noise n(seed);
        double dark = 0.0, buzz = 0.0;
        const long start = at(seconds);
        for (long i = 0; i < at(0.6) && start + i < static_cast<long>(audio.size()); ++i) {
            const double t = i / kRate;
            dark += 0.25 * (n.next() - dark);   // the stick on the head: a dark thud
            buzz += 0.5 * (n.next() - buzz);
            const double modes = 0.55 * std::sin(2 * kPi * 180.0 * t) + 0.45 * std::sin(2 * kPi * 187.0 * t);
            const double v = modes * std::exp(-t / 0.090) + 0.9 * dark * std::exp(-t / 0.004) +
                             wires * buzz * (wireOnset > 0.0 ? 1.0 - std::exp(-t / wireOnset) : 1.0) *
                                 std::exp(-t / wireDecay);
            audio[static_cast<size_t>(start + i)] += static_cast<float>(level * v);
        }
    }

    // A side-stick: the stick's click on the rim, bright and short, over a
    // little of the shell.
    // `shell`: how loudly the shell sounds under the click.
    void sideStick(double seconds, double level, double shell = 0.15) {
        const long start = at(seconds);
        for (long i = 0; i < at(0.3) && start + i < static_cast<long>(audio.size()); ++i) {
            const double t = i / kRate;
            const double v = std::sin(2 * kPi * 4500.0 * t) * std::exp(-t / 0.003) +
                             shell * std::sin(2 * kPi * 420.0 * t) * std::exp(-t / 0.020);
            audio[static_cast<size_t>(start + i)] += static_cast<float>(level * v);
        }
    }

    // A woody cross-stick: the stick knocks the shell, whose low resonance
    // rings on, with a short, dull click and hardly a sound of the wires. Most
    // of its attack lies in the low band, as a head hit's does.
    // `ring` (s): how long the shell rings on.
    void darkCrossStick(double seconds, double level, double ring = 0.200) {
        const long start = at(seconds);
        for (long i = 0; i < at(0.4) && start + i < static_cast<long>(audio.size()); ++i) {
            const double t = i / kRate;
            const double v = std::sin(2 * kPi * 400.0 * t) * std::exp(-t / ring) +
                             std::sin(2 * kPi * 1500.0 * t) * std::exp(-t / 0.002);
            audio[static_cast<size_t>(start + i)] += static_cast<float>(level * v);
        }
    }

    // A snare's voice for `ringingHit`: a low thud, the head's tone, the
    // stick's dark knock and the wires, each with its level and decay (s).
    struct Voice {
        double thudHz, thud, thudDecay;
        double headHz, head, headDecay;
        double stick, stickDecay;
        double wires, wireDecay;
        double length;
    };

    void ringingHit(double seconds, double level, uint32_t seed, const Voice& v) {
        Noise n(seed);
        double wires = 0.0, dark = 0.0;
        const long start = at(seconds);
        for (long i = 0; i < at(v.length) && start + i < static_cast<long>(audio.size()); ++i) {
            const double t = i / kRate;
            dark += 0.25 * (n.next() - dark);
            wires += 0.5 * (n.next() - wires);
            const double x = v.thud * std::sin(2 * kPi * v.thudHz * t) * std::exp(-t / v.thudDecay) +
                             v.head * std::sin(2 * kPi * v.headHz * t) * std::exp(-t / v.headDecay) +
                             v.stick * dark * std::exp(-t / v.stickDecay) + v.wires * wires * std::exp(-t / v.wireDecay);
            audio[static_cast<size_t>(start + i)] += static_cast<float>(level * x);
        }
    }

    // A deep snare that rings long: the blow's thud lies low, near 130 Hz,
    // and the head rings on near 330 Hz for half a second.
    void deepHit(double seconds, double level, uint32_t seed = 19) {
        ringingHit(seconds, level, seed, {130.0, 1.0, 0.015, 330.0, 0.5, 0.250, 0.6, 0.004, 0.1, 0.150, 1.5});
    }

    // A snare whose head and wires ring on for a quarter of a second and
    // more, struck with a soft stick attack: in a fast run every stroke
    // lands on the ring of the ones before it.
    void longRingHit(double seconds, double level, uint32_t seed = 23) {
        ringingHit(seconds, level, seed, {200.0, 0.0, 0.015, 200.0, 1.0, 0.300, 0.5, 0.003, 0.6, 0.250, 1.0});
    }

    // A head hit on a kit whose wires are quiet, struck with a bright stick:
    // the click on the head is as bright as a side-stick's, and 20 to 50 ms
    // on the mid and high bands have gone as silent as after one; only the
    // head rings on, low.
    void brightHitQuietWires(double seconds, double level, uint32_t seed = 29) {
        ringingHit(seconds, level, seed, {150.0, 0.4, 0.010, 210.0, 1.0, 0.070, 0.3, 0.003, 0.04, 0.030, 0.5});
        const long start = at(seconds);
        for (long i = 0; i < at(0.02) && start + i < static_cast<long>(audio.size()); ++i) {
            const double t = i / kRate;
            audio[static_cast<size_t>(start + i)] +=
                static_cast<float>(1.4 * level * std::sin(2 * kPi * 5200.0 * t) * std::exp(-t / 0.0015));
        }
    }

    // A dead head struck with a bright stick on a kit whose wires are nearly
    // off: the click is brighter than any side-stick's, and the head's tone
    // dies within some 20 ms, so that 20 to 50 ms on every band has fallen
    // as far as after a cross-stick's knock.
    void deadHeadBrightHit(double seconds, double level, uint32_t seed = 31) {
        ringingHit(seconds, level, seed, {150.0, 0.3, 0.008, 230.0, 1.0, 0.012, 0.3, 0.002, 0.02, 0.010, 0.3});
        const long start = at(seconds);
        for (long i = 0; i < at(0.02) && start + i < static_cast<long>(audio.size()); ++i) {
            const double t = i / kRate;
            audio[static_cast<size_t>(start + i)] +=
                static_cast<float>(1.6 * level * std::sin(2 * kPi * 6000.0 * t) * std::exp(-t / 0.0015));
        }
    }

    // The wires alone slapping back on the head: a short burst in the upper
    // bands with no blow on the head.
    void wireSlap(double seconds, double level, uint32_t seed = 13) {
        Noise n(seed);
        double prev = 0.0;
        const long start = at(seconds);
        for (long i = 0; i < at(0.05) && start + i < static_cast<long>(audio.size()); ++i) {
            const double t = i / kRate, x = n.next(), bright = x - prev;  // noise with its low end taken off
            prev = x;
            const double swell = std::min(1.0, t / 0.002);
            audio[static_cast<size_t>(start + i)] += static_cast<float>(level * bright * swell * std::exp(-t / 0.008));
        }
    }

    // The kick drum heard through the snare's microphone: a low thump whose
    // pitch falls from 90 to 55 Hz, with a little of the beater's click.
    void kick(double seconds, double level, uint32_t seed = 17) {
        Noise n(seed);
        double phase = 0.0, click = 0.0;
        const long start = at(seconds);
        for (long i = 0; i < at(0.4) && start + i < static_cast<long>(audio.size()); ++i) {
            const double t = i / kRate;
            phase += 2 * kPi * (55.0 + 35.0 * std::exp(-t / 0.02)) / kRate;
            click += 0.3 * (n.next() - click);
            const double v = std::sin(phase) * std::exp(-t / 0.12) + 0.05 * click * std::exp(-t / 0.002);
            audio[static_cast<size_t>(start + i)] += static_cast<float>(level * v);
        }
    }

    // A hi-hat's bleed: a bright burst, mostly above 7 kHz.
    void hiHat(double seconds, double level, uint32_t seed = 17) {
        Noise n(seed);
        double prev = 0.0;
        const long start = at(seconds);
        for (long i = 0; i < at(0.1) && start + i < static_cast<long>(audio.size()); ++i) {
            const double t = i / kRate, x = n.next();
            audio[static_cast<size_t>(start + i)] += static_cast<float>(level * (x - prev) * std::exp(-t / 0.010));
            prev = x;
        }
    }

    float peak(double from, double to) const {
        float p = 0.0f;
        for (long i = at(from); i < at(to) && i < static_cast<long>(audio.size()); ++i)
            p = std::max(p, std::fabs(audio[static_cast<size_t>(i)]));
        return p;
    }
};

}  // namespace refine_fixtures
