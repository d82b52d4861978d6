// The software renderer and the compiled-in resources.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cfontdesc.h"
#include "platform/gui/resources.h"

namespace {

// Two groups of tests: the first looks up pictures and the font by name among the compiled-in
// resources, the second draws into small images in memory and reads single pixels back. Each
// renderer test wraps its target in a drawing context, sets colours, clip or font on it, draws,
// and then checks pixels on both sides of an edge. The table of names and sizes drives the check
// that the pictures exist, so a picture whose size changes has to change there too.
struct PictureSize {
    const char* name;
    int width, height;
};

// Every picture the editor asks for, with the size its frame layout needs.
const PictureSize kPictures[] = {
    {"background.png", 524, 269},  {"ledRedLarge.png", 15, 30},       {"ledGreenLarge.png", 15, 30},
    {"powerButton.png", 15, 30},   {"phaseButton.png", 15, 30},       {"swapButton.png", 30, 30},
    {"clip.png", 8, 16},           {"knobSmall.png", 34, 3060},       {"smallerKnob.png", 23, 1980},
    {"smallerKnobBack.png", 33, 33}, {"vertSliderBackground.png", 12, 94}, {"handle.png", 9, 13},
    {"leftRight.png", 18, 30},     {"Vu.png", 8, 96},                 {"VuBackground.png", 8, 96},
    {"hit.png", 152, 768},         {"rim.png", 202, 1020},            {"lcdShade.png", 220, 214},
};

// Expectations do not stop the loop, so one run names every picture that is absent or has the
// wrong size.
TEST(Resources, EveryPictureIsCompiledInWithItsSize) {
    for (const auto& p : kPictures) {
        CBitmap* bitmap = new CBitmap(p.name);
        EXPECT_TRUE(bitmap->isLoaded()) << p.name;
        EXPECT_EQ(bitmap->getWidth(), p.width) << p.name;
        EXPECT_EQ(bitmap->getHeight(), p.height) << p.name;
        bitmap->forget();
    }
}

TEST(Resources, NamesAreLookedUpIgnoringCase) {
    const ResourceData exact = findResource("Vu.png");
    // Stops here if the lookup fails, since two failed lookups could otherwise compare as equal
    // below.
    ASSERT_TRUE(exact);
    EXPECT_EQ(findResource("VU.PNG").bytes, exact.bytes);
    EXPECT_EQ(findResource("vu.png").bytes, exact.bytes);
    // A name that is only the beginning of a resource's name does not match.
    EXPECT_FALSE(findResource("Vu.pn"));
    EXPECT_FALSE(findResource("missing.png"));
    EXPECT_FALSE(findResource(nullptr));
    EXPECT_TRUE(findResource("LiberationSans-Regular.ttf"));
}

// A bitmap whose name is unknown is still a usable object: it reports that it is not loaded, and
// drawing it leaves the target's pixels as they were.
TEST(Resources, AMissingPictureDrawsNothing) {
    CBitmap* bitmap = new CBitmap("nothing-here.png");
    EXPECT_FALSE(bitmap->isLoaded());
    RgbaImage target(4, 4, {1, 2, 3, 255});
    CDrawContext context(target);
    bitmap->draw(&context, {0, 0, 4, 4});
    EXPECT_EQ(target.pixel(2, 2), (CColor{1, 2, 3, 255}));
    bitmap->forget();
}

TEST(Renderer, FillAndFrameStayInsideRectAndClip) {
    RgbaImage target(10, 10, kBlackCColor);
    CDrawContext context(target);
    context.setClipRect({0, 0, 6, 10});
    context.setFillColor({200, 0, 0, 255});
    // Right and bottom edges are exclusive: the rectangle alone would cover columns 2..7 and rows
    // 2..4, and the clip cuts the columns to 2..5.
    context.fillRect({2, 2, 8, 5});
    EXPECT_EQ(target.pixel(2, 2), (CColor{200, 0, 0, 255}));
    EXPECT_EQ(target.pixel(5, 4), (CColor{200, 0, 0, 255}));
    EXPECT_EQ(target.pixel(6, 3), kBlackCColor);  // clipped
    EXPECT_EQ(target.pixel(3, 5), kBlackCColor);  // bottom is outside

    context.setClipRect(target.bounds());
    context.setFrameColor({0, 0, 255, 255});
    // The outline follows the same rule, so its last column is 4 and its last row 8.
    context.drawRect({1, 6, 5, 9});
    EXPECT_EQ(target.pixel(1, 6), (CColor{0, 0, 255, 255}));
    EXPECT_EQ(target.pixel(4, 8), (CColor{0, 0, 255, 255}));
    EXPECT_EQ(target.pixel(2, 7), kBlackCColor);  // inside of the frame untouched
    EXPECT_EQ(target.pixel(5, 8), kBlackCColor);
}

TEST(Renderer, LinesIncludeBothEndsAndMoveThePen) {
    RgbaImage target(10, 10, kBlackCColor);
    CDrawContext context(target);
    const CColor c{0, 255, 0, 255};
    context.setFrameColor(c);
    context.moveTo({1, 1});
    context.lineTo({8, 4});
    EXPECT_EQ(target.pixel(1, 1), c);
    EXPECT_EQ(target.pixel(8, 4), c);
    EXPECT_EQ(context.getPenPosition(), CPoint(8, 4));
    int lit = 0;
    // The line spans 7 columns and 3 rows, so it advances one column per pixel and only sometimes
    // a row; a doubled or skipped pixel would change the count.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) lit += target.pixel(x, y) == c;
    EXPECT_EQ(lit, 8);  // one pixel per column from 1 to 8
    context.lineTo({8, 4});  // a zero-length line is one point
    context.drawPoint({0, 9}, c);
    EXPECT_EQ(target.pixel(0, 9), c);
}

TEST(Renderer, PicturesBlendByTheirAlpha) {
    CBitmap* half = new CBitmap(2, 2, {255, 255, 255, 128});
    RgbaImage target(2, 2, kBlackCColor);
    CDrawContext context(target);
    half->draw(&context, {0, 0, 2, 2});
    const CColor p = target.pixel(1, 1);
    // White at alpha 128 over black gives 255 * 128 / 255 = 128, with one step allowed for
    // rounding. The opaque target stays opaque.
    EXPECT_NEAR(p.red, 128, 1);
    EXPECT_EQ(p.alpha, 255);
    half->forget();
}

TEST(Renderer, TextIsDrawnCentredInsideItsRect) {
    RgbaImage target(60, 20, kBlackCColor);
    CDrawContext context(target);
    context.setFont(kNormalFont);
    context.setFontColor(kWhiteCColor);
    const CRect box{10, 4, 50, 16};
    context.drawString("38", box);
    int inside = 0, outside = 0, left = 0, right = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            // Any trace of red counts as text, so faint edge pixels outside the box would be
            // caught as well.
            if (target.pixel(x, y).red == 0) continue;
            (box.pointInside({x, y}) ? inside : outside)++;
            (x < 30 ? left : right)++;
        }
    // Without a minimum, a text that was not drawn at all would pass the other two checks.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    // The box runs from 10 to 50, so its middle is 30. The two halves may differ by a quarter of
    // all lit pixels, as the two digits are not mirror images: with 60 lit, 35 against 25 passes
    // and 40 against 20 does not.
    EXPECT_NEAR(left, right, (left + right) / 4);  // centred
}

}  // namespace
