// Base of a bitmap editor: holds the effect, the window frame and the rect the
// host asks for, and registers itself as the effect's editor on construction.
// The host drives it from its GUI thread: open, idle (input, then repaint of
// whatever changed), close.
#pragma once

#include "platform/vst2/aeffeditor.h"
#include "platform/vst2/audioeffect.h"

class CFrame;

class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    bool getRect(ERect** r) override;
    bool open(void* ptr) override;
    void close() override;
    // Hands pending window input to the views, applies updates that arrived
    // from other threads, and repaints the views that changed. Re-entering it
    // (from a view's reaction to input) does nothing.
    void idle() override;
    bool onKeyDown(VstInt32 character, VstInt32 virtualKey, float modifiers) override;

    // Parameter changes and engine feedback; may arrive on any thread.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}

    CFrame* getFrame() const { return frame; }
    bool isInIdle() const { return inIdle; }

protected:
    // Runs inside idle, before the repaint: the editor applies values that
    // arrived from other threads here.
    virtual void applyPendingUpdates() {}

    ERect rect{};
    CFrame* frame = nullptr;
    bool inIdle = false;
};
