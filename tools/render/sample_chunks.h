// One channel of a take as it arrives from the file: stored in fixed chunks,
// so it grows with what the file really holds (never with what its header
// claims) and what is stored never moves while the plug-in reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace render {

class SampleChunks {
public:
    static constexpr int64_t kChunkFrames = int64_t{1} << 16;
    static constexpr int64_t kMaxFrames = kChunkFrames << 16;  // 27 hours at 44.1 kHz

    SampleChunks();

    // The writer's side: where frame `at` goes, with room up to the end of its
    // chunk (roomAt); null when `at` is at kMaxFrames.
    float* room(int64_t at);
    static int64_t roomAt(int64_t at) { return kChunkFrames - (at & (kChunkFrames - 1)); }

    // The reader's side, for frames already stored: `count` frames from `at`,
    // in place, or copied into `scratch` where they straddle two chunks.
    const float* frames(int64_t at, int64_t count, std::vector<float>& scratch) const;

    // The first `count` frames as one vector; the chunks are freed as they are
    // copied, so the channel is never held twice.
    std::vector<float> gather(int64_t count);
    // Frees the chunks wholly before frame `end`: what no one will read again.
    // (The writer is past them; only their own slots of the table change.)
    void release(int64_t end);
    void clear() { chunks_.clear(); }

private:
    struct FreePages {
        void operator()(float* p) const;
    };
    std::vector<std::unique_ptr<float[], FreePages>> chunks_;
    size_t released_ = 0;  // chunks before this one are freed
};

}  // namespace render
