// Auto Input learning at the zero crossings: the trigger threshold from the
// noise heard between strokes, the scan length from a peak soon after a stroke
// that is louder than the stroke, and the hit decay from the ringing after it.
// Every learned value goes out as automation, so the host records it.
#include <cmath>

#include "core/again.h"
#include "core/numeric.h"
#include "decision/diagnostic_codes.h"

// After more than 500 ms of quiet the last 14 half-cycle peaks are noise: when
// they are steady (none much above their mean), the loudest becomes the
// threshold and detection is armed; silence disarms it. Inside a stroke the
// peaks are the stroke's own ringing, which must not become the threshold.
void AGain::learnNoiseThreshold() {
    if (strokeActive) return;
    if (!(static_cast<double>(samplesSinceNote) / samplesPerMs > 500.0)) return;

    const float gain = inputGain;
    float sum = 0.0f;
    float loudest = 0.0f;
    for (float peak : halfCyclePeaks) {
        const float v = peak / gain;  // in input units
        sum += v;
        if (v > loudest) loudest = v;
    }
    const float mean = sum / 14.0f;
    if (toDouble(loudest) > 0.000001 && loudest / mean < 2.0f) {
        setParameterAutomated(kThresh, loudest);
        armed = true;
    }
    if (toDouble(loudest) < 0.000001) armed = false;
}

// Within 300 ms after a stroke: the peak of the half-cycle that just ended is
// compared with the decay model the onset test uses.
void AGain::learnScanLengthAndDecay() {
    if (!calInput || strokeActive) return;
    const float tS = static_cast<float>(static_cast<double>(samplesSinceStroke) / samplesPerMs);
    if (!(tS > 0.01f && tS < 300.0f)) return;

    const float tp = peakTime;
    const float p1 = halfCyclePeaks[1];
    const float last = lastNoteLevel;
    const float th = thresh * inputGain;
    const float nf = noiseFloor;
    const float coeff = decayCoeff;
    const float model = ::powf(2.71828f, tp * coeff) * last + th + nf;
    const float below = model - p1;  // positive while the peak stays under the model
    const float ratio = below / model;
    const float rate = -::logf(p1 / last - th - nf) / tp;  // decay per ms the peak shows

    // A peak clearly louder than the stroke right after it: the stroke was
    // decided too soon, scan one half-cycle longer next time.
    if (tS < 10.0f && toDouble(p1) > toDouble(last) * 1.15 && last != 0.0f) {
        float v = static_cast<float>(cyclesToScan - 1) * 0.125f;
        if (v > 1.0f) v = 1.0f;
        setParameterAutomated(kCyclesToScan, v);
        return;
    }

    const bool plausibleRate = toDouble(rate) > 0.015 && toDouble(rate) < 0.1;
    // Ringing above the model: the drum decays more slowly; adopt its rate at once.
    if (below < 0.0f && plausibleRate && std::fabs(toDouble(below)) > 0.015) {
        report(*this, diag::kDecayAboveModel, truncSaturated(p1 * 300.0f - model * 300.0f),
               truncSaturated(coeff * 1000.0f));
        if (std::fabs(toDouble(ratio)) > 0.2)
            ++decayFastCount;
        else
            decayFastCount = 0;
        if (decayFastCount > 0) {
            setParameterAutomated(kHitDecay, rate);
            decayFastCount = 0;
        }
    }
    // Ringing well below the model for eleven peaks in a row: move a quarter of
    // the way towards the faster measured rate.
    if (below > 0.0f && plausibleRate && std::fabs(toDouble(below)) > 0.03) {
        report(*this, diag::kDecayBelowModel, truncSaturated(model * 300.0f - p1 * 300.0f));
        if (std::fabs(toDouble(ratio)) > 0.3)
            ++decaySlowCount;
        else
            decaySlowCount = 0;
        if (decaySlowCount > 10) {
            setParameterAutomated(kHitDecay, (rate - 3.0f * decayCoeff) * 0.25f);
            decaySlowCount = 0;
        }
    }
}
