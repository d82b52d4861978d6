/*
 * Shows the effect's parameters in a window and sends the user's moves back to the effect. A
 * changed control enters at valueChanged, which picks the parameter by the control's tag and hands
 * the value to the effect. The other way, setParameter leaves a value in the mailbox, and
 * applyPendingUpdates later takes it out and sets the controls. Two members say whether the window
 * is there: windowOpen lets values into the mailbox, and a null frame keeps the updating methods
 * away from the controls. open() therefore sets both once the views exist, and close() clears both
 * before it releases them.
 */
#include "editor/again_editor.h"

#include <string>
#include <utility>

#include "params/parameters.h"
#include "editor/curve_view.h"
#include "editor/custom_text_edit.h"
#include "editor/editor_groups.h"
#include "params/control_tags.h"
#include "editor/note_text.h"
#include "platform/gui/cbitmap.h"
#include "platform/gui/cfontdesc.h"
#include "platform/gui/cframe.h"

namespace {

// The view holds its own reference to the bitmap, so the creator's reference is given up with
// forget(). The frame owns the view once it is added: the returned pointer is borrowed and ends
// with the frame.
CView* makePicture(CFrame* frame, const CRect& r, const char* name) {
    CBitmap* bitmap = new CBitmap(name);
    auto* view = new CView(r);
    view->setBackground(bitmap);
    bitmap->forget();
    frame->addView(view);
    return view;
}

// The bitmap's width serves for both sides of the lamp, since an on/off button's picture holds its
// two states one above the other.
COnOffButton* makeLamp(CFrame* frame, CPoint topLeft, const char* name, CControlListener* listener, int32_t tag) {
    CBitmap* bitmap = new CBitmap(name);
    const int side = bitmap->getWidth();
    auto* lamp = new COnOffButton({topLeft.x, topLeft.y, topLeft.x + side, topLeft.y + side}, listener, tag, bitmap);
    bitmap->forget();
    frame->addView(lamp);
    return lamp;
}

// The bitmap is a column of six frames of equal height, so the view is a sixth as tall as the
// picture: a height of 120 gives frames of 20. Tag 0 stands for no parameter.
CMovieBitmap* makeStrokePicture(CFrame* frame, CPoint topLeft, const char* name, CControlListener* listener) {
    CBitmap* bitmap = new CBitmap(name);
    const int w = bitmap->getWidth(), h = bitmap->getHeight() / 6;
    auto* picture = new CMovieBitmap({topLeft.x, topLeft.y, topLeft.x + w, topLeft.y + h}, listener, 0, 6, h, bitmap);
    bitmap->forget();
    frame->addView(picture);
    return picture;
}

}  // namespace

// open() sizes the frame from this rectangle. The background picture there repeats 524 by 269 as
// plain numbers, so a new size has to be entered in both places.
AGainEditor::AGainEditor(AudioEffect* fx) : AEffGUIEditor(fx) {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = 269;
    rect.right = 524;
}

AGainEditor::~AGainEditor() { close(); }

bool AGainEditor::open(void* ptr) {
    if (frame) close();  // a second open without a close builds the window afresh
    AEffGUIEditor::open(ptr);
    // Kept in a local until all views exist. The member stays null meanwhile, so an update that
    // arrives during the building returns early instead of reaching a control not yet made.
    auto* newFrame = new CFrame({0, 0, rect.right - rect.left, rect.bottom - rect.top}, ptr, this);

    makePicture(newFrame, {0, 0, 524, 269}, "background.png");
    inputGroup = new InputGroup(newFrame, {3, 26}, this);
    saveButton = makeLamp(newFrame, {341, 5}, "ledRedLarge.png", this, kTagSaveDefault);
    autoInputButton = makeLamp(newFrame, {213, 5}, "ledGreenLarge.png", this, kTagAutoInput);
    resetButton = makeLamp(newFrame, {467, 5}, "ledRedLarge.png", this, kTagReset);

    versionLabel = new CTextLabel({100, 6, 170, 18}, "1.1.1");
    versionLabel->setFont(kNormalFontSmaller);
    versionLabel->setBackColor(kDarkGrey);
    versionLabel->setFrameColor(kDarkGrey);
    newFrame->addView(versionLabel);

    hitGroup = new VelocityGroup(newFrame, {87, 26}, kTagHitBase, this);
    ssGroup = new VelocityGroup(newFrame, {87, 148}, kTagSsBase, this);

    hitPicture = makeStrokePicture(newFrame, {328, 82}, "hit.png", this);
    rimPicture = makeStrokePicture(newFrame, {302, 66}, "rim.png", this);
    shadeView = makePicture(newFrame, {294, 43, 514, 257}, "lcdShade.png");

    frame = newFrame;
    // Whatever was posted while closed is stale: the parameters are read afresh.
    mailbox.clear();
    // Raised before the parameters are read: a change that comes in during syncControls is then
    // posted and applied at the next idle. With the two steps swapped, a change between them would
    // be turned away by setParameter and already missed by the reading.
    windowOpen.store(true, std::memory_order_release);
    syncControls();
    hitLit = false;
    rimLit = false;
    return true;
}

void AGainEditor::close() {
    // Posters stop first; they never touch a control, so releasing the views
    // below cannot pull one from under a setParameter running elsewhere.
    windowOpen.store(false, std::memory_order_release);
    CFrame* old = frame;
    // Cleared before the views are released, so that anything called back during the release finds
    // the window closed.
    frame = nullptr;
    if (old) old->forget();  // releases every view added to it
    // The groups are not views of the frame and are deleted separately. On a repeated close, as
    // from the destructor after the host's own, the pointers are null and the deletes do nothing.
    delete hitGroup;
    delete ssGroup;
    delete inputGroup;
    hitGroup = ssGroup = nullptr;
    inputGroup = nullptr;
    saveButton = resetButton = autoInputButton = nullptr;
    versionLabel = nullptr;
    hitPicture = rimPicture = nullptr;
    shadeView = nullptr;
    AEffGUIEditor::close();
}

void AGainEditor::setParameter(VstInt32 index, float value) {
    // The meter can arrive once per sample: a flag test and two stores.
    if (!windowOpen.load(std::memory_order_relaxed)) return;  // closed: the next open reads the parameters
    switch (index) {
        case kGuiHit: mailbox.postLit(ParameterMailbox::Picture::Hit, value); break;
        case kGuiSS: mailbox.postLit(ParameterMailbox::Picture::SideStick, value); break;
        case kGuiRst: mailbox.postReset(); break;
        // No control shows these two, so they are dropped here.
        case kDefaultsApplied:
        case kPreset: break;
        default: mailbox.post(index, value); break;  // 0..13, 17..19, 22; others are refused
    }
}

void AGainEditor::applyPendingUpdates() {
    if (!frame) return;
    // Applying Auto Input can post a gain change; take it in the same idle.
    for (int pass = 0; pass < 2; ++pass)
        mailbox.drainValues([this](int index, float value) { applyParameter(index, value, false); });
    const ParameterMailbox::PictureUpdate pictures = mailbox.takePictureUpdate();
    if (pictures.light) {
        if (pictures.which == ParameterMailbox::Picture::Hit)
            showHit(pictures.value);
        else
            showRim(pictures.value);
    }
    // Handled after the light, so when one update carries both, the pictures end up dark.
    if (pictures.reset) {
        if (hitLit) {
            hitPicture->setValue(0.0f);
            hitLit = false;
        }
        if (rimLit) {
            rimPicture->setValue(0.0f);
            rimLit = false;
        }
    }
}

namespace {
// Any stroke lights at least the first lit frame.
float atLeastFirstLitFrame(float value) {
    // Zero stays zero and keeps the picture dark. A velocity of 10 arrives as 10/127 = 0.079 and
    // is raised to 2/11 = 0.182; one of 22 arrives as 0.173, already above 1/6, and passes
    // unchanged.
    return value < 1.0f / 6.0f && value != 0.0f ? 2.0f / 11.0f : value;
}
}  // namespace

// At most one of the two pictures is lit: the other is darkened before this one is set.
void AGainEditor::showHit(float value) {
    if (!frame) return;
    value = atLeastFirstLitFrame(value);
    if (rimLit) {
        rimPicture->setValue(0.0f);
        rimLit = false;
    }
    hitPicture->setValue(value);
    hitLit = true;
    idle();  // inside the idle already (the usual case) this does nothing: the repaint follows
}

void AGainEditor::showRim(float value) {
    if (!frame) return;
    value = atLeastFirstLitFrame(value);
    if (hitLit) {
        hitPicture->setValue(0.0f);
        hitLit = false;
    }
    rimPicture->setValue(value);
    rimLit = true;
    idle();
}

namespace {
// The parameter a control's tag stands for, or -1: the table's control column.
VstInt32 parameterOfTag(int32_t tag) { return parameterOfControlTag(tag); }
}  // namespace

void AGainEditor::valueChanged(CControl* control) {
    if (!control || !effect) return;
    const int32_t tag = control->getTag();
    const float v = control->getValue();
    switch (tag) {
        case kTagGain:
            effect->setParameterAutomated(kGain1, v);
            // Moving the gain by hand ends Auto Input, except for the first
            // move after Auto Input was switched on.
            if (autoInputJustStarted)
                autoInputJustStarted = false;
            else
                effect->setParameterAutomated(kCalInput, 0.0f);
            return;
        case kTagAutoInput:
            if (v > 0.5f) {
                // Set ahead of the gain change, so the first knob move afterwards just clears it
                // and the second one switches Auto Input off.
                autoInputJustStarted = true;
                effect->setParameterAutomated(kGain1, 1.0f);
            }
            effect->setParameterAutomated(kCalInput, v);
            return;
        case kTagReset:
            // Only the press counts. The lamp goes dark again when kReset comes back through
            // applyParameter.
            if (v > 0.5f) effect->setParameterAutomated(kReset, 1.0f);
            return;
        case kTagHitBase + kTagNoteField: applyNoteField(control, kHitNote); return;
        case kTagSsBase + kTagNoteField: applyNoteField(control, kSsNote); return;
        default: break;
    }
    const VstInt32 index = parameterOfTag(tag);
    if (index >= 0) effect->setParameterAutomated(index, v);  // the clip lamp (tag 0) has none
}

// Takes a typed note from 1 to 127 and sends it as a fraction of 127, so 38 becomes 0.299.
// Anything else, 0 included, changes no parameter, and the field goes back to the effect's current
// note. The field must be a CTextLabel, because the cast is unchecked.
void AGainEditor::applyNoteField(CControl* field, VstInt32 noteParameter) {
    auto* text = static_cast<CTextLabel*>(field);
    const int n = parseNoteNumber(text->getText());
    if (n >= 1 && n <= 127) {
        effect->setParameterAutomated(noteParameter, static_cast<float>(n) / 127.0f);
        // The field is rewritten when the value comes back; show the plain number now.
        text->setText(std::to_string(n).c_str());
    } else {
        text->setText(noteText(effect->getParameter(noteParameter)).c_str());
    }
}

// Tells the host that a gesture starts, so that it can group the automation until controlEndEdit.
// Both look the parameter up in the same way, so a control without one is skipped at both ends.
void AGainEditor::controlBeginEdit(CControl* control) {
    const VstInt32 index = control ? parameterOfTag(control->getTag()) : -1;
    if (effect && index >= 0) effect->beginEdit(index);
}

void AGainEditor::controlEndEdit(CControl* control) {
    const VstInt32 index = control ? parameterOfTag(control->getTag()) : -1;
    if (effect && index >= 0) effect->endEdit(index);
}

// Writes the controls directly, past the mailbox. The true marks a plain reading, so that opening
// the window with Auto Input on does not push the gain to full.
void AGainEditor::syncControls() {
    if (!frame || !effect) return;
    for (VstInt32 i = 0; i <= kSsNote; ++i) applyParameter(i, effect->getParameter(i), true);
}

void AGainEditor::applyParameter(VstInt32 index, float value, bool fromSync) {
    // Relies on the parameter order: the side-stick parameters start at kSsOn and the hit ones lie
    // before it. The cases shared by both kinds need this choice; the others ignore it.
    VelocityGroup* group = index >= kSsOn ? ssGroup : hitGroup;
    switch (index) {
        case kGain1: inputGroup->gainKnob->setValue(value); break;
        case kCalInput:
            // Outside a sync, only a real change of state acts. When the user pressed the lamp
            // itself, it already shows the new value as the parameter returns, so the gain is not
            // set a second time.
            if (fromSync) {
                autoInputButton->setValue(value);
            } else if (value > 0.5f && autoInputButton->getValue() < 0.5f) {
                // Auto Input switched on elsewhere: it starts from full gain.
                autoInputButton->setValue(1.0f);
                autoInputJustStarted = true;
                if (effect) effect->setParameterAutomated(kGain1, 1.0f);
            } else if (value < 0.5f && autoInputButton->getValue() > 0.5f) {
                autoInputButton->setValue(0.0f);
            }
            break;
        case kFlipPhase1: inputGroup->phaseButton->setValue(value); break;
        case kSwap:
            // One parameter drives two controls, the button and the channel picture, which must be
            // set together to agree.
            inputGroup->swapButton->setValue(value);
            inputGroup->channelPicture->setValue(value);
            break;
        case kHitOn:
        case kSsOn: group->onButton->setValue(value); break;
        case kHitMin:
        case kSsMin: group->setMinVelocity(value); break;
        case kHitMax:
        case kSsMax: group->setMaxVelocity(value); break;
        case kHitCurve:
        case kSsCurve: group->setCurve(value); break;
        case kHitNote:
        case kSsNote: group->setNoteText(value); break;
        case kGuiVU: inputGroup->levelMeter->setValue(value); break;
        case kGuiClp: inputGroup->clipLamp->setValue(value); break;
        case kSaveDefault: saveButton->setValue(0.0f); break;  // the request was served
        case kReset: resetButton->setValue(0.0f); break;
        default: break;
    }
}
