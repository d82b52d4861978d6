/*
 * Posters stamp each picture event from one counter and publish it with a single atomic store. The
 * GUI thread compares the newest lit and reset stamps with the last one it applied and picks one
 * action per call. Taking and clearing both move that applied stamp, so they belong to the GUI
 * thread.
 */
#include "editor/parameter_mailbox.h"

#include <cstring>

namespace {
uint32_t bitsOf(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
float floatOf(uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}
}  // namespace

void ParameterMailbox::postLit(Picture which, float value) {
    // Negative values also become 0, which leaves the sign bit free to carry the picture.
    if (!(value >= 0.0f)) value = 0.0f;  // the pictures show 0..1; NaN shows dark
    const uint32_t stamp = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
    const uint64_t packed = (uint64_t{stamp} << 32) | (uint64_t{static_cast<uint32_t>(which)} << 31) |
                            (bitsOf(value) & 0x7fffffffu);
    // One 64-bit store keeps stamp, picture and value together, so a reader never mixes two
    // events.
    lastLit.store(packed, std::memory_order_release);
}

void ParameterMailbox::postReset() {
    const uint32_t stamp = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
    lastReset.store(stamp, std::memory_order_release);
}

ParameterMailbox::PictureUpdate ParameterMailbox::takePictureUpdate() {
    PictureUpdate update;
    const uint64_t lit = lastLit.load(std::memory_order_acquire);
    const uint32_t litStamp = static_cast<uint32_t>(lit >> 32);
    const uint32_t resetStamp = lastReset.load(std::memory_order_acquire);
    // Stamps only grow (2^32 events are decades of drumming); compare as
    // differences so that even a wrap does no harm.
    auto newer = [](uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; };
    // Stamp 0 means nothing was posted. With hit 5, reset 6 and applied 4, this call lights and
    // the next resets; with reset 5 and hit 6, the reset is dropped.
    if (litStamp && newer(litStamp, appliedStamp)) {
        update.light = true;
        update.which = (lit >> 31) & 1 ? Picture::SideStick : Picture::Hit;
        update.value = floatOf(static_cast<uint32_t>(lit) & 0x7fffffffu);
        appliedStamp = litStamp;
        return update;  // a later reset waits for the next idle
    }
    if (resetStamp && newer(resetStamp, appliedStamp)) {
        update.reset = true;
        appliedStamp = resetStamp;
    }
    return update;
}

void ParameterMailbox::clear() {
    for (int i = 0; i < kSlots; ++i) pending[i].store(false, std::memory_order_relaxed);
    const uint32_t lit = static_cast<uint32_t>(lastLit.load(std::memory_order_acquire) >> 32);
    const uint32_t reset = lastReset.load(std::memory_order_acquire);
    // Taking the later stamp marks both events as already shown: lit 7 and reset 9 give 9.
    appliedStamp = static_cast<int32_t>(lit - reset) > 0 ? lit : reset;
}
