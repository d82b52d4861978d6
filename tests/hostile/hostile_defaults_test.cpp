// A defaults file that another program, a full disk or a person with an editor
// has mangled: every key with values no writer produces, binary junk, endless
// lines. Loading it must leave a working plug-in that sends only valid MIDI.
#include <gtest/gtest.h>

#include "hostile_support.h"
#include "persist/defaults_fixture.h"

namespace {

class HostileDefaults : public DefaultsFile {};

}  // namespace

TEST_F(HostileDefaults, WildValuesForEveryKey) {
    const char* const wild[] = {"1e999", "-1e999", "nan", "inf", "3.4e38", "-3.4e38", "1e-45", "99999999999999999999"};
    for (const char* value : wild) {
        std::string text;
        for (const auto& p : kParameters)
            if (p.key) text += std::string(p.key) + ";" + value + "\n";
        writeFile(text);
        FakeHost host;
        auto fx = host.makeEffect();
        startUp(host, *fx);
        ASSERT_EQ(fx->getParameter(kDefaultsApplied), 1.0f) << value;
        fx->setParameter(kCalInput, 0.0f);
        host.run(*fx, hostile::drumTake(3, 0.5f), 512);
        hostile::expectValidMidi(host);
        EXPECT_GE(fx->detector.hitNote, 0);
        EXPECT_LE(fx->detector.hitNote, 127);
        EXPECT_GE(fx->detector.hitMin, 1);
        EXPECT_LE(fx->detector.hitMax, 127);
        // What was loaded saves again as a file the reader takes.
        fx->saveDefaults();
        FakeHost again;
        auto second = again.makeEffect();
        startUp(again, *second);
        again.run(*second, hostile::drumTake(2, 0.5f), 512);
        hostile::expectValidMidi(again);
    }
}

// Junk of every kind around one good line: the good line still applies.
TEST_F(HostileDefaults, JunkAroundAGoodLine) {
    std::string text(100000, 'x');  // one endless line
    text += "\n";
    text += std::string("\0\0\xff\xfe;;;\n", 8);
    text += "hitNote;0.5\n";
    text += std::string(5000, '\n');
    text += "gain1";  // a key without a value, and no line end
    writeFile(text);
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setParameter(kDefaultsApplied, 0.0f);
    fx->loadDefaults();
    EXPECT_EQ(fx->detector.hitNote, 64);  // 0.5 * 127 = 63.5, rounded half up
}
