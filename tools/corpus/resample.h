// Band-limited enough for one-shots: Catmull-Rom interpolation to a new rate.
#pragma once

#include <vector>

std::vector<float> resampleCubic(const std::vector<float>& in, int fromRate, int toRate);
