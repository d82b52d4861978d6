// What the refinement measures about one stroke of a take: the shared
// measurements (refine/attack_features.h, refine/envelope_reading.h) over
// the take's samples, whole or in the windows kept while it streamed past.
#pragma once

#include <cstdint>

#include "refine/attack_features.h"
#include "refine/envelope_reading.h"
#include "refine/refine_constants.h"
#include "tools/render/refine/envelope.h"
#include "tools/render/refine/sample_windows.h"

#include <cstddef>

// `audio` holds every sample the measurement reads; `count` is the take's length.
int64_t strokeOnset(const SampleSpan& audio, size_t count, double sampleRate, int64_t frameEnd, const RefineConstants& c);
float strokeLevel(const SampleSpan& audio, size_t count, int64_t onset, int64_t limit);
AttackSound attackSound(const SampleSpan& audio, size_t count, double sampleRate, int64_t onset, const RefineConstants& c);
int64_t strokeBody(const BandEnvelopes& env, const SampleSpan& audio, size_t count, double sampleRate, int64_t onset, int64_t next,
                const RefineConstants& c);
