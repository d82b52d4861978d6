// setParameter and getParameter: the detector takes the value, and its other
// effects (the program, the editor, the host) are carried out at once.
#include "core/again.h"
#include "editor/again_editor.h"

void AGain::storeInProgram(ProgramField field, float value) {
    if (programs) currentProgram().value[field] = value;
}

void AGain::showInEditor(int32_t index, float value) {
    if (guiEditor) guiEditor->setParameter(index, value);
}

void AGain::tellHostAutomated(int32_t index, float value) { callHost(audioMasterAutomate, index, 0, nullptr, value); }

void AGain::setParameter(VstInt32 index, float value) {
    ImmediateEffects effects(*this);
    detector.applyParameter(index, value, effects);
}

float AGain::getParameter(VstInt32 index) { return detector.getParameter(index); }
