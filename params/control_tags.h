// The editor's control tags: multi-character constants whose bytes spell a
// short word. The parameter table names the control that shows each parameter.
#pragma once

#include <cstdint>

constexpr int32_t kTagPhase = 0x696F;          // 'io'
constexpr int32_t kTagSwap = 0x737770;         // 'swp'
constexpr int32_t kTagGain = 0x696E47;         // 'inG'
constexpr int32_t kTagAutoInput = 0x63616C;    // 'cal'
constexpr int32_t kTagSaveDefault = 0x736176;  // 'sav'
constexpr int32_t kTagReset = 0x726573;        // 'res'
constexpr int32_t kTagHitBase = 0x686974;      // 'hit'
constexpr int32_t kTagSsBase = 0x7373;         // 'ss'

// A velocity group's controls: its base tag plus these.
enum GroupTagOffset : int32_t {
    kTagOn = 1,
    kTagMinSlider = 2,
    kTagMaxSlider = 3,
    kTagCurveKnob = 4,
    kTagNoteField = 5,
};
