/*
 * Gathers stretches of a channel as it is fed in pieces, then looks them up by sample position.
 * keep() fills the last window from the history in recent_ and sets keepUntil_, up to which later
 * feed() calls extend it; finish() turns the windows into the spans that around() searches.
 * Windows stay sorted and apart, since keep() merges those that touch.
 */
#include "tools/render/refine/sample_windows.h"

#include <algorithm>

SampleWindows SampleWindows::whole(const float* audio, size_t count) {
    SampleWindows w;
    w.spans_.push_back({audio, 0, static_cast<int64_t>(count)});
    w.fed_ = static_cast<int64_t>(count);
    return w;
}

SampleSpan SampleWindows::around(int64_t sample) const {
    // Only the span before the first one that begins after the sample can hold it: with [0, 100)
    // and [300, 400), sample 150 finds the first and gets an empty answer.
    auto it = std::upper_bound(spans_.begin(), spans_.end(), sample,
                               [](int64_t s, const SampleSpan& span) { return s < span.begin; });
    if (it == spans_.begin()) return {};
    --it;
    return sample < it->end ? *it : SampleSpan{};
}

size_t SampleWindows::keptSamples() const {
    size_t n = 0;
    for (const SampleSpan& s : spans_) n += static_cast<size_t>(s.end - s.begin);
    return n;
}

void SampleWindows::keep(int64_t from, int64_t to) {
    from = std::max<int64_t>(0, from);
    to = std::max(to, from);
    // recent_ ends at fed_, so position p lies at recent_.end() - (fed_ - p), for p from
    // recentBegin on.
    const int64_t recentBegin = fed_ - static_cast<int64_t>(recent_.size());
    const int64_t lastEnd =
        windows_.empty() ? 0 : windows_.back().begin + static_cast<int64_t>(windows_.back().samples.size());
    // A request that reaches the window being kept joins it, unless what lies
    // between has gone by.
    if (!windows_.empty() && from <= std::max(lastEnd, keepUntil_) && (lastEnd >= recentBegin || lastEnd >= fed_)) {
        // Joins the window being kept, reaching back before it if need be.
        Window& last = windows_.back();
        // With the history from 500 and the window at 800, a request from 300 is cut to 500; a
        // window at 400 would keep its start.
        if (from < last.begin) from = std::max(from, std::min(recentBegin, last.begin));  // what went by is gone
        if (from < last.begin) {
            if (last.samples.empty()) {  // still wholly ahead of what has been fed
                const int64_t have = std::min(keepUntil_, fed_);
                if (have > from) last.samples.assign(recent_.end() - (fed_ - from), recent_.end() - (fed_ - have));
            } else {
                last.samples.insert(last.samples.begin(), recent_.end() - (fed_ - from),
                                    recent_.end() - (fed_ - last.begin));
            }
            last.begin = from;
            // Windows it now reaches become one with it.
            while (windows_.size() >= 2) {
                Window& prev = windows_[windows_.size() - 2];
                const int64_t prevEnd = prev.begin + static_cast<int64_t>(prev.samples.size());
                Window& tail = windows_.back();
                if (prevEnd < tail.begin) break;
                if (tail.begin <= prev.begin) {  // it covers the previous window's start
                    const int64_t tailEnd = tail.begin + static_cast<int64_t>(tail.samples.size());
                    // What prev holds beyond the tail's end is saved before the tail replaces it.
                    if (prevEnd > tailEnd)
                        tail.samples.insert(tail.samples.end(), prev.samples.begin() + (tailEnd - prev.begin),
                                            prev.samples.end());
                    prev = std::move(tail);
                } else {
                    // With prev [100, 200) and tail [150, 300) the overlap is 50, so only 200 to
                    // 300 is appended.
                    const int64_t overlap = prevEnd - tail.begin;
                    if (overlap < static_cast<int64_t>(tail.samples.size()))
                        prev.samples.insert(prev.samples.end(), tail.samples.begin() + overlap, tail.samples.end());
                }
                windows_.pop_back();
            }
        }
        // What went by since the window last grew joins it too.
        Window& grown = windows_.back();
        const int64_t grownEnd = grown.begin + static_cast<int64_t>(grown.samples.size());
        // If the window stopped at 500 and 800 samples are fed, 500 to 800 comes from the history;
        // feed() adds only later ones.
        const int64_t have = std::min(std::max(keepUntil_, to), fed_);
        if (have > grownEnd)
            grown.samples.insert(grown.samples.end(), recent_.end() - (fed_ - grownEnd), recent_.end() - (fed_ - have));
        keepUntil_ = std::max(keepUntil_, to);
        return;
    }
    from = std::max(from, recentBegin);  // what went by is gone
    if (to <= from) return;
    Window w;
    w.begin = from;
    // A window still wholly ahead of fed_ starts empty, and feed() fills it.
    const int64_t have = std::min(to, fed_);
    if (have > from) w.samples.assign(recent_.end() - (fed_ - from), recent_.end() - (fed_ - have));
    windows_.push_back(std::move(w));
    keepUntil_ = to;
}

void SampleWindows::feed(const float* x, size_t n) {
    const int64_t start = fed_;
    fed_ += static_cast<int64_t>(n);
    if (!windows_.empty()) {
        Window& last = windows_.back();
        // Feeding 1000 to 2024 into an empty window at 1200, kept until 1500, copies just 1200 to
        // 1500.
        const int64_t a = std::max(start, last.begin + static_cast<int64_t>(last.samples.size()));
        const int64_t b = std::min(keepUntil_, fed_);
        if (b > a) last.samples.insert(last.samples.end(), x + (a - start), x + (b - start));
    }
    // The history: the last `history_` samples at least, trimmed in steps.
    recent_.insert(recent_.end(), x, x + n);
    // Waiting for twice the history before trimming spares moving the remaining samples on each
    // feed.
    if (static_cast<int64_t>(recent_.size()) > 2 * history_ + 4096)
        recent_.erase(recent_.begin(), recent_.end() - history_);
}

void SampleWindows::finish() {
    recent_ = {};
    spans_.clear();
    for (Window& w : windows_) {
        // Shrinking may move the buffer, so the span takes its pointer afterwards; growing a
        // window later would leave that pointer dangling.
        w.samples.shrink_to_fit();
        spans_.push_back({w.samples.data(), w.begin, w.begin + static_cast<int64_t>(w.samples.size())});
    }
}
