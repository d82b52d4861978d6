#include "tools/render/refine/kth_smallest.h"

#include <array>
#include <bit>
#include <cstdint>
#include <memory>

namespace {

// The float's bits as an unsigned number that orders as the floats do:
// negative values (sign set) reversed below the positive ones.
uint32_t orderKey(float v) {
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

float fromKey(uint32_t key) { return std::bit_cast<float>(key & 0x80000000u ? key & 0x7FFFFFFFu : ~key); }

// In counts: the slot that holds rank k, and k made a rank within that slot.
uint32_t slotOfRank(const std::array<size_t, 65536>& counts, size_t& k) {
    for (uint32_t slot = 0;; ++slot) {
        if (k < counts[slot]) return slot;
        k -= counts[slot];
    }
}

}  // namespace

float kthSmallest(const std::vector<float>& values, size_t k) {
    auto counts = std::make_unique<std::array<size_t, 65536>>();
    for (const float v : values) ++(*counts)[orderKey(v) >> 16];
    const uint32_t high = slotOfRank(*counts, k);
    counts->fill(0);
    for (const float v : values) {
        const uint32_t key = orderKey(v);
        if (key >> 16 == high) ++(*counts)[key & 0xFFFFu];
    }
    const uint32_t low = slotOfRank(*counts, k);
    return fromKey(high << 16 | low);
}
