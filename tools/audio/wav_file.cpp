// RIFF/WAVE without a library: enough to read what recorders write and to
// write the demo, benchmark and corpus takes.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <vector>

#include "tools/audio/audio_file.h"
#include "tools/audio/regular_file.h"

namespace audio {

namespace {

// Builds the value byte by byte, so the host's byte order doesn't matter: 10 27 00 00 in hex gives
// 10000. The casts come before the shifts because a top byte of 128 or more, shifted by 24, would
// not fit an int.
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Lowest byte first, the mirror of le32.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// Expects a format and width that openWavStream has accepted: a float that is not 32 bits wide is
// read as 64, and PCM of no listed width as 32. PCM is divided by the size of its lowest value,
// which so becomes exactly -1. Float samples pass unclamped.
float sampleAt(const unsigned char* p, uint16_t format, uint16_t bits) {
    if (format == kFloat) {
        if (bits == 32) {
            const uint32_t u = le32(p);
            float f;
            std::memcpy(&f, &u, 4);
            return f;
        }
        const uint64_t u = static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &u, 8);
        return static_cast<float>(d);
    }
    switch (bits) {
    // 8-bit WAV is unsigned with silence at 128: 0 gives -1 and 255 gives 127/128.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<int16_t>(le16(p)) / 32768.0f;
    case 24: {
        // The three bytes go to the top of the word so that bit 23 lands on the sign bit, and the
        // shift back by 8 extends it: FF FF FF becomes -256 and then -1.
        int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                         static_cast<uint32_t>(p[2]) << 24);
        return static_cast<float>(v >> 8) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
    }
}

}  // namespace

namespace {

// Whatever the header says, a read holds at most this many bytes at once.
constexpr size_t kReadBytes = 1 << 18;

// Decodes the frames of a data chunk from a stream that openWavStream has left on the first sample
// byte. That function also ensures at least one channel and 8 bits, which the divisions in read
// depend on. A failing stream counts as the end of the data, so read never returns -1.
class WavReader final : public AudioFileReader {
public:
    WavReader(std::unique_ptr<std::istream> in, uint16_t format, uint16_t bits, uint16_t channels, uint32_t rate,
              int64_t frames)
        : in_(std::move(in)), format_(format), bits_(bits), left_(frames) {
        sampleRate_ = rate;
        channels_ = channels;
        frames_ = frames;
    }

    int64_t read(float* c1, float* c2, int64_t count, std::string&) override {
        const size_t sampleBytes = bits_ / 8u;
        const size_t frameBytes = static_cast<size_t>(channels_) * sampleBytes;
        // A 16-bit stereo frame is 4 bytes, so one read takes 65536 frames. The minimum of 1
        // matters when a single frame exceeds the limit, as 65535 channels of 64-bit float would.
        const size_t framesPerRead = std::max<size_t>(1, kReadBytes / frameBytes);
        // Stopping at left_ keeps chunks that follow the samples from being decoded as sound.
        count = std::min(count, left_);
        int64_t done = 0;
        buffer_.resize(frameBytes * framesPerRead);
        while (done < count) {
            const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(framesPerRead), count - done));
            in_->read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(want * frameBytes));
            const size_t got = static_cast<size_t>(in_->gcount()) / frameBytes;
            for (size_t i = 0; i < got; ++i) {
                const unsigned char* f = &buffer_[i * frameBytes];
                const size_t to = static_cast<size_t>(done) + i;
                c1[to] = sampleAt(f, format_, bits_);
                if (c2) c2[to] = channels_ > 1 ? sampleAt(f + sampleBytes, format_, bits_) : 0.0f;
            }
            done += static_cast<int64_t>(got);
            if (got < want) {
                left_ = 0;  // the file ended early
                break;
            }
        }
        // After an early end left_ is already 0, and the min keeps it from going negative.
        left_ -= std::min(left_, done);
        return done;
    }

private:
    std::unique_ptr<std::istream> in_;
    uint16_t format_, bits_;
    int64_t left_;  // frames of the data chunk not read yet
    std::vector<unsigned char> buffer_;
};

}  // namespace

std::unique_ptr<AudioFileReader> openWavFile(const std::string& path, std::string& error) {
    if (!isRegularFile(path, error)) return nullptr;
    auto in = std::make_unique<std::ifstream>(std::filesystem::path(path), std::ios::binary);
    if (!*in) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return nullptr;
    }
    std::error_code ec;
    const uintmax_t fileBytes = std::filesystem::file_size(path, ec);
    return openWavStream(std::move(in), ec ? 0 : fileBytes, error);
}

// Walks the chunks up to the sample data and hands the stream, placed at the first sample, to a
// WavReader. Each round consumes an 8-byte chunk header or fails, so the loop ends even on a
// damaged file. Chunks are padded to an even length, hence the size & 1 when skipping: 5 bytes
// take up 6.
std::unique_ptr<AudioFileReader> openWavStream(std::unique_ptr<std::istream> in, uintmax_t fileBytes,
                                               std::string& error) {
    unsigned char head[12];
    if (!in->read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (this build reads WAV only)";
        return nullptr;
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    for (;;) {
        unsigned char chunk[8];
        if (!in->read(reinterpret_cast<char*>(chunk), 8)) {
            error = "WAV file without sample data";
            return nullptr;
        }
        const uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields we use are in the first 26 bytes; the rest is skipped,
            // not read into a buffer of the size the chunk claims.
            unsigned char fmt[26] = {};
            const uint32_t keep = std::min<uint32_t>(size, sizeof fmt);
            // The basic fields fill 16 bytes, so a smaller chunk is refused. Of a 40-byte chunk,
            // 26 are read and 14 skipped.
            if (size < 16 || !in->read(reinterpret_cast<char*>(fmt), keep) ||
                !in->ignore(static_cast<std::streamsize>(size - keep) + (size & 1))) {
                error = "damaged WAV format chunk";
                return nullptr;
            }
            format = le16(&fmt[0]);
            channels = le16(&fmt[2]);
            rate = le32(&fmt[4]);
            bits = le16(&fmt[14]);
            // An extensible header keeps the real format in the first two bytes of its subformat,
            // at offset 24.
            if (format == kExtensible && size >= 26) format = le16(&fmt[24]);
            haveFormat = true;
            continue;
        }
        if (std::memcmp(chunk, "data", 4) != 0) {
            in->ignore(static_cast<std::streamsize>(size) + (size & 1));
            continue;
        }
        if (!haveFormat) {
            error = "WAV data before its format chunk";
            return nullptr;
        }
        // Passing this check also keeps the divisor of the frame count below from being zero.
        const bool supported = channels > 0 && rate > 0 &&
                               ((format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                                (format == kFloat && (bits == 32 || bits == 64)));
        if (!supported) {
            error = "unsupported WAV sample format (" + std::to_string(bits) + "-bit, format " +
                    std::to_string(format) + ")";
            return nullptr;
        }
        // A header may claim more data than the file holds (a recorder that
        // stopped before it could fix the sizes): the file's length decides.
        const auto here = static_cast<uintmax_t>(in->tellg());
        // A claim of 4000000000 bytes in a file of 1044, with samples from offset 44, leaves 1000
        // bytes, or 250 frames of 16-bit stereo.
        const uintmax_t left = fileBytes > here ? fileBytes - here : 0;
        const int64_t frames =
            static_cast<int64_t>(std::min<uintmax_t>(size, left) / (static_cast<size_t>(channels) * (bits / 8)));
        if (frames == 0) {
            error = "empty take (no samples)";
            return nullptr;
        }
        return std::make_unique<WavReader>(std::move(in), format, bits, channels, rate, frames);
    }
}

void writeFloatWav(const ByteSink& out, const float* c1, const float* c2, size_t frameCount, uint32_t sampleRate) {
    const uint16_t channels = c2 ? 2 : 1;
    const uint32_t frames = static_cast<uint32_t>(frameCount);
    const uint32_t dataBytes = frames * channels * 4;
    std::string head;
    head += "RIFF";
    // The RIFF size counts everything after itself: 36 bytes of header plus the data, so 1000 mono
    // frames give 4036.
    put32(head, 4 + 8 + 16 + 8 + dataBytes);
    head += "WAVEfmt ";
    put32(head, 16);
    put16(head, kFloat);
    put16(head, channels);
    put32(head, sampleRate);
    put32(head, sampleRate * channels * 4);
    put16(head, static_cast<uint16_t>(channels * 4));
    put16(head, 32);
    head += "data";
    put32(head, dataBytes);
    out(head.data(), head.size());
    std::string buf;
    buf.reserve(4096 * 8);
    for (uint32_t i = 0; i < frames; ++i) {
        const float s[2] = {c1[i], c2 ? c2[i] : 0.0f};
        for (uint16_t c = 0; c < channels; ++c) {
            uint32_t u;
            std::memcpy(&u, &s[c], 4);
            put32(buf, u);
        }
        if (buf.size() >= 4096 * 8) {
            out(buf.data(), buf.size());
            buf.clear();
        }
    }
    // This may hand over 0 bytes, when there are no frames or the last one filled the buffer; a
    // sink must accept that.
    out(buf.data(), buf.size());
}

}  // namespace audio
