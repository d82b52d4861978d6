// The kit's controls inside a headless frame: what they draw, how they react
// to the mouse and the keyboard, and when the frame repaints them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cframe.h"
#include "platform/gui/controls.h"

namespace {

// These tests put single controls into a 200 by 200 frame, feed it mouse and key events, and
// compare its picture pixel by pixel with an expected one. Setting a value or a text only marks a
// view as changed, so a test calls the frame's idle before it looks at the picture. Expected
// pictures start from a copy of the empty frame, onto which the same bitmap is blended. The
// listener records reported values with their tags and counts the edit gestures, which shows what
// a control tells its owner.
struct RecordingListener : CControlListener {
    std::vector<std::pair<int32_t, float>> changes;
    int begins = 0, ends = 0;
    void valueChanged(CControl* c) override { changes.emplace_back(c->getTag(), c->getValue()); }
    void controlBeginEdit(CControl*) override { ++begins; }
    void controlEndEdit(CControl*) override { ++ends; }
};

// Does `picture` show the part of `bitmap` starting at (sx, sy) at (x, y)?
// Compared with the bitmap blended onto the same background the frame had.
bool shows(const RgbaImage& picture, const RgbaImage& before, CBitmap* bitmap, int x, int y, int sx, int sy, int w,
           int h) {
    // Works on a copy, so the caller can reuse its background for further checks.
    RgbaImage expected = before;
    CDrawContext context(expected);
    context.drawImage(bitmap->image(), {x, y, x + w, y + h}, {sx, sy}, true);
    // Only the given rectangle is compared; whatever a control paints outside it goes unnoticed
    // here.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (!(picture.pixel(i, j) == expected.pixel(i, j))) return false;
    return true;
}

class ControlsTest : public ::testing::Test {
protected:
    // The empty frame is drawn once and kept in blank, so that expected pictures carry the frame's
    // own background under transparent pixels.
    void SetUp() override {
        frame = new CFrame({0, 0, 200, 200}, nullptr, nullptr);
        frame->drawAll();
        blank = frame->getPicture();
    }
    // Runs before the fixture's members are destroyed, so the listener still exists while the
    // frame is released.
    void TearDown() override { frame->forget(); }
    CFrame* frame = nullptr;
    RgbaImage blank;
    RecordingListener listener;
};

// The strip holds 90 frames of 34 rows, and the value picks round(value * 89). 0.5 gives 44.5 and
// so frame 45, while 0.994 gives 88.47 and stays at 88, where truncating 0.994 * 90 would already
// show 89. Values outside 0..1 end at the first or last frame.
TEST_F(ControlsTest, KnobShowsTheFrameItsValueSelects) {
    CBitmap* strip = new CBitmap("knobSmall.png");
    auto* knob = new CAnimKnob({10, 10, 44, 44}, &listener, 7, strip);
    frame->addView(knob);
    EXPECT_EQ(knob->getFrameCount(), 90);
    struct Case {
        float value;
        int frame;
    } cases[] = {{0.0f, 0}, {0.5f, 45}, {1.0f, 89}, {0.3f, 27}, {0.994f, 88}, {1.7f, 89}, {-0.2f, 0}};
    for (const auto& c : cases) {
        knob->setValue(c.value);
        frame->idle();
        EXPECT_EQ(knob->currentFrame(), c.frame) << c.value;
        // The source row is the frame number times the frame height, for example 45 * 34 = 1530.
        EXPECT_TRUE(shows(frame->getPicture(), blank, strip, 10, 10, 0, c.frame * 34, 34, 34)) << c.value;
    }
    strip->forget();
}

TEST_F(ControlsTest, SliderHandleSitsAtTheBottomForZeroAnd79PixelsHigherForOne) {
    CBitmap* track = new CBitmap("vertSliderBackground.png");
    CBitmap* handle = new CBitmap("handle.png");
    // The travel is the track height less the top margin and the handle height, 94 - 2 - 13 = 79.
    // The handle's top therefore moves between rows 32 and 111, and at 111 its 13 rows end exactly
    // at the view's bottom, 124.
    auto* slider = new CVerticalSlider({20, 30, 32, 124}, &listener, 3, {2, 2}, 94 - 2 - 13, handle, track, kBottom);
    frame->addView(slider);
    slider->setValue(0.0f);
    frame->idle();
    EXPECT_EQ(slider->handlePosition(), CPoint(22, 30 + 2 + 79));
    // The handle is blended over the track, not over the bare frame, so the background to compare
    // with needs the track drawn first.
    RgbaImage trackOnly = blank;
    {
        CDrawContext c(trackOnly);
        track->draw(&c, {20, 30, 32, 124});
    }
    EXPECT_TRUE(shows(frame->getPicture(), trackOnly, handle, 22, 111, 0, 0, 9, 13));
    slider->setValue(1.0f);
    frame->idle();
    EXPECT_EQ(slider->handlePosition(), CPoint(22, 32));
    EXPECT_TRUE(shows(frame->getPicture(), trackOnly, handle, 22, 32, 0, 0, 9, 13));
    track->forget();
    handle->forget();
}

TEST_F(ControlsTest, MeterLightsTheSegmentsItsValueGivesAndFallsBackInSteps) {
    CBitmap* lit = new CBitmap("Vu.png");
    CBitmap* unlit = new CBitmap("VuBackground.png");
    // Twelve segments on 96 rows make 8 rows each, so six lit segments cover 48 rows.
    auto* meter = new CVuMeter({50, 50, 58, 146}, lit, unlit, 12, kVertical);
    frame->addView(meter);
    meter->setValue(0.5f);
    frame->idle();
    EXPECT_EQ(meter->litSegments(), 6);
    // Lit picture over the lower 48 rows, unlit above.
    EXPECT_TRUE(shows(frame->getPicture(), blank, lit, 50, 98, 0, 48, 8, 48));
    EXPECT_TRUE(shows(frame->getPicture(), blank, unlit, 50, 50, 0, 0, 8, 48));

    meter->setValue(1.0f);
    frame->idle();
    EXPECT_EQ(meter->litSegments(), 12);
    meter->setValue(0.0f);  // each redraw shows at most 0.1 less
    std::vector<int> shown;
    // The meter stays dirty until it has fallen to its value, so each idle takes one more step.
    // The bound of 12 ends the loop even if the meter never settles.
    for (int i = 0; i < 12 && meter->isDirty(); ++i) {
        frame->idle();
        shown.push_back(meter->litSegments());
    }
    // The shown value falls 0.9, 0.8, 0.7 and so on, and is multiplied by 12 and rounded: 10.8
    // gives 11, 9.6 gives 10, 8.4 gives 8. That is why 9 and 3 never appear.
    EXPECT_EQ(shown, (std::vector<int>{11, 10, 8, 7, 6, 5, 4, 2, 1, 0}));
    EXPECT_FALSE(meter->isDirty());
    lit->forget();
    unlit->forget();
}

TEST_F(ControlsTest, MovieBitmapFramesAreRoundedAndCapped) {
    CBitmap* strip = new CBitmap("hit.png");
    auto* movie = new CMovieBitmap({0, 0, 152, 128}, nullptr, 0, 6, 128, strip);
    frame->addView(movie);
    struct Case {
        float value;
        int frame;
    } cases[] = {{0.0f, 0}, {-1.0f, 0}, {0.05f, 0}, {0.1f, 1}, {0.3f, 2}, {0.5f, 3}, {0.9f, 5}, {1.0f, 5}, {3.0f, 5}};
    for (const auto& c : cases) {
        movie->setValue(c.value);
        EXPECT_EQ(movie->currentFrame(), c.frame) << c.value;
    }
    strip->forget();
}

// The press itself toggles: the second press has no release after it and is still reported.
TEST_F(ControlsTest, ButtonClickTogglesAndReports) {
    CBitmap* led = new CBitmap("ledRedLarge.png");
    auto* button = new COnOffButton({5, 5, 20, 20}, &listener, 42, led);
    frame->addView(button);
    frame->windowMouseDown({10, 10}, kLButton);
    frame->windowMouseUp({10, 10}, kLButton);
    frame->windowMouseDown({10, 10}, kLButton | kControl);  // no default on buttons: toggles
    // An assertion rather than an expectation, because the next lines index into the vector.
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[0], std::make_pair(42, 1.0f));
    EXPECT_EQ(listener.changes[1], std::make_pair(42, 0.0f));
    frame->windowMouseDown({30, 30}, kLButton);  // outside
    EXPECT_EQ(listener.changes.size(), 2u);
    // Drawn off above on.
    button->setValue(1.0f);
    frame->idle();
    // The on picture is the lower half of the 30 row strip, hence source row 15.
    EXPECT_TRUE(shows(frame->getPicture(), blank, led, 5, 5, 0, 15, 15, 15));
    button->setValue(0.4f);  // not above 0.5: off
    frame->idle();
    EXPECT_TRUE(shows(frame->getPicture(), blank, led, 5, 5, 0, 0, 15, 15));
    led->forget();
}

// A drag changes the value by 1/200 per pixel, so 20 pixels up take 0.2 to 0.3. The pointer leaves
// the knob in both drags, and the knob keeps following it until the button is released.
TEST_F(ControlsTest, KnobDragsAndCtrlClickRestoresTheDefault) {
    CBitmap* strip = new CBitmap("knobSmall.png");
    auto* knob = new CAnimKnob({10, 10, 44, 44}, &listener, 9, strip);
    knob->setDefaultValue(0.5f);
    frame->addView(knob);
    knob->setValue(0.2f);
    frame->windowMouseDown({20, 20}, kLButton);
    frame->windowMouseMoved({20, 0}, kLButton);  // 20 pixels up: +0.1
    frame->windowMouseUp({20, 0}, 0);
    EXPECT_NEAR(knob->getValue(), 0.3f, 1e-6);
    frame->windowMouseDown({20, 20}, kLButton);
    // 180 pixels down would subtract 0.9 from 0.3; the value is held at 0.
    frame->windowMouseMoved({20, 200}, kLButton);  // far down: stops at 0
    frame->windowMouseUp({20, 200}, 0);
    EXPECT_EQ(knob->getValue(), 0.0f);
    // One begin and one end per drag, however far the pointer moved.
    EXPECT_EQ(listener.begins, 2);
    EXPECT_EQ(listener.ends, 2);
    // The drags have reported values too; without clearing them the single report of the next
    // click could not be counted.
    listener.changes.clear();
    frame->windowMouseDown({20, 20}, kLButton | kControl);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0], std::make_pair(9, 0.5f));
    strip->forget();
}

TEST_F(ControlsTest, SliderFollowsThePointerAndJumpsOnTheTrack) {
    CBitmap* track = new CBitmap("vertSliderBackground.png");
    CBitmap* handle = new CBitmap("handle.png");
    auto* slider = new CVerticalSlider({20, 30, 32, 124}, &listener, 3, {2, 2}, 79, handle, track, kBottom);
    slider->setDefaultValue(1.0f);
    frame->addView(slider);
    slider->setValue(0.0f);  // handle rows 111..123
    // Row 115 lies on the handle, so the press grabs it without a jump, and moving up by the full
    // travel of 79 gives exactly 1.
    frame->windowMouseDown({25, 115}, kLButton);
    frame->windowMouseMoved({25, 115 - 79}, kLButton);  // dragged to the top
    frame->windowMouseUp({25, 36}, 0);
    EXPECT_EQ(slider->getValue(), 1.0f);
    // The handle is now at rows 32..44, so row 78 hits the bare track. Its centre is 6 rows below
    // its top, which puts the top at 72, 40 rows below the upper end: 1 - 40/79 is about 0.494.
    frame->windowMouseDown({25, 32 + 6 + 40}, kLButton);  // track middle: handle centre jumps there
    frame->windowMouseUp({25, 78}, 0);
    EXPECT_NEAR(slider->getValue(), 1.0f - 40.0f / 79.0f, 1e-6);
    slider->setValue(0.3f);
    // Also a press on the track, but with Control held the default wins over the jump.
    frame->windowMouseDown({25, 60}, kLButton | kControl);
    EXPECT_EQ(slider->getValue(), 1.0f);
    track->forget();
    handle->forget();
}

TEST_F(ControlsTest, ChangedViewsAreRepaintedAtTheNextIdleOnly) {
    auto* label = new CTextLabel({0, 0, 40, 14}, "1");
    frame->addView(label);
    frame->idle();
    EXPECT_FALSE(label->isDirty());
    // A copy, so that later painting cannot change it.
    const RgbaImage before = frame->getPicture();
    label->setText("127");
    EXPECT_TRUE(label->isDirty());
    EXPECT_TRUE(frame->getPicture().pixel(20, 7) == before.pixel(20, 7));  // nothing painted yet
    // Setting the same text again must not cancel the repaint that is still pending.
    label->setText("127");
    frame->idle();
    EXPECT_FALSE(label->isDirty());
    bool changed = false;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 14; ++y) changed |= !(frame->getPicture().pixel(x, y) == before.pixel(x, y));
    EXPECT_TRUE(changed);
}

TEST_F(ControlsTest, TextEditTypesInPlaceAndReportsWhenEditingEnds) {
    auto* edit = new CTextEdit({10, 10, 35, 23}, &listener, 5, "38");
    auto* other = new CTextLabel({100, 100, 120, 110}, "x");
    frame->addView(edit);
    frame->addView(other);
    // Sends each character as a key press of its own, with no virtual key and no modifier.
    auto type = [&](const char* s) {
        for (; *s; ++s) frame->windowKeyDown({*s, VKEY_NONE, 0});
    };
    // Typing replaces the whole text; Enter ends and reports.
    frame->windowMouseDown({20, 15}, kLButton);
    EXPECT_TRUE(edit->isEditing());
    type("45");
    // Nothing is reported while the text is still being typed.
    EXPECT_TRUE(listener.changes.empty());
    frame->windowKeyDown({0, VKEY_RETURN, 0});
    EXPECT_FALSE(edit->isEditing());
    EXPECT_STREQ(edit->getText(), "45");
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].first, 5);
    // A click elsewhere also ends it, and reports.
    frame->windowMouseDown({20, 15}, kLButton);
    type("12");
    // Backspace removes just the last typed character, leaving "1".
    frame->windowKeyDown({0, VKEY_BACK, 0});
    frame->windowMouseDown({110, 105}, kLButton);
    EXPECT_STREQ(edit->getText(), "1");
    EXPECT_EQ(listener.changes.size(), 2u);
    // Escape gives the old text back and reports nothing.
    frame->windowMouseDown({20, 15}, kLButton);
    type("99");
    frame->windowKeyDown({0, VKEY_ESCAPE, 0});
    // The old text is the one from the previous edit, "1", not the "38" the control was created
    // with.
    EXPECT_STREQ(edit->getText(), "1");
    EXPECT_EQ(listener.changes.size(), 2u);
    // Keys reach nobody once editing ended.
    EXPECT_FALSE(frame->windowKeyDown({'7', VKEY_NONE, 0}));
}

}  // namespace
