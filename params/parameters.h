// The one table of the plug-in's 31 parameters: index, host name, unit label,
// how the value is shown, which program field stores it, its default, its line
// in the defaults file and the editor control that shows it. The mapping of
// each value to the engine's units is in params/mappings.h. setParameter,
// getParameter, the three text calls, the reset, Auto Input's restart, the
// programs, the defaults file and the editor's controls all read this table.
#pragma once

#include <array>
#include <cstdint>

#include "params/control_tags.h"

enum ParameterIndex : int32_t {
    kGain1 = 0,
    kCalInput,
    kFlipPhase1,
    kSwap,
    kHitOn,
    kHitMin,
    kHitMax,
    kHitCurve,
    kHitNote,
    kSsOn,
    kSsMin,
    kSsMax,
    kSsCurve,
    kSsNote,
    kGuiHit,
    kGuiSS,
    kGuiRst,
    kGuiVU,
    kGuiClp,
    kSaveDefault,
    kDefaultsApplied,
    kPreset,
    kReset,
    kSsScaler,
    kShortSS,
    kLongSS,
    kThresh,
    kHitDecay,
    kCyclesToScan,
    kNoiseReject,
    kDebug,
    kNumParams
};

constexpr int32_t kNumPrograms = 16;
// Indices below this reach the editor from the effect's setParameter.
constexpr int32_t kFirstIndexNotForwarded = 19;

// The stored fields of one program, in record order (flipPhase1 before calInput).
enum ProgramField : int {
    pfGain1 = 0,
    pfFlipPhase1,
    pfCalInput,
    pfSwap,
    pfHitOn,
    pfHitMin,
    pfHitMax,
    pfHitCurve,
    pfHitNote,
    pfSsOn,
    pfSsMin,
    pfSsMax,
    pfSsCurve,
    pfSsNote,
    pfSsScaler,
    pfShortSS,
    pfLongSS,
    pfThresh,
    pfHitDecay,
    pfCyclesToScan,
    pfNoiseReject,
    kNumProgramFields,
    pfNone = -1
};

// How getParameterDisplay words a value.
enum class Display {
    None,         // nothing written
    Number,       // float2string of the live engine value
    Integer,      // int2string of the live engine value
    Switch,       // "On" / "Off"
    NoteName,     // pitch class padded to three characters
};

struct ParameterInfo {
    ParameterIndex index;
    const char* name;   // host name; nullptr writes nothing
    const char* label;  // unit label; nullptr writes nothing
    Display display;
    ProgramField field;  // program slot storing the value, or pfNone
    const char* key;     // program field name, also the defaults-file key
    float defaultValue;  // program default (normalised)
    int32_t defaultsLine;  // line of the defaults file that holds it (from 0), or -1
    int32_t controlTag;    // tag of the editor control that sets it, or 0
};

// 38/127 and 37/127 as stored floats.
constexpr float kDefaultHitNoteValue = 38.0f / 127.0f;
constexpr float kDefaultSsNoteValue = 37.0f / 127.0f;

inline constexpr std::array<ParameterInfo, kNumParams> kParameters{{
    {kGain1, "InL Scaler", "scaler", Display::Number, pfGain1, "gain1", 1.0f, 0, kTagGain},
    {kCalInput, "Auto Input", nullptr, Display::Switch, pfCalInput, "calInput", 1.0f, 3, kTagAutoInput},
    {kFlipPhase1, "Phase L", nullptr, Display::Switch, pfFlipPhase1, "flipPhase1", 0.0f, 1, kTagPhase},
    {kSwap, "Swap L & R", nullptr, Display::Switch, pfSwap, "swap", 0.0f, 2, kTagSwap},
    {kHitOn, "Hit On/Off", nullptr, Display::Switch, pfHitOn, "hitOn", 1.0f, 5, kTagHitBase + kTagOn},
    {kHitMin, "Hit Min Vel", "velocity", Display::Integer, pfHitMin, "hitMin", 0.0f, 6, kTagHitBase + kTagMinSlider},
    {kHitMax, "Hit Max Vel", "velocity", Display::Integer, pfHitMax, "hitMax", 1.0f, 7, kTagHitBase + kTagMaxSlider},
    {kHitCurve, "Hit Curve", nullptr, Display::Number, pfHitCurve, "hitCurve", 0.5f, 8, kTagHitBase + kTagCurveKnob},
    {kHitNote, "Hit Note", "note", Display::NoteName, pfHitNote, "hitNote", kDefaultHitNoteValue, 9, kTagHitBase + kTagNoteField},
    {kSsOn, "SS On/Off", nullptr, Display::Switch, pfSsOn, "ssOn", 1.0f, 10, kTagSsBase + kTagOn},
    {kSsMin, "SS Min Vel", "velocity", Display::Integer, pfSsMin, "ssMin", 0.0f, 11, kTagSsBase + kTagMinSlider},
    {kSsMax, "SS Max Vel", "velocity", Display::Integer, pfSsMax, "ssMax", 1.0f, 12, kTagSsBase + kTagMaxSlider},
    {kSsCurve, "SS Curve", nullptr, Display::Number, pfSsCurve, "ssCurve", 0.5f, 13, kTagSsBase + kTagCurveKnob},
    {kSsNote, "SS Note", "note", Display::NoteName, pfSsNote, "ssNote", kDefaultSsNoteValue, 14, kTagSsBase + kTagNoteField},
    {kGuiHit, "GUI HIT", nullptr, Display::None, pfNone, nullptr, 0.0f, -1, 0},
    {kGuiSS, "GUI SS", nullptr, Display::None, pfNone, nullptr, 0.0f, -1, 0},
    {kGuiRst, "GUI RST", nullptr, Display::None, pfNone, nullptr, 0.0f, -1, 0},
    {kGuiVU, "GUI VU", nullptr, Display::None, pfNone, nullptr, 0.0f, -1, 0},
    {kGuiClp, "GUI CLP", nullptr, Display::None, pfNone, nullptr, 0.0f, -1, 0},
    {kSaveDefault, "Save Default", "toggle", Display::None, pfNone, nullptr, 0.0f, -1, kTagSaveDefault},
    {kDefaultsApplied, nullptr, nullptr, Display::None, pfNone, nullptr, 0.0f, -1, 0},
    {kPreset, "Preset", nullptr, Display::None, pfNone, nullptr, 0.0f, -1, 0},
    {kReset, "Reset", nullptr, Display::None, pfNone, nullptr, 0.0f, -1, kTagReset},
    {kSsScaler, "SS Scaler", nullptr, Display::Number, pfSsScaler, "ssScaler", 1.0f, 4, 0},
    {kShortSS, "Short SS", nullptr, Display::None, pfShortSS, "shortSS", 0.0f, 15, 0},
    {kLongSS, "Long SS", nullptr, Display::None, pfLongSS, "longSS", 0.0f, 16, 0},
    {kThresh, "Internal", nullptr, Display::None, pfThresh, "thresh", 0.0f, 17, 0},
    {kHitDecay, "Hit Decay", nullptr, Display::Number, pfHitDecay, "hitDecay", 0.02f, 18, 0},
    {kCyclesToScan, "ScanTime", nullptr, Display::Integer, pfCyclesToScan, "cyclesToScan", 0.0f, 19, 0},
    {kNoiseReject, "Internal", nullptr, Display::None, pfNoiseReject, "noiseReject", 0.0f, 20, 0},
    {kDebug, "Debug", nullptr, Display::Switch, pfNone, nullptr, 0.0f, -1, 0},
}};

constexpr bool parameterTableInOrder() {
    for (int i = 0; i < kNumParams; ++i)
        if (kParameters[i].index != i) return false;
    return true;
}
static_assert(parameterTableInOrder(), "kParameters is indexed by ParameterIndex");

// The parameter stored in a program field (inverse of ParameterInfo::field).
constexpr ParameterIndex parameterOfField(ProgramField f) {
    for (const auto& p : kParameters)
        if (p.field == f) return p.index;
    return kNumParams;
}

// The program fields in the order of the defaults file's lines.
constexpr std::array<ProgramField, kNumProgramFields> defaultsLineOrder() {
    std::array<ProgramField, kNumProgramFields> order{};
    for (const auto& p : kParameters)
        if (p.defaultsLine >= 0) order[p.defaultsLine] = p.field;
    return order;
}

constexpr bool defaultsLinesComplete() {
    int lines = 0;
    for (const auto& p : kParameters) {
        if ((p.defaultsLine >= 0) != (p.field != pfNone)) return false;
        if (p.defaultsLine >= 0) lines += 1 << p.defaultsLine;
    }
    return lines == (1 << kNumProgramFields) - 1;
}
static_assert(defaultsLinesComplete(), "every stored field has one line of the defaults file, and no two share one");

constexpr bool controlTagsDistinct() {
    for (const auto& p : kParameters)
        for (const auto& q : kParameters)
            if (p.index < q.index && p.controlTag != 0 && p.controlTag == q.controlTag) return false;
    return true;
}
static_assert(controlTagsDistinct(), "one editor control sets one parameter");

// The parameter an editor control sets, or -1 (the clip lamp, tag 0, sets none).
constexpr int32_t parameterOfControlTag(int32_t tag) {
    if (tag == 0) return -1;
    for (const auto& p : kParameters)
        if (p.controlTag == tag) return p.index;
    return -1;
}

constexpr bool isValidParameter(int32_t index) { return index >= 0 && index < kNumParams; }

// Value conventions shared by setParameter, the editor and the defaults file.
constexpr bool switchOn(float v) { return v > 0.5f; }
