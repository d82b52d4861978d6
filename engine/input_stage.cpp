// Input stage: Auto Input gain calibration, level meter, clip lamp, the Reset and
// Save Default requests, the one-time startup check of the user defaults, and
// the sample counters.
#include <cmath>

#include "engine/clip_level.h"
#include "engine/detector.h"
#include "engine/engine_constants.h"
#include "params/mappings.h"
#include "params/numeric.h"

// The meter holds 100 ms, the clip lamp 10 s, the save window lasts 900 ms: see
// TimeLimits (engine/time_limits.h).
using namespace engine_constants;

// Auto Input only ever lowers the gain: the loudest raw peak seen maps to 1.0.
void Detector::calibrateInputGain(float x) {
    const float a = std::fabs(x);
    if (!(a > calPeak)) return;
    calPeak = a;
    float gain = 1.0f / a;
    if (gain > kMaxInputGain)
        gain = kMaxInputGain;
    else if (gain < kMinInputGain)
        gain = kMinInputGain;
    inputGain = gain;
    setParameterAutomated(kGain1, valueFromGain(inputGain));
}

// The meter shows the highest level for 100 ms, then falls to 0 and keeps
// telling the editor so until a level rises it again.
void Detector::updateVuMeter(float level) {
    if (level > vuLevel && editorAttached) {
        vuLevel = level;
        vuHoldSamples = 0;
        out.toEditor(kGuiVU, level);
    }
    if (static_cast<double>(vuHoldSamples) > timeLimits.at(samplesPerMs).vuHold) {
        vuLevel = 0.0f;
        if (editorAttached) out.pushMeterFall();
    } else {
        ++vuHoldSamples;
    }
}

// The lamp lights when the raw input passes 0.999 and stays lit 10 s, however
// long the clipping goes on.
void Detector::updateClipLamp(float level) {
    if (!clipShown) {
        if (clipsAt(level, inputGain)) {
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

void Detector::serveResetRequest() {
    if (!resetPending) return;
    resetPending = false;
    // Events queued later in this block still count their time from its start.
    const int32_t position = blockPos;
    reset();
    blockPos = position;
    out.push(DetectorEvent::Kind::ReleaseHeld);
    if (editorAttached) {
        for (int32_t i = kGain1; i <= kSaveDefault; ++i) {
            setParameterAutomated(i, getParameter(i));
            out.push(DetectorEvent::Kind::UpdateDisplay);
        }
        out.toEditor(kReset, 0.0f);
    }
    // The host still holds the press (1): released here, it is neither saved with
    // the project nor applied again when the project is opened.
    setParameterAutomated(kReset, 0.0f);
}

// Once per lifetime, after the first 1000 samples outside strokes: a new
// instance takes the user's defaults, unless the host restored its marker. The
// glue reads the file and applies the program before the sample goes on, so
// true stops the sample here.
bool Detector::runStartupDefaultsCheck() {
    if (defaultsChecked || samplesSinceNote <= kStartupCheckSamples) return false;
    defaultsChecked = true;
    out.push(DetectorEvent::Kind::StartupCheck);
    return true;
}

// Written once, in the first sample after the request; the button is released
// 900 ms later, and requests in between are absorbed.
void Detector::serveSaveRequest() {
    if (!saveDefaultPending) return;
    if (saveTimer == 0) out.push(DetectorEvent::Kind::SaveDefaults);
    ++saveTimer;
    if (static_cast<double>(saveTimer) > timeLimits.at(samplesPerMs).saveWindow) {
        saveDefaultPending = false;
        saveTimer = 0;
        if (editorAttached) out.toEditor(kSaveDefault, 0.0f);
        // Released in the host too, or a reopened project would save again.
        setParameterAutomated(kSaveDefault, 0.0f);
    }
}

void Detector::advanceCounters() {
    ++blockPos;
    ++halfCycleSamples;
    if (!strokeActive) {
        ++samplesSinceNote;
        ++samplesSinceStroke;
    }
    updateCrosstalk();
}
