#include "editor/again_editor.h"

#include "core/parameters.h"
#include "editor/curve_view.h"
#include "editor/custom_text_edit.h"
#include "editor/editor_groups.h"
#include "editor/editor_tags.h"
#include "platform/gui/cbitmap.h"
#include "platform/gui/cfontdesc.h"
#include "platform/gui/cframe.h"

namespace {

CView* makePicture(CFrame* frame, const CRect& r, const char* name) {
    CBitmap* bitmap = new CBitmap(name);
    auto* view = new CView(r);
    view->setBackground(bitmap);
    bitmap->forget();
    frame->addView(view);
    return view;
}

COnOffButton* makeLamp(CFrame* frame, CPoint topLeft, const char* name, CControlListener* listener, int32_t tag) {
    CBitmap* bitmap = new CBitmap(name);
    const int side = bitmap->getWidth();
    auto* lamp = new COnOffButton({topLeft.x, topLeft.y, topLeft.x + side, topLeft.y + side}, listener, tag, bitmap);
    bitmap->forget();
    frame->addView(lamp);
    return lamp;
}

CMovieBitmap* makeStrokePicture(CFrame* frame, CPoint topLeft, const char* name, CControlListener* listener) {
    CBitmap* bitmap = new CBitmap(name);
    const int w = bitmap->getWidth(), h = bitmap->getHeight() / 6;
    auto* picture = new CMovieBitmap({topLeft.x, topLeft.y, topLeft.x + w, topLeft.y + h}, listener, 0, 6, h, bitmap);
    bitmap->forget();
    frame->addView(picture);
    return picture;
}

}  // namespace

AGainEditor::AGainEditor(AudioEffect* fx) : AEffGUIEditor(fx) {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = 269;
    rect.right = 524;
}

AGainEditor::~AGainEditor() { close(); }

bool AGainEditor::open(void* ptr) {
    AEffGUIEditor::open(ptr);
    if (frame) close();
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
    syncControls();
    hitLit = false;
    rimLit = false;
    return true;
}

void AGainEditor::close() {
    CFrame* old = frame;
    frame = nullptr;
    if (old) old->forget();  // releases every view added to it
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

void AGainEditor::setParameter(VstInt32 /*index*/, float /*value*/) {
    if (!frame) return;  // closed: changes are shown by the next open
}

void AGainEditor::valueChanged(CControl* /*control*/) {}

void AGainEditor::syncControls() {
    if (!frame || !effect) return;
    for (VstInt32 i = 0; i <= kSsNote; ++i) applyParameter(i, effect->getParameter(i), true);
}

void AGainEditor::applyParameter(VstInt32 index, float value, bool fromSync) {
    VelocityGroup* group = index >= kSsOn ? ssGroup : hitGroup;
    switch (index) {
        case kGain1: inputGroup->gainKnob->setValue(value); break;
        case kCalInput:
            if (fromSync) autoInputButton->setValue(value);
            break;
        case kFlipPhase1: inputGroup->phaseButton->setValue(value); break;
        case kSwap:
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
        default: break;
    }
}
