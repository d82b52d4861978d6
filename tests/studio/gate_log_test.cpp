// The gate as Tamborix Studio remembers it: open until told otherwise,
// closed over any stretch that holds a closed sample, and, where it has
// forgotten, closed at the highest level.
#include <gtest/gtest.h>

#include "studio/gate_log.h"

TEST(GateLog, ReadsTheGateOverAStretch) {
    GateLog log;
    EXPECT_FALSE(log.over(0, 1000).closed);
    log.change(100, true, 40);
    log.change(200, true, 90);  // another note while closed
    log.change(300, false, 0);
    log.change(500, true, 10);
    struct Case {
        int64_t from, to;
        bool closed;
        int32_t level;
    };
    for (const Case c : {Case{0, 99, false, 0}, Case{0, 100, true, 40}, Case{150, 160, true, 40}, Case{150, 200, true, 90},
                         Case{250, 400, true, 90}, Case{300, 499, false, 0}, Case{310, 320, false, 0},
                         Case{400, 600, true, 10}, Case{900, 950, true, 10}}) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        const GateLog::Reading r = log.over(c.from, c.to);
        EXPECT_EQ(r.closed, c.closed);
        EXPECT_EQ(r.level, c.level);
    }
}

TEST(GateLog, WhatItForgotReadsClosed) {
    GateLog log;
    for (int i = 0; i < GateLog::kCapacity + 2; ++i) log.change(i * 10, i % 2 == 1, 5);
    // The two oldest changes are gone: before the oldest kept, nothing is known.
    const GateLog::Reading lost = log.over(0, 5);
    EXPECT_TRUE(lost.closed);
    EXPECT_EQ(lost.level, 127);
    EXPECT_FALSE(log.over(20, 25).closed);  // the oldest kept (at 20) opened it
    EXPECT_TRUE(log.over(30, 35).closed);
}
