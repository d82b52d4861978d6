// The audio the refinement reads its features from, by absolute sample
// number: a whole take (or a stretch of it) in one array, or the last moments
// of a stream in a ring whose size is a power of two. Samples at or past
// `end` read as silence, and so do those before the take's start.
#pragma once

#include <cstddef>
#include <cstdint>

struct SampleWindow {
    const float* data = nullptr;
    int64_t begin = 0;  // a plain array: the sample data[0] holds
    int64_t end = 0;    // one past the last sample there is
    size_t mask = 0;    // a ring: the sample i sits at data[i & mask]; 0: a plain array

    static SampleWindow whole(const float* audio, size_t count) { return {audio, 0, static_cast<int64_t>(count), 0}; }
    float at(int64_t i) const { return mask ? data[static_cast<size_t>(i) & mask] : data[i - begin]; }
};
