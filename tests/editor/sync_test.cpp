// Controls and parameters in step both ways: the editor's setParameter table,
// the stroke pictures, the gestures of every control and the note fields.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/again.h"
#include "editor/again_editor.h"
#include "editor/curve_view.h"
#include "editor/custom_text_edit.h"
#include "editor/editor_groups.h"
#include "platform/gui/cframe.h"
#include "support/fake_host.h"

namespace {

// Opens the editor without a parent window and feeds mouse, key and wheel events straight into its
// frame. Changes from the engine side reach the controls at editor->idle(), so tests call it
// before they look. What the controls send to the host is read back from FakeHost's record, which
// host.clear() empties to mark a new starting point.
class EditorSyncTest : public ::testing::Test {
protected:
    // Idles once before clearing, so that calls made by opening and the first refresh do not count
    // in a test. frame is fetched only here; tests that reopen the editor go through editor
    // afterwards.
    void SetUp() override {
        effect = host.makeEffect();
        editor = effect->agEditor();
        ASSERT_TRUE(editor->open(nullptr));
        frame = editor->getFrame();
        editor->idle();
        host.clear();
    }
    void TearDown() override { editor->close(); }

    void feedback(VstInt32 index, float value) { editor->setParameter(index, value); }
    void click(CControl* c, int32_t buttons = kLButton) {
        const CRect& r = c->getViewSize();
        const CPoint p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        frame->windowMouseDown(p, buttons);
        frame->windowMouseUp(p, 0);
    }
    // Sends a single move event between press and release. Positive dy points down the window, so
    // a negative dy raises a knob or slider.
    void drag(CControl* c, int dy) {
        const CRect& r = c->getViewSize();
        const CPoint p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        frame->windowMouseDown(p, kLButton);
        frame->windowMouseMoved({p.x, p.y + dy}, kLButton);
        frame->windowMouseUp({p.x, p.y + dy}, 0);
    }
    // The click gives the field the keyboard; each character then goes in as its own key event,
    // and Return commits.
    void type(CControl* field, const char* text) {
        click(field);
        for (const char* s = text; *s; ++s) frame->windowKeyDown({*s, VKEY_NONE, 0});
        frame->windowKeyDown({0, VKEY_RETURN, 0});
    }
    std::vector<std::pair<VstInt32, float>> automated() const { return host.automation(); }
    bool wasAutomated(VstInt32 index) const {
        for (auto& [i, v] : host.automation())
            if (i == index) return true;
        return false;
    }

    // Declared before effect, so it is destroyed after it and the effect has its host to the end.
    FakeHost host;
    std::unique_ptr<AGain> effect;
    AGainEditor* editor = nullptr;
    CFrame* frame = nullptr;
};

TEST_F(EditorSyncTest, VelocitiesLightTheirHitFrames) {
    // The frame is 5 * velocity / 127 rounded to nearest. 38 gives 1.496 and stays on frame 1,
    // while 39 gives 1.535 and moves to 2; other cases sit on such edges too.
    const std::pair<int, int> cases[] = {{20, 1}, {38, 1}, {39, 2}, {64, 3}, {89, 4}, {115, 5}, {127, 5}};
    for (auto [velocity, expected] : cases) {
        feedback(kGuiHit, static_cast<float>(velocity) / 127.0f);
        editor->idle();
        EXPECT_EQ(editor->hitPicture->currentFrame(), expected) << velocity;
        feedback(kGuiSS, static_cast<float>(velocity) / 127.0f);
        editor->idle();
        EXPECT_EQ(editor->rimPicture->currentFrame(), expected) << velocity;
    }
}

TEST_F(EditorSyncTest, AtMostOnePictureIsLitAndResetDarkensBoth) {
    feedback(kGuiSS, 0.5f);
    editor->idle();
    EXPECT_TRUE(editor->rimLit);
    EXPECT_GT(editor->rimPicture->getValue(), 0.0f);
    feedback(kGuiHit, 0.5f);  // a hit right after a side-stick stroke
    editor->idle();
    // The new stroke darkens the other picture by itself; no reset was sent.
    EXPECT_FALSE(editor->rimLit);
    EXPECT_EQ(editor->rimPicture->getValue(), 0.0f);
    EXPECT_TRUE(editor->hitLit);
    feedback(kGuiRst, 0.0f);
    editor->idle();
    EXPECT_FALSE(editor->hitLit);
    EXPECT_EQ(editor->hitPicture->currentFrame(), 0);
    // Reset with nothing lit changes nothing; a hit of 0 shows frame 0 but counts as lit.
    feedback(kGuiRst, 0.0f);
    editor->idle();
    EXPECT_FALSE(editor->hitLit || editor->rimLit);
    feedback(kGuiHit, 0.0f);
    editor->idle();
    EXPECT_TRUE(editor->hitLit);
    EXPECT_EQ(editor->hitPicture->currentFrame(), 0);
}

TEST_F(EditorSyncTest, EveryStrokeIsShownLitForOneIdleEvenIfItsResetCameBefore) {
    // Side-stick, hit and its reset all before one idle: the hit is shown, dark at the next.
    feedback(kGuiSS, 0.9f);
    feedback(kGuiHit, 0.9f);
    feedback(kGuiRst, 0.0f);
    editor->idle();
    EXPECT_TRUE(editor->hitLit);
    EXPECT_FALSE(editor->rimLit);
    EXPECT_EQ(editor->hitPicture->currentFrame(), 5);
    // The reset that came with the stroke was held back, not lost: it takes effect here without
    // another feedback call.
    editor->idle();
    EXPECT_FALSE(editor->hitLit);
    // A reset before a new stroke does not darken that stroke.
    feedback(kGuiRst, 0.0f);
    feedback(kGuiSS, 0.3f);
    editor->idle();
    // A second idle, because a reset wrongly kept for later would only show now.
    editor->idle();
    EXPECT_TRUE(editor->rimLit);
}

TEST_F(EditorSyncTest, FeedbackLampsAndMeter) {
    editor->saveButton->setValue(1.0f);
    editor->resetButton->setValue(1.0f);
    feedback(kSaveDefault, 1.0f);  // whatever the value: served, the lamp goes out
    feedback(kReset, 0.0f);
    feedback(kGuiVU, 0.5f);
    feedback(kGuiClp, 1.0f);
    editor->idle();
    EXPECT_EQ(editor->saveButton->getValue(), 0.0f);
    EXPECT_EQ(editor->resetButton->getValue(), 0.0f);
    EXPECT_EQ(editor->inputGroup->levelMeter->getValue(), 0.5f);
    EXPECT_EQ(editor->inputGroup->levelMeter->litSegments(), 6);
    EXPECT_EQ(editor->inputGroup->clipLamp->getValue(), 1.0f);
    // Indices without a meaning here change nothing.
    for (VstInt32 i : {20, 21, 23, 30, 31, -1, 1000}) feedback(i, 1.0f);
    editor->idle();
    EXPECT_EQ(editor->saveButton->getValue(), 0.0f);
}

TEST_F(EditorSyncTest, ParameterChangesMoveTheirControls) {
    // Set on the effect as a host would, not through a control, so this follows the way from
    // parameter to control.
    effect->setParameter(kSwap, 1.0f);
    effect->setParameter(kSsOn, 0.0f);
    effect->setParameter(kSsCurve, 0.8f);
    effect->setParameter(kHitMax, 0.0f);  // minimum 1 as well
    effect->setParameter(kGain1, 0.25f);
    EXPECT_EQ(editor->inputGroup->swapButton->getValue(), 0.0f);  // only at the idle
    editor->idle();
    EXPECT_EQ(editor->inputGroup->swapButton->getValue(), 1.0f);
    EXPECT_EQ(editor->inputGroup->channelPicture->currentFrame(), 1);
    EXPECT_EQ(editor->ssGroup->onButton->getValue(), 0.0f);
    EXPECT_EQ(editor->ssGroup->curveKnob->getValue(), 0.8f);
    EXPECT_EQ(editor->ssGroup->curveView->curve, 0.8f);
    EXPECT_STREQ(editor->hitGroup->maxLabel->getText(), "1");
    EXPECT_STREQ(editor->hitGroup->minLabel->getText(), "1");
    EXPECT_EQ(editor->inputGroup->gainKnob->getValue(), 0.25f);
}

TEST_F(EditorSyncTest, VelocityLabelsShowTheEngineVelocity) {
    // The text is 126 * value + 1 rounded to nearest: 0.5 gives 64, and 0.3 gives 38.8 and so 39.
    // Zero gives 1, so the label does not read 0.
    const std::pair<float, const char*> cases[] = {{0.0f, "1"}, {1.0f, "127"}, {0.5f, "64"}, {0.3f, "39"}};
    for (auto [value, text] : cases) {
        effect->setParameter(kSsMax, value);
        editor->idle();
        EXPECT_STREQ(editor->ssGroup->maxLabel->getText(), text) << value;
    }
}

TEST_F(EditorSyncTest, AutoInputFromTheLampSetsFullGainFirstAndTheSecondGainMoveEndsIt) {
    // Starts with Auto Input off and a gain below full, so both changes made by the click are
    // visible.
    effect->setParameterAutomated(kCalInput, 0.0f);
    effect->setParameterAutomated(kGain1, 0.5f);
    editor->idle();
    ASSERT_EQ(editor->autoInputButton->getValue(), 0.0f);
    host.clear();

    click(editor->autoInputButton);
    const auto calls = automated();
    ASSERT_FALSE(calls.empty());
    // Order matters: the gain goes to 1 before Auto Input is switched on, so the switch is the
    // last call.
    EXPECT_EQ(calls.front(), std::make_pair(VstInt32{kGain1}, 1.0f));
    EXPECT_EQ(calls.back(), std::make_pair(VstInt32{kCalInput}, 1.0f));
    EXPECT_TRUE(editor->autoInputJustStarted);
    editor->idle();
    EXPECT_EQ(editor->inputGroup->gainKnob->getValue(), 1.0f);

    // autoInputJustStarted is used up by this move; the next gain move finds it false and switches
    // Auto Input off.
    drag(editor->inputGroup->gainKnob, 40);  // first move: Auto Input stays on
    EXPECT_FALSE(editor->autoInputJustStarted);
    EXPECT_EQ(effect->getParameter(kCalInput), 1.0f);
    const auto afterFirst = automated();
    EXPECT_EQ(std::count(afterFirst.begin(), afterFirst.end(), std::make_pair(VstInt32{kCalInput}, 0.0f)), 0);
    drag(editor->inputGroup->gainKnob, 10);  // second move: off
    EXPECT_EQ(effect->getParameter(kCalInput), 0.0f);
    EXPECT_EQ(automated().back(), std::make_pair(VstInt32{kCalInput}, 0.0f));
    editor->idle();
    EXPECT_EQ(editor->autoInputButton->getValue(), 0.0f);
}

TEST_F(EditorSyncTest, AutoInputSwitchedOnByTheHostAlsoStartsFromFullGain) {
    // Off is shown first, so the later 1 is a real change for the lamp.
    effect->setParameter(kCalInput, 0.0f);
    editor->idle();
    effect->setParameter(kGain1, 0.3f);
    effect->setParameter(kCalInput, 1.0f);
    // Cleared after both parameters are set, so a kGain1 call found below was made by the idle.
    host.clear();
    editor->idle();
    EXPECT_EQ(editor->autoInputButton->getValue(), 1.0f);
    EXPECT_TRUE(editor->autoInputJustStarted);
    EXPECT_TRUE(wasAutomated(kGain1));
    EXPECT_EQ(editor->inputGroup->gainKnob->getValue(), 1.0f);
    // The flag survives closing and opening.
    editor->close();
    ASSERT_TRUE(editor->open(nullptr));
    EXPECT_TRUE(editor->autoInputJustStarted);
}

TEST_F(EditorSyncTest, MinSliderAboveMaxMovesBoth) {
    effect->setParameter(kHitMax, 0.3f);
    editor->idle();
    // Raising the minimum past the maximum pulls the maximum along, so minimum <= maximum holds;
    // parameter, slider, label and curve picture all have to agree on it.
    drag(editor->hitGroup->minSlider, -60);  // well above the maximum
    editor->idle();
    const float minValue = editor->hitGroup->minSlider->getValue();
    EXPECT_GT(minValue, 0.3f);
    EXPECT_EQ(editor->hitGroup->maxSlider->getValue(), effect->getParameter(kHitMax));
    EXPECT_EQ(effect->getParameter(kHitMax), effect->getParameter(kHitMin));
    EXPECT_STREQ(editor->hitGroup->maxLabel->getText(), editor->hitGroup->minLabel->getText());
    EXPECT_EQ(editor->hitGroup->curveView->velocityMax, effect->getParameter(kHitMax));
    // The side-stick partner reaches the editor directly, without the host.
    effect->setParameter(kSsMax, 0.2f);
    host.clear();
    // Calls valueChanged by hand, as after a move of the slider. 0.9 gives 126 * 0.9 + 1 = 114.4,
    // shown as 114.
    editor->ssGroup->minSlider->setValue(0.9f);
    editor->valueChanged(editor->ssGroup->minSlider);
    editor->idle();
    EXPECT_FALSE(wasAutomated(kSsMax));
    EXPECT_STREQ(editor->ssGroup->maxLabel->getText(), "114");
}

TEST_F(EditorSyncTest, EveryControlTagSetsItsParameter) {
    struct Case {
        CControl* control;
        VstInt32 index;
    } cases[] = {
        {editor->inputGroup->phaseButton, kFlipPhase1}, {editor->inputGroup->swapButton, kSwap},
        {editor->hitGroup->onButton, kHitOn},           {editor->ssGroup->onButton, kSsOn},
        {editor->hitGroup->curveKnob, kHitCurve},       {editor->ssGroup->maxSlider, kSsMax},
        {editor->ssGroup->minSlider, kSsMin},           {editor->hitGroup->maxSlider, kHitMax},
    };
    // The side-stick maximum goes to 1 before the minimum does, so the minimum does not pass it
    // and no partner change mixes in.
    for (const auto& c : cases) {
        host.clear();
        c.control->setValue(c.index == kHitOn || c.index == kSsOn ? 0.0f : 1.0f);
        editor->valueChanged(c.control);
        ASSERT_FALSE(automated().empty()) << c.index;
        EXPECT_EQ(automated().back().first, c.index);
        EXPECT_EQ(automated().back().second, c.control->getValue());
    }
    // The clip lamp only toggles itself.
    host.clear();
    click(editor->inputGroup->clipLamp);
    EXPECT_EQ(editor->inputGroup->clipLamp->getValue(), 1.0f);
    EXPECT_TRUE(automated().empty());
    // Save Default follows its lamp; Reset only when lit.
    click(editor->saveButton);
    EXPECT_EQ(automated().back(), std::make_pair(VstInt32{kSaveDefault}, 1.0f));
    host.clear();
    // setValue lights the lamp without telling the host, so the first click turns it off and the
    // second lights it again.
    editor->resetButton->setValue(1.0f);
    click(editor->resetButton);  // turning the lit lamp off requests nothing
    EXPECT_TRUE(automated().empty());
    click(editor->resetButton);
    EXPECT_EQ(automated().back(), std::make_pair(VstInt32{kReset}, 1.0f));
}

TEST_F(EditorSyncTest, DragsAreReportedAsOneGestureEach) {
    drag(editor->ssGroup->curveKnob, -20);
    // Press, move and release make one begin/end pair, so a host can treat the whole drag as one
    // edit.
    EXPECT_EQ(host.countCalls(audioMasterBeginEdit), 1u);
    EXPECT_EQ(host.countCalls(audioMasterEndEdit), 1u);
    EXPECT_EQ(host.calls().front().index, kSsCurve);
}

TEST_F(EditorSyncTest, CtrlClickDefaultsAreReportedLikeAMove) {
    editor->hitGroup->curveKnob->setValue(0.9f);
    click(editor->hitGroup->curveKnob, kLButton | kControl);
    EXPECT_EQ(automated().back(), std::make_pair(VstInt32{kHitCurve}, 0.5f));
    click(editor->ssGroup->maxSlider, kLButton | kControl);
    EXPECT_EQ(automated().back(), std::make_pair(VstInt32{kSsMax}, 1.0f));
    host.clear();
    click(editor->inputGroup->gainKnob, kLButton | kControl);
    // The first call is checked, not the last: a gain move can be followed by a kCalInput call
    // that ends Auto Input.
    EXPECT_EQ(automated().front(), std::make_pair(VstInt32{kGain1}, 1.0f / 4.8f));
}

TEST_F(EditorSyncTest, TypedNoteNumbersAreAppliedOrRefused) {
    // A leading blank and trailing letters are tolerated, and the number read has to lie in 1 to
    // 127. Text with no number is refused like 0.
    const struct {
        const char* typed;
        int note;  // 0: refused, the note stays 38
    } cases[] = {{"38", 38}, {" 45", 45}, {"45abc", 45}, {"127", 127}, {"0", 0},
                 {"128", 0}, {"-5", 0},   {"abc", 0},    {"1", 1}};
    for (const auto& c : cases) {
        // Back to 38 for each case, and idled before clearing, so a recorded call comes from the
        // typing. Note n is stored as n / 127.
        effect->setParameter(kHitNote, 38.0f / 127.0f);
        editor->idle();
        host.clear();
        type(editor->hitGroup->noteField, c.typed);
        editor->idle();
        const int expected = c.note ? c.note : 38;
        EXPECT_EQ(effect->detector.hitNote.load(), expected) << c.typed;
        EXPECT_STREQ(editor->hitGroup->noteField->getText(), std::to_string(expected).c_str()) << c.typed;
        // A valid number is sent even when it equals the current note, as the case "38" shows; a
        // refused one sends nothing and the field shows the old note again.
        if (c.note) {
            EXPECT_EQ(automated().back(), std::make_pair(VstInt32{kHitNote}, static_cast<float>(c.note) / 127.0f));
        } else {
            EXPECT_TRUE(automated().empty()) << c.typed;
        }
    }
}

TEST_F(EditorSyncTest, WheelStepsTheNoteWithinOneTo127) {
    CustomTextEdit* field = editor->ssGroup->noteField;
    const CRect& r = field->getViewSize();
    const CPoint p{r.left + 5, r.top + 5};
    frame->windowWheel(p, 1.0f, 0);
    editor->idle();
    EXPECT_EQ(effect->detector.ssNote.load(), 38);
    frame->windowWheel(p, 0.0f, 0);  // no distance steps down
    // No idle between the two steps, yet both count: 38 to 37 to 36. A step starts from the
    // field's text, not from the last refresh.
    frame->windowWheel(p, -1.0f, 0);
    editor->idle();
    EXPECT_EQ(effect->detector.ssNote.load(), 36);

    effect->setParameter(kSsNote, 1.0f);
    editor->idle();
    host.clear();
    frame->windowWheel(p, 1.0f, 0);  // 127 stays 127 and is applied again
    EXPECT_EQ(automated().back(), std::make_pair(VstInt32{kSsNote}, 1.0f));
    effect->setParameter(kSsNote, 1.0f / 127.0f);
    editor->idle();
    frame->windowWheel(p, -1.0f, 0);
    editor->idle();
    EXPECT_EQ(effect->detector.ssNote.load(), 1);
    EXPECT_STREQ(field->getText(), "1");
    for (float step : {1.0f, -1.0f}) {  // text that is not a number gives 1 either way
        field->setText("abc");
        frame->windowWheel(p, step, 0);
        EXPECT_STREQ(field->getText(), "1");
    }
}

TEST_F(EditorSyncTest, ChangesWhileClosedAreShownAtTheNextOpenAndFeedbackIsDropped) {
    editor->close();
    // The effect keeps these changes and the reopened editor picks them up; the feedback calls
    // below describe a passing moment and are not saved up.
    effect->setParameter(kHitCurve, 0.1f);
    effect->setParameter(kSsMin, 0.5f);
    editor->setParameter(kGuiHit, 1.0f);
    editor->setParameter(kGuiVU, 1.0f);
    ASSERT_TRUE(editor->open(nullptr));
    editor->idle();
    EXPECT_EQ(editor->hitGroup->curveKnob->getValue(), 0.1f);
    EXPECT_EQ(editor->hitGroup->curveView->curve, 0.1f);
    EXPECT_STREQ(editor->ssGroup->minLabel->getText(), "64");
    // Checked after an idle, so a stroke that had been queued while closed would be visible by
    // now.
    EXPECT_FALSE(editor->hitLit);
    EXPECT_EQ(editor->hitPicture->getValue(), 0.0f);
    EXPECT_EQ(editor->inputGroup->levelMeter->getValue(), 0.0f);
}

}  // namespace

namespace {

TEST_F(EditorSyncTest, KeysTheHostForwardsReachTheNoteFieldBeingEdited) {
    // Goes through the plug-in's C entry point as a host does. The result 1 means the key was
    // taken; 0 leaves it to the host.
    AEffect* e = effect->getAeffect();
    EXPECT_EQ(e->dispatcher(e, effEditKeyDown, '5', 0, nullptr, 0.0f), 0);  // nothing is being edited
    click(editor->ssGroup->noteField);
    EXPECT_EQ(e->dispatcher(e, effEditKeyDown, '4', 0, nullptr, 0.0f), 1);
    EXPECT_EQ(e->dispatcher(e, effEditKeyDown, '2', 0, nullptr, 0.0f), 1);
    // Here Enter comes only as a virtual key, with character 0; it commits the text as Return does
    // in type().
    EXPECT_EQ(e->dispatcher(e, effEditKeyDown, 0, VKEY_ENTER, nullptr, 0.0f), 1);
    editor->idle();
    EXPECT_EQ(effect->detector.ssNote.load(), 42);
    EXPECT_STREQ(editor->ssGroup->noteField->getText(), "42");
}

}  // namespace
