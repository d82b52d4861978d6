/*
 * Opens audio through libsndfile and copies its samples out as floats, keeping the first two
 * channels. openAudioFile turns away missing paths, folders and files whose header gives no
 * frames, channels or rate. The open handle then passes to a SndfileReader, which closes it when
 * destroyed.
 */
#include <sndfile.h>

#include <filesystem>
#include <vector>

#include "tools/render/audio_file.h"

namespace render {

namespace {

class SndfileReader final : public AudioFileReader {
public:
    SndfileReader(SNDFILE* file, const SF_INFO& info) : file_(file) {
        sampleRate_ = info.samplerate;
        channels_ = info.channels;
        frames_ = info.frames;
    }
    ~SndfileReader() override { sf_close(file_); }

    int64_t read(Take& take, int64_t at, int64_t count, std::string& error) override {
        constexpr sf_count_t kChunk = 8192;
        const size_t channels = static_cast<size_t>(channels_);
        buffer_.resize(static_cast<size_t>(kChunk) * channels);
        // The count is cut to the room left in channel1 after `at`, so the take must be sized
        // beforehand; nothing here makes it grow.
        count = std::min<int64_t>(count, static_cast<int64_t>(take.channel1.size()) - at);
        int64_t done = 0;
        while (done < count) {
            // libsndfile counts in frames here, and the handle keeps its own position: `at`
            // decides where samples land, not where the file is read.
            const sf_count_t got = sf_readf_float(file_, buffer_.data(), std::min<sf_count_t>(kChunk, count - done));
            if (got <= 0) break;
            float* c1 = take.channel1.data() + at + done;
            float* c2 = channels > 1 ? take.channel2.data() + at + done : nullptr;
            for (sf_count_t i = 0; i < got; ++i) {
                // Samples come interleaved: with 6 channels, frame 2 starts at buffer_[12], and
                // its channels 3 to 6 are dropped.
                const float* frame = &buffer_[static_cast<size_t>(i) * channels];
                c1[i] = frame[0];
                if (c2) c2[i] = frame[1];
            }
            done += got;
        }
        // A failure after some frames still returns those frames; an error is reported only when
        // the call got nothing.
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
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = "no such file";
        return nullptr;
    }
    if (std::filesystem::is_directory(path, ec)) {
        error = "is a folder, not an audio file";
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = std::string("cannot read it as audio: ") + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
        // No reader owns the handle yet, so it has to be closed here.
        sf_close(file);
        error = "empty take (no samples)";
        return nullptr;
    }
    return std::make_unique<SndfileReader>(file, info);
}

const char* audioFormatsSupported() { return "WAV, FLAC, AIFF, OGG (and the other formats of libsndfile)"; }

}  // namespace render
