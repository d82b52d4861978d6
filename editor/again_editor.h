// The plug-in's editor window: 524 x 269 pixels of knobs, sliders, lamps, a
// level meter, two velocity curves, two note fields and the hit and side-stick
// pictures. The window and its controls exist only between open and close;
// the editor object lives as long as the effect.
//
// Threads: open, close, idle and the control gestures run on the host's GUI
// thread, and only that thread touches a control. setParameter may come from
// any thread; it posts into the mailbox (parameter_mailbox.h), which idle drains.
#pragma once

#include <atomic>
#include <cstdint>

#include "editor/parameter_mailbox.h"
#include "platform/gui/aeffguieditor.h"
#include "platform/gui/cview.h"

class COnOffButton;
class CTextLabel;
class CMovieBitmap;
struct VelocityGroup;
struct InputGroup;

class AGainEditor : public AEffGUIEditor, public CControlListener {
public:
    explicit AGainEditor(AudioEffect* effect);
    ~AGainEditor() override;

    bool open(void* ptr) override;
    void close() override;
    // Any thread: a parameter change (0..13) or engine feedback (14..19, 22).
    void setParameter(VstInt32 index, float value) override;
    // GUI thread: a user gesture on a control.
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;

    // GUI thread: sets every control from the effect's parameters 0 to 13.
    void syncControls();
    // GUI thread: light one stroke picture (darkening the other).
    void showHit(float value);
    void showRim(float value);

    COnOffButton* saveButton = nullptr;
    COnOffButton* resetButton = nullptr;
    COnOffButton* autoInputButton = nullptr;
    CTextLabel* versionLabel = nullptr;
    VelocityGroup* hitGroup = nullptr;
    VelocityGroup* ssGroup = nullptr;
    InputGroup* inputGroup = nullptr;
    CMovieBitmap* hitPicture = nullptr;
    CMovieBitmap* rimPicture = nullptr;
    bool hitLit = false;
    bool rimLit = false;
    CView* shadeView = nullptr;
    bool autoInputJustStarted = false;

protected:
    void applyPendingUpdates() override;

private:
    // The control side of setParameter, on the GUI thread.
    void applyParameter(VstInt32 index, float value, bool fromSync);
    void applyNoteField(CControl* field, VstInt32 noteParameter);

    // Read by every poster: the window exists (the frame pointer itself is
    // the GUI thread's).
    std::atomic<bool> windowOpen{false};
    ParameterMailbox mailbox;
};
