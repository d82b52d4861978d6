// The bands the refinement listens in, the filter bank that splits a sample
// into them, and what an attack and its aftermath did in each.
#pragma once

#include "refine/biquad.h"
#include "refine/refine_constants.h"

#include <array>

// Below the kick band's edge lives the kick drum's bleed, above the hat band's
// the hi-hat's; the snare's stroke and the side-stick's click sit between.
enum EnvelopeBand { kKickBand, kLowBand, kMidBand, kHighBand, kHatBand, kNumBands };

// The five bands' filters. One sample in, each band's squared output added
// to its running energy.
class BandFilterBank {
public:
    BandFilterBank() = default;
    BandFilterBank(double rate, const RefineConstants& c)
        : kick_(Biquad::lowPass(c.kickBandHz, rate)), lowHp_(Biquad::highPass(c.lowBandHz, rate)),
          lowLp_(Biquad::lowPass(c.midBandHz, rate)), midHp_(Biquad::highPass(c.midBandHz, rate)),
          midLp_(Biquad::lowPass(c.highBandHz, rate)), highHp_(Biquad::highPass(c.highBandHz, rate)),
          highLp_(Biquad::lowPass(c.hatBandHz, rate)), hat_(Biquad::highPass(c.hatBandHz, rate)) {}

    void add(double x, double& e0, double& e1, double& e2, double& e3, double& e4) {
        const double y0 = kick_.process(x);
        const double y1 = lowLp_.process(lowHp_.process(x));
        const double y2 = midLp_.process(midHp_.process(x));
        const double y3 = highLp_.process(highHp_.process(x));
        const double y4 = hat_.process(x);
        e0 += y0 * y0;
        e1 += y1 * y1;
        e2 += y2 * y2;
        e3 += y3 * y3;
        e4 += y4 * y4;
    }

private:
    Biquad kick_, lowHp_, lowLp_, midHp_, midLp_, highHp_, highLp_, hat_;
};

// What one candidate's attack did, from the level before it to the loudest
// frame of its first milliseconds.
struct AttackRise {
    float riseDb = 0.0f;          // summed over the snare bands
    float addedCoreDb = -200.0f;  // energy added in the core bands (low, mid), dB
    std::array<float, kNumBands> bandRiseDb{};
    std::array<double, kNumBands> bandAdded{};      // energy each band added in the attack's first frames (linear)
    std::array<double, kNumBands> bandPeakAdded{};  // ...by the loudest frame of the whole attack (linear)
};

// How a stroke's sound carries on after its attack, from the envelope: the
// level of the low, mid (1-3 kHz) and high (3-7 kHz) bands some tens of
// milliseconds on against their peak in the attack. A head hit drives the
// snare wires, whose broadband buzz sustains in the upper bands; a side-stick
// barely touches them, and what rings on of it is the shell, low.
struct StrokeSustain {
    bool known = false;  // false when the next stroke comes too soon to listen
    // Level after the attack over the attack's peak (dB; negative: it fell).
    float lowDb = 0.0f, midDb = 0.0f, highDb = 0.0f;
};
