/*
 * Steps through the input at a fixed fractional stride and blends the four samples around each
 * position, taking silence beyond both ends.
 */
#include "tools/corpus/resample.h"

#include <cmath>

std::vector<float> resampleCubic(const std::vector<float>& in, int fromRate, int toRate) {
    if (fromRate == toRate || in.empty()) return in;
    const double step = static_cast<double>(fromRate) / toRate;
    // The last position must not pass the final input sample: 5 samples from 48000 to 24000 give
    // step 2 and n = 3, at positions 0, 2 and 4.
    const size_t n = static_cast<size_t>(std::floor((in.size() - 1) / step)) + 1;
    std::vector<float> out(n);
    auto at = [&](long i) -> double {
        if (i < 0) return 0.0;
        if (i >= static_cast<long>(in.size())) return 0.0;
        return in[static_cast<size_t>(i)];
    };
    for (size_t k = 0; k < n; ++k) {
        const double pos = k * step;
        const long i = static_cast<long>(std::floor(pos));
        const double t = pos - i;
        const double p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        const double v = p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
        out[k] = static_cast<float>(v);
    }
    return out;
}
