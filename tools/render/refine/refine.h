// The offline refinement: with the whole take at hand, make the plug-in's
// notes match the drummer's strokes. It keeps a note where the audio shows a
// new rise of energy, drops a note that is only the ring of an earlier
// stroke, adds a stroke the plug-in missed when the rise is clear on its own,
// decides hit or side-stick from the attack's sound, places every note at its
// stroke's onset and takes its velocity from the plug-in's own mapping.
// Pure: audio (or what was gathered of it) and notes in, notes out.
#pragma once

#include <cstdint>

#include "tools/render/refine/features.h"
#include "refine/refine_constants.h"
#include "refine/refine_settings.h"
#include "refine/stroke_rules.h"
#include "tools/render/refine/sample_access.h"
#include "tools/render/refine/streamed_take.h"

#include <array>
#include <cstddef>
#include <vector>

struct RefinedNote {
    enum class Origin { kept, added };
    int64_t sample = 0;  // the stroke's onset
    bool sideStick = false;
    int velocity = 1;
    float level = 0.0f;  // the stroke's peak in the input
    double brightness = 0.0;  // the attack's mean frequency (Hz), 0 when unknown
    double lowShare = 0.0;    // the low band's share of the energy the attack added in the snare bands
    float lowRiseDb = 0.0f;   // how far the low band rose over its level before the attack
    StrokeSustain sustain;    // how the stroke's sound carried on after its attack
    Origin origin = Origin::kept;
    int pluginNote = -1;  // a kept note: its index among the plug-in's notes
};

// Why each onset candidate became a stroke or not: for looking into a take.
struct CandidateVerdict {
    using Verdict = StrokeVerdict;
    int64_t onset = 0;
    float riseDb = 0.0f, belowLoudDb = 0.0f, kickExcessDb = 0.0f, lowRiseDb = 0.0f, midRiseDb = 0.0f, highRiseDb = 0.0f,
          hatRiseDb = 0.0f;
    double brightness = 0.0;
    bool pluginNote = false;
    float steepDb = 0.0f;            // the onset function's value at the onset
    std::array<float, 5> addedDb{};
    std::array<float, 3> sustainDb{};  // low, mid, high after the attack over its peak (99: not known)  // energy each band added in the attack's first milliseconds, dB under the loud strokes
    Verdict verdict = Verdict::weak;
    // What the last stroke's predicted ring leaves unexplained, and how far
    // its tail lay from the prediction before (-1: not known).
    float ringDb = -1.0f, ringStrayDb = -1.0f;
};

struct RefineReport {
    int64_t kept = 0, added = 0, dropped = 0, reclassified = 0;
    std::vector<CandidateVerdict> candidates;  // filled when asked for
    bool wantCandidates = false;
};

std::vector<RefinedNote> refineNotes(const float* audio, size_t count, double sampleRate,
                                     const std::vector<PluginNote>& notes, const RefineSettings& settings,
                                     RefineReport* report = nullptr, const RefineConstants& c = {});
// The same from what was gathered of the take while it streamed past
// (RefineTakeStream, with the same constants; with everyCandidate where the
// report is to list every candidate).
std::vector<RefinedNote> refineNotes(const RefineTake& take, double sampleRate, const std::vector<PluginNote>& notes,
                                     const RefineSettings& settings, RefineReport* report = nullptr,
                                     const RefineConstants& c = {});
// The same with the samples from elsewhere (a take gathered without them and
// read through again): `samples` answers for the take's channel. When it
// cannot (samples.error()), the answer is empty.
std::vector<RefinedNote> refineNotes(const RefineTake& take, SampleAccess& samples, double sampleRate,
                                     const std::vector<PluginNote>& notes, const RefineSettings& settings,
                                     RefineReport* report = nullptr, const RefineConstants& c = {});
