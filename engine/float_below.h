// The float next below a level towards zero, as std::nextafter(level, 0.0f)
// finds it, without the library call: for a positive float or infinity it is
// the one whose bit pattern is one less (the non-negative floats are ordered
// as their bit patterns). The quiet run asks for it at every start.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace float_below {

inline float next(float level) {
    return level > 0.0f ? std::bit_cast<float>(std::bit_cast<uint32_t>(level) - 1u) : std::nextafter(level, 0.0f);
}

}  // namespace float_below
