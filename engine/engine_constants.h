// Every figure the detection steps fix, in one place, each with the reason for
// its value. The types are part of the value: a double figure is compared in
// double, a float figure multiplies in float, exactly as the steps have always
// done it.
#pragma once

#include <cstdint>

namespace engine_constants {

// The base of a stroke's exponential decay model, e to six figures: the onset
// test's envelope and the decay learning both measure with it.
constexpr float kDecayBase = 2.71828f;

// ---- input stage -------------------------------------------------------------
// Auto Input's gain never leaves the range a user can set with the knob.
constexpr float kMaxInputGain = 5.0f;
constexpr float kMinInputGain = 1.0f;
// A raw sample above this is taken as clipped: just under full scale (1.0),
// where a clipped signal sits.
constexpr double kClipLevel = 0.999;
// The noise floor added to the trigger level: 0.003 of the raw full scale,
// divided by the input gain (a quiet line hiss).
constexpr double kRawNoiseFloor = 0.003;
// The startup check waits this many samples outside strokes, whatever the rate:
// a host that restores the instance's own settings has done so by then.
constexpr int32_t kStartupCheckSamples = 1000;

// ---- peak tracking -------------------------------------------------------------
// Digital silence: after this many empty one-sample half-cycles in a row the
// histories (14 peaks, 20 lengths) hold nothing but silence.
constexpr int32_t kSettledSilentCrossings = 20;
// A stroke that starts later than a third into a half-cycle this many times
// louder than the trigger level has its lobe start at the onset itself.
constexpr float kLateOnsetLoudness = 5.0f;

// ---- stroke scanning -----------------------------------------------------------
// A first lobe longer than this (ms) is a side-stick's or a hit's whole first
// swing: a stroke louder than kEarlyDecisionLevel is judged at once.
constexpr double kEarlyDecisionMs = 3.0;
constexpr double kEarlyDecisionLevel = 0.1;
// A negative stroke whose first lobe outlasts this (ms) is judged once the
// second half-cycle outlasts the first.
constexpr double kEarlyNegativeDecisionMs = 2.5;
// A half-cycle longer than this (ms) that brings no new peak counts as slow;
// more slow ones than the scan length end the scan.
constexpr double kSlowHalfCycleMs = 0.15;
// A weak positive stroke out of a swell: growth above kSwellGrowth, a peak
// below kSwellPeak at the second half-cycle.
constexpr double kSwellGrowth = 0.2;
constexpr double kSwellPeak = 0.05;
// After a cancelled stroke the post-stroke clock restarts at this many ms: the
// onset test's 25 ms hold-off is lifted at once, and its envelope starts from
// the last decided stroke's level, already decayed by this long.
constexpr double kCancelledStrokeAgeMs = 104.0;
// Re-split: the running half-cycle lasts kResplitLength times the reference
// lobe and peaks kStrongerPeak times the stroke's peak so far.
constexpr double kResplitLength = 2.5;
constexpr float kStrongerPeak = 2.0f;
// A level this many times the stroke's peak is a new, stronger stroke.
constexpr float kNewStrokeJump = 3.0f;
// The scan ends at the scan length plus this many half-cycles, plus half the
// scan length again, or at the last recorded length.
constexpr int32_t kScanExtraHalfCycles = 5;
constexpr double kScanLengthShare = 0.5;
constexpr int32_t kLastScannedHalfCycle = 19;
// The opposite lobe outgrows the first by these factors to reverse the
// polarity: a negative stroke by 3 (2.5 when busy), a positive one by 4.5 (1.8
// when busy). Busy: the activity before the stroke is above kBusyActivity
// times the noise-reject ratio, as in the noise veto of the note decision.
constexpr float kFlipNegative = 3.0f, kFlipNegativeBusy = 2.5f;
constexpr float kFlipPositive = 4.5f, kFlipPositiveBusy = 1.8f;
constexpr double kBusyActivity = 1.5;

// ---- Auto Input learning --------------------------------------------------------
// Noise: the loudest of the 14 half-cycle peaks is steady when it stays below
// twice their mean; below a millionth nothing is heard.
constexpr float kSteadyNoiseRatio = 2.0f;
constexpr double kSilenceLevel = 0.000001;
// Scan length: a peak 15 % louder than the stroke within 10 ms after it.
constexpr double kLouderAfterStroke = 1.15;
// Decay: the peak lies far above the model by more than kFarAbove, far below
// by more than kFarBelow (levels of full scale); the plausible decay rates
// per ms lie between kSlowestDecay and kFastestDecay.
constexpr double kFarAbove = 0.015;
constexpr double kFarBelow = 0.03;
constexpr double kSlowestDecay = 0.015;
constexpr double kFastestDecay = 0.1;
// A peak above the model by more than a fifth of it keeps counting; one below
// it by more than 30 % counts towards kSlowPeaksToAdopt peaks in a row, after
// which the decay moves a quarter of the way to the measured rate.
constexpr double kFastRatio = 0.2;
constexpr double kSlowRatio = 0.3;
constexpr int32_t kSlowPeaksToAdopt = 10;

}  // namespace engine_constants
