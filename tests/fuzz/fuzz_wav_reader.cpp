// Arbitrary bytes into the built-in WAV reader (what the Windows build reads
// takes with). It must never crash, hang or size a buffer from the header;
// what it reads must agree with libsndfile wherever both accept the file.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/audio/audio_file.h"

namespace {

[[noreturn]] void fail(const char* what, long long a = 0, long long b = 0) {
    std::fprintf(stderr, "fuzz_wav_reader: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

struct Channels {
    std::vector<float> first, second;
};

// Reads in pieces of odd sizes, as the renderer reads while it renders.
Channels readAll(audio::AudioFileReader& reader, bool stereo) {
    Channels c;
    std::string error;
    for (int64_t piece = 1;; piece = piece * 3 + 1) {
        piece = std::min<int64_t>(piece, 4099);
        const size_t at = c.first.size();
        c.first.resize(at + static_cast<size_t>(piece));
        c.second.resize(at + static_cast<size_t>(piece));
        const int64_t got = reader.read(c.first.data() + at, stereo ? c.second.data() + at : nullptr, piece, error);
        if (got < 0 || got > piece) fail("read returned", got, piece);
        c.first.resize(at + static_cast<size_t>(got));
        c.second.resize(at + static_cast<size_t>(got));
        if (got == 0) break;
    }
    return c;
}

// libsndfile reading the same bytes from memory.
struct Memory {
    const unsigned char* data;
    sf_count_t size, at = 0;
};
sf_count_t length(void* m) { return static_cast<Memory*>(m)->size; }
sf_count_t seek(sf_count_t offset, int whence, void* p) {
    auto* m = static_cast<Memory*>(p);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : m->size;
    m->at = std::max<sf_count_t>(0, std::min(m->size, base + offset));
    return m->at;
}
sf_count_t readBytes(void* out, sf_count_t count, void* p) {
    auto* m = static_cast<Memory*>(p);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, m->size - m->at));
    std::memcpy(out, m->data + m->at, static_cast<size_t>(n));
    m->at += n;
    return n;
}
sf_count_t writeBytes(const void*, sf_count_t, void*) { return 0; }
sf_count_t tell(void* m) { return static_cast<Memory*>(m)->at; }

// How often a chunk name occurs anywhere in the bytes.
int occurrences(const uint8_t* data, size_t size, const char* name) {
    int n = 0;
    for (size_t i = 0; i + 4 <= size; ++i) n += std::memcmp(data + i, name, 4) == 0;
    return n;
}

bool sameSample(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto ours = audio::openWavStream(
        std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size)), size, error);
    if (!ours) {
        if (error.empty()) fail("refused without a reason");
        return 0;
    }
    if (ours->channels() <= 0 || ours->sampleRate() <= 0 || ours->frames() <= 0)
        fail("accepted a take without samples", ours->channels(), ours->frames());
    // Each frame takes at least a byte: the claim can never exceed the input.
    if (ours->frames() > static_cast<int64_t>(size)) fail("more frames than bytes", ours->frames(), size);
    const bool stereo = ours->channels() > 1;
    const Channels mine = readAll(*ours, stereo);
    if (static_cast<int64_t>(mine.first.size()) > ours->frames())
        fail("read more than it said", static_cast<long long>(mine.first.size()), ours->frames());

    // Where a file holds two data or format chunks the readers may pick
    // different ones (libsndfile reads on past the data and takes the last
    // data chunk; ours takes the first): those files are not compared. Nor is
    // what follows the data chunk shown to libsndfile, whose parser can loop
    // for ever on a damaged chunk there.
    if (occurrences(data, size, "data") != 1 || occurrences(data, size, "fmt ") != 1) return 0;
    const size_t dataAt = static_cast<size_t>(
        std::search(data, data + size, "data", "data" + 4) - data);
    if (dataAt + 8 > size) return 0;
    const uint32_t dataBytes = static_cast<uint32_t>(data[dataAt + 4]) | static_cast<uint32_t>(data[dataAt + 5]) << 8 |
                               static_cast<uint32_t>(data[dataAt + 6]) << 16 | static_cast<uint32_t>(data[dataAt + 7]) << 24;
    const size_t shown = static_cast<size_t>(std::min<uint64_t>(size, uint64_t{dataAt} + 8 + dataBytes));

    SF_VIRTUAL_IO io{length, seek, readBytes, writeBytes, tell};
    Memory memory{data, static_cast<sf_count_t>(shown)};
    SF_INFO info{};
    SNDFILE* theirs = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!theirs) return 0;
    const int type = info.format & SF_FORMAT_TYPEMASK;
    const bool comparable = (type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX) && info.channels == ours->channels() &&
                            info.samplerate == static_cast<int>(ours->sampleRate()) && info.frames > 0;
    if (comparable) {
        const sf_count_t frames = std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(mine.first.size()));
        std::vector<float> interleaved(static_cast<size_t>(frames) * static_cast<size_t>(info.channels));
        const sf_count_t got = sf_readf_float(theirs, interleaved.data(), frames);
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = &interleaved[static_cast<size_t>(i) * static_cast<size_t>(info.channels)];
            if (!sameSample(frame[0], mine.first[static_cast<size_t>(i)])) fail("first channel differs at", i);
            if (stereo && !sameSample(frame[1], mine.second[static_cast<size_t>(i)])) fail("second channel differs at", i);
        }
    }
    sf_close(theirs);
    return 0;
}
