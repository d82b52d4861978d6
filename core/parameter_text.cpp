// The host's three texts per parameter: name, unit label, value in words, as
// the parameter table's columns say.
#include <cstdio>

#include "core/again.h"
#include "params/note_names.h"

void AGain::getParameterName(VstInt32 index, char* text) {
    if (!isValidParameter(index)) return;
    if (const char* name = kParameters[index].name) vstStrncpy(text, name, 64);
}

void AGain::getParameterLabel(VstInt32 index, char* label) {
    if (!isValidParameter(index)) return;
    if (const char* unit = kParameters[index].label) vstStrncpy(label, unit, 64);
}

void AGain::getParameterDisplay(VstInt32 index, char* text) {
    if (!isValidParameter(index)) return;
    constexpr int kLen = kVstMaxParamStrLen;
    const double shown = detector.shownValue(index);
    switch (kParameters[index].display) {
        case Display::Number: float2string(static_cast<float>(shown), text, kLen); break;
        case Display::Integer: int2string(static_cast<VstInt32>(shown), text, kLen); break;
        case Display::Switch: vstStrncpy(text, shown != 0.0 ? "On" : "Off", 64); break;
        case Display::NoteName: noteName(static_cast<int32_t>(shown), text); break;
        case Display::None: break;  // no value text: the host's buffer is left as it was
    }
}
