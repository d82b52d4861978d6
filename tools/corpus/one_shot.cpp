/*
 * Loads a recording and cuts it down to a normalised one-shot: read, resample to the take's rate,
 * scale to peak 1, trim and fade in. Resampling comes first, so the onset is counted in samples of
 * the take's rate.
 */
#include "tools/corpus/one_shot.h"

#include "tools/audio/audio_file.h"
#include "tools/corpus/resample.h"

#include <algorithm>
#include <cmath>

long soundOnset(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    // In silence the threshold is 0 and the first sample meets it, so the result is 0, as for
    // empty input.
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) >= 0.1f * peak) return static_cast<long>(i);
    return 0;
}

OneShot prepareOneShot(std::vector<float> samples, int sampleRate) {
    OneShot s;
    float peak = 0.0f;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    // Silence has no peak to divide by; the empty result makes loadOneShot fail.
    if (peak <= 0.0f) return s;
    for (float& v : samples) v /= peak;
    const long onset = soundOnset(samples);
    // At 48000 the lead is 96 samples, or less when the sound starts sooner.
    const long lead = std::min<long>(onset, sampleRate / 500);
    s.samples.assign(samples.begin() + (onset - lead), samples.end());
    s.onset = lead;
    // A short fade at the start hides whatever the cut leaves of the lead-in.
    for (long i = 0; i < lead && i < static_cast<long>(s.samples.size()); ++i)
        s.samples[static_cast<size_t>(i)] *= static_cast<float>(i) / lead;
    return s;
}

bool loadOneShot(const std::string& path, int sampleRate, OneShot& out) {
    audio::Sound sound;
    std::string error;
    if (!audio::readAudioFile(path, sound, error)) return false;
    out = prepareOneShot(resampleCubic(sound.channel1, static_cast<int>(sound.sampleRate), sampleRate), sampleRate);
    return !out.samples.empty();
}
