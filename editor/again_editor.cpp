#include "editor/again_editor.h"

AGainEditor::AGainEditor(AudioEffect* effect) : AEffGUIEditor(effect) {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = 269;
    rect.right = 524;
}

AGainEditor::~AGainEditor() = default;

bool AGainEditor::open(void* ptr) { return AEffGUIEditor::open(ptr); }

void AGainEditor::close() { AEffGUIEditor::close(); }

void AGainEditor::setParameter(VstInt32 /*index*/, float /*value*/) {
    if (!frame) return;  // closed: changes are shown by the next open
}
