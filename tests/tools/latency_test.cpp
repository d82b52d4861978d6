// The renderer moves a plug-in's events back by the latency it reports, each
// event once, however often it is asked.
#include <gtest/gtest.h>

#include <vector>

#include "tools/render/latency.h"

namespace {

host::Capture captureAt(const std::vector<int64_t>& samples) {
    host::Capture c;
    for (int64_t s : samples) {
        host::CapturedEvent e;
        e.sample = s;
        c.events.push_back(e);
    }
    return c;
}

std::vector<int64_t> samplesOf(const host::Capture& c) {
    std::vector<int64_t> out;
    for (const host::CapturedEvent& e : c.events) out.push_back(e.sample);
    return out;
}

}  // namespace

TEST(LatencyCompensation, MovesEachEventBackOnce) {
    struct Case {
        int64_t reported;
        std::vector<int64_t> first, second;  // recorded before each call
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        {0, {0, 10, 500}, {600}, {0, 10, 500, 600}},
        {-40, {5, 50}, {}, {5, 50}},                           // a negative report is none
        {1323, {1323, 1400, 5000}, {5000, 6000}, {0, 77, 3677, 3677, 4677}},
        {1323, {0, 1322}, {1324}, {0, 0, 1}},                  // sent sooner than the latency: sample 0
        {1440, {}, {1440}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        render::LatencyCompensation compensation(c.reported);
        EXPECT_EQ(compensation.latency(), c.reported > 0 ? c.reported : 0);
        host::Capture capture = captureAt(c.first);
        compensation.moveBack(capture);
        compensation.moveBack(capture);  // nothing new: nothing moves again
        for (int64_t s : c.second) capture.events.push_back(captureAt({s}).events[0]);
        compensation.moveBack(capture);
        EXPECT_EQ(samplesOf(capture), c.expected);
    }
}
