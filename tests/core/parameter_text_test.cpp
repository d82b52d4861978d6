/*
 * Asks the effect for parameter names, labels and displays through the dispatcher, as a host does,
 * and tests the number formatting beneath them directly. The fixture's call() hands over a marked
 * buffer, so a parameter that writes no text can be told from one that writes an empty text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/again.h"
#include "support/fake_host.h"

namespace {
struct Text : ::testing::Test {
    FakeHost host;
    std::unique_ptr<AGain> fx = host.makeEffect();

    std::string call(VstInt32 opcode, VstInt32 index) {
        char buf[64];
        // The fill shows whether the effect wrote at all: a buffer left alone comes back as 63
        // marks, which is what untouched() returns. The last byte is set to zero so that the
        // string ends even then.
        std::memset(buf, '#', sizeof buf);
        buf[63] = 0;
        fx->dispatcher(opcode, index, 0, buf, 0.0f);
        return buf;
    }
    static std::string untouched() { return std::string(63, '#'); }
};
}  // namespace

TEST_F(Text, NamesOfEveryParameter) {
    // The null entry, index 20, stands for a parameter whose name request must leave the buffer as
    // it was.
    const char* names[] = {"InL Scaler", "Auto Input", "Phase L",    "Swap L & R", "Hit On/Off", "Hit Min Vel",
                           "Hit Max Vel", "Hit Curve", "Hit Note",   "SS On/Off",  "SS Min Vel", "SS Max Vel",
                           "SS Curve",   "SS Note",    "GUI HIT",    "GUI SS",     "GUI RST",    "GUI VU",
                           "GUI CLP",    "Save Default", nullptr,    "Preset",     "Reset",      "SS Scaler",
                           "Short SS",   "Long SS",    "Internal",   "Hit Decay",  "ScanTime",   "Internal",
                           "Debug"};
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(call(effGetParamName, i), names[i] ? std::string(names[i]) : untouched()) << i;
}

TEST_F(Text, LabelsAndUntouchedBuffers) {
    for (int i = 0; i < kNumParams; ++i) {
        std::string expected = untouched();
        if (i == 0) expected = "scaler";
        if (i == 5 || i == 6 || i == 10 || i == 11) expected = "velocity";
        if (i == 8 || i == 13) expected = "note";
        if (i == 19) expected = "toggle";
        EXPECT_EQ(call(effGetParamLabel, i), expected) << i;
    }
}

TEST_F(Text, DisplaysOfTheDefaultProgram) {
    struct Case {
        int index;
        const char* text;
    };
    // Numbers are cut to eight characters, not rounded: 0.019 as a float lies just below that
    // value and shows as 0.018999. Note names are padded with spaces to three characters.
    const Case cases[] = {{0, "5.000000"}, {1, "On"},      {2, "Off"}, {3, "Off"}, {4, "On"},  {5, "1"},
                          {6, "127"},      {7, "0.500000"}, {8, "D  "}, {9, "On"},  {10, "1"}, {11, "127"},
                          {12, "0.500000"}, {13, "C# "},   {23, "12.00000"}, {27, "0.018999"}, {28, "2"},
                          {30, "Off"}};
    for (const Case& c : cases) EXPECT_EQ(call(effGetParamDisplay, c.index), c.text) << c.index;
    // With the cases above, these indices cover all 31 parameters.
    for (int i : {14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 29})
        EXPECT_EQ(call(effGetParamDisplay, i), untouched()) << i;
}

TEST_F(Text, NoteNamesAndNumbers) {
    // The name follows from the note number modulo 12, with no octave: 60 leaves 0, a C, and 127
    // leaves 7, a G.
    fx->setParameter(kHitNote, 60.0f / 127.0f);
    EXPECT_EQ(call(effGetParamDisplay, kHitNote), "C  ");
    fx->setParameter(kHitNote, 127.0f / 127.0f);
    EXPECT_EQ(call(effGetParamDisplay, kHitNote), "G  ");
    fx->setParameter(kGain1, 0.0f);
    EXPECT_EQ(call(effGetParamDisplay, kGain1), "1.000000");
}

TEST(Float2String, CutsOffToEightCharacters) {
    struct Case {
        float v;
        const char* text;
    };
    // The sign and the point count towards the eight characters. 1234567 just fits with its point;
    // nine digits, or eight with a minus sign, do not fit and give the text Huge! instead.
    const Case cases[] = {{1.0f, "1.000000"},   {12.0f, "12.00000"},  {0.5f, "0.500000"}, {0.019f, "0.018999"},
                          {-0.25f, "-0.25000"},  {1234567.0f, "1234567."}, {123456789.0f, "Huge!"},
                          {-12345678.0f, "Huge!"}, {0.0f, "0.000000"}};
    for (const Case& c : cases) {
        // The limit of 8 leaves out the terminating zero, so a full text needs nine bytes.
        char buf[32];
        AudioEffect::float2string(c.v, buf, 8);
        EXPECT_STREQ(buf, c.text) << c.v;
    }
    char buf[32];
    AudioEffect::int2string(64, buf, 8);
    EXPECT_STREQ(buf, "64");
}
