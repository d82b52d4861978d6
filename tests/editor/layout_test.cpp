// The window open builds: every view in its order, class, rect and tag, each
// drawn where it stands, and the controls starting from the parameters.
#include <gtest/gtest.h>

#include <typeinfo>

#include "core/again.h"
#include "editor/again_editor.h"
#include "editor/curve_view.h"
#include "editor/custom_text_edit.h"
#include "editor/editor_groups.h"
#include "platform/gui/cbitmap.h"
#include "platform/gui/cfontdesc.h"
#include "platform/gui/cframe.h"
#include "support/fake_host.h"

namespace {

enum Kind { View, Meter, Button, Movie, Knob, Slider, Label, NoteField, Curve };

struct Expected {
    Kind kind;
    CRect rect;
    // Zero cannot mark a view without a tag, because several controls in the table carry tag 0.
    int32_t tag;  // -1: not a control
};

// The whole window in paint order.
const Expected kLayout[] = {
    {View, {0, 0, 524, 269}, -1},
    {Meter, {41, 94, 49, 190}, 0},
    {Button, {37, 206, 52, 221}, 0x696F},
    {Movie, {35, 223, 53, 238}, 0},
    {Button, {29, 239, 59, 254}, 0x737770},
    {View, {27, 49, 60, 82}, -1},
    {Knob, {32, 55, 54, 77}, 0x696E47},
    {Button, {41, 86, 49, 94}, 0},
    {Button, {341, 5, 356, 20}, 0x736176},
    {Button, {213, 5, 228, 20}, 0x63616C},
    {Button, {467, 5, 482, 20}, 0x726573},
    {Label, {100, 6, 170, 18}, 0},
    {Button, {92, 27, 107, 42}, 0x686975},
    {Slider, {199, 42, 211, 136}, 0x686976},
    {Slider, {215, 42, 227, 136}, 0x686977},
    {Knob, {238, 59, 272, 93}, 0x686978},
    {NoteField, {241, 120, 266, 133}, 0x686979},
    {Label, {170, 121, 190, 134}, 0},
    {Label, {170, 43, 190, 56}, 0},
    {Curve, {104, 58, 188, 119}, -1},
    {Button, {92, 149, 107, 164}, 0x7374},
    {Slider, {199, 164, 211, 258}, 0x7375},
    {Slider, {215, 164, 227, 258}, 0x7376},
    {Knob, {238, 181, 272, 215}, 0x7377},
    {NoteField, {241, 242, 266, 255}, 0x7378},
    {Label, {170, 243, 190, 256}, 0},
    {Label, {170, 165, 190, 178}, 0},
    {Curve, {104, 180, 188, 241}, -1},
    {Movie, {328, 82, 480, 210}, 0},
    {Movie, {302, 66, 504, 236}, 0},
    {View, {294, 43, 514, 257}, -1},
};

// Plain views and labels are matched by exact type. Everything here derives from CView, and a note
// field is also a CTextLabel, so a dynamic_cast would accept the wrong class. The other kinds may
// be subclasses.
bool isKind(CView* v, Kind k) {
    switch (k) {
        case View: return typeid(*v) == typeid(CView);
        case Meter: return dynamic_cast<CVuMeter*>(v) != nullptr;
        case Button: return dynamic_cast<COnOffButton*>(v) != nullptr;
        case Movie: return dynamic_cast<CMovieBitmap*>(v) != nullptr;
        case Knob: return dynamic_cast<CAnimKnob*>(v) != nullptr;
        case Slider: return dynamic_cast<CVerticalSlider*>(v) != nullptr;
        case Label: return typeid(*v) == typeid(CTextLabel);
        case NoteField: return dynamic_cast<CustomTextEdit*>(v) != nullptr;
        case Curve: return dynamic_cast<CurveView*>(v) != nullptr;
    }
    // Reached only by a value outside the enum, as each kind returns from the switch.
    return false;
}

class EditorLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        effect = host.makeEffect();
        editor = effect->agEditor();
        ASSERT_NE(editor, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // editor and frame without checking them again.
        ASSERT_TRUE(editor->open(nullptr));
        frame = editor->getFrame();
        ASSERT_NE(frame, nullptr);
    }
    // Runs before the members are destroyed, so the editor closes while its effect and host still
    // exist.
    void TearDown() override { editor->close(); }

    FakeHost host;
    std::unique_ptr<AGain> effect;
    AGainEditor* editor = nullptr;
    CFrame* frame = nullptr;
};

TEST_F(EditorLayoutTest, EveryViewInOrderWithItsClassRectAndTag) {
    ERect* r = nullptr;
    ASSERT_TRUE(editor->getRect(&r));
    EXPECT_EQ(r->right - r->left, 524);
    EXPECT_EQ(r->bottom - r->top, 269);
    // The count is asserted first because the loop indexes kLayout by view number; an additional
    // view would read past its end.
    ASSERT_EQ(frame->getNbViews(), static_cast<int>(std::size(kLayout)));
    for (int i = 0; i < frame->getNbViews(); ++i) {
        CView* v = frame->getView(i);
        const Expected& e = kLayout[i];
        EXPECT_TRUE(isKind(v, e.kind)) << "view " << i;
        EXPECT_EQ(v->getViewSize(), e.rect) << "view " << i;
        if (e.tag >= 0) {
            auto* c = dynamic_cast<CControl*>(v);
            // Views with a tag must be controls. The assertion stops the test before getTag is
            // called on a null pointer.
            ASSERT_NE(c, nullptr) << "view " << i;
            EXPECT_EQ(c->getTag(), e.tag) << "view " << i;
        }
    }
}

TEST_F(EditorLayoutTest, EveryViewDrawsInsideItsRectAndSomewhereInIt) {
    // Paint the views one after another onto one picture: each step may only
    // change pixels inside the new view's rect, and must change some.
    RgbaImage picture(524, 269, {1, 2, 3, 255});
    for (int i = 0; i < frame->getNbViews(); ++i) {
        CView* v = frame->getView(i);
        // The copy already holds the views painted earlier, so the comparison isolates what this
        // one view changes on top of them.
        const RgbaImage before = picture;
        CDrawContext context(picture);
        v->draw(&context);
        // The conditional below selects one of these two counters and increments it for each pixel
        // that differs, depending on whether the pixel lies in the view's rect.
        int changedInside = 0, changedOutside = 0;
        for (int y = 0; y < 269; ++y)
            for (int x = 0; x < 524; ++x)
                if (!(picture.pixel(x, y) == before.pixel(x, y)))
                    (v->getViewSize().pointInside({x, y}) ? changedInside : changedOutside)++;
        EXPECT_EQ(changedOutside, 0) << "view " << i;
        // The unlit side-stick frame is clear glass over the snare.
        if (v != editor->rimPicture) {
            // The exempted picture still has to pass the check for pixels changed outside its
            // rect.
            EXPECT_GT(changedInside, 0) << "view " << i;
        }
    }
}

TEST_F(EditorLayoutTest, ControlsStartFromTheParameters) {
    InputGroup& in = *editor->inputGroup;
    EXPECT_EQ(in.gainKnob->getValue(), effect->getParameter(kGain1));
    EXPECT_EQ(editor->autoInputButton->getValue(), 1.0f);
    EXPECT_EQ(in.phaseButton->getValue(), 0.0f);
    EXPECT_EQ(editor->hitGroup->onButton->getValue(), 1.0f);
    EXPECT_EQ(editor->hitGroup->minSlider->getValue(), 0.0f);
    EXPECT_EQ(editor->hitGroup->maxSlider->getValue(), 1.0f);
    EXPECT_EQ(editor->hitGroup->curveKnob->getValue(), 0.5f);
    // The labels show velocities, not parameter values: 0 reads 1 and 1 reads 127. Further down
    // 0.5 reads 64, the midpoint, 1 + 0.5 x 126.
    EXPECT_STREQ(editor->hitGroup->minLabel->getText(), "1");
    EXPECT_STREQ(editor->hitGroup->maxLabel->getText(), "127");
    EXPECT_STREQ(editor->hitGroup->noteField->getText(), "38");
    EXPECT_STREQ(editor->ssGroup->noteField->getText(), "37");
    EXPECT_EQ(editor->ssGroup->curveView->curve, 0.5f);
    EXPECT_STREQ(editor->versionLabel->getText(), "1.1.1");
    EXPECT_EQ(editor->hitPicture->getValue(), 0.0f);
    EXPECT_FALSE(editor->hitLit);
    EXPECT_FALSE(editor->rimLit);

    // Other values are shown at the next open.
    editor->close();
    // The values change while the window is closed, so the controls can get them only from the
    // parameters when open builds them.
    effect->setParameter(kHitMin, 0.5f);
    effect->setParameter(kSsNote, 45.0f / 127.0f);
    effect->setParameter(kFlipPhase1, 1.0f);
    ASSERT_TRUE(editor->open(nullptr));
    // Controls are fetched through the editor again, because close discarded the earlier ones. The
    // frame member and the reference named in are stale from here on.
    EXPECT_STREQ(editor->hitGroup->minLabel->getText(), "64");
    EXPECT_EQ(editor->hitGroup->curveView->velocityMin, 0.5f);
    EXPECT_STREQ(editor->ssGroup->noteField->getText(), "45");
    EXPECT_EQ(editor->inputGroup->phaseButton->getValue(), 1.0f);
}

TEST_F(EditorLayoutTest, FontsAndColoursOfTheTextViews) {
    // Taking the base class lets the same helper read labels and note fields. Back and frame
    // colours are compared as a pair; being equal, they leave no visible border.
    auto colours = [](CTextLabel* l) { return std::make_pair(l->getBackColor(), l->getFrameColor()); };
    EXPECT_EQ(editor->versionLabel->getFont()->getSize(), 10);
    EXPECT_EQ(colours(editor->versionLabel), std::make_pair(kDarkGrey, kDarkGrey));
    for (VelocityGroup* g : {editor->hitGroup, editor->ssGroup}) {
        EXPECT_EQ(g->noteField->getFont()->getSize(), 12);
        EXPECT_EQ(colours(g->noteField), std::make_pair(kDarkGrey, kDarkGrey));
        EXPECT_EQ(g->noteField->getFontColor(), kWhiteCColor);
        // Compares the font objects themselves, not their sizes: the two labels of a group share
        // one, while the last check requires the two groups to have separate ones.
        EXPECT_EQ(g->minLabel->getFont(), g->maxLabel->getFont());  // one font per group
        EXPECT_EQ(g->minLabel->getFont()->getSize(), 11);
        EXPECT_EQ(colours(g->maxLabel), std::make_pair(kNearBlackBrown, kNearBlackBrown));
    }
    EXPECT_NE(editor->hitGroup->minLabel->getFont(), editor->ssGroup->minLabel->getFont());
}

// Each point lies inside its control's rect in the layout table; (255, 76), for example, is the
// centre of the knob at 238..272 by 59..93. Each starting value differs from the default, so a
// click that did nothing would fail.
TEST_F(EditorLayoutTest, CtrlClickRestoresEachDefault) {
    struct Case {
        CControl* control;
        CPoint where;
        float start, expected;
    } cases[] = {
        {editor->hitGroup->minSlider, {205, 60}, 0.7f, 0.0f},
        {editor->ssGroup->maxSlider, {221, 200}, 0.2f, 1.0f},
        {editor->hitGroup->curveKnob, {255, 76}, 0.9f, 0.5f},
        {editor->ssGroup->curveKnob, {255, 198}, 0.1f, 0.5f},
        {editor->inputGroup->gainKnob, {43, 66}, 1.0f, 1.0f / 4.8f},
    };
    for (const auto& c : cases) {
        c.control->setValue(c.start);
        // Button and modifier arrive in one mask, which makes this the restoring click and not the
        // start of a drag.
        frame->windowMouseDown(c.where, kLButton | kControl);
        // Ends the gesture before the next control is clicked, so no control keeps hold of the
        // mouse.
        frame->windowMouseUp(c.where, 0);
        // The gain knob's default is not a round number: 1 / 4.8 is about 0.2083, hence the
        // comparison with float tolerance.
        EXPECT_FLOAT_EQ(c.control->getValue(), c.expected) << c.control->getTag();
    }
}

}  // namespace
