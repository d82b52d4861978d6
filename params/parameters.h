// The one table of the plug-in's 31 parameters: index, host name, unit label,
// how the value is shown, which program field stores it. setParameter,
// getParameter, the three text calls, the programs and the defaults file all
// read this table.
#pragma once

#include <array>
#include <cstdint>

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
};

// 38/127 and 37/127 as stored floats.
constexpr float kDefaultHitNoteValue = 38.0f / 127.0f;
constexpr float kDefaultSsNoteValue = 37.0f / 127.0f;

inline constexpr std::array<ParameterInfo, kNumParams> kParameters{{
    {kGain1, "InL Scaler", "scaler", Display::Number, pfGain1, "gain1", 1.0f},
    {kCalInput, "Auto Input", nullptr, Display::Switch, pfCalInput, "calInput", 1.0f},
    {kFlipPhase1, "Phase L", nullptr, Display::Switch, pfFlipPhase1, "flipPhase1", 0.0f},
    {kSwap, "Swap L & R", nullptr, Display::Switch, pfSwap, "swap", 0.0f},
    {kHitOn, "Hit On/Off", nullptr, Display::Switch, pfHitOn, "hitOn", 1.0f},
    {kHitMin, "Hit Min Vel", "velocity", Display::Integer, pfHitMin, "hitMin", 0.0f},
    {kHitMax, "Hit Max Vel", "velocity", Display::Integer, pfHitMax, "hitMax", 1.0f},
    {kHitCurve, "Hit Curve", nullptr, Display::Number, pfHitCurve, "hitCurve", 0.5f},
    {kHitNote, "Hit Note", "note", Display::NoteName, pfHitNote, "hitNote", kDefaultHitNoteValue},
    {kSsOn, "SS On/Off", nullptr, Display::Switch, pfSsOn, "ssOn", 1.0f},
    {kSsMin, "SS Min Vel", "velocity", Display::Integer, pfSsMin, "ssMin", 0.0f},
    {kSsMax, "SS Max Vel", "velocity", Display::Integer, pfSsMax, "ssMax", 1.0f},
    {kSsCurve, "SS Curve", nullptr, Display::Number, pfSsCurve, "ssCurve", 0.5f},
    {kSsNote, "SS Note", "note", Display::NoteName, pfSsNote, "ssNote", kDefaultSsNoteValue},
    {kGuiHit, "GUI HIT", nullptr, Display::None, pfNone, nullptr, 0.0f},
    {kGuiSS, "GUI SS", nullptr, Display::None, pfNone, nullptr, 0.0f},
    {kGuiRst, "GUI RST", nullptr, Display::None, pfNone, nullptr, 0.0f},
    {kGuiVU, "GUI VU", nullptr, Display::None, pfNone, nullptr, 0.0f},
    {kGuiClp, "GUI CLP", nullptr, Display::None, pfNone, nullptr, 0.0f},
    {kSaveDefault, "Save Default", "toggle", Display::None, pfNone, nullptr, 0.0f},
    {kDefaultsApplied, nullptr, nullptr, Display::None, pfNone, nullptr, 0.0f},
    {kPreset, "Preset", nullptr, Display::None, pfNone, nullptr, 0.0f},
    {kReset, "Reset", nullptr, Display::None, pfNone, nullptr, 0.0f},
    {kSsScaler, "SS Scaler", nullptr, Display::Number, pfSsScaler, "ssScaler", 1.0f},
    {kShortSS, "Short SS", nullptr, Display::None, pfShortSS, "shortSS", 0.0f},
    {kLongSS, "Long SS", nullptr, Display::None, pfLongSS, "longSS", 0.0f},
    {kThresh, "Internal", nullptr, Display::None, pfThresh, "thresh", 0.0f},
    {kHitDecay, "Hit Decay", nullptr, Display::Number, pfHitDecay, "hitDecay", 0.02f},
    {kCyclesToScan, "ScanTime", nullptr, Display::Integer, pfCyclesToScan, "cyclesToScan", 0.0f},
    {kNoiseReject, "Internal", nullptr, Display::None, pfNoiseReject, "noiseReject", 0.0f},
    {kDebug, "Debug", nullptr, Display::Switch, pfNone, nullptr, 0.0f},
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

constexpr bool isValidParameter(int32_t index) { return index >= 0 && index < kNumParams; }

// Value conventions shared by setParameter, the editor and the defaults file.
constexpr bool switchOn(float v) { return v > 0.5f; }
