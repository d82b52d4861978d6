// The plug-in's editor window: 524 x 269 pixels of knobs, sliders, lamps, a
// level meter, two velocity curves, two note fields and the hit and side-stick
// pictures. The window and its controls exist only between open and close;
// the editor object lives as long as the effect.
#pragma once

#include <cstdint>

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
    void setParameter(VstInt32 index, float value) override;
    void valueChanged(CControl* control) override;

    // Sets every control from the effect's parameters 0 to 13.
    void syncControls();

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

private:
    // The control side of setParameter, on the GUI thread.
    void applyParameter(VstInt32 index, float value, bool fromSync);
};
