// The plug-in's velocity mapping (minimum, maximum, curve), as the note
// decision applies it, so that an added note lands on the same scale.
#pragma once

#include <cstdint>

int32_t mapVelocity(float level, int32_t lo, int32_t hi, float curve);
