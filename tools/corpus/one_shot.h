// A recorded one-shot ready to be placed in a take: first channel, at the
// take's rate, peak 1, starting a little before its onset.
#pragma once

#include <string>
#include <vector>

struct OneShot {
    std::vector<float> samples;
    long onset = 0;  // sample of the onset within `samples`
};

// The onset of a sound: its first sample that reaches a tenth of its peak.
long soundOnset(const std::vector<float>& samples);

// Normalises to peak 1 and trims the lead-in to 2 ms before the onset.
OneShot prepareOneShot(std::vector<float> samples, int sampleRate);

bool loadOneShot(const std::string& path, int sampleRate, OneShot& out);
