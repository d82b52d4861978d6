// The host's three texts per parameter: name, unit label, value in words.
#include <cstdio>

#include "core/again.h"
#include "core/note_names.h"

void AGain::getParameterName(VstInt32 index, char* text) {
    if (!isValidParameter(index)) return;
    if (const char* name = kParameters[index].name) vstStrncpy(text, name, 64);
}

void AGain::getParameterLabel(VstInt32 index, char* label) {
    if (!isValidParameter(index)) return;
    if (const char* unit = kParameters[index].label) vstStrncpy(label, unit, 64);
}

void AGain::getParameterDisplay(VstInt32 index, char* text) {
    constexpr int kLen = kVstMaxParamStrLen;
    switch (index) {
        case kGain1: float2string(inputGain, text, kLen); break;
        case kCalInput: vstStrncpy(text, calInput ? "On" : "Off", 64); break;
        case kFlipPhase1: vstStrncpy(text, flipPhase ? "On" : "Off", 64); break;
        case kSwap: vstStrncpy(text, swapInputs ? "On" : "Off", 64); break;
        case kHitOn: vstStrncpy(text, hitOn ? "On" : "Off", 64); break;
        case kSsOn: vstStrncpy(text, ssOn ? "On" : "Off", 64); break;
        case kDebug: vstStrncpy(text, debug ? "On" : "Off", 64); break;
        case kHitMin: int2string(hitMin, text, kLen); break;
        case kHitMax: int2string(hitMax, text, kLen); break;
        case kSsMin: int2string(ssMin, text, kLen); break;
        case kSsMax: int2string(ssMax, text, kLen); break;
        case kHitCurve: float2string(hitCurve, text, kLen); break;
        case kSsCurve: float2string(ssCurve, text, kLen); break;
        case kHitNote: noteName(hitNote, text); break;
        case kSsNote: noteName(ssNote, text); break;
        case kSsScaler: float2string(ssGain, text, kLen); break;
        case kHitDecay: {
            // 0.95 times the hit decay, in double, rounded to float: 0.02 shows 0.018999.
            float shown = static_cast<float>(-0.95 * static_cast<double>(decayCoeff.load()));
            float2string(shown, text, kLen);
            break;
        }
        case kCyclesToScan: int2string(cyclesToScan, text, kLen); break;
        default: break;  // no value text: the host's buffer is left as it was
    }
}
