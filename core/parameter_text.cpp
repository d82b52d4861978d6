// The host's three texts per parameter: name, unit label, value in words.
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
    constexpr int kLen = kVstMaxParamStrLen;
    switch (index) {
        case kGain1: float2string(detector.inputGain, text, kLen); break;
        case kCalInput: vstStrncpy(text, detector.calInput ? "On" : "Off", 64); break;
        case kFlipPhase1: vstStrncpy(text, detector.flipPhase ? "On" : "Off", 64); break;
        case kSwap: vstStrncpy(text, detector.swapInputs ? "On" : "Off", 64); break;
        case kHitOn: vstStrncpy(text, detector.hitOn ? "On" : "Off", 64); break;
        case kSsOn: vstStrncpy(text, detector.ssOn ? "On" : "Off", 64); break;
        case kDebug: vstStrncpy(text, detector.debug ? "On" : "Off", 64); break;
        case kHitMin: int2string(detector.hitMin, text, kLen); break;
        case kHitMax: int2string(detector.hitMax, text, kLen); break;
        case kSsMin: int2string(detector.ssMin, text, kLen); break;
        case kSsMax: int2string(detector.ssMax, text, kLen); break;
        case kHitCurve: float2string(detector.hitCurve, text, kLen); break;
        case kSsCurve: float2string(detector.ssCurve, text, kLen); break;
        case kHitNote: noteName(detector.hitNote, text); break;
        case kSsNote: noteName(detector.ssNote, text); break;
        case kSsScaler: float2string(detector.ssGain, text, kLen); break;
        case kHitDecay: {
            // 0.95 times the hit decay, in double, rounded to float: 0.02 shows 0.018999.
            float shown = static_cast<float>(-0.95 * static_cast<double>(detector.decayCoeff.load()));
            float2string(shown, text, kLen);
            break;
        }
        case kCyclesToScan: int2string(detector.cyclesToScan, text, kLen); break;
        default: break;  // no value text: the host's buffer is left as it was
    }
}
