// The codes of the diagnostic stream: with Debug on, the engine reports its inner
// decisions as MIDI notes whose note number says what happened, whose velocity
// carries a measured value and whose note-off velocity a second one.
#pragma once

#include <cstdint>


namespace diag {
constexpr int32_t kOnsetNegative = 1;        // a stroke starts on a negative sample
constexpr int32_t kOnsetPositive = 2;        // a stroke starts on a positive sample
constexpr int32_t kGrowth = 4;               // decision: activity before the stroke
constexpr int32_t kSecondLobeLouder = 5;     // the second lobe outgrows the first
constexpr int32_t kCancelJump = 6;           // cancelled: a much stronger stroke arrived
constexpr int32_t kResplit = 7;              // the reference lobe moved to the current half-cycle
constexpr int32_t kNoiseVeto = 7;            // decision: a side-stick candidate taken as a hit
constexpr int32_t kScanLimit = 8;            // the scan length is reached: late decision
constexpr int32_t kLevel = 10;               // decision: the stroke's peak level
constexpr int32_t kDecidedLobe = 11;         // decision: the lobe length judged
constexpr int32_t kCancelSwell = 13;         // cancelled: a weak positive stroke out of a swell
constexpr int32_t kPolarityFlip = 14;        // the opposite lobe dominates: polarity reversed
constexpr int32_t kSlowHalfCycle = 15;       // a half-cycle brought no new peak
constexpr int32_t kStrokeEnd = 17;           // every end of a stroke
constexpr int32_t kSideStickWindow = 18;     // the side-stick window test
constexpr int32_t kLobe = 19;                // a zero crossing inside a stroke: lobe start and end
constexpr int32_t kReferenceLobe = 21;       // a much stronger half-cycle becomes the reference
constexpr int32_t kDecayBelowModel = 22;     // ringing below the decay model
constexpr int32_t kDecayAboveModel = 23;     // ringing above the decay model

// A diagnostic's records carry this in reserved1 inside the plug-in, so that
// a glue that takes the trigger notes apart never mistakes a report on the
// hit or side-stick note number for one; the glue clears it (to the 0 of a
// note pair) before the host sees the record. MIDI thru carries 99.
constexpr char kMark = 98;
}  // namespace diag
