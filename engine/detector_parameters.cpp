// The engine's side of the parameters: each normalised value into the setting
// it drives, and back.
#include <algorithm>

#include "engine/detector.h"
#include "params/mappings.h"

namespace {
float flag(bool b) { return b ? 1.0f : 0.0f; }
// Indexes the table unchecked, so the caller must pass a valid parameter index.
float defaultOf(ParameterIndex index) { return kParameters[index].defaultValue; }
}  // namespace

// Applies first and reports second: the program and editor effects of a change are therefore
// issued before the host's notice of it. Calling applyParameter alone changes the setting without
// having the host record it.
void Detector::automate(int32_t index, float value, ParameterEffects& effects) {
    applyParameter(index, value, effects);
    effects.automated(index, value);
}

// Switching on while already on starts the learning over. Applying the default of kGain1 also
// resets calPeak, and that of kSsScaler resets ssCalPeak, so both calibration peaks restart along
// with the gains. kCalInput must stay out of the list below, since applying it with an on value
// would call this method again.
void Detector::startAutoInput(float value, ParameterEffects& effects) {
    calInput = true;
    armed = false;  // stays disarmed until a steady noise level is learned again
    // What it learns starts again from the defaults, announced to the host.
    for (ParameterIndex learned : {kNoiseReject, kShortSS, kLongSS, kCyclesToScan, kHitDecay, kGain1, kSsScaler})
        automate(learned, defaultOf(learned), effects);
    // Stored here because the on branch of applyParameter skips its own store(); the program
    // receives the value as passed in, after the restored defaults.
    effects.store(pfCalInput, value);
}

// Keeps minimum <= maximum: the partner of `index` moves to the new velocity.
// Hit partners are automated to the host; side-stick partners only reach the editor.
void Detector::setVelocityPartner(int32_t index, int32_t velocity, ParameterEffects& effects) {
    // The index names the limit that was just set, not the one that moves. With hitMax at 80,
    // setting hitMin to 100 arrives here as kHitMin with velocity 100 and raises hitMax to 100.
    switch (index) {
        case kHitMin: {
            hitMax = std::min(velocity, 127);
            float g = valueFromVelocity(hitMax);
            effects.store(pfHitMax, g);
            // Goes back through applyParameter, which derives hitMax from g again. The nesting
            // ends there as long as the converted velocity is not below hitMin, so
            // valueFromVelocity and velocityFromValue must agree on whole velocities.
            automate(kHitMax, g, effects);
            break;
        }
        case kHitMax: {
            hitMin = std::max(velocity, 1);
            float g = valueFromVelocity(hitMin);
            effects.store(pfHitMin, g);
            automate(kHitMin, g, effects);
            break;
        }
        case kSsMin: {
            ssMax = std::min(velocity, 127);
            float g = valueFromVelocity(ssMax);
            effects.store(pfSsMax, g);
            // The side-stick partner does not pass through applyParameter, so its store and editor
            // update have to be issued by hand here.
            effects.toEditor(kSsMax, g);
            break;
        }
        case kSsMax: {
            ssMin = std::max(velocity, 1);
            float g = valueFromVelocity(ssMin);
            effects.store(pfSsMin, g);
            effects.toEditor(kSsMin, g);
            break;
        }
        default: break;
    }
}

// Sets the engine's setting from a normalised value, then passes that value to the program and the
// editor. An invalid index returns before anything changes or is reported.
void Detector::applyParameter(int32_t index, float value, ParameterEffects& effects) {
    if (!isValidParameter(index)) return;
    // Counts applications, not differences: an unchanged value advances it too. Nested calls add
    // their own, so switching kCalInput on advances it by eight, one for itself and seven for the
    // restored defaults.
    ++settingsEpoch;
    const ParameterInfo& info = kParameters[index];
    // Hands on the normalised value as received, not the converted setting. Parameters whose field
    // is pfNone leave the program untouched.
    auto store = [&] {
        if (info.field != pfNone) effects.store(info.field, value);
    };

    switch (index) {
        case kGain1:
            inputGain = gainFromValue(value);
            // The peak is the reciprocal of the gain, so the two describe the same calibration: a
            // gain of 4 gives a peak of 0.25. The conversion must not return zero.
            calPeak = 1.0f / gainFromValue(value);
            store();
            break;
        case kCalInput:
            if (switchOn(value)) {
                startAutoInput(value, effects);
            } else {
                // Switching off leaves the gains and other learned settings where they are; only
                // the switch changes.
                calInput = false;
                store();
            }
            break;
        case kFlipPhase1:
            store();
            flipPhase = switchOn(value);
            break;
        case kSwap:
            store();
            swapInputs = switchOn(value);
            break;
        case kHitOn:
            hitOn = switchOn(value);
            store();
            break;
        case kHitMin:
            hitMin = velocityFromValue(value);
            // The new minimum is already in place, so the partner follows it and the edited limit
            // wins. Equal limits are allowed and move nothing. The partner's effects come before
            // this parameter's own store.
            if (hitMax < hitMin) setVelocityPartner(kHitMin, hitMin, effects);
            store();
            break;
        case kHitMax:
            hitMax = velocityFromValue(value);
            if (hitMax < hitMin) setVelocityPartner(kHitMax, hitMax, effects);
            store();
            break;
        case kHitCurve:
            hitCurve = value;
            store();
            break;
        case kHitNote:
            hitNote = noteFromValue(value);
            store();
            break;
        case kSsOn:
            ssOn = switchOn(value);
            store();
            break;
        case kSsMin:
            ssMin = velocityFromValue(value);
            if (ssMax < ssMin) setVelocityPartner(kSsMin, ssMin, effects);
            store();
            break;
        case kSsMax:
            ssMax = velocityFromValue(value);
            if (ssMax < ssMin) setVelocityPartner(kSsMax, ssMax, effects);
            store();
            break;
        case kSsCurve:
            ssCurve = value;
            store();
            break;
        case kSsNote:
            ssNote = noteFromValue(value);
            store();
            break;
        case kSaveDefault:
            // Only raises a request; an off value does not withdraw one already pending. The same
            // holds for kDefaultsApplied and kReset below, and none of the three calls store().
            if (switchOn(value)) saveDefaultPending = true;
            break;
        case kDefaultsApplied:
            if (switchOn(value)) defaultsApplied = true;
            break;
        case kReset:
            if (switchOn(value)) resetPending = true;
            break;
        case kSsScaler:
            ssGain = sideStickGainFromValue(value);
            ssCalPeak = 1.0f / sideStickGainFromValue(value);
            store();
            break;
        case kShortSS:
            shortSS = thousandFromValue(value);
            store();
            break;
        case kLongSS:
            longSS = thousandFromValue(value);
            store();
            break;
        case kThresh:
            // Kept in normalised form, so getParameter returns it without conversion.
            thresh = value;
            store();
            break;
        case kHitDecay:
            // Held negated, as the exponent's sign for a falling level: a value of 0.02 becomes
            // -0.02. Both readers below negate it again, and a change of sign here must be made
            // there too.
            decayCoeff = -value;
            store();
            break;
        case kCyclesToScan:
            cyclesToScan = cyclesFromValue(value);
            store();
            break;
        case kNoiseReject:
            noiseReject = thousandFromValue(value);
            store();
            break;
        case kDebug:
            // Not stored, so the current program does not keep this switch.
            debug = switchOn(value);
            break;
        default:  // editor feedback 14..18 and the preset: nothing in the engine
            break;
    }

    // Runs after the switch, so indices with no engine setting still reach the editor when they
    // lie below the limit. For a velocity limit that pushed its partner, the partner's update is
    // issued first.
    if (index < kFirstIndexNotForwarded) effects.toEditor(index, value);
}

// Gives settings in the engine's own units where getParameter gives normalised ones: a hitMin of
// 100 is returned as 100 here. Switches read 0 or 1 in both.
double Detector::shownValue(int32_t index) const {
    switch (index) {
        case kGain1: return inputGain;
        case kCalInput: return flag(calInput);
        case kFlipPhase1: return flag(flipPhase);
        case kSwap: return flag(swapInputs);
        case kHitOn: return flag(hitOn);
        case kSsOn: return flag(ssOn);
        case kDebug: return flag(debug);
        case kHitMin: return hitMin;
        case kHitMax: return hitMax;
        case kSsMin: return ssMin;
        case kSsMax: return ssMax;
        case kHitCurve: return hitCurve;
        case kSsCurve: return ssCurve;
        case kHitNote: return hitNote;
        case kSsNote: return ssNote;
        case kSsScaler: return ssGain;
        // 0.95 times the hit decay, in double, rounded to float: 0.02 shows 0.018999.
        case kHitDecay: return static_cast<float>(-0.95 * static_cast<double>(decayCoeff.load()));
        case kCyclesToScan: return cyclesToScan;
        default: return 0.0;
    }
}

// Works back from the current setting instead of remembering the last value received, so it also
// reflects a limit moved by its partner or defaults restored by Auto Input. Each conversion must
// be the inverse of the one in applyParameter.
float Detector::getParameter(int32_t index) const {
    switch (index) {
        case kGain1: return valueFromGain(inputGain);
        case kCalInput: return flag(calInput);
        case kFlipPhase1: return flag(flipPhase);
        case kSwap: return flag(swapInputs);
        case kHitOn: return flag(hitOn);
        case kHitMin: return valueFromVelocity(hitMin);
        case kHitMax: return valueFromVelocity(hitMax);
        case kHitCurve: return hitCurve;
        case kHitNote: return valueFromNote(hitNote);
        case kSsOn: return flag(ssOn);
        case kSsMin: return valueFromVelocity(ssMin);
        case kSsMax: return valueFromVelocity(ssMax);
        case kSsCurve: return ssCurve;
        case kSsNote: return valueFromNote(ssNote);
        // Reads 1 for as long as the request flag is raised, whatever value was passed in to raise
        // it.
        case kSaveDefault: return flag(saveDefaultPending);
        case kDefaultsApplied: return flag(defaultsApplied);
        case kReset: return flag(resetPending);
        case kSsScaler: return valueFromSideStickGain(ssGain);
        case kShortSS: return valueFromThousand(shortSS);
        case kLongSS: return valueFromThousand(longSS);
        case kThresh: return thresh;
        case kHitDecay: return -decayCoeff;
        case kCyclesToScan: return valueFromCycles(cyclesToScan);
        case kNoiseReject: return valueFromThousand(noiseReject);
        case kDebug: return flag(debug);
        default: return 0.0f;  // feedback channels, the preset and unknown indices
    }
}
