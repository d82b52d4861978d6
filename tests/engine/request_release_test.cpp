// The host's Reset and Save Default buttons are released when the request has
// been served: a host keeps the last value it was told, saves it with the
// project and applies it again when the project is opened, so a held 1 would
// reset every setting, or write the defaults file, on every reopening.
#include <gtest/gtest.h>

#include <vector>

#include "persist/defaults_fixture.h"
#include "support/recording_editor.h"

namespace {

struct ReleaseCase {
    const char* name;
    VstInt32 index;
    bool editor;
};

class RequestRelease : public DefaultsFile, public ::testing::WithParamInterface<ReleaseCase> {};

size_t countOf(const std::vector<std::pair<VstInt32, float>>& calls, VstInt32 index) {
    size_t n = 0;
    for (const auto& c : calls) n += c.first == index;
    return n;
}

}  // namespace

TEST_P(RequestRelease, TheHostIsToldZeroOnceWhenTheRequestIsServed) {
    const ReleaseCase& c = GetParam();
    FakeHost host;
    auto fx = makeEditedEffect(host);
    fx->setParameter(kDefaultsApplied, 1.0f);
    if (!c.editor) fx->dropEditor();
    host.process(*fx, nullptr, nullptr, 64);
    fx->setParameter(kHitMin, 0.5f);
    fx->setParameter(c.index, 1.0f);
    host.clear();

    // One sample per block: the release must come in the sample in which the
    // plug-in's own value falls back to 0, and not before.
    int releasedAt = -1;
    for (int sample = 0; sample < 2 * 44100 && releasedAt < 0; ++sample) {
        const size_t before = countOf(host.automation(), c.index);
        EXPECT_EQ(before, 0u) << "sample " << sample;
        host.process(*fx, nullptr, nullptr, 1);
        if (fx->getParameter(c.index) == 0.0f) releasedAt = sample;
    }
    ASSERT_GE(releasedAt, 0) << "the request was never served";
    if (c.index == kReset) {
        EXPECT_EQ(releasedAt, 0);
        EXPECT_EQ(fx->detector.hitMin, 1);
    } else {
        EXPECT_GT(releasedAt, 39000);  // the 900 ms save window
        fx->finishDefaultsWrites();  // the writer thread writes what the window's first sample handed over
        EXPECT_TRUE(fs::exists(file));
    }
    const auto automation = host.automation();
    ASSERT_FALSE(automation.empty());
    EXPECT_EQ(automation.back(), (std::pair<VstInt32, float>{c.index, 0.0f}));
    EXPECT_EQ(countOf(automation, c.index), 1u);
    if (c.editor) {
        EXPECT_EQ(fx->recorder->of(c.index), (std::vector<std::pair<VstInt32, float>>{{c.index, 0.0f}}));
    }

    // The host applying its stored 0 again (as when the project is opened)
    // starts nothing: no reset, no file written.
    fs::remove(file);
    fx->setParameter(kHitMin, 0.5f);
    host.clear();
    fx->setParameter(c.index, 0.0f);
    host.process(*fx, nullptr, nullptr, 44100);
    fx->finishDefaultsWrites();
    EXPECT_EQ(fx->detector.hitMin, 64);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(countOf(host.automation(), c.index), 0u);
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestRelease,
                         ::testing::Values(ReleaseCase{"ResetWithEditor", kReset, true},
                                           ReleaseCase{"ResetWithoutEditor", kReset, false},
                                           ReleaseCase{"SaveDefaultWithEditor", kSaveDefault, true},
                                           ReleaseCase{"SaveDefaultWithoutEditor", kSaveDefault, false}),
                         [](const auto& info) { return std::string(info.param.name); });
