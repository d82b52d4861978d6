/*
 * Stores a channel in fixed-size chunks that room takes from the system on first write. A writer
 * fills the chunks through room, a reader looks at them through frames, and gather or release
 * gives them back. The table has its full length from construction and room never resizes it, so
 * filling a later slot leaves pointers into earlier chunks valid.
 */
#include "tools/render/sample_chunks.h"

#include <algorithm>
#include <new>

#include "tools/render/system.h"

namespace render {

namespace {
constexpr size_t kChunkBytes = static_cast<size_t>(SampleChunks::kChunkFrames) * sizeof(float);
}

void SampleChunks::FreePages::operator()(float* p) const { freePages(p, kChunkBytes); }

SampleChunks::SampleChunks() : chunks_(static_cast<size_t>(kMaxFrames / kChunkFrames)) {}

float* SampleChunks::room(int64_t at) {
    if (at < 0 || at >= kMaxFrames) return nullptr;
    auto& chunk = chunks_[static_cast<size_t>(at / kChunkFrames)];
    if (!chunk) {
        chunk.reset(static_cast<float*>(allocatePages(kChunkBytes)));
        if (!chunk) throw std::bad_alloc();
    }
    // The mask acts as a remainder because kChunkFrames is a power of two: frame 70000 is in chunk
    // 1 at offset 4464.
    return chunk.get() + (at & (kChunkFrames - 1));
}

const float* SampleChunks::frames(int64_t at, int64_t count, std::vector<float>& scratch) const {
    const int64_t offset = at & (kChunkFrames - 1);
    const float* first = chunks_[static_cast<size_t>(at / kChunkFrames)].get() + offset;
    if (offset + count <= kChunkFrames) return first;
    // A range across a boundary is pieced together: 10 frames from 65530 come as 6 from chunk 0
    // and 4 from chunk 1. The returned pointer is good only until scratch changes.
    scratch.resize(static_cast<size_t>(count));
    int64_t done = 0;
    while (done < count) {
        const int64_t from = at + done;
        const int64_t n = std::min(count - done, roomAt(from));
        const float* p = chunks_[static_cast<size_t>(from / kChunkFrames)].get() + (from & (kChunkFrames - 1));
        std::copy(p, p + n, scratch.begin() + done);
        done += n;
    }
    return scratch.data();
}

std::vector<float> SampleChunks::gather(int64_t count) {
    std::vector<float> out;
    out.reserve(static_cast<size_t>(count));
    for (size_t k = 0; static_cast<int64_t>(out.size()) < count && k < chunks_.size(); ++k) {
        const int64_t n = std::min(kChunkFrames, count - static_cast<int64_t>(out.size()));
        out.insert(out.end(), chunks_[k].get(), chunks_[k].get() + n);
        chunks_[k].reset();
    }
    return out;
}

void SampleChunks::release(int64_t end) {
    const size_t whole = static_cast<size_t>(std::clamp<int64_t>(end, 0, kMaxFrames) / kChunkFrames);
    // Starts at released_ to skip slots already emptied. The chunk that `end` falls inside stays:
    // 70000 frees chunk 0 only.
    for (size_t k = released_; k < std::min(whole, chunks_.size()); ++k) chunks_[k].reset();
    released_ = std::max(released_, whole);
}

}  // namespace render
