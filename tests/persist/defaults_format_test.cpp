// The text format of the defaults file, on strings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "params/mappings.h"
#include "params/numeric.h"
#include "core/program.h"
#include "persist/defaults_format.h"

namespace {

// The length comes from formatDefaults' return value, so the text needs no terminating NUL.
std::string format(const float (&values)[kNumProgramFields]) {
    char text[kDefaultsTextCapacity];
    return std::string(text, formatDefaults(values, text));
}

// Copies the fields by index into a plain array, which format() takes by reference with its exact
// size.
std::string formatProgram(const AGainProgram& p) {
    float values[kNumProgramFields];
    for (int f = 0; f < kNumProgramFields; ++f) values[f] = p.value[f];
    return format(values);
}

// Runs the text through the splitter in pieces of chunk characters, the way reads of a file would
// deliver it. Each view is copied into a string so that the lines outlive the callback. chunk must
// not be 0, or the loop would never advance.
std::vector<std::string> linesOf(std::string_view text, size_t chunk = 4096) {
    std::vector<std::string> lines;
    DefaultsLineSplitter splitter;
    auto onLine = [&](std::string_view l) { lines.emplace_back(l); };
    for (size_t i = 0; i < text.size(); i += chunk)
        splitter.feed(text.data() + i, std::min(chunk, text.size() - i), onLine);
    // Hands over a last line that has no line end, such as "last" in the splitter test below.
    splitter.finish(onLine);
    return lines;
}

}  // namespace

// The notes are stored as n / 127: 38 / 127 prints as 0.299213 and 37 / 127 as 0.291339.
TEST(DefaultsFormat, DefaultProgramGivesTheTwentyOneLines) {
    AGainProgram p;
    EXPECT_EQ(formatProgram(p),
              "gain1;1.000000\nflipPhase1;0.000000\nswap;0.000000\ncalInput;1.000000\nssScaler;1.000000\n"
              "hitOn;1.000000\nhitMin;0.000000\nhitMax;1.000000\nhitCurve;0.500000\nhitNote;0.299213\n"
              "ssOn;1.000000\nssMin;0.000000\nssMax;1.000000\nssCurve;0.500000\nssNote;0.291339\n"
              "shortSS;0.000000\nlongSS;0.000000\nthresh;0.000000\nhitDecay;0.020000\ncyclesToScan;0.000000\n"
              "noiseReject;0.000000\n");
}

TEST(DefaultsFormat, PrintsLikePercentFForAnyValue) {
    const float samples[] = {0.0f, -0.0f, 1e-7f, 0.0000005f, 0.1234565f, 2.5f, -3.75f, 1e30f, 3.4e38f, -1e20f};
    for (float v : samples) {
        float values[kNumProgramFields] = {};
        values[pfGain1] = v;
        // The longest sample, 3.4e38, has 39 digits before the point: with key, point, decimals
        // and line end that is 53 characters, so 80 are enough.
        char expected[80];
        std::snprintf(expected, sizeof expected, "gain1;%f\n", static_cast<double>(v));
        // gain1 is the first line, so a prefix is enough. The prefix includes the line end, so a
        // surplus digit fails too.
        EXPECT_EQ(format(values).substr(0, std::strlen(expected)), expected) << v;
    }
}

// Six decimals are off by at most about 0.0000005, far less than one note step of 1 / 127, so
// rounding on load finds the same number.
TEST(DefaultsFormat, EveryNoteAndVelocitySurvivesSaveAndLoad) {
    for (int n = 0; n <= 127; ++n) {
        float values[kNumProgramFields] = {};
        values[pfHitNote] = static_cast<float>(n) / 127.0f;
        // Velocities run from 1 to 127 over 126 steps: 64 is stored as 63 / 126 = 0.5. 0 and 1 are
        // both stored as 0 and load as 1.
        values[pfHitMin] = static_cast<float>(n < 1 ? 0 : n - 1) / 126.0f;
        for (const auto& line : linesOf(format(values))) {
            DefaultsEntry e{};
            ASSERT_TRUE(parseDefaultsLine(line, e)) << line;
            if (e.field == pfHitNote) {
                EXPECT_EQ(noteFromValue(e.value), n);
            }
            if (e.field == pfHitMin) {
                EXPECT_EQ(velocityFromValue(e.value), n < 1 ? 1 : n);
            }
        }
    }
}

// Spaces and semicolons separate key and value; a tab does not, though one before the number is
// skipped. The key must match whole and in case, and something must follow it. The value is the
// longest decimal at the start of the rest: "-.5e1x" gives -5, "1e+" gives 1, "0x10" stops at the
// x and gives 0. Text without a number still counts as a key line, with value 0.
TEST(DefaultsFormat, KeyLines) {
    struct Case {
        const char* line;
        bool keyLine;
        ProgramField field;
        float value;
    } cases[] = {
        {"gain1;0.5", true, pfGain1, 0.5f},
        {"gain1 0.5", true, pfGain1, 0.5f},
        {"gain1;0.5;x", true, pfGain1, 0.5f},
        {" ;; gain1 ;;; 0.25", true, pfGain1, 0.25f},
        {"noiseReject;0.125", true, pfNoiseReject, 0.125f},
        {"Gain1;0.5", false, pfGain1, 0},
        {"gain1x;0.5", false, pfGain1, 0},
        {"gain;0.5", false, pfGain1, 0},
        {"gain1", false, pfGain1, 0},
        {"gain1;", false, pfGain1, 0},
        {"gain1\t0.5", false, pfGain1, 0},
        {"", false, pfGain1, 0},
        {"gain1;abc", true, pfGain1, 0.0f},
        {"gain1;\t0.5", true, pfGain1, 0.5f},
        {"gain1;+0.5", true, pfGain1, 0.5f},
        {"gain1;-.5e1x", true, pfGain1, -5.0f},
        {"gain1;5.", true, pfGain1, 5.0f},
        {"gain1;.5", true, pfGain1, 0.5f},
        {"gain1;1e", true, pfGain1, 1.0f},
        {"gain1;1e+", true, pfGain1, 1.0f},
        {"gain1;2E-1", true, pfGain1, 0.2f},
        {"gain1;0x10", true, pfGain1, 0.0f},
        {"gain1;inf", true, pfGain1, 0.0f},
        {"gain1;nan", true, pfGain1, 0.0f},
        {"gain1;.", true, pfGain1, 0.0f},
        {"gain1;-", true, pfGain1, 0.0f},
        {"gain1;1,5", true, pfGain1, 1.0f},
        {"gain1;1e-999", true, pfGain1, 0.0f},
        {"gain1;0.299213", true, pfGain1, 0.299213f},
    };
    for (const auto& c : cases) {
        DefaultsEntry e{};
        ASSERT_EQ(parseDefaultsLine(c.line, e), c.keyLine) << c.line;
        // Field and value in the rejected rows are only fillers.
        if (!c.keyLine) continue;
        EXPECT_EQ(e.field, c.field) << c.line;
        EXPECT_EQ(e.value, c.value) << c.line;
    }
    // Too large a number does not reject the line: it becomes an infinity, which the caller has to
    // expect.
    DefaultsEntry e{};
    ASSERT_TRUE(parseDefaultsLine("gain1;1e999", e));
    EXPECT_TRUE(std::isinf(e.value) && e.value > 0);
    ASSERT_TRUE(parseDefaultsLine("gain1;-1e39", e));  // in double range, past float's
    EXPECT_TRUE(std::isinf(e.value) && e.value < 0);
}

TEST(DefaultsFormat, NumberIsReadInDoubleThenNarrowed) {
    // Nearest float of the decimal, not of a float-precision reading.
    EXPECT_EQ(leadingDecimal("0.1"), 0.1);
    // These digits are the exact value of 0.1f, so narrowing must give it back unchanged.
    EXPECT_EQ(static_cast<float>(leadingDecimal("0.100000001490116119384765625")), 0.1f);
    EXPECT_EQ(leadingDecimal("  -12.5e-1"), -1.25);
}

// The limit is 39 characters without the line end, so 39 followed by \r\n still pass while 40 are
// dropped whole. Empty lines are delivered; a line containing a NUL is not.
TEST(DefaultsFormat, SplitterCutsLinesAndSkipsTheOnesNoWriterMakes) {
    const std::string max(39, 'a');
    const std::string over(40, 'a');
    const std::string text = "one\r\ntwo\n\n" + max + "\n" + over + "\n" + std::string(100000, 'x') +
                             "\nnul" + std::string(1, '\0') + "here\nthree\n" + max + "\r\n" + "last";
    const std::vector<std::string> expected = {"one", "two", "", max, "three", max, "last"};
    EXPECT_EQ(linesOf(text), expected);
    EXPECT_EQ(linesOf(text, 1), expected);  // lines split across reads
    // Pieces as long as the longest line put the cuts at shifting places within the lines.
    EXPECT_EQ(linesOf(text, 39), expected);
    EXPECT_EQ(linesOf("no line end at all " + std::string(5000, 'y')), std::vector<std::string>{});
    EXPECT_EQ(linesOf(""), std::vector<std::string>{});
}

TEST(DefaultsFormat, GarbageAroundValidLinesAppliesOnlyThem) {
    std::mt19937 rng(12345);
    std::string text = "hitMin;0.25\n";
    std::uniform_int_distribution<int> byte(0, 255);
    // Random bytes include line ends and NULs, so this part breaks into many short and long lines.
    for (int i = 0; i < 3 << 20; ++i) text.push_back(static_cast<char>(byte(rng)));
    text += "\nssMax;0.75\n";
    // Setting the lowest bit turns \n (10) into 11 and NUL into 1, which leaves a single line of a
    // megabyte.
    for (int i = 0; i < 1 << 20; ++i) text.push_back(static_cast<char>(byte(rng) | 1));  // no line ends, no NUL
    text += "\ngain1;0.5";
    std::vector<DefaultsEntry> applied;
    for (const auto& line : linesOf(text)) {
        DefaultsEntry e{};
        if (parseDefaultsLine(line, e)) applied.push_back(e);
    }
    // Stops here on a wrong count, since the checks below index three entries.
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0].field, pfHitMin);
    EXPECT_EQ(applied[1].field, pfSsMax);
    EXPECT_EQ(applied[2].field, pfGain1);
    EXPECT_EQ(applied[2].value, 0.5f);
}
