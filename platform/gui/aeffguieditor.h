// Base of a bitmap editor: holds the effect, the window frame and the rect the
// host asks for. It registers itself as the effect's editor on construction.
#pragma once

#include "platform/vst2/aeffeditor.h"
#include "platform/vst2/audioeffect.h"

class CFrame;

class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
        if (effect) effect->setEditor(this);
    }
    ~AEffGUIEditor() override = default;

    bool getRect(ERect** r) override {
        *r = &rect;
        return true;
    }
    bool open(void* ptr) override {
        systemWindow = ptr;
        return true;
    }
    void close() override { systemWindow = nullptr; }
    void idle() override {}

    // Parameter changes and engine feedback; may arrive on any thread.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}

    CFrame* getFrame() const { return frame; }

protected:
    ERect rect{};
    CFrame* frame = nullptr;
};
