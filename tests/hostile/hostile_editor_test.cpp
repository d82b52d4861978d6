// The editor under host behaviour that real hosts show: values outside 0..1
// shown in its texts and a host that never gives the editor idle time.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/note_text.h"
#include "hostile_support.h"

// The note and velocity texts of values no 0..1 parameter has: the number
// saturates at the int range (NaN shows 0) instead of overflowing.
TEST(HostileEditor, TextsOfValuesOutsideTheRange) {
    struct Row {
        float value;
        const char* note;
        const char* velocity;
    };
    const Row rows[] = {
        {2.0f, "254", "253"},
        {-1.0f, "-126", "-124"},
        {NAN, "0", "0"},
        {INFINITY, "2147483647", "2147483647"},
        {-INFINITY, "-2147483648", "-2147483648"},
        {1e30f, "2147483647", "2147483647"},
        {38.0f / 127.0f, "38", "39"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(noteText(r.value), r.note) << r.value;
        EXPECT_EQ(velocityText(r.value), r.velocity) << r.value;
    }
}

// A host that opens the editor and then never calls effEditIdle: the engine's
// feedback keeps arriving for minutes of audio and nothing grows or breaks;
// closing and opening again works.
TEST(HostileEditor, NoIdleEver) {
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setParameter(kDefaultsApplied, 1.0f);
    fx->setParameter(kCalInput, 0.0f);
    AEffect* e = fx->getAeffect();
    ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f), 1);
    const std::vector<float> take = hostile::drumTake(20, 0.8f);
    for (int round = 0; round < 10; ++round) host.run(*fx, take, 256);
    EXPECT_GE(host.notesOn().size(), 150u);
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
    ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f), 1);
    host.run(*fx, take, 256);
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
    hostile::expectValidMidi(host);
}
