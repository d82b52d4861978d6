/*
 * Moves mono sound between files and float vectors through libsndfile, and changes its sample
 * rate. The read takes one channel out of the interleaved frames, and the write stores 32-bit
 * floats. Both report failure as false, without a reason. The resampler works on memory alone.
 */
#include "tools/corpus/audio_file.h"

#include <sndfile.h>

#include <cmath>

bool readFirstChannel(const std::string& path, MonoSound& out) {
    out = {};
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    const int channels = info.channels;
    std::vector<float> frame(static_cast<size_t>(channels) * 4096);
    out.samples.reserve(static_cast<size_t>(info.frames));
    for (;;) {
        const sf_count_t got = sf_readf_float(f, frame.data(), 4096);
        // The end of the file and a read error both stop here, keeping the samples read so far.
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) out.samples.push_back(frame[static_cast<size_t>(i * channels)]);
    }
    sf_close(f);
    out.sampleRate = info.samplerate;
    return !out.samples.empty();
}

bool writeMonoWav(const std::string& path, const std::vector<float>& samples, int sampleRate) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t n = static_cast<sf_count_t>(samples.size());
    const bool ok = sf_writef_float(f, samples.data(), n) == n;
    sf_close(f);
    return ok;
}

std::vector<float> resampleCubic(const std::vector<float>& in, int fromRate, int toRate) {
    // An empty input must leave here, since size() - 1 would wrap below.
    if (fromRate == toRate || in.empty()) return in;
    const double step = static_cast<double>(fromRate) / toRate;
    // The last output falls on or before the last input: 5 samples at twice the rate have step 0.5
    // and give 8 + 1 = 9.
    const size_t n = static_cast<size_t>(std::floor((in.size() - 1) / step)) + 1;
    std::vector<float> out(n);
    auto at = [&](long i) -> double {
        if (i < 0) return 0.0;
        if (i >= static_cast<long>(in.size())) return 0.0;
        return in[static_cast<size_t>(i)];
    };
    for (size_t k = 0; k < n; ++k) {
        const double pos = k * step;
        const long i = static_cast<long>(std::floor(pos));
        const double t = pos - i;
        const double p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // The curve passes through the samples: t = 0 gives p1, and t near 1 approaches p2.
        const double v = p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
        out[k] = static_cast<float>(v);
    }
    return out;
}
