// The plug-in's editor window: 524 x 269 pixels of knobs, sliders and lamps.
#pragma once

#include "platform/gui/aeffguieditor.h"

class AGainEditor : public AEffGUIEditor {
public:
    explicit AGainEditor(AudioEffect* effect);
    ~AGainEditor() override;

    bool open(void* ptr) override;
    void close() override;
    void setParameter(VstInt32 index, float value) override;

    bool autoInputJustStarted = false;
};
