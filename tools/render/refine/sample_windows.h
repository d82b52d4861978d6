// The samples of one channel where later stages read them: the whole take, or
// short windows kept while the take streams past (around the moments whose
// sound the rules measure), so that a long take is never held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A stretch of a channel, indexed by the sample's position in the take.
struct SampleSpan {
    const float* data = nullptr;  // the sample at `begin`
    int64_t begin = 0, end = 0;

    float operator[](int64_t i) const { return data[i - begin]; }
    bool holds(int64_t from, int64_t to) const { return from >= begin && to <= end; }
};

class SampleWindows {
public:
    SampleWindows() = default;
    // The whole take, read in place (it must outlive this).
    static SampleWindows whole(const float* audio, size_t count);

    // The stretch that holds `sample`, or an empty one.
    SampleSpan around(int64_t sample) const;
    bool empty() const { return spans_.empty(); }
    size_t keptSamples() const;

    // The streaming side. `history` is how far back a request may reach
    // behind what has been fed.
    explicit SampleWindows(int64_t history) : history_(history) {}
    // Keep [from, to). Only the last `history` samples fed can still be kept:
    // of a window reaching further back, the part that went by is missing.
    void keep(int64_t from, int64_t to);
    // The next samples of the channel, in order.
    void feed(const float* x, size_t n);
    int64_t fed() const { return fed_; }
    // After the last feed: the windows become readable through around().
    void finish();

private:
    struct Window {
        int64_t begin = 0;
        std::vector<float> samples;
    };
    std::vector<Window> windows_;
    std::vector<SampleSpan> spans_;
    int64_t history_ = 0, fed_ = 0, keepUntil_ = 0;
    std::vector<float> recent_;  // the last samples fed, from fed_ - recent_.size()
};
