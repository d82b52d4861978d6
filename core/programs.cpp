// The sixteen programs: selection applies the stored values in a fixed order.
#include <cstdio>
#include <cstring>

#include "core/again.h"

void AGain::setProgram(VstInt32 program) {
    if (!programs || program < 0 || program >= kNumPrograms) return;
    curProgram = program;
    AGainProgram& p = programs[program];
    // Each value is read just before its own call: earlier calls may rewrite later fields.
    setParameter(kGain1, p.value[pfGain1]);
    setParameter(kFlipPhase1, p.value[pfFlipPhase1]);
    setParameter(kSwap, p.value[pfSwap]);
    // A program whose gain is below full scale was set by hand: Auto Input stays off.
    float cal = p.value[pfCalInput];
    if (p.value[pfGain1] < 1.0f && cal > 0.5f) cal = 0.0f;
    setParameter(kCalInput, cal);
    // Then every other stored value, in the table's order.
    for (const ParameterInfo& info : kParameters)
        if (info.field != pfNone && info.index > kSwap) setParameter(info.index, p.value[info.field]);
}

void AGain::setProgramName(char* name) {
    if (!programs) return;
    vstStrncpy(currentProgram().name, name, kVstMaxProgNameLen);
}

void AGain::getProgramName(char* name) {
    if (!programs) return;
    const AGainProgram& p = currentProgram();
    if (std::strcmp(p.name, "Init") == 0)
        std::snprintf(name, kVstMaxProgNameLen, "%s %d", "Init", static_cast<int>(curProgram.load() + 1) % 100);
    else
        vstStrncpy(name, p.name, kVstMaxProgNameLen);
}

bool AGain::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    if (!programs || index < 0 || index >= kNumPrograms) return false;
    vstStrncpy(text, programs[index].name, kVstMaxProgNameLen);
    return true;
}
