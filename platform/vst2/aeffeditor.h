// The editor seam of an effect: the dispatcher hands the editor opcodes to
// this object. The GUI kit's editor base derives from it.
#pragma once

#include "aeffect.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect) : effect(effect) {}
    virtual ~AEffEditor() = default;

    // Stores the address of the editor's rectangle in *rect; true when set.
    virtual bool getRect(ERect** rect) {
        *rect = nullptr;
        return false;
    }
    // ptr is the host's parent window (an X11 Window id on Linux, an HWND on Windows).
    virtual bool open(void* ptr) {
        systemWindow = ptr;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual void idle() {}
    // Keys sent through the host (effEditKeyDown/Up); true when used.
    virtual bool onKeyDown(VstInt32 /*character*/, VstInt32 /*virtualKey*/, float /*modifiers*/) { return false; }
    virtual bool onKeyUp(VstInt32 /*character*/, VstInt32 /*virtualKey*/, float /*modifiers*/) { return false; }

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
