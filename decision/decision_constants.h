// Every figure the note decision fixes, in one place, each with the reason for
// its value. The types are part of the value: a double figure is compared in
// double, a float figure multiplies in float, exactly as the decision has
// always done it.
#pragma once

#include <cstdint>

namespace decision_constants {

// ---- onset test ------------------------------------------------------------------
// A stroke this many times louder than the last one is always new, even inside
// the hold-off: a loud retrigger on a soft ring.
constexpr float kRetriggerLoudness = 3.0f;
// Nothing new within this many ms of the end of a stroke: the stroke's own
// ringing would trigger again.
constexpr float kHoldOffMs = 25.0f;
// A new stroke rises this far (full scale) above the decayed envelope; while
// Auto Input calibrates, further, so that the ringing it learns from does not
// pass for strokes.
constexpr double kOnsetMargin = 0.015;
constexpr double kOnsetMarginCalibrating = 0.05;

// ---- side-stick decision ------------------------------------------------------------
// A calibration stroke louder than this teaches the noise-reject ratio: a soft
// one's activity ratio says more about the noise than about the drum.
constexpr double kTeachingStrokeLevel = 0.08;
// The window of side-stick lobe lengths is widened by a fifth below the
// shortest and above the longest one learned, for the spread of a player's
// side-sticks.
constexpr double kWindowBelow = 0.8;
constexpr double kWindowAbove = 1.2;
// Noise veto: more than this many times the activity ratio of any calibration
// stroke.
constexpr double kNoiseVetoActivity = 1.5;
// The side-stick gain learned from the loudest calibration side-stick stays in
// the range a user can set with the knob.
constexpr float kMaxSideStickGain = 12.0f;
constexpr float kMinSideStickGain = 1.0f;

// ---- note queue ---------------------------------------------------------------------
// Every note-off follows its note-on by this many ms: a drum trigger's notes
// have no length of their own.
constexpr double kNoteLengthMs = 50.0;
// A diagnostic value rides in a velocity of at least 2, so that its note-on can
// never read as a note-off.
constexpr int32_t kLowestDiagnosticVelocity = 2;

}  // namespace decision_constants
