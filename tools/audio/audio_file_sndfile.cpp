/*
 * Reads sound files through libsndfile behind the AudioFileReader interface. openAudioFile checks
 * the path, opens it and passes the handle to a SndfileReader, which closes it when destroyed.
 * Reads go through an interleaved buffer from which the first two channels are kept. The WAV-only
 * build defines the same openAudioFile, so a program links just one of the two.
 */
#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "tools/audio/audio_file.h"
#include "tools/audio/regular_file.h"

namespace audio {

namespace {

class SndfileReader final : public AudioFileReader {
public:
    SndfileReader(SNDFILE* file, const SF_INFO& info) : file_(file) {
        sampleRate_ = info.samplerate;
        channels_ = info.channels;
        frames_ = info.frames;
    }
    ~SndfileReader() override { sf_close(file_); }

    int64_t read(float* c1, float* c2, int64_t count, std::string& error) override {
        const size_t channels = static_cast<size_t>(channels_);
        // Sized for 65536 floats: 32768 frames of stereo, and at least one frame however many
        // channels there are, so the loop can advance.
        const sf_count_t chunk = std::max<sf_count_t>(1, 65536 / static_cast<sf_count_t>(channels));
        buffer_.resize(static_cast<size_t>(chunk) * channels);
        int64_t done = 0;
        while (done < count) {
            const sf_count_t got = sf_readf_float(file_, buffer_.data(), std::min<sf_count_t>(chunk, count - done));
            if (got <= 0) break;
            for (sf_count_t i = 0; i < got; ++i) {
                const float* frame = &buffer_[static_cast<size_t>(i) * channels];
                c1[done + i] = frame[0];
                if (c2) c2[done + i] = channels > 1 ? frame[1] : 0.0f;
            }
            done += got;
        }
        // Frames read before a failure are returned as a normal result; an error is reported only
        // when the call got nothing.
        if (done == 0 && count > 0) {
            const int status = sf_error(file_);
            if (status != SF_ERR_NO_ERROR) {
                error = std::string("read error: ") + sf_error_number(status);
                return -1;
            }
        }
        return done;
    }

private:
    SNDFILE* file_;
    std::vector<float> buffer_;
};

}  // namespace

std::unique_ptr<AudioFileReader> openAudioFile(const std::string& path, std::string& error) {
    if (!isRegularFile(path, error)) return nullptr;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = std::string("cannot read it as audio: ") + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
        // No reader owns the handle yet, so it is closed here.
        sf_close(file);
        error = "empty take (no samples)";
        return nullptr;
    }
    return std::make_unique<SndfileReader>(file, info);
}

}  // namespace audio
