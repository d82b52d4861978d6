#include "tools/render/refine/sample_access.h"

#include <algorithm>
#include <numeric>

namespace {

// The measurements' moments in the order they come by: a stable order of
// their indices.
std::vector<size_t> inOrder(const std::vector<int64_t>& moments) {
    std::vector<size_t> order(moments.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return moments[a] < moments[b]; });
    return order;
}

}  // namespace

bool WindowAccess::visit(const std::vector<int64_t>& moments, const Measure& measure) {
    for (size_t i = 0; i < moments.size(); ++i) measure(i, audio_.around(moments[i]));
    return true;
}

// The margin costs a few kilobytes and covers any rounding of the reach to hops.
ReplayAccess::ReplayAccess(size_t count, int64_t reach, Replay replay)
    : count_(count), reach_(std::max<int64_t>(0, reach) + 4096), replay_(std::move(replay)) {}

bool ReplayAccess::visit(const std::vector<int64_t>& moments, const Measure& measure) {
    if (moments.empty()) return true;  // nothing to read the take for
    const std::vector<size_t> order = inOrder(moments);
    const int64_t count = static_cast<int64_t>(count_);
    std::vector<float> recent;  // the samples from `recentBegin` to `fed`
    int64_t recentBegin = 0, fed = 0;
    size_t next = 0;  // in `order`: the next measurement to make
    auto measureReady = [&](bool atEnd) {
        for (; next < order.size(); ++next) {
            const int64_t at = moments[order[next]];
            if (!atEnd && at + reach_ > fed) break;
            measure(order[next], SampleSpan{recent.data(), recentBegin, fed});
        }
    };
    const Sink sink = [&](const float* x, size_t n) {
        if (fed + static_cast<int64_t>(n) > count) n = static_cast<size_t>(std::max<int64_t>(0, count - fed));
        recent.insert(recent.end(), x, x + n);
        fed += static_cast<int64_t>(n);
        measureReady(fed == count);
        // Only what the next measurement can reach stays; the rest goes in
        // steps, so that each sample is moved a few times at most.
        const int64_t keepFrom = next < order.size() ? std::min(fed, moments[order[next]] - reach_) : fed;
        const int64_t drop = keepFrom - recentBegin;
        if (drop > 0 && drop >= std::max<int64_t>(reach_, static_cast<int64_t>(recent.size()) / 2)) {
            recent.erase(recent.begin(), recent.begin() + drop);
            recentBegin = keepFrom;
        }
    };
    // However much the replay hands over at once, it is taken a piece at a
    // time, so that what is kept stays a fraction of a second.
    const size_t piece = static_cast<size_t>(std::max<int64_t>(reach_, 4096));
    size_t total = 0;
    const Sink counting = [&](const float* x, size_t n) {
        total += n;
        for (size_t done = 0; done < n; done += piece) sink(x + done, std::min(piece, n - done));
    };
    if (!replay_(counting, error_)) return false;
    if (total != count_) {
        error_ = "the file changed while it was rendered (" + std::to_string(total) + " frames on a second read, " +
                 std::to_string(count_) + " before)";
        return false;
    }
    measureReady(true);
    return true;
}
