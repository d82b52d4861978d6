// Side-stick discrimination and the stroke decision. A side-stick stroke shows a
// lobe of a typical length: while Auto Input is on, the window of lobe lengths
// grows to every stroke seen, and afterwards a stroke whose reference lobe falls
// inside it is a side-stick, unless it came out of much more activity than any
// calibration stroke (the noise veto).
#include "decision/decision_constants.h"
#include "engine/detector.h"
#include "params/mappings.h"
#include "params/numeric.h"
#include "decision/diagnostic_codes.h"
#include "params/velocity_curve.h"

using namespace decision_constants;

bool Detector::checkSideStick(int32_t length) {
    const float ms = static_cast<float>(toDouble(static_cast<float>(length)) / samplesPerMs);

    if (calInput) {
        if (shortSS == 0.0f && longSS == 0.0f) {
            setParameterAutomated(kLongSS, valueFromThousand(ms));
            setParameterAutomated(kShortSS, valueFromThousand(ms));
        }
        if (toDouble(strokePeak) > kTeachingStrokeLevel) {
            const float activity = peakGrowth / strokePeak / inputGain;
            if (activity > noiseReject) setParameterAutomated(kNoiseReject, valueFromThousand(activity));
        }
        if (ms > longSS) setParameterAutomated(kLongSS, valueFromThousand(ms));
        if (shortSS > ms) setParameterAutomated(kShortSS, valueFromThousand(ms));
    }

    if (strokeDirection < 0.0f) {  // negative strokes are never side-sticks
        report(diag::kSideStickWindow, 2, 2);
        return false;
    }
    const float shortest = shortSS;
    const float longest = longSS;
    if (shortest == longest) {  // no window learned yet
        report(diag::kSideStickWindow, 100, 6);
        return true;
    }
    if (toDouble(ms) > kWindowBelow * toDouble(shortest) && toDouble(ms) < kWindowAbove * toDouble(longest)) {
        report(diag::kSideStickWindow, 100, 5);
        return true;
    }
    report(diag::kSideStickWindow, 2, 5);
    return false;
}

void Detector::decideNote(float level, int32_t length, bool sideStick) {
    lastNoteLevel = level;
    report(diag::kLevel, truncSaturated(level * 100.0f));
    report(diag::kGrowth, truncSaturated(peakGrowth * 10000.0f), truncSaturated(peakGrowth * 1000.0f));

    // Noise veto: much more activity before the stroke, relative to its size,
    // than any stroke seen while calibrating.
    if (!calInput && sideStick &&
        toDouble(peakGrowth / strokePeak / inputGain) > kNoiseVetoActivity * toDouble(noiseReject)) {
        report(diag::kNoiseVeto, truncSaturated(peakGrowth * 1000.0f),
               truncSaturated(strokePeak / inputGain));
        sideStick = false;
    }

    if (ssOn && sideStick) {
        const float raw = strokePeak / inputGain;
        // The loudest side-stick stroke of the calibration maps to the maximum.
        if (raw > ssCalPeak && calInput) {
            ssCalPeak = raw;
            float g = 1.0f / raw;
            if (g > kMaxSideStickGain) g = kMaxSideStickGain;
            if (g < kMinSideStickGain) g = kMinSideStickGain;
            ssGain = g;
            setParameterAutomated(kSsScaler, valueFromSideStickGain(ssGain));
            out.push(DetectorEvent::Kind::UpdateDisplay);
        }
        const int32_t velocity = mapVelocity(raw * ssGain, ssMin, ssMax, ssCurve);
        sendSideStickThroughGate(raw, velocity);
    } else {
        const int32_t velocity = mapVelocity(strokePeak, hitMin, hitMax, hitCurve);
        // With hits switched off a hit sends nothing and leaves the gate alone.
        if (hitOn) sendHitThroughGate(strokePeak, velocity);
    }

    report(diag::kDecidedLobe, length);
    endStroke();
}
