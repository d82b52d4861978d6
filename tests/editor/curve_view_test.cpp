// The velocity curve's exact pixels.
#include <gtest/gtest.h>

#include "editor/curve_view.h"
#include "platform/gui/cframe.h"

namespace {

class CurveViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new CFrame({0, 0, 200, 100}, nullptr, nullptr);
        view = new CurveView({104, 20, 188, 81});  // 84 x 61, as in the editor
        frame->addView(view);
    }
    // Only the frame is released: addView handed it the test's reference to the view.
    void TearDown() override { frame->forget(); }

    // Draws into the view's offscreen picture without marking the view dirty, so the frame does
    // not change until a repaint is asked for.
    void render(float minimum, float maximum, float curve) {
        view->velocityMin = minimum;
        view->velocityMax = maximum;
        view->curve = curve;
        view->renderCurve();
    }
    // Coordinates count from the view's own corner, not the frame's.
    bool orange(int x, int y) const { return view->offscreen->getPicture().pixel(x, y) == CurveView::kCurveColor; }
    int orangeInColumn(int x) const {
        int n = 0;
        for (int y = 0; y < 61; ++y) n += orange(x, y);
        return n;
    }

    CFrame* frame = nullptr;
    CurveView* view = nullptr;
};

TEST_F(CurveViewTest, FullRangeStartsBottomLeftAndEndsTopRightForEveryCurve) {
    for (float curve : {0.0f, 0.2f, 0.5f, 1.0f}) {
        render(0.0f, 1.0f, curve);
        EXPECT_TRUE(orange(0, 60)) << curve;
        EXPECT_TRUE(orange(83, 0)) << curve;
    }
}

// The rows belong to level 0.5. At setting 0.5 the height is 0.680 x 61 + 1 = 42.5, cut to 42, and
// rows count downwards, so the row is 61 - 42 = 19.
TEST_F(CurveViewTest, MiddleLevelRowFollowsTheCurve) {
    struct Case {
        float curve;
        int row;
    } cases[] = {{0.5f, 19}, {0.0f, 54}, {1.0f, 11}};
    for (const auto& c : cases) {
        render(0.0f, 1.0f, c.curve);
        EXPECT_TRUE(orange(41, c.row)) << c.curve;
        // The step into column 41 is short: no other row of that column far from it.
        for (int y = 0; y < 61; ++y) {
            if (!orange(41, y)) continue;
            EXPECT_LE(std::abs(y - c.row), 3) << c.curve << " row " << y;
        }
    }
}

TEST_F(CurveViewTest, LinearCurveIsAStraightDiagonal) {
    render(0.0f, 1.0f, 0.7f / 3.0f);  // exponent 1
    for (int x = 0; x < 84; x += 7) {
        // At x = 42 this is 0.5 x 61 + 1 = 31.5, cut to 31, so row 30.
        const int expected = 61 - static_cast<int>(x / 84.0f * 61.0f + 1.0f);
        bool near = false;
        // One row of slack either way. The bounds are tested before the pixel is read, because at
        // x = 0 the expected row is 60 and the next one is off the picture.
        for (int y = expected - 1; y <= expected + 1; ++y) near |= y >= 0 && y < 61 && orange(x, y);
        EXPECT_TRUE(near) << x;
    }
}

TEST_F(CurveViewTest, EqualMinimumAndMaximumGiveAFlatLineAtRow30) {
    render(0.5f, 0.5f, 0.5f);
    for (int x = 0; x < 84; ++x) {
        EXPECT_TRUE(orange(x, 30)) << x;
        // A count of one also rules out stray vertical joins between neighbouring points.
        EXPECT_EQ(orangeInColumn(x), 1) << x;
    }
}

TEST_F(CurveViewTest, BackgroundIsNearBlackBrownAndPaintingOnlyCopies) {
    render(0.0f, 1.0f, 0.5f);
    EXPECT_EQ(view->offscreen->getPicture().pixel(80, 50), CurveView::kBackgroundColor);
    frame->idle();
    EXPECT_EQ(frame->getPicture().pixel(104 + 83, 20 + 0), CurveView::kCurveColor);
    // A value change without marking the view shows nothing new.
    view->velocityMin = 0.5f;
    view->velocityMax = 0.5f;
    // The offscreen picture now holds the flat line, while the frame keeps the old corner pixel
    // until setDirty lets idle copy the view again.
    view->renderCurve();
    frame->idle();
    EXPECT_EQ(frame->getPicture().pixel(104 + 83, 20 + 0), CurveView::kCurveColor);
    view->setDirty(true);
    frame->idle();
    EXPECT_EQ(frame->getPicture().pixel(104 + 83, 20 + 0), CurveView::kBackgroundColor);
    EXPECT_EQ(frame->getPicture().pixel(104 + 40, 20 + 30), CurveView::kCurveColor);
}

TEST_F(CurveViewTest, AttachingStartsFromItsOwnValuesAndRemovingDropsThePicture) {
    auto* fresh = new CurveView({0, 0, 84, 61});
    EXPECT_EQ(fresh->offscreen, nullptr);
    frame->addView(fresh);
    ASSERT_NE(fresh->offscreen, nullptr);
    EXPECT_EQ(fresh->curve, 0.2f);
    EXPECT_EQ(fresh->velocityMax, 1.0f);
    EXPECT_EQ(fresh->velocityMin, 0.0f);
    fresh->remember();  // keep it alive past the frame
    frame->removeAll();
    // removeAll also dropped the fixture's view, whose last reference was the frame's, so the
    // pointer must not be used again.
    view = nullptr;
    EXPECT_EQ(fresh->offscreen, nullptr);
    // Gives back the reference taken by remember, which kept the object readable after its
    // removal.
    fresh->forget();
}

}  // namespace
