// Input stage: Auto Input gain calibration, level meter, clip lamp, the Reset and
// Save Default requests, the one-time startup check of the user defaults, and
// the sample counters.
#include <cmath>

#include "core/again.h"
#include "core/numeric.h"
#include "editor/again_editor.h"

namespace {
// The meter holds 100 ms, the clip lamp 10 s, the save window lasts 900 ms: see
// TimeLimits (core/time_limits.h).
constexpr int32_t kStartupCheckSamples = 1000;  // a fixed count, whatever the rate
constexpr double kClipLevel = 0.999;
constexpr float kMaxInputGain = 5.0f;
constexpr float kMinInputGain = 1.0f;
}  // namespace

// Auto Input only ever lowers the gain: the loudest raw peak seen maps to 1.0.
void AGain::calibrateInputGain(float x) {
    const float a = std::fabs(x);
    if (!(a > calPeak)) return;
    calPeak = a;
    float gain = 1.0f / a;
    if (gain > kMaxInputGain)
        gain = kMaxInputGain;
    else if (gain < kMinInputGain)
        gain = kMinInputGain;
    inputGain = gain;
    setParameterAutomated(kGain1, (inputGain - 1.0f) * 0.25f);
}

// The meter shows the highest level for 100 ms, then falls to 0 and keeps
// telling the editor so until a level rises it again.
void AGain::updateVuMeter(float level) {
    if (level > vuLevel && guiEditor) {
        vuLevel = level;
        vuHoldSamples = 0;
        guiEditor->setParameter(kGuiVU, level);
    }
    if (static_cast<double>(vuHoldSamples) > timeLimits.at(samplesPerMs).vuHold) {
        vuLevel = 0.0f;
        if (guiEditor) guiEditor->setParameter(kGuiVU, 0.0f);
    } else {
        ++vuHoldSamples;
    }
}

// The lamp lights when the raw input passes 0.999 and stays lit 10 s, however
// long the clipping goes on.
void AGain::updateClipLamp(float level) {
    if (!clipShown) {
        if (toDouble(level / inputGain) > kClipLevel) {
            setParameterAutomated(kGuiClp, 1.0f);
            clipShown = true;
            clipHoldSamples = 0;
        }
        return;
    }
    ++clipHoldSamples;
    if (static_cast<double>(clipHoldSamples) > timeLimits.at(samplesPerMs).clipHold) {
        setParameterAutomated(kGuiClp, 0.0f);
        clipShown = false;
    }
}

void AGain::serveResetRequest() {
    if (!resetPending) return;
    resetPending = false;
    // Events queued later in this block still count their time from its start.
    const int32_t position = blockPos;
    resetEngine();
    blockPos = position;
    releaseHeldEventsAfterReset();
    if (guiEditor) {
        for (VstInt32 i = kGain1; i <= kSaveDefault; ++i) {
            setParameterAutomated(i, getParameter(i));
            updateDisplay();
        }
        guiEditor->setParameter(kReset, 0.0f);
    }
    // The host still holds the press (1): released here, it is neither saved with
    // the project nor applied again when the project is opened.
    setParameterAutomated(kReset, 0.0f);
}

// Once per lifetime, after the first 1000 samples outside strokes: a new
// instance takes the user's defaults, unless the host restored its marker.
void AGain::runStartupDefaultsCheck() {
    if (defaultsChecked || samplesSinceNote <= kStartupCheckSamples) return;
    defaultsChecked = true;
    const DefaultsSnapshot* read = takeReadAheadDefaults();  // ends the watching of the file
    if (getParameter(kDefaultsApplied) == 0.0f) {
        if (read) applyDefaults(*read);
        setProgram(0);
    }
    setParameter(kDefaultsApplied, 1.0f);
}

// Written once, in the first sample after the request; the button is released
// 900 ms later, and requests in between are absorbed.
void AGain::serveSaveRequest() {
    if (!saveDefaultPending) return;
    if (saveTimer == 0) queueDefaultsSave();
    ++saveTimer;
    if (static_cast<double>(saveTimer) > timeLimits.at(samplesPerMs).saveWindow) {
        saveDefaultPending = false;
        saveTimer = 0;
        if (guiEditor) guiEditor->setParameter(kSaveDefault, 0.0f);
        // Released in the host too, or a reopened project would save again.
        setParameterAutomated(kSaveDefault, 0.0f);
    }
}

void AGain::advanceCounters() {
    ++blockPos;
    ++halfCycleSamples;
    if (!strokeActive) {
        ++samplesSinceNote;
        ++samplesSinceStroke;
    }
    updateCrosstalk();
}
