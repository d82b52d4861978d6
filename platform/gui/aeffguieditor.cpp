#include "platform/gui/aeffguieditor.h"

#include "platform/gui/cframe.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* fx) : AEffEditor(fx) {
    if (fx) fx->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor() = default;

bool AEffGUIEditor::getRect(ERect** r) {
    *r = &rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr) {
    systemWindow = ptr;
    return true;
}

void AEffGUIEditor::close() { systemWindow = nullptr; }

void AEffGUIEditor::idle() {
    if (!frame || inIdle) return;
    inIdle = true;
    frame->pollEvents();
    applyPendingUpdates();
    if (frame) frame->repaintDirtyViews();
    inIdle = false;
}

namespace {
// Hosts that forward keys by the character alone send Enter as '\r' (or '\n'),
// Escape and Backspace as their control characters.
int32_t virtualKeyOfCharacter(VstInt32 character) {
    switch (character) {
        case '\r':
        case '\n': return VKEY_RETURN;
        case 27: return VKEY_ESCAPE;
        case '\b': return VKEY_BACK;
        case '\t': return VKEY_TAB;
        default: return VKEY_NONE;
    }
}
}  // namespace

bool AEffGUIEditor::onKeyDown(VstInt32 character, VstInt32 virtualKey, float modifiers) {
    if (!frame) return false;
    // A click the window has not delivered yet came before this key: the key
    // typed right after clicking a field must find the field focused.
    if (!inIdle) {
        inIdle = true;
        frame->pollEvents();
        inIdle = false;
        if (!frame) return false;
    }
    KeyEvent key;
    key.character = character;
    key.virtualKey = virtualKey != VKEY_NONE ? virtualKey : virtualKeyOfCharacter(character);
    // The host's modifier bits: 1 Shift, 2 Alt, 8 Control.
    // The host may send any float: one that is no small bit pattern carries none.
    const int bits = modifiers >= 0.0f && modifiers < 256.0f ? static_cast<int>(modifiers) : 0;
    key.modifiers = ((bits & 1) ? kShift : 0) | ((bits & 2) ? kAlt : 0) | ((bits & 8) ? kControl : 0);
    return frame->windowKeyDown(key);
}
