// The defaults file on disk: Save Default writes it, a new instance's startup
// check loads it, and a broken file changes nothing it should not.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "params/mappings.h"
#include "params/numeric.h"
#include "defaults_fixture.h"
#include "support/recording_editor.h"


TEST_F(DefaultsFile, SaveWritesOnceInTheFirstSampleAndReleasesAfter900Ms) {
    FakeHost host;
    auto fx = makeEditedEffect(host);
    fx->setParameter(kHitMin, 0.5f);
    fx->setParameter(kSaveDefault, 1.0f);
    EXPECT_FALSE(fs::exists(file));
    host.process(*fx, nullptr, nullptr, 1);
    fx->finishDefaultsWrites();  // the writer thread writes what the first sample handed over
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(readFile().find("hitMin;0.500000\n"), std::string::npos);

    // Requests inside the window are absorbed: nothing more is written.
    fs::remove(file);
    fx->setParameter(kSaveDefault, 1.0f);
    host.process(*fx, nullptr, nullptr, 39689);  // 39690 samples served so far
    fx->finishDefaultsWrites();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(fx->getParameter(kSaveDefault), 1.0f);
    EXPECT_TRUE(fx->recorder->of(kSaveDefault).empty());
    host.process(*fx, nullptr, nullptr, 1);  // the 39691st: above 900 ms worth
    EXPECT_EQ(fx->getParameter(kSaveDefault), 0.0f);
    EXPECT_EQ(fx->recorder->of(kSaveDefault), (std::vector<std::pair<VstInt32, float>>{{kSaveDefault, 0.0f}}));
    fx->finishDefaultsWrites();
    EXPECT_FALSE(fs::exists(file));

    // The next request writes again.
    fx->setParameter(kSaveDefault, 1.0f);
    host.process(*fx, nullptr, nullptr, 1);
    fx->finishDefaultsWrites();
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(DefaultsFile, SavedFileHasTheProgramsValuesAndSharedFolders) {
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setParameter(kSsNote, 40.0f / 127.0f);
    fx->setParameter(kDebug, 1.0f);  // not saved
    fx->saveDefaults();
    const std::string text = readFile();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
    EXPECT_EQ(text.rfind("noiseReject;", std::string::npos), text.size() - std::string("noiseReject;0.000000\n").size());
    EXPECT_NE(text.find("ssNote;0.314961\n"), std::string::npos);
    // Saving again replaces the file.
    fx->setParameter(kSsNote, 37.0f / 127.0f);
    fx->saveDefaults();
    EXPECT_NE(readFile().find("ssNote;0.291339\n"), std::string::npos);
    EXPECT_EQ(readFile().size(), text.size());
}

TEST_F(DefaultsFile, NewInstanceLoadsAtThe1002ndSampleThenSelectsProgramZero) {
    writeFile("gain1;0.5\ncalInput;1\nhitMin;0.5\nssMax;0.25\nssMax;0.75\n");
    FakeHost host;
    auto fx = host.makeEffect();
    host.process(*fx, nullptr, nullptr, 1001);
    EXPECT_EQ(fx->detector.hitMin, 1);
    EXPECT_EQ(fx->getParameter(kDefaultsApplied), 0.0f);
    host.process(*fx, nullptr, nullptr, 1);
    EXPECT_EQ(fx->detector.hitMin, 64);
    EXPECT_EQ(fx->detector.ssMax, velocityFromValue(0.75f));  // a key given twice keeps its last value
    EXPECT_FLOAT_EQ(fx->detector.inputGain, 3.0f);
    EXPECT_FALSE(fx->detector.calInput);  // gain below full scale: Auto Input stays off
    EXPECT_EQ(program(*fx, 0, pfCalInput), 0.0f);
    EXPECT_EQ(fx->getParameter(kDefaultsApplied), 1.0f);
    EXPECT_EQ(fx->getProgram(), 0);
    // The host is not told: loading uses the plain setParameter.
    for (const auto& [index, value] : host.automation()) EXPECT_NE(index, kHitMin);
}

TEST_F(DefaultsFile, MarkerRestoredByTheHostKeepsTheFileOut) {
    writeFile("hitMin;0.5\n");
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setParameter(kDefaultsApplied, 1.0f);
    fx->setProgram(2);
    startUp(host, *fx);
    EXPECT_EQ(fx->detector.hitMin, 1);
    EXPECT_EQ(fx->getProgram(), 2);
    EXPECT_EQ(fx->getParameter(kDefaultsApplied), 1.0f);
}

TEST_F(DefaultsFile, NoFileChangesNothingButTheCheckStillRuns) {
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setProgram(5);
    fx->setParameter(kHitMax, 0.5f);  // into program 5
    startUp(host, *fx);
    EXPECT_EQ(fx->getProgram(), 0);
    EXPECT_EQ(fx->detector.hitMax, 127);  // program 0's value
    EXPECT_EQ(program(*fx, 5, pfHitMax), 0.5f);
    EXPECT_EQ(fx->getParameter(kDefaultsApplied), 1.0f);
    EXPECT_FALSE(fs::exists(file.parent_path()));  // reading creates no folders
}

TEST_F(DefaultsFile, ValuesGoIntoTheCurrentProgramThenProgramZeroIsApplied) {
    writeFile("hitMin;0.5\n");
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setProgram(3);
    startUp(host, *fx);
    EXPECT_EQ(program(*fx, 3, pfHitMin), 0.5f);
    EXPECT_EQ(program(*fx, 0, pfHitMin), 0.0f);
    EXPECT_EQ(fx->getProgram(), 0);
    EXPECT_EQ(fx->detector.hitMin, 1);
}

TEST_F(DefaultsFile, AutoInputComesBackOnlyOverFullScaleGain) {
    struct Case {
        const char* text;
        bool autoInput;
    } cases[] = {
        {"gain1;0.9995\ncalInput;1\n", true},
        {"gain1;0.999\ncalInput;1\n", true},  // the float nearest 0.999 lies above it
        {"gain1;0.998\ncalInput;1\n", false},
        {"gain1;1\ncalInput;0.5\n", false},
        {"gain1;0.5\ncalInput;1\ngain1;1\n", false},
        {"calInput;1\n", true},  // gain1 of the program is 1.0
    };
    for (const auto& c : cases) {
        writeFile(c.text);
        FakeHost host;
        auto fx = host.makeEffect();
        fx->loadDefaults();
        EXPECT_EQ(static_cast<bool>(fx->detector.calInput), c.autoInput) << c.text;
        EXPECT_EQ(program(*fx, 0, pfCalInput), c.autoInput ? 1.0f : 0.0f) << c.text;
        if (c.autoInput) {
            EXPECT_EQ(program(*fx, 0, pfGain1), 1.0f) << c.text;  // Auto Input start resets it
        }
    }
}

TEST_F(DefaultsFile, SaveThenLoadRestoresEveryStoredValue) {
    FakeHost host;
    auto a = host.makeEffect();
    a->setParameter(kCalInput, 0.0f);
    const float values[] = {0.25f, 0.0f, 1.0f, 0.0f, 1.0f, 0.3f, 0.8f, 0.7f, 40.0f / 127, 0.0f,
                            0.1f, 0.9f, 0.2f, 41.0f / 127, 0.5f, 0.004f, 0.009f, 0.05f, 0.03f, 0.375f, 0.0021f};
    for (int f = 0; f < kNumProgramFields; ++f) {
        if (f == pfCalInput) continue;
        a->setParameter(parameterOfField(static_cast<ProgramField>(f)), values[f]);
    }
    a->saveDefaults();
    auto b = host.makeEffect();
    b->loadDefaults();
    for (int f = 0; f < kNumProgramFields; ++f)
        EXPECT_NEAR(program(*b, 0, static_cast<ProgramField>(f)), program(*a, 0, static_cast<ProgramField>(f)), 5e-7)
            << kParameters[parameterOfField(static_cast<ProgramField>(f))].key;
    EXPECT_EQ(b->detector.hitNote, 40);
    EXPECT_EQ(b->detector.ssNote, 41);
    EXPECT_EQ(b->detector.hitMin, a->detector.hitMin);
    EXPECT_EQ(b->detector.cyclesToScan, a->detector.cyclesToScan);
}

TEST_F(DefaultsFile, BrokenFilesApplyOnlyTheirValidKeyLines) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> byte(0, 255);
    auto garbage = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(byte(rng)));
        return s;
    };
    const std::string nul(1, '\0');
    struct Case {
        std::string text;
        int hitMin;  // expected afterwards (1 = untouched)
    } cases[] = {
        {garbage(4096), 1},
        {garbage(6 << 20) + "\nhitMin;0.5\n" + garbage(1 << 20), 64},
        {"\x1A\nhitMin;0.5\n", 64},  // a Ctrl-Z byte does not end the file (as Windows text mode would)
        {"hitMin;0.5" + nul + "\n", 1},
        {nul + nul + nul, 1},
        {"hitMin;0.5" + std::string(8 << 20, ' '), 1},  // no line end: one line of megabytes
        {"hitMin;0.5" + std::string(30, ' ') + "\n", 1},  // 40 characters
        {"hitMin;0.5" + std::string(29, ' ') + "\n", 64},  // 39 characters
        {std::string(39, 'x') + "hitMin;0.5\n", 1},  // no tail of a long line is read as a line
        {std::string(200, ';') + "\nhitMin;0.5\r\n", 64},
    };
    for (const auto& c : cases) {
        writeFile(c.text);
        FakeHost host;
        auto fx = host.makeEffect();
        fx->loadDefaults();
        EXPECT_EQ(fx->detector.hitMin, c.hitMin) << c.text.substr(0, 60);
        EXPECT_EQ(fx->detector.inputGain, 5.0f);
    }
}

TEST_F(DefaultsFile, WithoutAFolderNothingHappens) {
    useDataFolder("/dev/null/none");
    FakeHost host;
    auto fx = host.makeEffect();
    fx->saveDefaults();
    fx->loadDefaults();
    EXPECT_EQ(fx->detector.hitMin, 1);
}
